# A short soak run (tests/fuzz/soak): worlds, bodies, shapes, tiles, cameras, parallax planes,
# textures and sounds made and destroyed over and over. No pool may grow after the warm-up,
# and every pool must hold at exit the records it held at the start.
. "$(dirname "$0")/lib/common.sh"

case_ "1500 cycles of making and destroying"
SOAK_CYCLES=1500 bash "$SRC_DIR/tests/fuzz/soak/run.sh" || fail "the soak run failed"

finish
