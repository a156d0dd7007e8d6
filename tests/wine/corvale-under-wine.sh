#!/usr/bin/env bash
# Stands in for the program in end-to-end tests: the Windows build's
# Corvale.scr under Wine, with the arguments given.
set -euo pipefail
: "${CORVALE_WINDOWS_PROGRAM:?the tests set CORVALE_WINDOWS_PROGRAM}"
exec "$(dirname "$0")/run-windows-program.sh" "$CORVALE_WINDOWS_PROGRAM" "$@"
