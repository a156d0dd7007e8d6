#!/usr/bin/env bash
# Runs the benchmark on private virtual X servers (Mesa's software OpenGL)
# and prints Markdown tables.
#   bench/run.sh [BUILD_DIR]           the saver against the bare baseline
#                                      program, then the terrain shader's cost
#                                      per pixel (about 7 minutes)
#   bench/run.sh --sizes [BUILD_DIR]   the sizes table alone: the terrain with
#                                      an adaptive render size, at full size and
#                                      the one-colour program from 320x180 to
#                                      3840x2160 and on two screens
#   bench/run.sh --targets [BUILD_DIR] the targets in one run: the shader's early
#                                      stop against marching every ray, the
#                                      adaptive terrain against the one-colour
#                                      program at 1920x1080, 3840x2160 and on two
#                                      screens, the one-colour program's exit
#                                      against the bare baseline
#   bench/run.sh --all [BUILD_DIR]     all three
# Without BUILD_DIR it sets up and builds into build/; with one it builds
# only the bench targets into that folder. The counts come from the
# environment: CORVALE_BENCH_PAIRS (default 20) runs of each program for
# start-up, exit and memory; CORVALE_BENCH_PACING_PAIRS (default 3) the
# 10-second runs for pacing and CPU; CORVALE_BENCH_SIZES_ROUNDS (default 5)
# the rounds at each screen size; CORVALE_BENCH_SHADER_ROUNDS (default 9)
# the frames of each shader timed in-process at each size.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

usage="usage: bench/run.sh [--sizes|--targets|--all] [BUILD_DIR] (--help: more)"
tables=baseline
taken="${1:-}"
case "${1:-}" in
  --sizes) tables=sizes; shift ;;
  --targets) tables=targets; shift ;;
  --all) tables="baseline sizes targets"; shift ;;
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  -*) echo "$usage" >&2; exit 2 ;;
esac
if [[ "${1:-}" == -* ]]; then
  echo "bench/run.sh: one option at a time: took $taken; $1 is not a build folder" >&2
  exit 2
fi

if [ $# -ge 1 ]; then
  ./scripts/install-packages.sh linux >&2
  build="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --parallel "$(nproc)" \
    --target corvale corvale-flat corvale-baseline corvale-bench corvale-benchrun >&2
else
  ./scripts/setup.sh >&2
  build="$root/build"
fi
bin="$build/bin"
pairs="${CORVALE_BENCH_PAIRS:-20}"
pacing_pairs="${CORVALE_BENCH_PACING_PAIRS:-3}"
sizes_rounds="${CORVALE_BENCH_SIZES_ROUNDS:-5}"
shader_rounds="${CORVALE_BENCH_SHADER_ROUNDS:-9}"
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

if ! command -v glxinfo >/dev/null; then
  echo "bench/run.sh: glxinfo is missing (Debian's mesa-utils); scripts/setup.sh installs it" >&2
  exit 1
fi
renderer=$(in_xvfb 64x64x24 glxinfo -B 2>/dev/null | grep -m1 'renderer string' | sed 's/.*: //' || true)
renderer="${renderer:-an OpenGL renderer glxinfo could not name}"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

saver="$bin/Corvale.scr"
flat="$bin/corvale-flat"
# A program with its options is one argument; the quotes keep a path with spaces whole.
baseline() { printf '"%s" %s' "$bin/corvale-baseline" "$*"; }
runner="$bin/corvale-benchrun"
# pairs ROWS LABEL SCREEN SUBJECT BASELINE [OPTION...]: rows of the saver against a baseline.
pairs() {
  local rows=$1 label=$2 screen=$3 subject=$4 against=$5
  shift 5
  case "$screen" in
    two) two_screens 320x240 "$runner" --rows "$rows" --label "$label" "$@" "$subject" "$against" ;;
    *) in_xvfb "$screen" "$runner" --rows "$rows" --label "$label" "$@" "$subject" "$against" ;;
  esac
}

baseline_table() {
  local gl="baseline with the saver's GL state"
  "$runner" --header pairs
  pairs startup,exit,pacing,memory "terrain, 320x240" 320x240x24 "$saver" "$(baseline)" \
    --rounds "$pairs" --settle-ms 500 --hold-ms 1000
  pairs exit,pacing,cpu "one colour, 320x240" 320x240x24 "$flat" "$(baseline --flat)" \
    --rounds "$pacing_pairs" --hold-ms 10000
  # Where the differences come from: the baseline with the saver's 4 samples
  # per pixel, and with those and the saver's blending and smoothing too.
  pairs cpu "one colour, 320x240, baseline with 4 samples" 320x240x24 "$flat" "$(baseline --flat --samples 4)" \
    --rounds "$pacing_pairs" --hold-ms 5000
  pairs cpu "one colour, 320x240, $gl" 320x240x24 "$flat" "$(baseline --flat --saver-gl)" \
    --rounds "$pacing_pairs" --hold-ms 5000
  pairs startup "terrain, 320x240, $gl" 320x240x24 "$saver" "$(baseline --saver-gl)" \
    --rounds "$pairs" --settle-ms 200 --hold-ms 200
  pairs pacing,cpu "terrain, 128x96" 128x96x24 "$saver" "$(baseline)" --rounds "$pacing_pairs" --hold-ms 10000
  pairs startup,memory "terrain, two screens of 320x240" two "$saver" "$(baseline)" \
    --rounds "$pairs" --settle-ms 200 --hold-ms 200
  pairs startup "terrain, two screens of 320x240, $gl" two "$saver" "$(baseline --saver-gl)" \
    --rounds "$pairs" --settle-ms 200 --hold-ms 200
  echo
  echo "Terrain shader cost per pixel (frames timed in-process, against a one-colour shader):"
  echo
  in_xvfb 320x240x24 "$bin/corvale-bench" --rounds "$shader_rounds"
}

# The terrain adaptive (at full size too, unless told otherwise) and the
# one-colour program at each screen; the targets rows gather in a file and
# follow as their own table.
targets_rows=$(mktemp)
trap 'rm -f "$targets_rows"' EXIT
sizes_rows() {
  local screen
  : >"$targets_rows"
  "$runner" --header figures
  for screen in "$@"; do
    in_xvfb "${screen}x24" "${sizes[@]}" --label "$screen" "$saver" "$flat"
  done
  two_screens 1920x1080 "${sizes[@]}" --views 2 --label "two screens of 1920x1080" "$saver" "$flat"
  echo
  "$runner" --header targets
  cat "$targets_rows"
}

sizes_table() {
  sizes=("$runner" --sizes --rounds "$sizes_rounds" --targets "$targets_rows")
  sizes_rows 320x180 1280x720 1920x1080 3840x2160
}

targets_table() {
  echo "The terrain's cost per pixel, its early stop against marching every ray in full:"
  echo
  in_xvfb 320x240x24 "$bin/corvale-bench" --rounds "$shader_rounds"
  echo
  echo "The terrain adaptive against the one-colour program at full size:"
  echo
  sizes=("$runner" --sizes --no-full-size --rounds "$sizes_rounds" --targets "$targets_rows")
  sizes_rows 1920x1080 3840x2160
  echo
  echo "The one-colour program's key to exit against the bare baseline's:"
  echo
  "$runner" --header pairs --results
  pairs exit "one colour, 320x240" 320x240x24 "$flat" "$(baseline --flat)" \
    --rounds "$pairs" --settle-ms 500 --hold-ms 1000 --results
  # What of that is the view's four samples per pixel, which the bare baseline lacks.
  pairs exit "one colour, 320x240, baseline with 4 samples" 320x240x24 "$flat" "$(baseline --flat --samples 4)" \
    --rounds "$pairs" --settle-ms 500 --hold-ms 1000 --results
}

for table in $tables; do
  "${table}_table"
  echo
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)
echo "$(nproc) cores, $renderer; load average (1, 5, 15 min) at start $load_start, at end $load_end."
