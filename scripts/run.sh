#!/usr/bin/env bash
# Sets up and builds Corvale, then runs it with the given arguments
# (none: settings; /s: saver; /p HANDLE: preview). Without a display it
# runs the saver on a virtual screen for a few seconds and saves a
# screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --qt5-only

program="$PWD/build/bin/Corvale.scr"
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

shot="$PWD/build/corvale-saver.png"
echo "No display: running the saver on a virtual 640x360 screen"
CORVALE_TEST_SCREEN=640x360x24 ./tests/support/run-in-xvfb.sh bash -c '
  "$1" /s &
  saver=$!
  sleep 6
  import -window root "$2"
  xdotool key space
  wait "$saver"
' _ "$program" "$shot"
echo "Screenshot of the running saver: $shot"
