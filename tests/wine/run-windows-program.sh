#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the tests' Wine
# prefix, keeping this process's id: a test that starts this script watches
# the Windows program itself (its windows, its exit code, its end).
#
#   run-windows-program.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
: "${WINEPREFIX:?the tests set WINEPREFIX}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
