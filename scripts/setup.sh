#!/usr/bin/env bash
# Installs the Debian packages Corvale needs (only the missing ones), then
# configures and builds it twice: against Qt 5 into build/ and against Qt 6
# into build-qt6/. With --qt5-only it builds only build/. Safe to run again:
# it does nothing that is already done.
#
#   scripts/setup.sh [--qt5-only]
set -euo pipefail
cd "$(dirname "$0")/.."

qt6=yes
if [ "${1:-}" = "--qt5-only" ]; then
  qt6=no
fi

packages=(
  cmake g++ make pkg-config
  qtbase5-dev qtbase5-dev-tools
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins
  libgl1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libxcb1-dev libxcb-dpms0-dev libxcb-screensaver0-dev
  libx11-xcb-dev libxfixes-dev libxdamage-dev libxtst-dev libxcomposite-dev libxrandr-dev
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils xserver-xephyr imagemagick
  icoutils binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64
  xscreensaver mesa-utils
  dpkg-dev file groff-base lintian
)

./scripts/install-packages.sh "${packages[@]}"

echo "Building Corvale against Qt 5 in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALE_QT=5 >/dev/null
cmake --build build --parallel "$(nproc)"

if [ "$qt6" = yes ]; then
  echo "Building Corvale against Qt 6 in build-qt6/"
  cmake -S . -B build-qt6 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALE_QT=6 >/dev/null
  cmake --build build-qt6 --parallel "$(nproc)"
fi
