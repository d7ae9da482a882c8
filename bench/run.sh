#!/bin/sh
# Runs the benchmark game for a fixed number of frames of fixed length and prints where the
# time went. Usage: bench/run.sh [frames] [build dir], after a build (default build/).
set -e
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
FRAMES=${1:-300}
BUILD=${2:-build}
[ -f bench/tiles/tile.png ] || convert -size 16x16 gradient:'#ff8000-#0080ff' bench/tiles/tile.png
KELVARA_FRAMES=$FRAMES KELVARA_FRAME_MS=16 KELVARA_PROFILE=1 SDL_AUDIODRIVER=dummy \
    "./$BUILD/kelvara" -L bench/tiles 2>&1 | grep -E "Profile:|OpenGL platform|ERROR"
