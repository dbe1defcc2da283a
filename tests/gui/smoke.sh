#!/bin/sh
# Starts the editor under Xvfb on the xcb platform in an empty working folder
# (given on the command line, so the editor does not ask for one);
# it prints its caption and client size once the X server shows the window,
# then closes it: the caption names the folder, and the pages with the status
# bar have their 776 x 556 pixels below the menu bar. Usage: smoke.sh PATH-TO-tools-ulv
set -eu
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
out=$(timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$bin" --print-caption "$work" 2>"$work/stderr") || {
    echo "the editor did not start or did not close:"; cat "$work/stderr"; exit 1; }
echo "$out"
[ "$(printf '%s\n' "$out" | sed -n 1p)" = "QEL | Tools - Ulv — $(basename "$work")[*]" ] || { echo "wrong caption"; exit 1; }
size=$(printf '%s\n' "$out" | sed -n 2p)
[ "${size%x*}" = 776 ] && [ "${size#*x}" -gt 556 ] && [ "${size#*x}" -lt 600 ] || { echo "wrong client size"; exit 1; }
