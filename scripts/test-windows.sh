#!/usr/bin/env bash
# Cross-builds Corvale for Windows (scripts/windows/build.sh: Qt for
# MinGW-w64 first, once per machine) and tests the Windows programs under
# Wine on private X servers with Mesa's software OpenGL: the saver, the
# preview inside a Win32 host window, the settings and About dialogs, the
# file's icon and version block, the pause while the host is hidden or the
# display off, two monitors, 144 dpi, the setup program's install and
# uninstall, and the unit tests built for Windows.
# The test programs that drive Wine are built for Linux in build-wine/; the
# Linux program itself plays no part, so only its packages are installed.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-packages.sh linux
./scripts/windows/build.sh

echo "Building the Wine tests in build-wine/"
cmake --preset wine >/dev/null
cmake --build --preset wine --parallel "$(nproc)"
ctest --preset wine "$@"
