#!/usr/bin/env bash
# Runs one command on a private virtual X server with Mesa's software OpenGL
# (see xservers.sh), then stops the server. CORVALE_TEST_SCREEN sets the
# screen, 320x240x24 by default.
set -euo pipefail
source "$(dirname "$0")/xservers.sh"
trap stop_x_servers EXIT

start_xvfb "${CORVALE_TEST_SCREEN:-320x240x24}"
"$@"
