#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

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
  # a spreadsheet program that opens and saves ulv's tables (ssconvert)
  gnumeric
  desktop-file-utils appstream dpkg-dev file lintian
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
