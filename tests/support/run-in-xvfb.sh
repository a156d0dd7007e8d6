#!/usr/bin/env bash
# Runs one command on a private virtual X server with Mesa's software OpenGL,
# then stops the server. -displayfd picks a free display without races, so
# tests may run side by side. -noreset: a server that resets when its last
# client leaves drops a program that connects during the reset.
set -euo pipefail

screen="${CORVALE_TEST_SCREEN:-320x240x24}"
dir=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
if ! read -r -t 60 number <"$dir/display"; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$dir/runtime"
export XDG_RUNTIME_DIR="$dir/runtime"
"$@"
