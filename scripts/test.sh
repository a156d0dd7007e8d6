#!/usr/bin/env bash
# Sets up and builds Corvale against Qt 5 and Qt 6, then runs the whole test
# suite on each; every test gets its own virtual X server with Mesa's
# software OpenGL. Fails when any test failed on either toolkit.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

status=0
for preset in qt5 qt6; do
  echo "Testing the $preset build"
  ctest --preset "$preset" "$@" || status=1
done
exit "$status"
