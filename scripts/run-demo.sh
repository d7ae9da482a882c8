#!/bin/sh
# Installs what is missing, builds the engine and starts the demo game, Coin Meadow
# (examples/demo). Extra arguments go to the engine (for example -f for full screen).
#
# Without a display the demo plays a short stretch of its first level by itself under Xvfb,
# in fixed 16 ms frames, and saves its last picture to the build directory's demo.png.
# KELVARA_BUILD names the build directory (default: build).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD=${KELVARA_BUILD:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$(nproc)"
DEMO=examples/demo
if [ -n "${DISPLAY:-}" ]; then
    exec "./$BUILD/kelvara" -L "$DEMO" "$@"
fi

# The engine changes into the game's directory: the picture's path must be absolute.
SHOT="$(pwd)/$BUILD/demo.png"
echo "No display: the demo plays itself for a few seconds under Xvfb."
# The inputs of a walk over the first platforms, ending in mid-jump (the syntax is explained
# in examples/demo/script/autopilot.lua).
TOUR="wait:0.5,right:0.56,right+jump:0.4,right:0.15,right+jump:0.4,right:1,right+jump:0.4"
TOUR="$TOUR,right:1,right:0.22,right+jump:0.4,right:0.35,right+jump:0.4,right:1.37"
TOUR="$TOUR,right+jump:0.4,right:0.2,right+jump:0.25,quit"
DEMO_SCRIPT="${DEMO_SCRIPT:-$TOUR}" KELVARA_FRAME_MS=16 KELVARA_FRAMES=3000 \
    KELVARA_SCREENSHOT="$SHOT" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    xvfb-run -a "./$BUILD/kelvara" -L "$DEMO" "$@"
echo "The demo's last picture is in $SHOT."
