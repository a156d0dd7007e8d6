#!/usr/bin/env bash
# Runs the whole benchmark and prints one Markdown table: the saver against
# the bare baseline program, run alternately on private virtual X servers
# (Mesa's software OpenGL), then the terrain shader's cost per pixel.
#   bench/run.sh              set up and build into build/, then measure
#   bench/run.sh BUILD_DIR    build the bench targets into BUILD_DIR, then measure
# PAIRS (default 20) sets the runs of each program for start-up, exit and
# memory; PACING_PAIRS (default 3) the 10-second runs for pacing and CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

if [ $# -ge 1 ]; then
  # What the benchmark runs beside the programs: servers, glxinfo, Xephyr.
  ./scripts/install-packages.sh xvfb xauth xserver-xephyr mesa-utils >&2
  build="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --parallel "$(nproc)" --target \
    corvale corvale-flat corvale-baseline corvale-baseline-gl corvale-baseline-flat corvale-baseline-flat-4x \
    corvale-baseline-flat-gl \
    corvale-benchrun corvale-bench >&2
else
  ./scripts/setup.sh >&2
  build="$root/build"
fi
bin="$build/bin"
pairs="${PAIRS:-20}"
pacing_pairs="${PACING_PAIRS:-3}"
source "$root/tests/support/xservers.sh"
in_xvfb() { CORVALE_TEST_SCREEN="$1" "$root/tests/support/run-in-xvfb.sh" "${@:2}"; }

# Two screens side by side, in a nested Xephyr on a private Xvfb.
two_screens() (
  trap stop_x_servers EXIT
  start_xvfb 640x240x24
  start_xephyr 320x240+0+0 320x240+320+0
  "$@"
)

command -v glxinfo >/dev/null || { echo "bench/run.sh: glxinfo is missing (Debian's mesa-utils); scripts/setup.sh installs it" >&2; exit 1; }
renderer=$(in_xvfb 64x64x24 glxinfo -B 2>/dev/null | grep -m1 'renderer string' | sed 's/.*: //' || true)
renderer="${renderer:-an OpenGL renderer glxinfo could not name}"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

echo "| figure | Corvale /s: median (min–max) | baseline /s: median (min–max) | ratio: median (min–max) of pairs | goal |"
echo "|---|---|---|---|---|"
in_xvfb 320x240x24 "$bin/corvale-benchrun" --pairs "$pairs" --settle-ms 500 --hold-ms 1000 \
  --rows startup,exit,pacing,memory --label "terrain, 320x240" "$bin/Corvale.scr" "$bin/corvale-baseline"
in_xvfb 320x240x24 "$bin/corvale-benchrun" --pairs "$pacing_pairs" --hold-ms 10000 \
  --rows exit,pacing,cpu --label "one colour, 320x240" "$bin/corvale-flat" "$bin/corvale-baseline-flat"
# Where the differences come from: the baseline with the saver's 4 samples
# per pixel, and with those and the saver's blending and smoothing too.
in_xvfb 320x240x24 "$bin/corvale-benchrun" --pairs "$pacing_pairs" --hold-ms 5000 \
  --rows cpu --label "one colour, 320x240, baseline with 4 samples" "$bin/corvale-flat" "$bin/corvale-baseline-flat-4x"
in_xvfb 320x240x24 "$bin/corvale-benchrun" --pairs "$pacing_pairs" --hold-ms 5000 \
  --rows cpu --label "one colour, 320x240, baseline with the saver's GL state" "$bin/corvale-flat" "$bin/corvale-baseline-flat-gl"
in_xvfb 320x240x24 "$bin/corvale-benchrun" --pairs "$pairs" --settle-ms 200 --hold-ms 200 \
  --rows startup --label "terrain, 320x240, baseline with the saver's GL state" "$bin/Corvale.scr" "$bin/corvale-baseline-gl"
in_xvfb 128x96x24 "$bin/corvale-benchrun" --pairs "$pacing_pairs" --hold-ms 10000 \
  --rows pacing,cpu --label "terrain, 128x96" "$bin/Corvale.scr" "$bin/corvale-baseline"
two_screens "$bin/corvale-benchrun" --pairs "$pairs" --settle-ms 200 --hold-ms 200 \
  --rows startup,memory --label "terrain, two screens of 320x240" "$bin/Corvale.scr" "$bin/corvale-baseline"
two_screens "$bin/corvale-benchrun" --pairs "$pairs" --settle-ms 200 --hold-ms 200 \
  --rows startup --label "terrain, two screens of 320x240, baseline with the saver's GL state" "$bin/Corvale.scr" "$bin/corvale-baseline-gl"

echo
echo "Terrain shader cost per pixel (frames timed in-process, against a one-colour shader):"
echo
echo '```'
in_xvfb 320x240x24 "$bin/corvale-bench"
echo '```'
echo
echo "$(nproc) cores, $renderer; load average (1, 5, 15 min) at start $load_start, at end $(cut -d' ' -f1-3 /proc/loadavg)."
