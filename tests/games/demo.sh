# The demo game, examples/demo, played headless: scripted inputs (DEMO_SCRIPT) walk the hero
# over the first platforms, restart the level through Clear and drop him into a pit; its
# trace (DEMO_TRACE) tells where he went and where he landed. Then real key presses, sent
# with xdotool, move him. The last picture of the scripted run is kept as
# /tmp/demo-test.png for a look.
#
# xdotool needs the display the engine draws on: without one, the whole test runs inside
# an X server of its own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
. "$(dirname "$0")/lib/common.sh"

DEMO="$SRC_DIR/examples/demo"
export DEMO_TRACE=1

case_ "the demo ships the standard script half"
cmp -s "$STD_EAPI" "$DEMO/eapi.lua" || fail "examples/demo/eapi.lua differs from lua/eapi.lua"

# A copy of the demo whose window has this test's own name (other tests may show windows
# on the same display).
NAME="demo test $$"
GAME="$TEST_TMP/demo"
cp -r "$DEMO" "$GAME"
sed -i "s/^    name = .*/    name = \"$NAME\",/" "$GAME/config.lua"

# The value of FIELD (x, y, vx, vy, on_ground, coins, level) in a state line.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<< "$2"; }

# Whether a number is above another (both may have decimals).
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

case_ "scripted play: walking, jumping, landing, coins, a restart and a fall"
SHOT="$TEST_TMP/demo.png"
# Onto the first two platforms, on towards the step; restart; then over the step and on
# until the first pit, which sends him back to the start.
DEMO_SCRIPT="wait:0.5,right:0.56,right+jump:0.4,right:0.15,right+jump:0.4,right:1,restart,wait:0.5,right:3,right+jump:0.4,right:3.5,wait:1,quit" \
    KELVARA_FRAMES=5000 KELVARA_SCREENSHOT="$SHOT" run_game "$GAME"
expect_status 0
expect_no_log "ERROR"
expect_log "Saved the last picture to $SHOT (KELVARA_SCREENSHOT)."
STATES=$(grep '^t=' "$OUT")
FIRST=$(head -1 <<< "$STATES")
LAST=$(tail -1 <<< "$STATES")
above "$(field y "$FIRST")" 64 || fail "the hero does not start in the air: $FIRST"
grep -qx "land x=96.0 y=64.0" "$OUT" || fail "the hero did not land on the ground at the start"
BEFORE_RESTART=$(sed -n '1,/^restart level 1$/p' "$OUT")
MOVED=$(grep '^land ' <<< "$BEFORE_RESTART" | tail -1)
above "$(field x " $MOVED")" 300 || fail "the hero did not walk right: $MOVED"
grep -q "^jump x=" <<< "$BEFORE_RESTART" || fail "the hero never jumped"
grep -q "^land x=[0-9.]* y=160.0$" <<< "$BEFORE_RESTART" || fail "no landing on the first platform (y = 160)"
grep -q "^land x=[0-9.]* y=256.0$" <<< "$BEFORE_RESTART" || fail "no landing on the second platform (y = 256)"
grep -qx "coin 1/15" <<< "$BEFORE_RESTART" || fail "no coin taken"
AFTER_RESTART=$(sed -n '/^restart level 1$/,$p' "$OUT")
[ "$(sed -n 2p <<< "$AFTER_RESTART")" = "start level 1" ] || fail "the restart did not build the level again"
AGAIN=$(grep '^t=' <<< "$AFTER_RESTART" | head -1)
[ "$(field coins "$AGAIN")" = "0/15" ] || fail "the coins were not reset by the restart: $AGAIN"
grep -q "^land x=[0-9.]* y=128.0$" <<< "$AFTER_RESTART" || fail "no landing on the step (y = 128)"
grep -qx "respawn" <<< "$AFTER_RESTART" || fail "falling into the pit did not bring the hero back"
[ "$(field on_ground "$LAST")" = "true" ] || fail "the hero is not standing at the end: $LAST"
above 400 "$(field x "$LAST")" || fail "the hero is not back near the start: $LAST"

case_ "the last picture: sky, backdrop, minimap"
if [ -f "$SHOT" ]; then
    cp "$SHOT" /tmp/demo-test.png
    [ "$(identify -format '%wx%h' "$SHOT")" = "800x480" ] || fail "the picture is not 800 x 480"
    colours=$(convert "$SHOT" -format '%k' info:)
    [ "$colours" -gt 100 ] || fail "only $colours colours in the picture"
    # pixel X Y: "r g b" of the picture
    pixel() { convert "$SHOT" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:; }
    read -r r g b <<< "$(pixel 400 2)"
    [ "$b" -gt $((r + 60)) ] || fail "the top of the sky is not blue: $r $g $b"
    read -r mr mg mb <<< "$(pixel 700 20)"
    [ "$mb" -lt $((b - 40)) ] || fail "no dark minimap over the top right corner: $mr $mg $mb"
else
    fail "no picture saved"
fi

case_ "real keys: the right arrow walks, space jumps, Escape quits"
OUT="$TEST_TMP/stdout"; LOG="$TEST_TMP/stderr"
# The game runs until Escape comes; the timeout ends it if nothing arrives.
KELVARA_FRAMES=2000000000 timeout 120 "$KELVARA_BIN" -L "$GAME" > "$OUT" 2> "$LOG" &
PID=$!
for _ in $(seq 600); do
    grep -q '^land ' "$OUT" 2>/dev/null && break
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
done
# A search fails when another test's window goes away under it: try again.
WIN=
for _ in $(seq 100); do
    WIN=$(xdotool search --name "^$NAME\$" 2> /dev/null | head -1)
    [ -n "$WIN" ] && break
    sleep 0.2
done
if [ -z "$WIN" ]; then
    fail "no window named '$NAME'"
    kill "$PID" 2>/dev/null
else
    # (Without a window manager xdotool complains about the input focus; that is noise.)
    {
        xdotool keydown --window "$WIN" Right
        sleep 0.5
        xdotool keyup --window "$WIN" Right
        sleep 0.3
        xdotool key --window "$WIN" space
        sleep 0.3
        xdotool key --window "$WIN" Escape
    } 2> "$TEST_TMP/xdotool.log"
fi
wait "$PID"
STATUS=$?
expect_status 0
for line in "input right down" "input right up" "input jump down" "quit"; do
    grep -qx "$line" "$OUT" || fail "the trace lacks: $line"
done
LAST=$(grep '^t=' "$OUT" | tail -1)
above "$(field x "$LAST")" 96 || fail "the right arrow did not move the hero: $LAST"

finish
