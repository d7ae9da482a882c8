#!/bin/bash
# Runs the fuzz game once per seed and checks each run: exit status 0 (134 with the expected
# ERROR line for a FUZZ_FATAL ending), the closing "fuzz: N calls, M errors" line, and no
# report of AddressSanitizer or UndefinedBehaviorSanitizer.
#
#   tests/fuzz/run.sh [SEED...]          seeds 1 to 4 when none are given
#
# Environment: KELVARA_BIN (default build/kelvara), FUZZ_CALLS (calls per run, default 10000),
# FUZZ_KEYS=0 (send no key presses: the run is then the same every time), FUZZ_FATAL=name,
# FUZZ_TRACE=1 (every call in the log before it is made), FUZZ_KEEP=dir (keep the logs there).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)

# The key presses need the display the engine draws on: without one, run inside our own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi

BIN=${KELVARA_BIN:-$HERE/../../build/kelvara}
CALLS=${FUZZ_CALLS:-10000}
KEYS=${FUZZ_KEYS:-1}
FATAL=${FUZZ_FATAL:-}
SEEDS=("$@")
[ ${#SEEDS[@]} -gt 0 ] || SEEDS=(1 2 3 4)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-fuzz.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
LOGS=${FUZZ_KEEP:-$WORK}
mkdir -p "$LOGS"

# The game, with the images and sounds its calls name.
GAME="$WORK/game"
cp -r "$HERE/game" "$GAME"
convert -size 16x16 xc:red "$GAME/img16.png"
convert -size 100x40 xc:blue "$GAME/sheet.png"
convert -size 256x128 xc:green "$GAME/wide.png"
convert -size 1x1 xc:white "$GAME/tiny.png"
convert -size 33x17 xc:'#80808080' "$GAME/odd.png"
convert -size 8x8 xc:yellow "$GAME/img.bmp"
sox -n -r 22050 -b 16 -c 1 "$GAME/a.wav" synth 0.05 sine 440 2> /dev/null
sox -n -r 44100 -b 16 -c 2 "$GAME/b.wav" synth 0.3 sine 220 2> /dev/null

# The line a FUZZ_FATAL ending must leave in the log.
case "$FATAL" in
"") WANT_STATUS=0; WANT_LINE= ;;
missing_image) WANT_STATUS=134; WANT_LINE="ERROR: [SDL_image] " ;;
missing_sound) WANT_STATUS=134; WANT_LINE="ERROR: Could not load sound: " ;;
pool) WANT_STATUS=134; WANT_LINE="ERROR: [MEM] Pool '10000 Body pool' out of memory." ;;
outside) WANT_STATUS=134; WANT_LINE="is outside partitioned space" ;;
uncaught) WANT_STATUS=134; WANT_LINE="an error no one catches" ;;
*) echo "unknown FUZZ_FATAL: $FATAL" >&2; exit 2 ;;
esac

# Presses keys in the engine's window until the game ends.
press_keys() {
    local pid=$1 name=$2 out=$3 win=
    for _ in $(seq 300); do
        grep -q "^fuzz: running" "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.1
    done
    for _ in $(seq 50); do
        win=$(xdotool search --name "^$name\$" 2>/dev/null | head -1)
        [ -n "$win" ] && break
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.2
    done
    [ -n "$win" ] || return
    while kill -0 "$pid" 2>/dev/null; do
        xdotool key --window "$win" a b c d s 2>/dev/null || return
        sleep 0.05
    done
}

PASSED=0
FAILED=0
TOTAL_CALLS=0
for seed in "${SEEDS[@]}"; do
    out="$LOGS/fuzz-$seed.out"
    log="$LOGS/fuzz-$seed.log"
    name="fuzz $seed $$"
    start=$(date +%s)
    # In a subshell, so that the shell's own note of an abort stays out of the report.
    (FUZZ_SEED=$seed FUZZ_CALLS=$CALLS FUZZ_NAME="$name" FUZZ_FATAL="$FATAL" \
        SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KELVARA_FRAME_MS=16 KELVARA_FRAMES=2000000000 \
        timeout "${FUZZ_TIMEOUT:-600}" "$BIN" -L "$GAME" > "$out" 2> "$log"; exit $?) 2> /dev/null &
    pid=$!
    if [ "$KEYS" != 0 ]; then
        press_keys "$pid" "$name" "$out" &
        keys_pid=$!
    fi
    wait "$pid"
    status=$?
    [ "$KEYS" != 0 ] && wait "$keys_pid" 2>/dev/null
    secs=$(( $(date +%s) - start ))

    problem=
    summary=$(grep -E '^fuzz: [0-9]+ calls, [0-9]+ errors$' "$out" | tail -1)
    if grep -qE 'AddressSanitizer|runtime error:|LeakSanitizer' "$log"; then
        problem="sanitizer report"
    elif [ "$status" -ne "$WANT_STATUS" ]; then
        problem="exit status $status, expected $WANT_STATUS"
    elif [ -z "$summary" ]; then
        problem="no closing line"
    elif grep -q '^fuzz: bad' "$out"; then
        problem="an error that is not a script error"
    elif [ -n "$WANT_LINE" ] && ! grep -qF -- "$WANT_LINE" "$log"; then
        problem="log lacks: $WANT_LINE"
    elif [ -n "$WANT_LINE" ] && [ "$(grep -c '^ERROR: ' "$log")" -ne 1 ]; then
        problem="not exactly one ERROR line"
    fi
    if [ -z "$problem" ]; then
        PASSED=$((PASSED + 1))
        n=${summary#fuzz: }
        TOTAL_CALLS=$((TOTAL_CALLS + ${n%% calls*}))
        echo "ok - seed $seed: ${summary#fuzz: } (${secs} s)"
    else
        FAILED=$((FAILED + 1))
        echo "not ok - seed $seed: $problem (${secs} s)"
        grep '^fuzz: ' "$out" | head -20 | sed 's/^/    /'
        echo "    --- end of the log:"
        grep -v '^Assertion failed in ' "$log" | tail -40 | sed 's/^/    /'
        echo "    (rerun: FUZZ_KEYS=0 FUZZ_TRACE=1 FUZZ_CALLS=$CALLS $0 $seed)"
    fi
done
echo "fuzz: $TOTAL_CALLS calls in all"
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
