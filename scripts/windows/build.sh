#!/usr/bin/env bash
# Cross-builds Corvale for 64-bit Windows into build-windows/: the
# single-file Corvale.scr with Qt and the compiler's runtime linked in,
# which runs on any 64-bit Windows as it is, in build-windows/deploy/Corvale/
# with the still tool and the licences; the same in a zip; and the setup
# program Corvale-<version>-setup.exe. Builds Qt for MinGW-w64 first if
# this machine has not cached it yet.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/env.sh

./scripts/install-packages.sh --source windows

qt=$(./scripts/windows/build-qt.sh)

build=build-windows
# A build made against another Qt keeps that Qt's paths in its cache.
if [ -f "$build/CMakeCache.txt" ] \
  && ! grep -qxF -e "CMAKE_PREFIX_PATH:UNINITIALIZED=$qt" -e "CMAKE_PREFIX_PATH:PATH=$qt" "$build/CMakeCache.txt"; then
  echo "Starting $build/ afresh: it was configured against another Qt"
  rm -rf "$build"
fi
echo "Cross-building Corvale for Windows in $build/"
cmake --preset windows -DCMAKE_PREFIX_PATH="$qt" >/dev/null
cmake --build --preset windows --parallel "$(nproc)"

rm -f "$build"/Corvale-*.zip "$build"/Corvale-*-setup.exe
cmake --build --preset windows-setup
echo "Windows program: $build/deploy/Corvale/Corvale.scr"
echo "Zip: $(ls "$PWD/$build"/Corvale-*-windows-x86_64.zip)"
echo "Setup program: $(ls "$PWD/$build"/Corvale-*-setup.exe)"
