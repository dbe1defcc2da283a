#!/usr/bin/env bash
# Checks that the includes keep the layers: ui/ never includes app/, the core
# (platform/, creatures/, spawns/, items/, compare/) includes no Qt, and nothing above
# platform/ includes a system file header (<unistd.h>, <fcntl.h>, <sys/...>,
# <dirent.h>, <windows.h>, ...): those belong behind platform/'s own types. Nor
# does a header of platform/ that is included from above it (or one such a
# header includes): the backends' own headers are in platform/posix/ and
# platform/win/.
#   scripts/check-layers.sh [SOURCE-FOLDER]
set -euo pipefail

usage() {
  cat <<'TEXT'
Uso: scripts/check-layers.sh [PASTA-DO-PROJETO]
Confere os includes das camadas: ui/ não inclui app/, o núcleo (platform/,
creatures/, spawns/, items/, compare/) não inclui Qt, e nada acima de platform/ inclui
um cabeçalho de sistema (<unistd.h>, <sys/...>, ...), nem os cabeçalhos de
platform/ que as outras camadas incluem. Saída 1 quando alguma regra é
quebrada.
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The include lines of a folder's sources: "file:line:#include ...".
includes() { grep -rnHE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include' "$@" 2>/dev/null || true; }

failed=0
broken() { echo "check-layers: $1" >&2; failed=1; }

while IFS= read -r hit; do
  broken "ui/ inclui app/: $hit"
done < <(includes ui | grep -E '#[[:space:]]*include[[:space:]]*"app/')

while IFS= read -r hit; do
  broken "o núcleo inclui Qt: $hit"
done < <(includes platform creatures spawns items compare | grep -E '#[[:space:]]*include[[:space:]]*[<"]Q[A-Za-z]*(/|>|")')

system='#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|windows|winbase|io|direct|share|pwd|grp|poll|termios|dlfcn|pthread|spawn|syslog|utime|glob|fnmatch|ftw|sched|semaphore)\.h>|#[[:space:]]*include[[:space:]]*<(sys|linux|attr|acl)/'
while IFS= read -r hit; do
  broken "cabeçalho de sistema acima de platform/ (fica em platform/): $hit"
done < <(includes creatures spawns items compare ui app cli sample | grep -E "$system")

# The headers of platform/ that the layers above include, and those that they
# include in turn.
above=(creatures spawns items compare ui app cli sample tests bench fuzz)
public=$(includes "${above[@]}" | grep -oE '#[[:space:]]*include[[:space:]]*"platform/[^"]+\.h"' |
  grep -oE 'platform/[^"]+' | sort -u)
while :; do
  more=$(for h in $public; do [ -f "$h" ] && includes "$h"; done |
    grep -oE '#[[:space:]]*include[[:space:]]*"platform/[^"]+\.h"' | grep -oE 'platform/[^"]+' |
    cat - <(printf '%s\n' $public) | sort -u)
  [ "$more" = "$public" ] && break
  public=$more
done
while IFS= read -r hit; do
  broken "cabeçalho de sistema num cabeçalho público de platform/: $hit"
done < <(for h in $public; do [ -f "$h" ] && includes "$h"; done | grep -E "$system")

exit $failed
