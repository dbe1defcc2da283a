#!/bin/sh
# Starts the editor under Xvfb on the xcb platform in an empty working folder
# (given on the command line, so the editor does not ask for one);
# it prints its caption and client size once the X server shows the window,
# then closes it. Usage: smoke.sh PATH-TO-tools-ulv
set -eu
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
out=$(timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$bin" --print-caption "$work" 2>"$work/stderr") || {
    echo "the editor did not start or did not close:"; cat "$work/stderr"; exit 1; }
echo "$out"
[ "$(printf '%s\n' "$out" | sed -n 1p)" = "QEL | Tools - Ulv" ] || { echo "wrong caption"; exit 1; }
[ "$(printf '%s\n' "$out" | sed -n 2p)" = "776x556" ] || { echo "wrong client size"; exit 1; }
