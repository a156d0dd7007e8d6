#!/usr/bin/env bash
# Runs the saver on a small virtual screen for a while (default 600 s),
# samples its resident memory every 10 s and fails if it grows after the
# warm-up by more than the noise bound. Not part of the test command.
#
#   scripts/soak.sh [seconds]
#
# CORVALE_BUILD names the build folder to take the program from; without it
# the script sets up and builds build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."

duration="${1:-600}"   # s, the whole soak
interval=10            # s, between samples
warmup=120             # s, first frames, shader compile and allocator settling
bound_kib=2048         # KiB, growth after warm-up still counted as noise
screen=160x120x24

if [ -z "${CORVALE_BUILD:-}" ]; then
  ./scripts/setup.sh
  CORVALE_BUILD=build
fi
program="$CORVALE_BUILD/bin/Corvale.scr"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

source tests/support/xservers.sh
log=$(mktemp)
saver=""
cleanup() {
  if [ -n "$saver" ]; then
    kill "$saver" 2>/dev/null || true
    wait "$saver" 2>/dev/null || true
  fi
  stop_x_servers
  rm -f "$log"
}
trap cleanup EXIT

start_xvfb "$screen"

echo "Soaking $program /s on a ${screen} screen for ${duration} s"
"$program" /s >"$log" 2>&1 &
saver=$!

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$saver/status"; }

warm_kib=""
min_kib=""
max_kib=""
for ((elapsed = interval; elapsed <= duration; elapsed += interval)); do
  sleep "$interval"
  if ! kill -0 "$saver" 2>/dev/null; then
    echo "the saver ended after about ${elapsed} s:" >&2
    cat "$log" >&2
    exit 1
  fi
  kib=$(rss)
  echo "${elapsed} s: ${kib} KiB"
  if ((elapsed >= warmup)); then
    [ -n "$warm_kib" ] || warm_kib=$kib
    if [ -z "$min_kib" ] || ((kib < min_kib)); then min_kib=$kib; fi
    if [ -z "$max_kib" ] || ((kib > max_kib)); then max_kib=$kib; fi
  fi
done

xdotool key Escape
code=0
wait "$saver" || code=$?
saver=""
if ((code != 0)); then
  echo "the saver ended with exit code $code after the key:" >&2
  cat "$log" >&2
  exit 1
fi

[ -n "$warm_kib" ] || { echo "the soak ended before the warm-up (${warmup} s)" >&2; exit 1; }
growth=$((kib - warm_kib))
echo "after warm-up: first ${warm_kib} KiB, last ${kib} KiB, growth ${growth} KiB," \
  "range ${min_kib}..${max_kib} KiB (bound ${bound_kib} KiB)"
if ((growth > bound_kib)); then
  echo "resident memory grew beyond the noise bound" >&2
  exit 1
fi
echo "no growth beyond noise"
