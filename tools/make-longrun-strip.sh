#!/usr/bin/env bash
# Regenerates tools/longrun-strip.png, the look at a long run in docs/long-runs.md: the
# landscape after 1 h, 24 h, 72 h and 7 days of running, side by side.
# Usage: tools/make-longrun-strip.sh [path/to/corvale-still]   (after a build)
set -euo pipefail
cd "$(dirname "$0")/.."

still="${1:-build/bin/corvale-still}"
size=320x180
# Running time and its animation time: one unit is two seconds.
frames=("1 h:1800" "24 h:43200" "72 h:129600" "7 days:302400")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

labelled=()
for frame in "${frames[@]}"; do
  label="${frame%%:*}"
  time="${frame##*:}"
  echo "Rendering $label of running (time $time)"
  if [ -n "${DISPLAY:-}" ]; then
    "$still" --size "$size" --time "$time" "$work/$time.png"
  else
    CORVALE_TEST_SCREEN=400x240x24 tests/support/run-in-xvfb.sh \
      "$still" --size "$size" --time "$time" "$work/$time.png"
  fi
  convert "$work/$time.png" -background white -gravity north -splice 0x22 \
    -font DejaVu-Sans -pointsize 15 -annotate +0+3 "after $label" "$work/$time-labelled.png"
  labelled+=("$work/$time-labelled.png")
done

convert "${labelled[@]}" -bordercolor white -border 3 +append -strip PNG24:tools/longrun-strip.png
echo "Wrote tools/longrun-strip.png"
