#!/usr/bin/env bash
# Runs the benchmark on private virtual X servers (Mesa's software OpenGL)
# and prints Markdown tables.
#   bench/run.sh [BUILD_DIR]          the saver against the bare baseline
#                                     program, then the terrain shader's cost
#                                     per pixel (about 7 minutes)
#   bench/run.sh --sizes [BUILD_DIR]  the sizes table alone: the terrain with
#                                     an adaptive render size, at full size and
#                                     the one-colour program from 320x180 to
#                                     3840x2160 and on two screens
#   bench/run.sh --unseen [BUILD_DIR] the saver and its preview seen, hidden
#                                     and seen again: CPU per second seen
#                                     against unseen (a few minutes)
#   bench/run.sh --all [BUILD_DIR]    all three
# Without BUILD_DIR it sets up and builds into build/; with one it builds
# only the bench targets into that folder. PAIRS (default 20) sets the runs of
# each program for start-up, exit and memory; PACING_PAIRS (default 3) the
# 10-second runs for pacing and CPU; SIZES_ROUNDS (default 5) the rounds of
# the sizes table; UNSEEN_ROUNDS (default 3) those of the unseen table.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

tables=baseline
case "${1:-}" in
  --sizes) tables=sizes; shift ;;
  --unseen) tables=unseen; shift ;;
  --all) tables="baseline sizes unseen"; shift ;;
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  -*) echo "usage: bench/run.sh [--sizes|--unseen|--all] [BUILD_DIR] (--help: more)" >&2; exit 2 ;;
esac

if [ $# -ge 1 ]; then
  ./scripts/install-packages.sh linux >&2
  build="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --parallel "$(nproc)" --target \
    corvale corvale-flat corvale-baseline corvale-baseline-gl corvale-baseline-flat corvale-baseline-flat-4x \
    corvale-baseline-flat-gl \
    corvale-benchrun corvale-bench corvale-benchsizes corvale-benchunseen >&2
else
  ./scripts/setup.sh >&2
  build="$root/build"
fi
bin="$build/bin"
pairs="${PAIRS:-20}"
pacing_pairs="${PACING_PAIRS:-3}"
sizes_rounds="${SIZES_ROUNDS:-5}"
unseen_rounds="${UNSEEN_ROUNDS:-3}"
source "$root/tests/support/xservers.sh"
in_xvfb() { CORVALE_TEST_SCREEN="$1" "$root/tests/support/run-in-xvfb.sh" "${@:2}"; }

# two_screens WxH COMMAND...: two screens of WxH side by side, in a nested
# Xephyr on a private Xvfb.
two_screens() (
  local width=${1%x*} height=${1#*x}
  shift
  trap stop_x_servers EXIT
  start_xvfb "$((2 * width))x${height}x24"
  start_xephyr "${width}x${height}+0+0" "${width}x${height}+${width}+0"
  "$@"
)

command -v glxinfo >/dev/null || { echo "bench/run.sh: glxinfo is missing (Debian's mesa-utils); scripts/setup.sh installs it" >&2; exit 1; }
renderer=$(in_xvfb 64x64x24 glxinfo -B 2>/dev/null | grep -m1 'renderer string' | sed 's/.*: //' || true)
renderer="${renderer:-an OpenGL renderer glxinfo could not name}"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

baseline_table() {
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
  two_screens 320x240 "$bin/corvale-benchrun" --pairs "$pairs" --settle-ms 200 --hold-ms 200 \
    --rows startup,memory --label "terrain, two screens of 320x240" "$bin/Corvale.scr" "$bin/corvale-baseline"
  two_screens 320x240 "$bin/corvale-benchrun" --pairs "$pairs" --settle-ms 200 --hold-ms 200 \
    --rows startup --label "terrain, two screens of 320x240, baseline with the saver's GL state" "$bin/Corvale.scr" "$bin/corvale-baseline-gl"

  echo
  echo "Terrain shader cost per pixel (frames timed in-process, against a one-colour shader):"
  echo
  echo '```'
  in_xvfb 320x240x24 "$bin/corvale-bench"
  echo '```'
}

# The terrain adaptive, at full size and the one-colour program at each size;
# the targets rows gather in a file and follow as their own table.
sizes_targets=$(mktemp)
trap 'rm -f "$sizes_targets"' EXIT
sizes=("$bin/corvale-benchsizes" --rounds "$sizes_rounds" --targets "$sizes_targets")
sizes_table() {
  local screen
  : >"$sizes_targets"
  "${sizes[@]}" --header figures
  for screen in 320x180 1280x720 1920x1080 3840x2160; do
    in_xvfb "${screen}x24" "${sizes[@]}" --label "$screen" "$bin/Corvale.scr" "$bin/corvale-flat"
  done
  two_screens 1920x1080 "${sizes[@]}" --views 2 --label "two screens of 1920x1080" "$bin/Corvale.scr" "$bin/corvale-flat"
  echo
  "${sizes[@]}" --header targets
  cat "$sizes_targets"
  echo
  "${sizes[@]}" --header notes
}

# The saver covered, under the X server's screen saver, and the preview with
# its host unmapped; a small screen, so that llvmpipe's frames come quickly.
unseen_table() {
  local unseen=("$bin/corvale-benchunseen" --rounds "$unseen_rounds")
  echo "CPU per second seen against unseen:"
  echo
  "${unseen[@]}" --header
  in_xvfb 320x240x24 "${unseen[@]}" "$bin/Corvale.scr"
  echo
  "${unseen[@]}" --notes
}

for table in $tables; do
  "${table}_table"
  echo
done
echo "$(nproc) cores, $renderer; load average (1, 5, 15 min) at start $load_start, at end $(cut -d' ' -f1-3 /proc/loadavg)."
