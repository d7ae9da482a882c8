# Shared by the game tests: build small game directories, run the real engine on them
# headless, and check its exit status, standard output and log.
#
# KELVARA_BIN names the executable; a test runs under an X server when DISPLAY is set
# (the test command starts one Xvfb for the whole run), else each run gets its own.

set -u
: "${KELVARA_BIN:?KELVARA_BIN must name the kelvara executable}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export KELVARA_FRAME_MS="${KELVARA_FRAME_MS:-16}"
# A safety stop: a game that never quits still ends; tests that need more frames say so.
export KELVARA_FRAMES="${KELVARA_FRAMES:-600}"

TEST_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-test.XXXXXX")
trap 'rm -rf "$TEST_TMP"' EXIT
FAILED=0
LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The source tree: ctest names it; run by hand, it is the one holding this file.
SRC_DIR=${KELVARA_SRC:-$(cd "$LIB_DIR/../../.." && pwd)}
# The engine's standard script half, which every test game uses.
STD_EAPI="$SRC_DIR/lua/eapi.lua"

# new_game DIR: a game directory with a valid config, the standard script half (followed by
# the test checks of check.lua, which also give eapi.register) and an entry script that makes
# a camera, prints "running" at the first world step and quits. Tests overwrite what they need.
new_game() {
    local dir="$TEST_TMP/$1"
    mkdir -p "$dir/script"
    cat > "$dir/config.lua" <<'CFG'
Cfg = { fullscreen = false, forceNative = false, gameSpeed = 0,
        windowWidth = 320, windowHeight = 240, screenWidth = 320, screenHeight = 240,
        screenBPP = 0, name = "test game", version = "0.1",
        frequency = 22050, channels = 8, chunksize = 512, stereo = true }
CFG
    cp "$LIB_DIR/check.lua" "$dir/"
    { cat "$STD_EAPI"; echo 'dofile("check.lua")'; } > "$dir/eapi.lua"
    cat > "$dir/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 10)
eapi.NewCamera(w, nil, nil, nil)
eapi.NewTimer(w, 0, function() print("running") eapi.Quit() end)
LUA
    echo "$dir"
}

# run_game DIR [ARGS...]: runs the engine with -L DIR; sets STATUS, OUT and LOG (files).
run_game() {
    local dir="$1"; shift
    run_engine -L "$dir" "$@"
}

# run_engine [ARGS...]: runs the engine with exactly these arguments.
run_engine() {
    OUT="$TEST_TMP/stdout"; LOG="$TEST_TMP/stderr"
    if [ -n "${DISPLAY:-}" ]; then
        timeout 120 "$KELVARA_BIN" "$@" > "$OUT" 2> "$LOG"
    else
        timeout 120 xvfb-run -a "$KELVARA_BIN" "$@" > "$OUT" 2> "$LOG"
    fi
    STATUS=$?
}

fail() {
    echo "not ok - $CASE: $*"
    echo "--- log of the failing run:"; sed 's/^/    /' "$LOG" | head -40
    FAILED=$((FAILED + 1))
}

# case NAME: starts a named case; later checks report under it.
case_() { CASE="$1"; }

expect_status() {
    [ "$STATUS" -eq "$1" ] || fail "exit status $STATUS, expected $1"
}

# expect_log TEXT: some line of the log contains TEXT literally.
expect_log() {
    grep -qF -- "$1" "$LOG" || fail "log lacks: $1"
}

# expect_line TEXT: some line of the log is exactly TEXT.
expect_line() {
    grep -qxF -- "$1" "$LOG" || fail "log has no line: $1"
}

expect_no_log() {
    ! grep -qF -- "$1" "$LOG" || fail "log unexpectedly has: $1"
}

expect_out() {
    grep -qF -- "$1" "$OUT" || fail "standard output lacks: $1"
}

# expect_order A B ...: the given lines appear in the log in this order.
expect_order() {
    local last=0 n
    for text in "$@"; do
        n=$(grep -nF -- "$text" "$LOG" | head -1 | cut -d: -f1)
        if [ -z "$n" ] || [ "$n" -le "$last" ]; then
            fail "log line out of order or missing: $text"; return
        fi
        last=$n
    done
}

# expect_report: the game printed its checks, none failed, and it quit by itself.
expect_report() {
    if ! grep -qE '^[0-9]+ passed, 0 failed$' "$OUT"; then
        fail "the game's checks did not all pass"
        grep -E '^not ok|passed, ' "$OUT" | sed 's/^/    /'
    fi
    expect_status 0
}

finish() {
    if [ "$FAILED" -ne 0 ]; then
        echo "$FAILED check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
