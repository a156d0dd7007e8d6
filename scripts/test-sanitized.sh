#!/usr/bin/env bash
# Sets up Corvale, builds it with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs the whole test suite there, leak checking
# included. The programs the end-to-end tests start are sanitized too: any
# report makes them exit non-zero, which fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/setup.sh --qt5-only

echo "Building the sanitized Corvale in build-asan/"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALE_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"

# Mesa's driver is unloaded at exit and the blocks its globals held then look
# leaked, with frames no suppression can name; preloaded, it stays mapped.
driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
[ -f "$driver" ] && export LD_PRELOAD="$driver"

suppressions="$root/tests/hardening"
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$suppressions/ubsan.supp:print_stacktrace=1:halt_on_error=1"

cd build-asan
ctest --output-on-failure --parallel 2 "$@"
