# The standard script half, lua/eapi.lua: its wrappers, the life of the function ids it hands
# out, its error positions and its key codes, through the real engine.
. "$(dirname "$0")/lib/common.sh"

case_ "the copies shipped with the games and the benchmark are the standard file"
for copy in games/hello/eapi.lua bench/tiles/eapi.lua examples/demo/eapi.lua; do
    cmp -s "$STD_EAPI" "$SRC_DIR/$copy" || fail "$copy differs from lua/eapi.lua"
done

# Lines shared by the games below: a world of 10 ms steps with a camera, and a count of ids.
PRELUDE='dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local function ids() return eapi.CountFunctionIds() end
local function never() ok(false, "a released function is never called") end'

case_ "the wrappers call back, and every id goes when the engine is done with it"
GAME=$(new_game wrappers)
convert -size 8x8 xc:red "$GAME/red.png"
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
eq(ids(), 0, "no ids before the game makes any")

-- Timers: arguments, the time they fire at, and their ids.
local fired = {}
local timer = eapi.NewTimer(w, 0.05, function(...) fired.world = {eapi.GetTime(w), select("#", ...)} end)
eq(eapi.What(timer), "Timer", "NewTimer returns the timer")
local b = eapi.NewBody(w, {0, 0})
eapi.AddTimer(b, 0.03, function() fired.body = eapi.GetTime(w) end)
local removed = eapi.NewTimer(cam, 0.02, never)
eq(ids(), 3, "one id per timer")
eapi.RemoveTimer(removed)
eq(ids(), 2, "RemoveTimer releases the timer's id")

-- Step and after-step functions of a body.
local steps, afters, args = 0, 0, nil
local function step(world, obj) steps = steps + 1 args = {world, obj} end
local function after() afters = afters + 1 end
eapi.SetStepFunc(b, never, never)
eapi.SetStepFunc(b, step, after)
eq(ids(), 4, "replacing both step functions releases both old ids")
local s, a = eapi.GetStepFunc(b)
ok(s == step and a == after, "GetStepFunc returns the functions")

-- Collision handlers between two overlapping bodies.
local left, right = eapi.NewBody(w, {0, 0}), eapi.NewBody(w, {6, 0})
local sa = eapi.NewShape(left, nil, {l = -5, r = 5, b = -5, t = 5}, "a")
local sb = eapi.NewShape(right, nil, {l = -5, r = 5, b = -5, t = 5}, "b")
local hit
eapi.Collide(w, "a", "b", never, 3)
eapi.Collide(w, "a", "b", function(world, A, B, box) hit = hit or {world, A, B, box} end)
eq(ids(), 5, "a handler replaced for the same pair of groups releases the old id")

-- Key bindings, called the way the engine calls them.
local keys = {}
local function on_key(key, pressed) keys[#keys + 1] = key .. (pressed and "+" or "-") end
eapi.BindKey(eapi.KEY_SPACE, never)
local first_id = eapi.GetKeyBindings()[eapi.KEY_SPACE]
eapi.BindKey(eapi.KEY_SPACE, on_key)
eq(eapi.GetFunction(first_id), nil, "binding a key again releases its old id")
eapi.__ExecuteKeyBinding(first_id, eapi.KEY_SPACE, true)
local id = eapi.GetKeyBindings()[eapi.KEY_SPACE]
eapi.__ExecuteKeyBinding(id, eapi.KEY_SPACE, true)
eapi.__ExecuteKeyBinding(id, eapi.KEY_SPACE, false)
eq(table.concat(keys, " "), "32+ 32-", "the bound function gets the key and the press")
eapi.BindKey(eapi.KEY_a, on_key)
eapi.BindKey(eapi.KEY_b, on_key)
eq(ids(), 8, "each binding has its own id")
eapi.BindKey(eapi.KEY_a, nil)
eq(eapi.GetKeyBindings()[eapi.KEY_a], nil, "BindKey with nil unbinds")
eq(ids(), 7, "and releases the id")
eapi.SetKeyBindings({[eapi.KEY_SPACE] = id})
eapi.BindKey(eapi.KEY_z, nil)
eq(ids(), 6, "ids of bindings cleared by SetKeyBindings go at the next BindKey")

-- Calls with ids that are not (or no longer) handed out do nothing.
eq(select("#", eapi.__CallFunc(123456, false, w, b)), 0, "__CallFunc with an unknown id does nothing")
eapi.__ExecuteKeyBinding(123456, 32, true)

-- Destroying an object releases what it held; other objects keep theirs.
local victim = eapi.NewBody(w, {0, 0})
eapi.SetStepFunc(victim, never, never)
eapi.NewTimer(victim, 5, never)
eq(ids(), 9, "three ids for the body to be destroyed")
eapi.Destroy(victim)
eq(ids(), 6, "Destroy of a body releases its step functions and timers")

local w2 = eapi.NewWorld("w2", 10, 8)
local px = eapi.NewParallax(w2, eapi.NewSpriteList("red.png", {l = 0, r = 8, b = 8, t = 0}), nil, nil, {1, 1}, 0)
eapi.SetStepFunc(px, never)
eapi.SetStepFunc(eapi.GetStaticBody(w2), never)
local b2 = eapi.NewBody(w2, {0, 0})
eapi.SetStepFunc(b2, never, never)
eapi.NewTimer(b2, 5, never)
eapi.NewTimer(w2, 5, never)
eapi.Collide(w2, "x", "y", never, 0)
eq(ids(), 13, "seven ids in a second world")
eapi.Destroy(w2)
eq(ids(), 6, "Destroy of a world releases the ids of everything in it, and only those")

eapi.NewTimer(w, 0.1, function()
    eq(fired.world and fired.world[1], 0.05, "a world timer fires at its time")
    eq(fired.world and fired.world[2], 0, "timer functions get no arguments")
    near(fired.body, 0.03, "AddTimer counts from the owner's world time", 1e-9)
    ok(steps > 0 and afters > 0, "step and after-step functions run")
    ok(args and args[1] == w and args[2] == b, "a step function gets the world and the body")
    ok(hit and hit[1] == w and hit[2] == sa and hit[3] == sb, "a handler gets the world and shapes A and B")
    eq(hit and hit[4].l, -4, "and the box of separating moves")
    eq(ids(), 4, "fired timers released their ids (the running one's too)")

    eapi.SetStepFunc(b, nil)
    eapi.Collide(w, "a", "b", nil)
    eq(ids(), 1, "removing step functions and handlers releases their ids")
    local before = steps
    eapi.NewTimer(w, 0.15, function()
        eq(steps, before, "a removed step function is not called")
        local last = eapi.FunctionId(never)
        eapi.Clear()
        eq(ids(), 0, "Clear releases every id")
        eq(next(eapi.GetKeyBindings()), nil, "and the engine keeps no binding")
        ok(eapi.FunctionId(never) > last, "ids are not handed out again right after a Clear")
        done()
    end)
end)
LUA
run_game "$GAME"
expect_report

case_ "wrapper errors name the game's line, and refused calls keep no id"
GAME=$(new_game errors)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local b = eapi.NewBody(w, {0, 0})
local shape = eapi.NewShape(b, nil, {l = -1, r = 1, b = -1, t = 1}, "g")
local victim = eapi.NewBody(w, {0, 0})
local function fn() end
local function A(cond, text) return "Assertion (" .. cond .. ") failed: " .. text end
-- Each case is written on one line, where its call is: that line is the expected position.
local cases = {
    {"lua", "NewTimer in the past", function() eapi.NewTimer(w, -1, fn) end, A("when >= now", "Adding timers with [timestamp < now] not allowed.")},
    {"plain", "NewTimer without function", function() eapi.NewTimer(w, 0, 5) end, "bad argument #3 to 'NewTimer' (function expected, got number)"},
    {"plain", "NewTimer of nothing", function() eapi.NewTimer(nil, 0, fn) end, "bad argument #1 to 'NewTimer' (userdata expected, got nil)"},
    {"plain", "NewTimer on a shape", function() eapi.NewTimer(shape, 0, fn) end, "Invalid object type: Shape."},
    {"plain", "AddTimer with a text delay", function() eapi.AddTimer(w, "1", fn) end, "bad argument #2 to 'AddTimer' (number expected, got string)"},
    {"lua", "RemoveTimer of a body", function() eapi.RemoveTimer(b) end, "Expected Timer, got Body."},
    {"lua", "SetStepFunc on a shape", function() eapi.SetStepFunc(shape, fn) end, "Unexpected object type: Shape."},
    {"plain", "SetStepFunc with a number", function() eapi.SetStepFunc(b, fn, 1) end, "bad argument #3 to 'SetStepFunc' (function or nil expected, got number)"},
    {"plain", "Collide with a text priority", function() eapi.Collide(w, "a", "b", fn, "x") end, "bad argument #5 to 'Collide' (number expected, got string)"},
    {"lua", "Collide with a long group name", function() eapi.Collide(w, string.rep("g", 50), "b", fn) end, A("strlen(nameA) < WORLD_GROUPNAME_LENGTH", "Group name '" .. string.rep("g", 50) .. "' is too long")},
    {"lua", "BindKey of key 0", function() eapi.BindKey(0, fn) end, A("key > SDLK_FIRST && key < SDLK_LAST + EXTRA_KEYBIND", "Invalid key (0).")},
    {"plain", "Destroy stops at its first bad argument", function() eapi.Destroy(victim, nil) end, "bad argument #2 to 'Destroy' (userdata expected, got nil)"},
    {"lua", "Destroy of a camera", function() eapi.Destroy(cam) end, "Unexpected object type: Camera."},
    {"plain", "JoyButtonKey beyond the buttons", function() eapi.JoyButtonKey(100) end, "bad argument #1 to 'JoyButtonKey' (joystick button 0 to 99 expected, got 100)"},
}
for _, c in ipairs(cases) do
    local kind, name, f, text = c[1], c[2], c[3], c[4]
    local pos = "script/first.lua:" .. debug.getinfo(f, "S").linedefined .. ": "
    eq(catch(f), kind == "lua" and (pos .. "[Lua] " .. pos .. text) or (pos .. text), name)
end
eq(eapi.What(victim), "(destroyed?)", "Destroy keeps what it destroyed before the bad argument")
eq(ids(), 0, "refused calls keep no id")
eq(catch(eapi.NewTimer, w, -1, fn), "[Lua] " .. A("when >= now", "Adding timers with [timestamp < now] not allowed."),
   "called through pcall, the message has no position, as the engine's own")
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "key codes: keyboard keys by name, mouse buttons, joystick buttons and axes"
GAME=$(new_game keys)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
for _, c in ipairs({
    {"KEY_BACKSPACE", 8}, {"KEY_RETURN", 13}, {"KEY_ESCAPE", 27}, {"KEY_SPACE", 32}, {"KEY_0", 48},
    {"KEY_9", 57}, {"KEY_a", 97}, {"KEY_z", 122}, {"KEY_DELETE", 127}, {"KEY_WORLD_0", 160},
    {"KEY_WORLD_95", 255}, {"KEY_KP0", 256}, {"KEY_KP_ENTER", 271}, {"KEY_UP", 273},
    {"KEY_LEFT", 276}, {"KEY_F1", 282}, {"KEY_F15", 296}, {"KEY_LSHIFT", 304}, {"KEY_UNDO", 322},
    {"MOUSE_LEFT", eapi.SDLK_LAST + 1}, {"MOUSE_WHEEL_DOWN", eapi.SDLK_LAST + 5},
}) do
    eq(eapi[c[1]], c[2], c[1])
    eq(eapi.KeyName(c[2]), c[1], "KeyName(" .. c[2] .. ")")
end
for _, c in ipairs({
    {eapi.JoyButtonKey(0), 423, "JOY_BUTTON_0"}, {eapi.JoyButtonKey(99), 522, "JOY_BUTTON_99"},
    {eapi.JoyAxisKey(0, false), 523, "JOY_AXIS_0-"}, {eapi.JoyAxisKey(0, true), 524, "JOY_AXIS_0+"},
    {eapi.JoyAxisKey(7, true), 538, "JOY_AXIS_7+"}, {eapi.SDLK_LAST + 9, 332, "MOUSE_BUTTON_9"},
}) do
    eq(c[1], c[2], c[3] .. " code")
    eq(eapi.KeyName(c[2]), c[3], c[3] .. " name")
end
for _, code in ipairs({0, 1, 539, 623, 1.5, "a"}) do
    eq(eapi.KeyName(code), nil, "no name for " .. tostring(code))
end
-- Every name is bindable, and the bound function gets its code.
local got
eapi.BindKey(eapi.KEY_LEFT, function(key) got = key end)
eapi.__ExecuteKeyBinding(eapi.GetKeyBindings()[eapi.KEY_LEFT], eapi.KEY_LEFT, true)
eq(got, 276, "a binding by name")
eapi.BindKey(eapi.JoyAxisKey(7, true), function() end)
eq(eapi.CROSSFADE + eapi.ZOOM_OUT, 6, "the transition names")
done()
LUA
run_game "$GAME"
expect_report

finish
