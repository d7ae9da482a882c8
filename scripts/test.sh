#!/bin/sh
# Installs what is missing, builds, and runs every test (unit and game tests) headless.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
    BUILD=build-asan
    FLAGS="-DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON -DKELVARA_VALIDATE=ON"
    # The engine keeps its pools and script state until exit on purpose, and the GL
    # driver keeps its own; leak reports would be noise, every other check stays on.
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
    BUILD=build
    FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
fi

cmake -S . -B "$BUILD" $FLAGS
cmake --build "$BUILD" -j "$(nproc)"
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
