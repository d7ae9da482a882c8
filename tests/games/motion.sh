# Positions, velocities and lookups: GetPos, GetVel, GetDeltaPos, SetPos, SetVel, SetVelX,
# SetVelY, SetGravity, GetBody, GetStaticBody, GetWorld, GetData and GetTime.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game motion)

case_ "reading and moving bodies, cameras and shapes, and finding related objects"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 20, 8)
eapi.NewCamera(w, nil, nil, nil)
local cam = eapi.NewCamera(w, nil, {400, 300}, nil)

local function vec(name, v, x, y)
    ok(type(v) == "table" and v.x == x and v.y == y, name,
       type(v) == "table" and ("{" .. tostring(v.x) .. ", " .. tostring(v.y) .. "}") or v)
end

local b = eapi.NewBody(w, {1.5, -2})
vec("a new body is where it was made", eapi.GetPos(b), 1.5, -2)
vec("a new body stands still", eapi.GetVel(b), 0, 0)
eapi.SetPos(b, {x = 3.25, y = 4})
vec("SetPos takes a record", eapi.GetPos(b), 3.25, 4)
eapi.SetPos(b, {-7, 0.5})
vec("SetPos takes an array", eapi.GetPos(b), -7, 0.5)

eapi.SetVel(b, {1, 2})
vec("SetVel replaces the velocity", eapi.GetVel(b), 1, 2)
eapi.SetVelX(b, 5)
vec("SetVelX keeps y", eapi.GetVel(b), 5, 2)
eapi.SetVelY(b, -1.5)
vec("SetVelY keeps x", eapi.GetVel(b), 5, -1.5)
eapi.SetGravity(b, {0, -10})
vec("SetGravity leaves the velocity alone", eapi.GetVel(b), 5, -1.5)

-- Rounded positions, then their difference; halves go away from zero.
for _, c in ipairs({
    {1.4, 1.6, 1}, {0.4, 3.0, 3}, {0.5, 0.4, -1}, {-0.4, -0.5, -1},
    {-1.5, 1.5, 4}, {2.49, 2.51, 1}, {0, 0.49, 0},
}) do
    local d = eapi.NewBody(w, {c[1], -c[1]})
    eapi.SetPos(d, {c[2], -c[2]})
    vec("GetDeltaPos from " .. c[1] .. " to " .. c[2], eapi.GetDeltaPos(d), c[3], -c[3])
end
local d = eapi.NewBody(w, {0.4, 0})
eapi.SetPos(d, {3, 0})
local data = eapi.GetData(d)
vec("body data pos", data.pos, 3, 0)
vec("body data prevPos", data.prevPos, 0.4, 0)
vec("body data deltaPos", data.deltaPos, 3, 0)

vec("a new camera without position is at the origin", eapi.GetPos(cam), 0, 0)
eapi.SetPos(cam, {-50, 7.5})
vec("a camera without boundary goes where it is sent", eapi.GetPos(cam), -50, 7.5)
eapi.SetBoundary(cam, {l = 0, r = 1000, b = 0, t = 600})
eapi.SetPos(cam, {100, 100})
vec("the boundary holds the view at its lower left", eapi.GetPos(cam), 200, 150)
eapi.SetPos(cam, {990, 590})
vec("the boundary holds the view at its upper right", eapi.GetPos(cam), 800, 450)
eapi.SetZoom(cam, 2)
eapi.SetPos(cam, {100, 100})
vec("zoomed in, the view is smaller and fits", eapi.GetPos(cam), 100, 100)
local cd = eapi.GetData(cam)
vec("camera data pos", cd.pos, 100, 100)
eq(cd.zoom, 2, "camera data zoom")
ok(type(cd.mousePos) == "table" and cd.mousePos.x == math.floor(cd.mousePos.x)
   and cd.mousePos.y == math.floor(cd.mousePos.y), "camera data mousePos is whole")
eapi.SetBoundary(cam, nil)
eapi.SetPos(cam, {-50, 7.5})
vec("a cleared boundary holds nothing", eapi.GetPos(cam), -50, 7.5)

local function box(name, s, l, b_, r, t)
    local bb = eapi.GetData(s).shape
    ok(bb.l == l and bb.b == b_ and bb.r == r and bb.t == t, name,
       string.format("{l=%s,b=%s,r=%s,t=%s}", tostring(bb.l), tostring(bb.b), tostring(bb.r), tostring(bb.t)))
end
local sb = eapi.NewBody(w, {0, 0})
local s = eapi.NewShape(sb, nil, {l = -8, b = 0, r = 8, t = 32}, "g")
eapi.SetPos(sb, {10.5, -3.5})
box("moving a body moves its shapes, from its rounded position", s, 3, -4, 19, 28)
eapi.SetPos(s, {x = 5, y = 0})
eapi.SetPos(s, {x = 5, y = 0})
box("SetPos on a shape moves it by the vector, twice", s, 13, -4, 29, 28)
vec("moving a shape leaves its body", eapi.GetPos(sb), 10.5, -3.5)
eapi.SetPos(s, {-10, 1})
box("a negative displacement moves it back", s, 3, -3, 19, 29)
local sd = eapi.GetData(s)
eq(sd.type, "rectangle", "shape data type")
eq(sd.body, sb, "shape data body")
local c = eapi.NewShape(sb, nil, {{1, 0}, 5}, "g")
ok(catch(eapi.SetPos, c, {2, 3}) == nil, "SetPos moves a circle by its centre")

eq(eapi.GetBody(s), sb, "GetBody of a shape")
eq(eapi.GetBody(c), sb, "GetBody of a circle")
local camshape = eapi.NewShape(cam, nil, {l = 0, b = 0, r = 4, t = 4}, "g")
eq(eapi.What(eapi.GetBody(camshape)), "Body", "the body of a camera's shape is a body")
eapi.SetPos(camshape, {1, 1})
box("a camera's shape moves with SetPos", camshape, -49, 9, -45, 13)

local static = eapi.GetStaticBody(w)
eq(eapi.What(static), "Body", "GetStaticBody gives a body")
eq(eapi.GetStaticBody(w), static, "always the same one")
for _, o in ipairs({{b, "body"}, {s, "shape"}, {cam, "camera"}, {w, "world"}, {static, "static body"}}) do
    eq(eapi.GetWorld(o[1]), w, "GetWorld of a " .. o[2])
end
local w2 = eapi.NewWorld("w2", 10, 4)
eq(eapi.GetWorld(eapi.GetStaticBody(w2)), w2, "GetWorld tells worlds apart")

local wd = eapi.GetData(w)
ok(wd.now == 0 and wd.stepSec == 0.02 and wd.step == 0, "world data before any step")
for _, o in ipairs({{w, "world"}, {b, "body"}, {s, "shape"}, {cam, "camera"}}) do
    eq(eapi.GetTime(o[1]), 0, "GetTime of a " .. o[2] .. " before any step")
end

local SHIFT_TEXT = "Moving the shape by {2147483647, 0} takes it beyond the integer range."
local r = eapi.NewShape(sb, nil, {l = 0, b = 0, r = 10, t = 10}, "g")
expect_error("a rectangle pushed past the int range is refused", function()
    eapi.SetPos(r, {2147483647, 0})
end, "Assertion (fits_int(l) && fits_int(b) && fits_int(r) && fits_int(t)) failed: " .. SHIFT_TEXT)
box("and stays where it was", r, 11, -4, 21, 6)
expect_error("a circle pushed past the int range is refused", function()
    eapi.SetPos(c, {2147483647, 0})
end, "Assertion (fits_int(x) && fits_int(y)) failed: " .. SHIFT_TEXT)

done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "wrong calls: argument counts, kinds and objects"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 20, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local s = eapi.NewShape(b, nil, {l = 0, b = 0, r = 4, t = 4}, "g")
local timer = eapi.__NewTimer(w, 5, eapi.register(function() end))
local static = eapi.GetStaticBody(w)

-- Each count is wrong, and so is every argument: the count is checked first.
local getters = {"GetPos", "GetVel", "GetDeltaPos", "GetBody", "GetStaticBody", "GetWorld",
                 "GetData", "GetTime"}
local setters = {"SetPos", "SetVel", "SetGravity", "SetVelX", "SetVelY"}
for _, name in ipairs(getters) do
    expect_error(name .. " with no argument", function() eapi[name]() end,
                 "Incorrect number of arguments.")
    expect_error(name .. " with two", function() eapi[name]("x", "y") end,
                 "Incorrect number of arguments.")
end
for _, name in ipairs(setters) do
    expect_error(name .. " with one argument", function() eapi[name]("x") end,
                 "Incorrect number of arguments.")
    expect_error(name .. " with three", function() eapi[name]("x", "y", "z") end,
                 "Incorrect number of arguments.")
end

-- Argument lists carry their length: a nil argument still counts.
for _, c in ipairs({
    {"GetPos", {n = 1, "b"}, "userdata expected, got string"},
    {"GetTime", {n = 1, {}}, "userdata expected, got table"},
    {"SetPos", {n = 2, b, 7}, "table expected, got number"},
    {"SetPos", {n = 2, {}, {}}, "userdata expected, got table"},
    {"SetVel", {n = 2, b, "1, 2"}, "table expected, got string"},
    {"SetGravity", {n = 2, b, nil}, "table expected, got nil"},
    {"SetVelX", {n = 2, b, "5"}, "number expected, got string"},
    {"SetVelY", {n = 2, b, {}}, "number expected, got table"},
}) do
    expect_error_containing(c[1] .. " refuses a " .. c[3]:match("got (%a+)"), function()
        eapi[c[1]](unpack(c[2], 1, c[2].n))
    end, c[3])
end

for _, c in ipairs({
    {"GetPos", {s}, "Unexpected object type: Shape."},
    {"GetPos", {w}, "Unexpected object type: World."},
    {"GetVel", {cam}, "Unexpected object type: Camera."},
    {"GetDeltaPos", {s}, "Unexpected object type: Shape."},
    {"SetPos", {w, {0, 0}}, "Unexpected object type: World."},
    {"SetPos", {timer, {0, 0}}, "Unexpected object type: Timer."},
    {"SetVel", {cam, {1, 0}}, "Unexpected object type: Camera."},
    {"SetGravity", {s, {0, -1}}, "Unexpected object type: Shape."},
    {"SetVelX", {w, 1}, "Unexpected object type: World."},
    {"SetVelY", {timer, 1}, "Unexpected object type: Timer."},
    {"GetData", {timer}, "Unexpected object type: Timer."},
    {"GetStaticBody", {b}, "Expected World, got Body."},
    {"GetStaticBody", {cam}, "Expected World, got Camera."},
}) do
    expect_error(c[1] .. ": " .. c[3], function() eapi[c[1]](unpack(c[2])) end, c[3])
end
for _, c in ipairs({
    {"GetBody", b, "Object type Body not supported."},
    {"GetBody", cam, "Object type Camera not supported."},
    {"GetWorld", timer, "Object type Timer not supported."},
    {"GetTime", timer, "Invalid object type: Timer."},
}) do
    expect_plain_error(c[1] .. ": " .. c[3], function() eapi[c[1]](c[2]) end, c[3])
end

-- The readers' own errors reach the script with its position.
expect_error("SetPos on a shape wants whole numbers", function() eapi.SetPos(s, {0.5, 0}) end,
             "Assertion (x == floor(x) && y == floor(y)) failed: "
             .. "Integer vector was expected, got this: {x=0.5,y=0}.")
expect_error("SetVel wants a vector", function() eapi.SetVel(b, {x = 1}) end,
             "Assertion (!lua_isnil(L, -1) && !lua_isnil(L, -2)) failed: Doesn't look like a vector.")

local STATIC_TEXT = "Assertion (body != &body->world->static_body) failed: "
                    .. "The static body of a world cannot be moved."
for _, c in ipairs({
    {"SetPos", {0, 0}}, {"SetPos", {1, 1}}, {"SetVel", {1, 0}}, {"SetGravity", {0, -100}},
    {"SetVelX", 1}, {"SetVelY", 1},
}) do
    expect_error(c[1] .. " refuses the static body", function() eapi[c[1]](static, c[2]) end,
                 STATIC_TEXT)
end
local p, v = eapi.GetPos(static), eapi.GetVel(static)
ok(p.x == 0 and p.y == 0 and v.x == 0 and v.y == 0, "the static body stays still")

done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"
expect_log "Assertion failed in src/lua_util:"

case_ "velocity and gravity drive bodies from the next step; time follows the steps"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 20, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)

local g = eapi.NewBody(w, {0, 0})
eapi.SetGravity(g, {0, -100})
local v = eapi.NewBody(w, {0, 0})
eapi.SetVel(v, {50, 10})
eapi.SetGravity(v, {0, -100})
local y = eapi.NewBody(w, {0, 0})
eapi.SetVelY(y, -25)

-- Walks on its own step function until its after-step gives it a velocity.
local k = eapi.NewBody(w, {0, 0})
local k_steps, k_afters = 0, 0
eapi.__SetStepFunc(k, eapi.register(function() k_steps = k_steps + 1 end),
                   eapi.register(function(world, obj)
                       k_afters = k_afters + 1
                       if k_afters == 3 then eapi.SetVelX(obj, 50) end
                   end))

-- Moves from 1.4 by 0.2 a step: one whole unit crossed in the first step, none in the second.
local d = eapi.NewBody(w, {1.4, 0})
eapi.SetVelX(d, 10)
local d_afters, d_deltas = 0, {}
eapi.__SetStepFunc(d, 0, eapi.register(function(world, obj)
    d_afters = d_afters + 1
    d_deltas[d_afters] = eapi.GetDeltaPos(obj).x
end))

local s = eapi.NewShape(g, nil, {l = 0, b = 0, r = 2, t = 2}, "g")
local fired = eapi.__NewTimer(g, 0, eapi.register(function() end))

-- A world timer runs at the start of a step, once the steps before it are complete.
eapi.__NewTimer(w, 0.01, eapi.register(function()
    local gv, gp = eapi.GetVel(g), eapi.GetPos(g)
    near(gv.y, -2, "one step of gravity: velocity")
    near(gp.y, -0.04, "one step of gravity: position")
    eq(gp.x, 0, "gravity alone keeps x")
    local vp = eapi.GetPos(v)
    near(vp.x, 1, "velocity and gravity together: x")
    near(vp.y, 0.16, "velocity and gravity together: y")
    eq(d_deltas[1], 1, "GetDeltaPos after the step from 1.4 to 1.6")
    eq(eapi.What(fired), "(destroyed?)", "a fired body timer reads as destroyed")
    expect_error("a stale handle is refused", function() eapi.GetPos(fired) end,
                 "Unexpected object type: (destroyed?).")
end))

eapi.__NewTimer(w, 0.19, eapi.register(function()
    local n = 10
    near(eapi.GetVel(g).y, -2 * n, "ten steps of gravity: velocity")
    near(eapi.GetPos(g).y, -0.04 * n * (n + 1) / 2, "ten steps of gravity: position")
    near(eapi.GetPos(y).y, -0.5 * n, "SetVelY alone: position")
    eq(k_steps, 3, "a body given a velocity is no longer stepped by its script")
    eq(k_afters, 10, "but its after-step function still runs")
    near(eapi.GetPos(k).x, 7, "it moves from the step after SetVelX")
    eq(d_deltas[2], 0, "GetDeltaPos after the step from 1.6 to 1.8")
    local data = eapi.GetData(g)
    near(data.prevPos.y, data.pos.y, "prevPos is saved at the start of the step")
    local wd = eapi.GetData(w)
    ok(wd.step == n and wd.stepSec == 0.02, "world data after ten steps")
    near(wd.now, 0.2, "world data now after ten steps", 1e-12)
    for _, o in ipairs({{w, "world"}, {g, "body"}, {s, "shape"}, {cam, "camera"}}) do
        near(eapi.GetTime(o[1]), 0.2, "GetTime of a " .. o[2] .. " after ten steps", 1e-12)
    end
    done()
end))
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "GetData on a circle shape stops the program"
cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 20, 8)
eapi.NewCamera(w, nil, nil, nil)
eapi.GetData(eapi.NewShape(eapi.NewBody(w, {0, 0}), nil, {{0, 0}, 5}, "g"))
print("not reached")
LUA
run_game "$GAME"
expect_status 134
expect_line "ERROR: Shape type (1) not supported."
grep -qF "not reached" "$OUT" && fail "the script went on after GetData on a circle"

finish
