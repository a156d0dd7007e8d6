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

./scripts/install-packages.sh --source \
  cmake make dpkg-dev xz-utils python3 perl \
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  wine wine64 nsis libqt5core5a

qt=$(./scripts/windows/build-qt.sh)

build=build-windows
# A build made against another Qt keeps that Qt's paths in its cache.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "CMAKE_PREFIX_PATH:UNINITIALIZED=$qt" "$build/CMakeCache.txt"; then
  echo "Starting $build/ afresh: it was configured against another Qt"
  rm -rf "$build"
fi
echo "Cross-building Corvale for Windows in $build/"
cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)"

rm -f "$build"/Corvale-*.zip "$build"/Corvale-*-setup.exe
cmake --build "$build" --target setup
echo "Windows program: $build/deploy/Corvale/Corvale.scr"
echo "Zip: $(ls "$PWD/$build"/Corvale-*-windows-x86_64.zip)"
echo "Setup program: $(ls "$PWD/$build"/Corvale-*-setup.exe)"
