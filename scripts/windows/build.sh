#!/usr/bin/env bash
# Cross-builds Corvale for 64-bit Windows into build-windows/ and deploys it
# with everything it needs on a Windows machine that has neither Qt nor
# MinGW: build-windows/deploy/Corvale/ and build-windows/Corvale-windows-x86_64.zip.
# Builds Qt for MinGW-w64 first if this machine has not cached it yet.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/env.sh

./scripts/install-packages.sh --source \
  cmake make dpkg-dev xz-utils zip python3 perl \
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  wine wine64

qt=$(./scripts/windows/build-qt.sh)

build=build-windows
echo "Cross-building Corvale for Windows in $build/"
cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)"

deploy="$build/deploy/Corvale"
echo "Deploying into $deploy/"
rm -rf "$deploy"
mkdir -p "$deploy/platforms" "$deploy/styles"
cp "$build/bin/Corvale.scr" "$build/bin/corvale-still.exe" "$deploy/"
cp "$qt"/bin/Qt5{Core,Gui,Widgets}.dll "$deploy/"
cp "$qt/plugins/platforms/qwindows.dll" "$deploy/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$deploy/styles/"
# The MinGW-w64 runtime the program and Qt were linked against.
for library in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$("$CORVALE_MINGW_TRIPLE-g++-posix" -print-file-name="$library")" "$deploy/"
done

zip="$PWD/$build/Corvale-windows-x86_64.zip"
rm -f "$zip"
(cd "$build/deploy" && zip -qr "$zip" Corvale)
echo "Windows program: $deploy/Corvale.scr"
echo "Zip: $zip"
