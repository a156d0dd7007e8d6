#!/usr/bin/env bash
# Sets up and builds Corvale, then runs the whole test suite; each test gets
# its own virtual X server with Mesa's software OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cd build
ctest --output-on-failure --parallel 2 "$@"
