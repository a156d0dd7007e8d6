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

./scripts/install-packages.sh linux

# The builds' options are the presets' (CMakePresets.json).
echo "Building Corvale against Qt 5 in build/"
cmake --preset qt5 >/dev/null
cmake --build --preset qt5 --parallel "$(nproc)"

if [ "$qt6" = yes ]; then
  echo "Building Corvale against Qt 6 in build-qt6/"
  cmake --preset qt6 >/dev/null
  cmake --build --preset qt6 --parallel "$(nproc)"
fi
