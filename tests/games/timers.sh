# Timers, step functions, collision handlers and parent/children links, as scripts see them.
. "$(dirname "$0")/lib/common.sh"

# Lines shared by the games below: a world of 10 ms steps with a camera at the origin, a
# sleeping body next to it (so it steps), and a runner for tables of error cases.
PRELUDE='dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local shape = eapi.NewShape(b, nil, {l = -1, r = 1, b = -1, t = 1}, "g")
local function A(cond, text) return "Assertion (" .. cond .. ") failed: " .. text end
local expect = {lua = expect_error, plain = expect_plain_error, arg = expect_error_containing}
local function errors(cases)
    for _, c in ipairs(cases) do expect[c[1]](c[2], c[3], c[4]) end
end
local function no_error(name, f) return ok(catch(f) == nil, name, catch(f)) end
local function list(t) local s = {} for i, v in ipairs(t) do s[i] = tostring(v) end return table.concat(s, " ") end'

case_ "timers: arming, refusals, removal, firing times and order"
GAME=$(new_game timers)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local static = eapi.GetStaticBody(w)
local never = eapi.register(function() ok(false, "a removed timer does not fire") end)
local events = {}
local function note(name)
    return eapi.register(function() table.insert(events, string.format("%s@%.2f", name, eapi.GetTime(w))) end)
end
local past = A("when >= now", "Adding timers with [timestamp < now] not allowed.")

errors({
    {"lua", "two arguments", function() eapi.__NewTimer(w, 0) end, "Incorrect number of arguments."},
    {"arg", "owner not a handle", function() eapi.__NewTimer({}, 0, 1) end, "userdata expected, got table"},
    {"arg", "time not a number", function() eapi.__NewTimer(w, "1", 1) end, "number expected, got string"},
    {"arg", "id not a number", function() eapi.__NewTimer(w, 0, "1") end, "number expected, got string"},
    {"lua", "id 0", function() eapi.__NewTimer(w, 0, 0) end, A("func_id > 0", "Function ID must be positive (func_id: 0).")},
    {"lua", "id 0.9 counts as 0", function() eapi.__NewTimer(b, 0, 0.9) end, A("func_id > 0", "Function ID must be positive (func_id: 0).")},
    {"lua", "id -3", function() eapi.__NewTimer(cam, 0, -3) end, A("func_id > 0", "Function ID must be positive (func_id: -3).")},
    {"lua", "the id is checked before the owner", function() eapi.__NewTimer(shape, 0, 0) end, A("func_id > 0", "Function ID must be positive (func_id: 0).")},
    {"plain", "a shape owns no timers", function() eapi.__NewTimer(shape, 0, never) end, "Invalid object type: Shape."},
    {"lua", "past time, world", function() eapi.__NewTimer(w, -0.5, never) end, past},
    {"lua", "past time, body", function() eapi.__NewTimer(b, -0.5, never) end, past},
    {"lua", "past time, camera", function() eapi.__NewTimer(cam, -0.5, never) end, past},
    {"lua", "NaN time", function() eapi.__NewTimer(b, 0/0, never) end, past},
    {"lua", "RemoveTimer without argument", function() eapi.RemoveTimer() end, "Incorrect number of arguments."},
    {"arg", "RemoveTimer of a number", function() eapi.RemoveTimer(5) end, "userdata expected, got number"},
    {"lua", "RemoveTimer of a body", function() eapi.RemoveTimer(b) end, "Expected Timer, got Body."},
})

-- Fill every slot of each owner with timers due soon, check the refusal, the slot reuse,
-- then remove them all: none may fire.
for _, o in ipairs({{"world", w, 5}, {"body", b, 10}, {"camera", cam, 10}}) do
    local kind, owner, max = o[1], o[2], o[3]
    local h = {}
    for i = 1, max do h[i] = eapi.__NewTimer(owner, 0.03, never) end
    eq(eapi.What(h[1]), "Timer", kind .. ": __NewTimer returns a timer")
    expect_error(kind .. ": one timer too many", function() eapi.__NewTimer(owner, 0.03, never) end,
        A("i != " .. (max == 5 and "WORLD" or "BODY") .. "_TIMERS_MAX",
          "All timer slots for this " .. kind .. " are already filled (" .. max .. ")."))
    eapi.RemoveTimer(h[2])
    eq(eapi.__NewTimer(owner, 0.03, never), h[2], kind .. ": a removed slot is armed again")
    for i = 1, max do eapi.RemoveTimer(h[i]) end
    expect_error(kind .. ": removing a removed timer", function() eapi.RemoveTimer(h[1]) end,
        "Expected Timer, got (destroyed?).")
end

-- A timer takes an absolute time: 0 fires in the first step.
local hw0 = eapi.__NewTimer(w, 0, note("world0"))
local hb0, hb1
local rearm = note("body-rearmed")
hb0 = eapi.__NewTimer(b, 0, eapi.register(function()
    table.insert(events, string.format("body0@%.2f", eapi.GetTime(w)))
    -- Due at once, but armed while the body's timers run: it fires in the next step.
    hb1 = eapi.__NewTimer(b, eapi.GetTime(w), rearm)
end))

local late_done = false
eapi.__SetStepFunc(b, eapi.register(function()
    local now = eapi.GetTime(w)
    if late_done or now < 0.05 then return end
    late_done = true
    eq(hb1, hb0, "a re-armed slot has the handle of the fired timer")
    errors({
        {"lua", "RemoveTimer of a fired body timer", function() eapi.RemoveTimer(hb0) end, "Expected Timer, got (destroyed?)."},
        {"plain", "a fired body timer owns no timers", function() eapi.__NewTimer(hb0, now, never) end, "Invalid object type: (destroyed?)."},
        {"plain", "a timer owns no timers", function() eapi.__NewTimer(hw0, now, never) end, "Invalid object type: Timer."},
        {"lua", "half a step ago, world", function() eapi.__NewTimer(w, now - 0.005, never) end, past},
        {"lua", "half a step ago, body", function() eapi.__NewTimer(b, now - 0.005, never) end, past},
        {"lua", "half a step ago, camera", function() eapi.__NewTimer(cam, now - 0.005, never) end, past},
    })
    no_error("RemoveTimer of a fired world timer does nothing", function() eapi.RemoveTimer(hw0) end)
    -- Armed in reverse: they fire by owner kind, world first.
    eapi.__NewTimer(cam, now, note("camera"))
    eapi.__NewTimer(b, now, note("body"))
    eapi.__NewTimer(static, now, note("static"))
    eapi.__NewTimer(w, now, note("world"))
    -- Removed before its time: never fires.
    eapi.RemoveTimer(eapi.__NewTimer(b, now + 0.01, never))
end), 0)

eapi.__NewTimer(w, 0.1, eapi.register(function()
    local now = eapi.GetTime(w)
    ok(now >= 0.1 and now < 0.11, "a timer fires in the first step that reaches its time", now)
    eq(list(events), "world0@0.00 body0@0.00 body-rearmed@0.01 world@0.06 static@0.06 body@0.06 camera@0.06",
       "timers fire once, in time and owner order")
    done()
end))
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "step functions: ids stored and read back, called with (world, object) each step"
GAME=$(new_game stepfuncs)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local static = eapi.GetStaticBody(w)
local moving = eapi.NewBody(w, {10, 0})
eapi.SetVel(moving, {1, 0})
local calls = {}
local names = {}
local function recorder(name)
    local id = eapi.register(function(world, obj)
        table.insert(calls, name .. (world == w and "" or " wrong world") .. (obj == names[name] and "" or " wrong object"))
    end)
    return id
end
local ids = {}
for _, o in ipairs({{"static", static}, {"body", b}, {"moving", moving}, {"camera", cam}}) do
    local name, obj = o[1], o[2]
    names["step " .. name], names["after " .. name] = obj, obj
    ids[name] = {recorder("step " .. name), recorder("after " .. name)}
    eapi.__SetStepFunc(obj, ids[name][1], ids[name][2])
end
local s, a = eapi.__GetStepFunc(cam)
ok(s == ids.camera[1] and a == ids.camera[2], "__GetStepFunc of a camera returns its ids", tostring(s) .. " " .. tostring(a))

local negative = "Function ID must not be negative (func_id: %d)."
errors({
    {"lua", "__SetStepFunc with two arguments", function() eapi.__SetStepFunc(b, 1) end, "Incorrect number of arguments."},
    {"lua", "__GetStepFunc with two arguments", function() eapi.__GetStepFunc(b, 1) end, "Incorrect number of arguments."},
    {"arg", "__SetStepFunc with a string id", function() eapi.__SetStepFunc(b, "1", 0) end, "number expected, got string"},
    {"arg", "__GetStepFunc of a number", function() eapi.__GetStepFunc(1) end, "userdata expected, got number"},
    {"lua", "__SetStepFunc on a world", function() eapi.__SetStepFunc(w, 1, 1) end, "Unexpected object type: World."},
    {"lua", "__GetStepFunc of a shape", function() eapi.__GetStepFunc(shape) end, "Unexpected object type: Shape."},
    {"lua", "negative step id", function() eapi.__SetStepFunc(b, -1, 0) end, A("func_id >= 0", negative:format(-1))},
    {"lua", "negative after-step id", function() eapi.__SetStepFunc(b, 0, -2.5) end, A("func_id >= 0", negative:format(-2))},
})
s, a = eapi.__GetStepFunc(b)
ok(s == ids.body[1] and a == ids.body[2], "a refused __SetStepFunc stores nothing", tostring(s) .. " " .. tostring(a))
eapi.__SetStepFunc(b, 7.9, 0.5)
s, a = eapi.__GetStepFunc(b)
ok(s == 7 and a == 0, "ids are the integer parts", tostring(s) .. " " .. tostring(a))
eapi.__SetStepFunc(b, ids.body[1], ids.body[2])

-- The timer phase precedes the step functions: each timer sees the calls of the steps before.
eapi.__NewTimer(w, 0.01, eapi.register(function()
    eq(list(calls), "step static step body step camera after static after body after moving after camera",
       "one step calls step then after-step functions; a moving body's step function is skipped")
    calls = {}
    eapi.__SetStepFunc(b, 0, 0)
    eq(select("#", eapi.__GetStepFunc(b)), 2, "__GetStepFunc returns two numbers")
end))
eapi.__NewTimer(w, 0.02, eapi.register(function()
    eq(list(calls), "step static step camera after static after moving after camera", "id 0 means no function")
    done()
end))
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "__Collide: handlers between groups, made on demand, and their refusals"
GAME=$(new_game collide)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local f = eapi.register(function() end)
local name49, name50 = string.rep("n", 49), string.rep("n", 50)
for _, c in ipairs({
    {"two new groups", {"a", "b", f, 5}},
    {"the same pair again replaces", {"a", "b", f, 7}},
    {"the other direction", {"b", "a", f, -3}},
    {"a group with itself", {"c", "c", f, 0}},
    {"id 0 removes the handler", {"a", "b", 0, 0}},
    {"fractional and huge values", {"a", "g", 2.5, 1e300}},
    {"a name of 49 characters", {name49, "a", f, 1}},
}) do
    no_error("__Collide accepts " .. c[1], function() eapi.__Collide(w, unpack(c[2])) end)
end

local long = "Group name '" .. name50 .. "' is too long"
errors({
    {"lua", "four arguments", function() eapi.__Collide(w, "a", "b", f) end, "Incorrect number of arguments."},
    {"arg", "a number as group name", function() eapi.__Collide(w, 1, "b", f, 0) end, "string expected, got number"},
    {"arg", "a string as priority", function() eapi.__Collide(w, "a", "b", f, "1") end, "number expected, got string"},
    {"lua", "a body as world", function() eapi.__Collide(b, "a", "b", f, 0) end, "Expected World, got Body."},
    {"lua", "a negative id", function() eapi.__Collide(w, "a", "b", -1, 0) end, A("func_id >= 0", "Function ID must not be negative (func_id: -1).")},
    {"lua", "a 50-character name A", function() eapi.__Collide(w, name50, "a", f, 0) end, A("strlen(nameA) < WORLD_GROUPNAME_LENGTH", long)},
    {"lua", "a 50-character name B", function() eapi.__Collide(w, "a", name50, f, 0) end, A("strlen(nameB) < WORLD_GROUPNAME_LENGTH", long)},
})

-- A world holds 199 groups with ids from 1: the 199th name fits, the 200th does not.
local w2 = eapi.NewWorld("w2", 10, 8)
for i = 1, 99 do eapi.__Collide(w2, "g" .. (2 * i - 1), "g" .. (2 * i), f, 0) end
local too_many = "Too many shape groups (200)."
expect_error("a 200th group as B is refused", function() eapi.__Collide(w2, "x", "y", f, 0) end,
    A("groupB->id < WORLD_HANDLERS_MAX", too_many))
no_error("group A made by the refused call stays", function() eapi.__Collide(w2, "x", "x", f, 0) end)
expect_error("a 200th group as A is refused", function() eapi.__Collide(w2, "y", "x", f, 0) end,
    A("groupA->id < WORLD_HANDLERS_MAX", too_many))
no_error("existing groups still take handlers", function() eapi.__Collide(w2, "g1", "g198", f, 1) end)
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "Link, Unlink, GetParent, GetChildren"
GAME=$(new_game links)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local function body() return eapi.NewBody(w, {0, 0}) end
local p, q, c1, c2, c3 = body(), body(), body(), body(), body()
-- GetChildren, with any key beyond 1..n turned into a mismatch.
local function children(x)
    local t, n = eapi.GetChildren(x), 0
    for _ in pairs(t) do n = n + 1 end
    return n == #t and t or {"keys beyond 1.." .. #t}
end
local function same(got, want, name)
    eq(list(got), list(want), name)
end

eq(eapi.GetParent(c1), nil, "an unlinked body has no parent")
same(children(p), {}, "a body without children gives an empty table")
eapi.Link(c1, p); eapi.Link(c2, p); eapi.Link(c3, p)
same(children(p), {c1, c2, c3}, "children in link order")
eq(eapi.GetParent(c2), p, "GetParent names the parent")
eapi.Unlink(c2)
same(children(p), {c1, c3}, "unlinking the second closes the gap in the table")
eq(eapi.GetParent(c2), nil, "an unlinked child has no parent")
no_error("Unlink of an unlinked body does nothing", function() eapi.Unlink(c2) end)
eapi.Link(c1, p)
same(children(p), {c1, c3}, "linking to the current parent does nothing")
eapi.Link(c1, q)
same(children(p), {c3}, "relinking leaves the old parent")
same(children(q), {c1}, "relinking joins the new parent")
eq(eapi.GetParent(c1), q, "relinking changes the parent")
eapi.Link(c2, p)
same(children(p), {c2, c3}, "a new child takes the first free entry")
eapi.Link(p, eapi.GetStaticBody(w))
eq(eapi.GetParent(p), eapi.GetStaticBody(w), "the static body can be a parent")

local full, kids = body(), {}
for i = 1, 100 do kids[i] = body(); eapi.Link(kids[i], full) end
expect_error("a 101st child is refused", function() eapi.Link(c1, full) end,
    A("i != BODY_CHILDREN_MAX", "Parent body already has 100 children; unlink one first."))
eq(eapi.GetParent(c1), q, "a refused link keeps the old parent")
eq(#children(full), 100, "a refused link adds no child")
eapi.Unlink(kids[50])
eapi.Link(c1, full)
eq(children(full)[50], c1, "a freed entry takes the next child")

errors({
    {"lua", "Link with one argument", function() eapi.Link(c1) end, "Incorrect number of arguments."},
    {"lua", "Unlink with two arguments", function() eapi.Unlink(c1, p) end, "Incorrect number of arguments."},
    {"lua", "GetParent without argument", function() eapi.GetParent() end, "Incorrect number of arguments."},
    {"lua", "GetChildren with two arguments", function() eapi.GetChildren(p, p) end, "Incorrect number of arguments."},
    {"arg", "Link to a number", function() eapi.Link(c1, 5) end, "userdata expected, got number"},
    {"arg", "Link of a string", function() eapi.Link("c", p) end, "userdata expected, got string"},
    {"lua", "Link of a world", function() eapi.Link(w, p) end, "Expected Body, got World."},
    {"lua", "Link to a camera", function() eapi.Link(c1, cam) end, "Expected Body, got Camera."},
    {"lua", "Unlink of a shape", function() eapi.Unlink(shape) end, "Expected Body, got Shape."},
    {"lua", "GetParent of a camera", function() eapi.GetParent(cam) end, "Expected Body, got Camera."},
    {"lua", "GetChildren of a world", function() eapi.GetChildren(w) end, "Expected Body, got World."},
})
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

finish
