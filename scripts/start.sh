#!/usr/bin/env bash
# Starts the editor for a desktop user. Run it as yourself: it asks sudo only
# to install missing packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<'TEXT'
Uso: scripts/start.sh [PASTA]
Instala o que faltar (com sudo, só quando falta algo), compila tools-ulv e ulv
em build/ e abre o editor na pasta de trabalho do servidor PASTA.
Sem PASTA, abre demo/, uma pasta de exemplo criada na primeira vez a partir de
dados gerados.
O editor precisa de uma tela gráfica (DISPLAY ou WAYLAND_DISPLAY): rode este
script numa sessão da área de trabalho ou, de outra máquina, por ssh -X. Sem
tela, o programa ulv trabalha nos mesmos arquivos pela linha de comando:
scripts/deps.sh && scripts/build.sh build -- ulv, e então build/cli/ulv --help.
TEXT
}

case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    -*) echo "start.sh: opção desconhecida: $1" >&2; usage >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "start.sh: uma pasta só" >&2; usage >&2; exit 2; }

# Before anything slow: without a display the window cannot open.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "start.sh: sem tela gráfica (DISPLAY e WAYLAND_DISPLAY vazios): rode numa sessão da área de trabalho ou, de outra máquina, por 'ssh -X'; sem tela, o ulv trabalha nos mesmos arquivos: 'scripts/deps.sh && scripts/build.sh build -- ulv' e build/cli/ulv --help." >&2
    exit 1
fi
if [ $# -eq 1 ]; then
    work=$(cd "$1" 2>/dev/null && pwd) || { echo "Pasta não encontrada: $(realpath -m -- "$1")" >&2; exit 1; }
else
    work="$root/demo"
fi
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
    echo "start.sh: aviso: rodando como root por sudo; build/, demo/ e os arquivos gravados ficarão do root. Rode como você mesmo." >&2
fi

"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -- tools-ulv ulv

if [ $# -eq 0 ] && [ ! -d "$work/npc" ]; then
    rmdir "$work" 2>/dev/null || true  # the generator refuses a folder that holds anything
    "$root/build/cli/ulv" gen "$work" --creatures 40 --spawns 30 --items 120 --seed 1
fi

exec "$root/build/app/tools-ulv" "$work"
