# Key bindings: real key presses and mouse clicks sent to the engine's window, and the
# script functions that read and write the binding table.
#
# xdotool needs the display the engine draws on: without one, the whole test runs inside
# an X server of its own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
. "$(dirname "$0")/lib/common.sh"

case_ "keys and mouse buttons reach their bindings"
GAME=$(new_game events)
# Other tests may show windows on the same display: this one's name is its own.
NAME="input test $$"
sed -i "s/name = \"test game\"/name = \"$NAME\"/" "$GAME/config.lua"
cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
local show = eapi.register(function(code, pressed)
    print(string.format("key %d %s", code, tostring(pressed)))
    io.stdout:flush()
end)
-- a, space, left arrow, return, mouse left, right and wheel up
for _, code in ipairs({97, 32, 276, 13, eapi.SDLK_LAST + 1, eapi.SDLK_LAST + 3, eapi.SDLK_LAST + 4}) do
    eapi.__BindKey(code, show)
end
eapi.__BindKey(113, eapi.register(function(code, pressed) -- q, released, ends the game
    if not pressed then eapi.Quit() end
end))
print("ready")
io.stdout:flush()
LUA
OUT="$TEST_TMP/stdout"; LOG="$TEST_TMP/stderr"
# The game runs until q comes; the timeout ends it if nothing arrives.
KELVARA_FRAMES=2000000000 timeout 120 "$KELVARA_BIN" -L "$GAME" > "$OUT" 2> "$LOG" &
PID=$!
for _ in $(seq 600); do
    grep -qx ready "$OUT" 2>/dev/null && break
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
    # Keys go straight to the window. Clicks go where the pointer is: the window moves to
    # the bottom right corner of the screen, out of the way of other tests' windows.
    # (Without a window manager xdotool complains about the input focus; that is noise.)
    {
        xdotool key --window "$WIN" a space Left Return
        read -r SCREEN_W SCREEN_H < <(xdotool getdisplaygeometry)
        xdotool windowmove --sync "$WIN" $((SCREEN_W - 320)) $((SCREEN_H - 240)) \
            windowraise "$WIN" mousemove --window "$WIN" 300 220
        for button in 1 3 4; do xdotool click "$button"; done
        xdotool key --window "$WIN" q
    } 2> "$TEST_TMP/xdotool.log"
fi
wait "$PID"
STATUS=$?
expect_status 0
WANT="key 97 true
key 97 false
key 32 true
key 32 false
key 276 true
key 276 false
key 13 true
key 13 false
key 324 true
key 324 false
key 326 true
key 326 false
key 327 true
key 327 false"
GOT=$(grep '^key ' "$OUT")
[ "$GOT" = "$WANT" ] || fail "the bindings got:
$GOT"

case_ "__BindKey, GetKeyBindings and SetKeyBindings"
GAME=$(new_game bindings)
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
local function A(cond, text) return "Assertion (" .. cond .. ") failed: " .. text end
local expect = {lua = expect_error, arg = expect_error_containing}
-- The binding table as "code=id" pairs in code order.
local function bindings()
    local t, codes = eapi.GetKeyBindings(), {}
    for code in pairs(t) do codes[#codes + 1] = code end
    table.sort(codes)
    for i, code in ipairs(codes) do codes[i] = code .. "=" .. t[code] end
    return table.concat(codes, " ")
end

eq(bindings(), "", "no bindings at start")
eapi.__BindKey(eapi.SDLK_LAST + 1, 5)
eapi.__BindKey(97.9, 3)
eapi.__BindKey(1, 1)
eapi.__BindKey(622, 2.5)
eq(bindings(), "1=1 97=3 324=5 622=2", "SDLK_LAST + 1 is the left mouse button; numbers truncate")
eapi.__BindKey(97, 0)
eq(bindings(), "1=1 324=5 622=2", "id 0 removes a binding")

local bad_key = "key > SDLK_FIRST && key < SDLK_LAST + EXTRA_KEYBIND"
local negative = A("func_id >= 0", "Function ID must not be negative (func_id: -1).")
local not_numbers = A("lua_isnumber(L, -2) && lua_isnumber(L, -1)", "bindingTable must contain only integer keys and values.")
for _, c in ipairs({
    {"lua", "__BindKey with one argument", function() eapi.__BindKey(1) end, "Incorrect number of arguments."},
    {"arg", "__BindKey key not a number", function() eapi.__BindKey("97", 1) end, "bad argument #1 to '__BindKey' (number expected, got string)"},
    {"arg", "__BindKey id not a number", function() eapi.__BindKey(97, {}) end, "bad argument #2 to '__BindKey' (number expected, got table)"},
    {"lua", "key 0", function() eapi.__BindKey(0, 1) end, A(bad_key, "Invalid key (0).")},
    {"lua", "key 0.9 is 0", function() eapi.__BindKey(0.9, 1) end, A(bad_key, "Invalid key (0).")},
    {"lua", "key 623", function() eapi.__BindKey(623, 1) end, A(bad_key, "Invalid key (623).")},
    {"lua", "key -5", function() eapi.__BindKey(-5, 1) end, A(bad_key, "Invalid key (-5).")},
    {"lua", "key 1e12", function() eapi.__BindKey(1e12, 1) end, A(bad_key, "Invalid key (2147483647).")},
    {"lua", "negative id", function() eapi.__BindKey(97, -1.5) end, negative},
    {"lua", "the key is checked first", function() eapi.__BindKey(0, -1) end, A(bad_key, "Invalid key (0).")},
    {"lua", "GetKeyBindings with an argument", function() eapi.GetKeyBindings(1) end, "Incorrect number of arguments."},
    {"lua", "SetKeyBindings without argument", function() eapi.SetKeyBindings() end, "Incorrect number of arguments."},
    {"arg", "SetKeyBindings of a number", function() eapi.SetKeyBindings(5) end, "bad argument #1 to 'SetKeyBindings' (table expected, got number)"},
    {"lua", "a value that is no number", function() eapi.SetKeyBindings({[32] = "x"}) end, not_numbers},
    {"lua", "a key that is no number", function() eapi.SetKeyBindings({a = 1}) end, not_numbers},
    {"lua", "a negative id", function() eapi.SetKeyBindings({[32] = -1}) end, negative},
    {"lua", "key 623 in a table", function() eapi.SetKeyBindings({[623] = 1}) end, A(bad_key, "Invalid key (623).")},
    {"lua", "key 0 in a table", function() eapi.SetKeyBindings({[0] = 1}) end, A(bad_key, "Invalid key (0).")},
}) do expect[c[1]](c[2], c[3], c[4]) end
eq(bindings(), "", "a refused SetKeyBindings leaves all bindings cleared")

eapi.__BindKey(97, 4)
eapi.SetKeyBindings({[32] = 5})
eq(bindings(), "32=5", "SetKeyBindings replaces every binding")
eapi.SetKeyBindings({["40"] = "6", [41.7] = 7.2})
eq(bindings(), "40=6 41=7", "numeric strings count; numbers truncate")
catch(eapi.SetKeyBindings, {8, "x"})
eq(bindings(), "1=8", "pairs before the refused one stay set")
eapi.SetKeyBindings({})
eapi.__BindKey(300, 7)
eq(bindings(), "300=7", "GetKeyBindings after one __BindKey")
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

finish
