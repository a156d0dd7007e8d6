#!/usr/bin/env bash
# Stands in for the program in end-to-end tests: Corvale.scr of the Windows
# deploy folder under Wine, with the arguments given.
set -euo pipefail
: "${CORVALE_WINDOWS_DEPLOY:?the tests set CORVALE_WINDOWS_DEPLOY}"
exec "$(dirname "$0")/run-windows-program.sh" "$CORVALE_WINDOWS_DEPLOY/Corvale.scr" "$@"
