#!/bin/bash
# Runs the soak game (tests/fuzz/soak) with the pool statistics on and checks the run: exit
# status 0 with the closing "soak:" line, no sanitizer report, no pool growing after the
# warm-up ("[MEM] New block required" after "soak: warm-up done"), and every pool holding
# at exit the records it held at the start. Prints the figures of every pool.
#
#   tests/fuzz/soak/run.sh                 KELVARA_BIN (default build/kelvara), SOAK_CYCLES
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
BIN=${KELVARA_BIN:-$HERE/../../../build/kelvara}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-soak.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
GAME="$WORK/game"
cp -r "$HERE" "$GAME"
for i in 1 2 3 4 5 6; do
    convert -size $((32 * i))x32 xc:"rgb($((40 * i)),80,160)" "$GAME/img$i.png"
    sox -n -r 22050 -b 16 -c 1 "$GAME/s$i.wav" synth 0.0$i sine $((200 * i)) 2> /dev/null
done

OUT="$WORK/out"
LOG="${SOAK_LOG:-$WORK/log}"
start=$(date +%s)
(KELVARA_POOL_STATS=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KELVARA_FRAME_MS=16 \
    KELVARA_FRAMES=2000000000 timeout "${SOAK_TIMEOUT:-3600}" "$BIN" -L "$GAME" > "$OUT" 2> "$LOG"
    exit $?) 2> /dev/null
status=$?
secs=$(( $(date +%s) - start ))

FAILED=0
problem() { echo "not ok - $*"; FAILED=$((FAILED + 1)); }
summary=$(grep '^soak: ' "$OUT" | tail -1)
if grep -qE 'AddressSanitizer|runtime error:' "$LOG"; then
    problem "sanitizer report"
    grep -A20 -E 'AddressSanitizer|runtime error:' "$LOG" | head -30 | sed 's/^/    /'
elif [ "$status" -ne 0 ] || [ -z "$summary" ]; then
    problem "exit status $status, closing line '${summary}'"
    grep -v '^Assertion failed in ' "$LOG" | tail -20 | sed 's/^/    /'
else
    echo "ok - ${summary#soak: } (${secs} s)"
fi

if ! grep -q '^soak: warm-up done$' "$LOG"; then
    problem "the run ended before the warm-up"
elif sed -n '/^soak: warm-up done$/,$p' "$LOG" | grep -q 'New block required'; then
    problem "a pool grew after the warm-up"
    sed -n '/^soak: warm-up done$/,$p' "$LOG" | grep 'New block required' | sed 's/^/    /'
else
    echo "ok - no pool grew after the warm-up"
fi

# "[MEM] Start 'N name' (capacity, in use, allocated, freed, peak)" and the same at Exit.
printf '    %-36s %9s %9s %9s %9s\n' pool "in use" "at exit" allocated peak
leaks=0
while IFS= read -r line; do
    name=$(sed -E "s/^\[MEM\] Start '([^']*)'.*/\1/" <<< "$line")
    read -r cap0 cur0 _ <<< "$(sed -E 's/.*\(([0-9]+), ([0-9]+), .*/\1 \2/' <<< "$line")"
    exit_line=$(grep -F "[MEM] Exit '$name' (" "$LOG")
    read -r cap1 cur1 alloc1 freed1 peak1 <<< "$(sed -E 's/.*\(([0-9, ]+)\)$/\1/; s/,//g' <<< "$exit_line")"
    printf '    %-36s %9s %9s %9s %9s\n' "$name" "$cur0" "${cur1:-?}" "${alloc1:-?}" "${peak1:-?}"
    if [ "${cur1:-x}" != "$cur0" ]; then
        leaks=$((leaks + 1))
    fi
done < <(grep "^\[MEM\] Start '" "$LOG")
if [ "$(grep -c "^\[MEM\] Start '" "$LOG")" -ne 14 ]; then
    problem "no statistics of the 14 pools at the start"
elif [ "$leaks" -ne 0 ]; then
    problem "$leaks pool(s) hold other records at exit than at the start"
else
    echo "ok - every pool holds at exit the records it held at the start"
fi

if [ "$FAILED" -eq 0 ]; then
    echo "3 passed, 0 failed"
else
    echo "$((3 - FAILED)) passed, $FAILED failed"
fi
[ "$FAILED" -eq 0 ]
