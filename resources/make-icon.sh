#!/usr/bin/env bash
# Regenerates resources/corvale.ico from a rendered frame of the terrain:
# 256 pixels stored as PNG, then 128, 64, 48, 32 and 16 as 32-bit bitmaps.
# Usage: resources/make-icon.sh [path/to/corvale-still]   (after a build)
set -euo pipefail
cd "$(dirname "$0")/.."

still="${1:-build/bin/corvale-still}"
frame_time=20 # forty seconds into the flight: ridges, snow and haze all in view
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Rendering a 256x256 frame at time $frame_time"
if [ -n "${DISPLAY:-}" ]; then
  "$still" --size 256x256 --time "$frame_time" "$work/frame.png"
else
  CORVALE_TEST_SCREEN=320x320x24 tests/support/run-in-xvfb.sh \
    "$still" --size 256x256 --time "$frame_time" "$work/frame.png"
fi

convert "$work/frame.png" PNG32:"$work/256.png"
smaller=()
for size in 128 64 48 32 16; do
  convert "$work/frame.png" -filter Lanczos -resize "${size}x${size}" PNG32:"$work/$size.png"
  smaller+=("$work/$size.png")
done

# -b 32 keeps every image at 32 bits per pixel, even where few colours remain.
icotool -c -b 32 -o resources/corvale.ico --raw="$work/256.png" "${smaller[@]}"
echo "Wrote resources/corvale.ico"
icotool -l resources/corvale.ico
