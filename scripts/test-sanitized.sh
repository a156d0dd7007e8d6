#!/usr/bin/env bash
# Installs the packages Corvale needs, builds it with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole test suite
# there, leak checking included. The programs the end-to-end tests start are
# sanitized too: any report makes them exit non-zero, which fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the packages: the plain build in build/ plays no part here.
./scripts/install-packages.sh linux

echo "Building the sanitized Corvale in build-asan/"
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$(nproc)"

# Mesa's driver is unloaded at exit and the blocks its globals held then look
# leaked, with frames no suppression can name; preloaded, it stays mapped.
driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
[ -f "$driver" ] && export LD_PRELOAD="$driver"

# The sanitizers' options, suppressions included, are the test preset's; so
# is a longer watchdog for Qt Test, as sanitized programs run two to three
# times slower.
ctest --preset asan "$@"
