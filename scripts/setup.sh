#!/usr/bin/env bash
# Installs the Debian packages Corvale needs (only the missing ones), then
# configures and builds it into build/. Safe to run again: it does nothing
# that is already done.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  qtbase5-dev qtbase5-dev-tools
  libgl1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libxcb1-dev libx11-xcb-dev libxfixes-dev libxdamage-dev libxtst-dev libxcomposite-dev
  xvfb xauth xdotool x11-utils x11-apps xserver-xephyr imagemagick
  icoutils binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64
  xscreensaver mesa-utils
  dpkg-dev file groff-base
)

./scripts/install-packages.sh "${packages[@]}"

echo "Building Corvale in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
