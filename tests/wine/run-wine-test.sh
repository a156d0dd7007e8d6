#!/usr/bin/env bash
# Runs one test on a private X server (see ../support/run-in-xvfb.sh) with a
# Wine server of its own: Wine's desktop process binds to the display that
# it first meets, so each test starts one for its own display and ends it.
set -euo pipefail
here=$(dirname "$0")
: "${WINEPREFIX:?the tests set WINEPREFIX}"
exec "$here/../support/run-in-xvfb.sh" bash -c '
  code=0
  "$@" || code=$?
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  exit "$code"
' _ "$@"
