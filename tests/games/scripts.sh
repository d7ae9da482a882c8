# The two start-up scripts: "eapi.lua" and "script/first.lua" failing in their ways.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game scripts)
GOOD_EAPI=$(cat "$GAME/eapi.lua")

case_ "an eapi.lua that raises an error aborts after its traceback"
printf 'local x = 1\nerror("eapi broke")\n' > "$GAME/eapi.lua"
run_game "$GAME"
expect_status 134
expect_line "error_handler():"
expect_line "ERROR: [Lua] eapi.lua:2: eapi broke"

case_ "an eapi.lua that does not compile aborts"
echo 'function (' > "$GAME/eapi.lua"
run_game "$GAME"
expect_status 134
expect_log "ERROR: [Lua] eapi.lua:1: "

case_ "a missing eapi.lua aborts"
rm "$GAME/eapi.lua"
run_game "$GAME"
expect_status 134
expect_line "ERROR: [Lua] cannot open eapi.lua: No such file or directory"

case_ "an eapi.lua that leaves a callback unset is refused at once"
echo 'eapi.__CallFunc = function() end' > "$GAME/eapi.lua"
run_game "$GAME"
expect_status 134
expect_line "ERROR: eapi.lua must define eapi.__ExecuteKeyBinding as a function (found nil)."
echo 'eapi.__ExecuteKeyBinding = function() end; eapi.__CallFunc = 7' > "$GAME/eapi.lua"
run_game "$GAME"
expect_line "ERROR: eapi.lua must define eapi.__CallFunc as a function (found number)."

case_ "eapi.lua sees the constants and, without audio, the silent sound functions"
cat > "$GAME/eapi.lua" <<LUA
$GOOD_EAPI
assert(eapi.SDLK_LAST == 323 and eapi.ANIM_NONE == 100 and eapi.ANIM_LOOP == 101)
assert(eapi.ANIM_CLAMP == 102 and eapi.ANIM_REVERSE == 103)
print("sound:", type(eapi.PlaySound), eapi.PlaySound("x.wav"), type(eapi.StopSound))
LUA
SDL_AUDIODRIVER=nosuchdriver run_game "$GAME"
expect_out "sound:	function	nil"
expect_status 0

case_ "a first.lua that raises an error aborts with its position"
echo "$GOOD_EAPI" > "$GAME/eapi.lua"
printf '\n\nlocal t = nil\nprint(t.x)\n' > "$GAME/script/first.lua"
run_game "$GAME"
expect_status 134
expect_line "error_handler():"
expect_line "ERROR: [Lua] script/first.lua:4: attempt to index local 't' (a nil value)"

case_ "a missing first.lua aborts"
rm "$GAME/script/first.lua"
run_game "$GAME"
expect_status 134
expect_line "ERROR: [Lua] cannot open script/first.lua: No such file or directory"

case_ "replacing eapi.__CallFunc later reaches body timers only"
GAME2=$(new_game callbacks)
cat > "$GAME2/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 10)
local cam = eapi.NewCamera(w, nil, nil, nil)
local old = eapi.__CallFunc
local seen = {}
eapi.__CallFunc = function(id, once, ...)
    seen[#seen + 1] = id
    return old(id, once, ...)
end
local world_timer = eapi.register(function() end)
local body_timer
body_timer = eapi.register(function()
    eq(table.concat(seen, ","), tostring(body_timer), "only the body timer went through the new function")
    done()
end)
eapi.__NewTimer(w, 0, world_timer)
eapi.__NewTimer(cam, 0, body_timer)
LUA
run_game "$GAME2"
expect_report

finish
