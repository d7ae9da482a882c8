#!/bin/sh
# Installs what is missing, builds the engine and starts the demo game.
# Extra arguments go to the engine (for example -f for full screen).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
DEMO=games/hello
if [ -n "${DISPLAY:-}" ]; then
    exec ./build/kelvara -L "$DEMO" "$@"
fi
echo "No display: running the demo under Xvfb."
exec xvfb-run -a ./build/kelvara -L "$DEMO" "$@"
