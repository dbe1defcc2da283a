#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

usage() {
  cat <<'TEXT'
Uso: scripts/deps.sh [PACOTE ...]
Instala os pacotes Debian que faltam para compilar e testar tools-ulv e ulv,
e também os PACOTES dados (assim os outros scripts pedem o que só eles usam).
Pede sudo só quando falta algo; com tudo instalado, não faz nada.
TEXT
}

for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
    -*) echo "deps.sh: opção desconhecida: $arg" >&2; usage >&2; exit 2 ;;
  esac
done

packages=(
  # the build (Qt's CMake files look some libraries up with pkg-config)
  g++ cmake ninja-build pkg-config
  # the fingerprints of file contents (xxHash)
  libxxhash-dev
  # the editor and the pictures of ulv; the map is lettered in DejaVu Sans
  qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core
  # Qt's own texts (standard buttons, file and folder choosers) in Portuguese
  qt6-translations-l10n
  # ulv
  nlohmann-json3-dev
  # the tests: GoogleTest, the smoke test under Xvfb, the install and package check
  libgtest-dev
  xvfb xauth
  # the tests with real input: X input (xdotool), a window manager, xprop
  xdotool openbox x11-utils
  # a spreadsheet program that opens and saves ulv's tables (ssconvert), and
  # the locale data from which the tests make pt_BR.UTF-8 for it (localedef)
  gnumeric locales
  desktop-file-utils appstream dpkg-dev file lintian shared-mime-info libglib2.0-bin
  # the format check of changed lines (git clang-format)
  clang-format
  # the shells whose completions of ulv the tests run
  zsh fish
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps.sh: instalando ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps.sh: faltam ${missing[*]}: rode como root ou instale o sudo." >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq || ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "deps.sh: não foi possível instalar ${missing[*]} (o apt-get disse por quê, acima)." >&2
  exit 1
fi
