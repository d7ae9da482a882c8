# General script functions: game speed, frame rate, body count, Log, the random generator,
# debug switches, the cursor, destroying objects and clearing the scene.
. "$(dirname "$0")/lib/common.sh"

# Lines shared by the games below: a runner for tables of error cases.
PRELUDE='dofile("check.lua")
local function A(cond, text) return "Assertion (" .. cond .. ") failed: " .. text end
local expect = {lua = expect_error, plain = expect_plain_error, arg = expect_error_containing}
local function errors(cases)
    for _, c in ipairs(cases) do expect[c[1]](c[2], c[3], c[4]) end
end
local function no_error(name, f) return ok(catch(f) == nil, name, catch(f)) end'

case_ "Random, RandomSeed, Log, SetState, GetState, cursor, GetBodyCount, GetFPS"
GAME=$(new_game general)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local function three() return table.concat({eapi.Random(), eapi.Random(), eapi.Random()}, " ") end
local start = "476707713 1186278907 505671508"
eq(three(), start, "the generator starts from seed 1")
local zero = "1012484 1716955679 1792309082"
for _, c in ipairs({
    {1, start},
    {-1, "1670702726 99100226 931463008"},   -- 4294967295
    {2.9, "952403967 656651735 1367566158"},  -- 2
    {-2.9, "1195006472 629776998 69569382"},  -- 4294967294
    {4294967297, start},                      -- only the low 32 bits stay
    {-4294967295, start},                     -- 2^64 - 2^32 + 1
    {2^63, zero}, {1e300, zero},              -- multiples of 2^32
    {1/0, zero}, {-1/0, zero}, {0/0, zero},
}) do
    eapi.RandomSeed(c[1])
    eq(three(), c[2], "RandomSeed(" .. tostring(c[1]) .. ")")
end
local max = 0
for _ = 1, 1000 do max = math.max(max, eapi.Random()) end
ok(max < 2^31 and max >= 2^30, "Random spans 31 bits", max)

no_error("Log of 79 characters", function() eapi.Log(string.rep("y", 78) .. "Z") end)

local switches = {"drawShapes", "drawTileTree", "drawShapeTree", "outsideView"}
for _, name in ipairs(switches) do
    eq(eapi.GetState(name), false, name .. " is off at start")
    for _, v in ipairs({{0, true}, {false, false}, {"x", true}, {nil, false}, {{}, true}}) do
        eapi.SetState(name, v[1])
        eq(eapi.GetState(name), v[2], name .. " set to " .. tostring(v[1]))
    end
end
eapi.SetState("drawShapes", true)
eapi.SetState("drawshapes", false)
eapi.SetState("DRAWSHAPES", false)
eq(eapi.GetState("drawShapes"), true, "a name in other letter case changes nothing")
eq(eapi.GetState("drawshapes"), nil, "GetState of another name gives nil")
eq(select("#", eapi.GetState("nothing")), 1, "GetState of another name gives one value")
eapi.SetState("drawShapes", false)
no_error("ShowCursor", eapi.ShowCursor)
no_error("HideCursor", eapi.HideCursor)

local count = "Incorrect number of arguments."
errors({
    {"lua", "SetGameSpeed without argument", function() eapi.SetGameSpeed() end, count},
    {"arg", "SetGameSpeed of a numeric string", function() eapi.SetGameSpeed("2") end, "number expected, got string"},
    {"lua", "Log without argument", function() eapi.Log() end, count},
    {"arg", "Log of a number", function() eapi.Log(5) end, "bad argument #1 to 'Log' (string expected, got number)"},
    {"lua", "Log of 80 characters", function() eapi.Log(string.rep("x", 80)) end,
        A("strlen(str) < CONSOLE_MAX_LINE_SIZE", "Log message length (80) exceeds the limit (80).")},
    {"lua", "Random with an argument", function() eapi.Random(1) end, count},
    {"lua", "RandomSeed without argument", function() eapi.RandomSeed() end, count},
    {"arg", "RandomSeed of a numeric string", function() eapi.RandomSeed("1") end, "number expected, got string"},
    {"lua", "SetState with one argument", function() eapi.SetState("drawShapes") end, count},
    {"arg", "SetState with a number as name", function() eapi.SetState(1, true) end, "string expected, got number"},
    {"lua", "GetState with two arguments", function() eapi.GetState("drawShapes", 1) end, count},
    {"arg", "GetState with a table as name", function() eapi.GetState({}) end, "string expected, got table"},
    {"lua", "ShowCursor with an argument", function() eapi.ShowCursor(1) end, count},
    {"lua", "HideCursor with an argument", function() eapi.HideCursor(true) end, count},
})

-- The body count of the last step: two sleeping bodies near the camera take part, a far
-- one does not; arguments are ignored.
eq(eapi.GetBodyCount(), 0, "GetBodyCount before any step")
local w = eapi.NewWorld("w", 10, 10)
eapi.NewCamera(w, nil, nil, nil)
eapi.NewBody(w, {0, 0})
eapi.NewBody(w, {50, -20})
eapi.NewBody(w, {100000, 0})
eapi.__NewTimer(w, 0, eapi.register(function()
    eq(eapi.GetBodyCount(), 2, "GetBodyCount in the first step")
    eq(eapi.GetBodyCount(w, "x"), 2, "GetBodyCount ignores its arguments")
end))

-- 20 ms frames: the first measurement, after 500 ms, reads 50; before it the rate is 0.
local readings = {}
eapi.__SetStepFunc(eapi.GetStaticBody(w), eapi.register(function()
    local fps = eapi.GetFPS(1, 2)
    if readings[#readings] ~= fps then table.insert(readings, fps) end
    if eapi.GetTime(w) >= 0.6 then
        eq(table.concat(readings, " "), "0 50", "GetFPS reads 0, then 50")
        done()
    end
end), 0)
LUA
KELVARA_FRAME_MS=20 run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"
expect_no_log "yyyyZ"

case_ "SetGameSpeed: world time per frame at speeds 0, 2 and -2.5"
for speed_time in "0 0.32" "2 0.64" "-2.5 0.16"; do
    set -- $speed_time
    GAME=$(new_game "speed$1")
    cat > "$GAME/script/first.lua" <<LUA
eapi.SetGameSpeed($1)
local w = eapi.NewWorld("w", 10, 10)
eapi.NewCamera(w, nil, nil, nil)
eapi.__SetStepFunc(eapi.GetStaticBody(w), eapi.register(function()
    print(string.format("t=%.2f", eapi.GetTime(w)))
end), 0)
LUA
    # 20 frames of 16 ms: 320 ms of game time at speed 0, one step every 10 ms from 0.
    KELVARA_FRAMES=20 run_game "$GAME"
    expect_status 0
    expect_log "Stopping after 20 frames"
    last=$(grep '^t=' "$OUT" | tail -1)
    [ "$last" = "t=$2" ] || fail "speed $1: last step at $last, expected t=$2"
done

case_ "__Destroy: bodies, shapes, worlds, refusals and stale handles"
GAME=$(new_game destroy)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local static = eapi.GetStaticBody(w)
local function body(x) return eapi.NewBody(w, {x, 0}) end
local function box(b, group) return eapi.NewShape(b, nil, {l = -1, r = 1, b = -1, t = 1}, group or "g") end

local b1, b2, b3, b4 = body(0), body(10), body(20), body(30)
local s1, s1b, s2, s3, s5 = box(b1), box(b1), box(b2), box(b3), box(b4)
local s4 = eapi.NewShape(b4, nil, {l = 29, r = 31, b = 5, t = 7}, "g") -- box (59, 5) .. (61, 7)
local fixed = eapi.NewShape(static, nil, {l = 100, r = 110, b = 0, t = 10}, "g")
local cam_body = eapi.GetBody(eapi.NewShape(cam, nil, {l = 0, r = 1, b = 0, t = 1}, "hud"))
local timer = eapi.__NewTimer(b3, 10, eapi.register(function() end))

no_error("__Destroy without arguments does nothing", eapi.__Destroy)
eapi.__Destroy(b1)
eq(eapi.What(b1), "(destroyed?)", "a destroyed body reads as destroyed")
eq(eapi.What(s1) .. " " .. eapi.What(s1b), "(destroyed?) (destroyed?)", "its shapes went with it")
eapi.__Destroy(s4)
eq(eapi.What(s4), "(destroyed?)", "a destroyed shape reads as destroyed")
eq(eapi.What(b4), "Body", "its body stays")
eq(eapi.SelectShape(w, {60, 6}), nil, "a destroyed shape is out of the shape tree")
eapi.__Destroy(fixed)
eq(eapi.What(fixed), "(destroyed?)", "a shape of the static body")

local stale = "(destroyed?)"
errors({
    {"lua", "a camera", function() eapi.__Destroy(cam) end, "Unexpected object type: Camera."},
    {"lua", "a timer", function() eapi.__Destroy(timer) end, "Unexpected object type: Timer."},
    {"arg", "a number", function() eapi.__Destroy(5) end, "bad argument #1 to '__Destroy' (userdata expected, got number)"},
    {"arg", "a string as second argument", function() eapi.__Destroy(s5, "x") end, "bad argument #2 to '__Destroy' (userdata expected, got string)"},
    {"lua", "the static body", function() eapi.__Destroy(static) end,
        A("body != &body->world->static_body", "The static body of a world cannot be destroyed.")},
    {"lua", "the body of a camera", function() eapi.__Destroy(cam_body) end,
        A("!(body->flags & BODY_FLAG_STATIC)", "The body of a camera or parallax plane cannot be destroyed.")},
    {"lua", "a destroyed body again", function() eapi.__Destroy(b1) end, "Unexpected object type: " .. stale .. "."},
    {"lua", "a destroyed shape again", function() eapi.__Destroy(s1) end, "Unexpected object type: " .. stale .. "."},
    {"lua", "a typed check on a stale body", function() eapi.Link(b1, b2) end, "Expected Body, got " .. stale .. "."},
    {"lua", "a typed check on a stale shape", function() eapi.Dump(s4) end, "Expected Shape, got " .. stale .. "."},
})
eq(eapi.What(s5), "(destroyed?)", "an argument before a refused one is destroyed")
ok(eapi.What(cam) == "Camera" and eapi.What(static) == "Body" and eapi.What(cam_body) == "Body"
   and eapi.What(timer) == "Timer", "refused objects stay")

-- Arguments before a refused one stay destroyed, those after it are untouched.
expect_error("a camera among bodies", function() eapi.__Destroy(b2, s3, cam, b3) end,
    "Unexpected object type: Camera.")
eq(eapi.What(b2) .. " " .. eapi.What(s2) .. " " .. eapi.What(s3), "(destroyed?) (destroyed?) (destroyed?)",
   "the arguments before the error are destroyed")
eq(eapi.What(b3), "Body", "the argument after the error is not")

-- A world is cleared at once and freed at the end of the frame: its slot stays taken until then.
local w2 = eapi.NewWorld("w2", 10, 8)
local in_w2 = eapi.NewBody(w2, {0, 0})
local w3, w4 = eapi.NewWorld("w3", 10, 8), eapi.NewWorld("w4", 10, 8)
eapi.__Destroy(w2)
eq(eapi.What(in_w2), "(destroyed?)", "destroying a world frees its bodies at once")
eq(eapi.What(w2), "World", "the world record lives until the end of the frame")
errors({
    {"lua", "a world twice in one frame", function() eapi.__Destroy(w2) end, A("world->killme == 0", "Dying world")},
    {"lua", "a dying world refuses bodies", function() eapi.NewBody(w2, {0, 0}) end, A("world->killme == 0", "Dying world")},
    {"lua", "its slot is not free in the same frame", function() eapi.NewWorld("w5", 10, 8) end, A("i != WORLDS_MAX", "Too many worlds.")},
})
eapi.__NewTimer(w, 0.05, eapi.register(function()
    eq(eapi.What(w2), "(destroyed?)", "the world is freed at the end of the frame")
    ok(eapi.NewWorld("w2", 10, 8), "its slot and name are free in a later frame")
    done()
end))
LUA
run_game "$GAME"
expect_report
expect_log "Destroy world 'w2'"
expect_log "Assertion failed in src/eapi:"

case_ "__Destroy of a world in its own step function"
GAME=$(new_game destroy_in_step)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
eapi.NewWorld("a", 10, 8)
eapi.NewWorld("b", 10, 8)
local ws = eapi.NewWorld("self", 10, 8)
eapi.NewBody(ws, {0, 0})
local steps, afters = 0, 0
local static = eapi.GetStaticBody(ws)
eapi.__SetStepFunc(static, eapi.register(function()
    steps = steps + 1
    if steps == 3 then
        eapi.__Destroy(ws)
        expect_error("the slot is taken for the rest of the frame", function() eapi.NewWorld("c", 10, 8) end,
            A("i != WORLDS_MAX", "Too many worlds."))
    end
end), eapi.register(function() afters = afters + 1 end))
eapi.__NewTimer(w, 0.1, eapi.register(function()
    eq(steps, 3, "a world destroyed in its step is not stepped again")
    eq(afters, 3, "the static body finished the step it was in")
    eq(eapi.What(ws), "(destroyed?)", "and it is freed")
    ok(eapi.NewWorld("c", 10, 8), "its slot is free in a later frame")
    done()
end))
LUA
run_game "$GAME"
expect_report
expect_log "Destroy world 'self'"

case_ "__Clear: every world goes, switches reset, nothing else"
GAME=$(new_game clear)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local w1 = eapi.NewWorld("w1", 10, 8)
local w2 = eapi.NewWorld("w2", 10, 8)
local w3 = eapi.NewWorld("w3", 10, 8)
eapi.NewCamera(w1, nil, nil, nil)
eapi.NewCamera(w2, nil, nil, nil)
local bodies, shapes = {}, {}
for i, w in ipairs({w1, w2, w3}) do
    bodies[i] = eapi.NewBody(w, {0, 0})
    shapes[i] = eapi.NewShape(eapi.GetStaticBody(w), nil, {{0, 0}, 4}, "g" .. i)
    eapi.__Collide(w, "g" .. i, "h", eapi.register(function() end), 0)
end
eapi.__NewTimer(w3, 0.02, eapi.register(function() ok(false, "timers of a cleared world never fire") end))
eq(eapi.Random(), 476707713, "the generator before __Clear")

eapi.__NewTimer(w1, 0.01, eapi.register(function()
    for _, name in ipairs({"drawShapes", "drawTileTree", "drawShapeTree", "outsideView"}) do
        eapi.SetState(name, true)
    end
    expect_error("__Clear with an argument", function() eapi.__Clear(1) end, "Incorrect number of arguments.")
    eapi.__Destroy(w2) -- a dying world is cleared again without complaint
    eapi.__Clear()
    local states = {}
    for _, name in ipairs({"drawShapes", "drawTileTree", "drawShapeTree", "outsideView"}) do
        table.insert(states, tostring(eapi.GetState(name)))
    end
    eq(table.concat(states, " "), "false false false false", "the debug switches are off")
    eq(eapi.NextCamera(nil), nil, "no camera is left")
    local gone = true
    for i = 1, 3 do gone = gone and eapi.What(bodies[i]) == "(destroyed?)" and eapi.What(shapes[i]) == "(destroyed?)" end
    ok(gone, "bodies and shapes of every world are freed")
    eq(eapi.What(w1), "World", "the world records live until the end of the frame")
    expect_error("a cleared world is dying", function() eapi.__Destroy(w3) end, A("world->killme == 0", "Dying world"))
    eq(eapi.Random(), 1186278907, "the generator keeps its state")

    -- The free fourth slot takes a new world at once.
    local fresh = eapi.NewWorld("fresh", 10, 8)
    expect_error("the cleared worlds hold their slots until the end of the frame",
        function() eapi.NewWorld("more", 10, 8) end, A("i != WORLDS_MAX", "Too many worlds."))
    eapi.__NewTimer(fresh, 0.03, eapi.register(function()
        eq(eapi.What(w1) .. " " .. eapi.What(w2) .. " " .. eapi.What(w3), "(destroyed?) (destroyed?) (destroyed?)",
           "every cleared world is freed at the end of the frame")
        ok(eapi.NewWorld("w1", 10, 8) and eapi.NewWorld("w2", 10, 8) and eapi.NewWorld("w3", 10, 8),
           "their slots and names are free again")
        eapi.NewCamera(fresh, nil, nil, nil)
        eq(eapi.GetState("drawShapes"), false, "the switches stay off")
    end))
    eapi.__NewTimer(fresh, 0.08, eapi.register(done))
end))
LUA
run_game "$GAME"
expect_report
expect_order "Destroy world 'w1'" "Destroy world 'w2'" "Destroy world 'w3'"

case_ "__Clear leaves no camera: frames draw nothing until the game makes one"
GAME=$(new_game clear_no_camera)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
eapi.__NewTimer(w, 0.02, eapi.register(function()
    eapi.__Clear()
    local after = eapi.NewWorld("after", 10, 8)
    eapi.NewBody(after, {0, 0})
    eapi.__NewTimer(after, 0.2, eapi.register(function()
        eq(eapi.NextCamera(nil), nil, "frames ran without a camera")
        done()
    end))
end))
LUA
run_game "$GAME"
expect_report

finish
