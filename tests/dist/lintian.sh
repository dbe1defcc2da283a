#!/bin/sh
# Builds the Debian package and has lintian check it: no error and no
# warning; the info-level tags are shown. Usage: lintian.sh BUILD-DIR LINTIAN
set -eu
build=$1 lintian=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/package/*.deb)
echo "lintian $(basename "$deb"):"
# lintian leaves its caches in TMPDIR: the work folder takes them away.
TMPDIR=$work "$lintian" --fail-on error,warning --display-info "$deb"
echo "no error, no warning"
