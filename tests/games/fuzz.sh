# The fuzz game (tests/fuzz) on a fixed set of seeds: random calls of every engine function
# with arguments of every kind, from the entry script, step functions, timers, collision
# handlers and key bindings, must end in script errors only, never in a crash. Then each of
# the engine's deliberate aborts, reached at the end of a run of random calls, must end the
# run with its ERROR line and status 134.
. "$(dirname "$0")/lib/common.sh"
RUN="$SRC_DIR/tests/fuzz/run.sh"

# Five seeds without key presses, so that a failure replays exactly; one with them.
case_ "random calls, seeds 1 to 5"
FUZZ_KEYS=0 FUZZ_CALLS=20000 bash "$RUN" 1 2 3 4 5 || fail "a fuzz run failed"

case_ "random calls with key presses, seed 6"
FUZZ_CALLS=20000 bash "$RUN" 6 || fail "a fuzz run failed"

for ending in missing_image missing_sound pool outside uncaught; do
    case_ "a deliberate abort after random calls: $ending"
    FUZZ_KEYS=0 FUZZ_CALLS=2000 FUZZ_FATAL=$ending bash "$RUN" 7 || fail "the run did not end as it should"
done

finish
