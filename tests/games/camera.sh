# Cameras: creation and its size rules, the next camera, boundary, zoom, background colour.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game camera)

case_ "camera functions"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
-- The test configuration has a 320 x 240 screen.
local w = eapi.NewWorld("w", 10, 14)
local other = eapi.NewWorld("other", 10, 14)
eq(eapi.NextCamera(nil), nil, "no camera yet")

local bad = {
    {"a wrong count", function() eapi.NewCamera(w, nil, nil) end, "Incorrect number of arguments."},
    {"a body for a world", function() eapi.NewCamera(eapi.NewBody(w, {0, 0}), nil, nil, nil) end, "Expected World, got Body."},
    {"an empty viewport", function() eapi.NewCamera(w, nil, nil, {l = 0, r = 0, b = 10, t = 0}) end,
     "Assertion (viewport.r > viewport.l && viewport.b > viewport.t) failed: Invalid viewport."},
    {"a viewport upside down", function() eapi.NewCamera(w, nil, nil, {l = 0, r = 10, b = 0, t = 10}) end,
     "Assertion (viewport.r > viewport.l && viewport.b > viewport.t) failed: Invalid viewport."},
    {"a negative size", function() eapi.NewCamera(w, nil, {-1, 5}, nil) end,
     "Assertion (size.x >= 0 && size.y >= 0) failed: Invalid camera size: {-1, 5}."},
    {"a zero size", function() eapi.NewCamera(w, nil, {0, 0}, nil) end,
     "Assertion (size.x > 0 || size.y > 0) failed: Invalid camera size: {0, 0}."},
    {"a derived size of 0", function() eapi.NewCamera(w, nil, {1, 0}, nil) end,
     "Assertion (size.x > 0 && size.y > 0) failed: Invalid camera size: {1, 0}."},
}
for _, c in ipairs(bad) do expect_error("NewCamera with " .. c[1], c[2], c[3]) end

local cam = eapi.NewCamera(w, {10, 20}, {0, 120}, nil)
eq(eapi.What(cam), "Camera", "NewCamera makes a camera")
local d = eapi.GetData(cam)
ok(d.pos.x == 10 and d.pos.y == 20, "placed at its position")
eq(d.zoom, 1, "zoom 1")
eq(eapi.NextCamera(nil), cam, "the first camera")
eq(eapi.NextCamera(cam), cam, "alone, the next camera is itself")
expect_error("NextCamera of a world", function() eapi.NextCamera(w) end, "Expected Camera, got World.")
expect_error("NextCamera of a number", function() eapi.NextCamera(5) end, "Expected Camera, got NULL.")

local cam2 = eapi.NewCamera(other, nil, nil, {l = 0, r = 160, b = 240, t = 0})
eq(eapi.NextCamera(cam), cam2, "slot 0 to slot 1")
eq(eapi.NextCamera(cam2), cam, "slot 1 wraps to slot 0")
expect_error("a third camera", function() eapi.NewCamera(w, nil, nil, nil) end,
             "Assertion (i != CAMERAS_MAX) failed: Too many cameras.")

-- cam: 160 x 120 (derived from {0, 120} on the 320 x 240 screen). Boundary and clamp.
expect_error("a boundary smaller than the view", function() eapi.SetBoundary(cam, {l = 0, r = 100, b = 0, t = 600}) end,
             "Assertion (cam->size.x <= bb.r-bb.l && cam->size.y <= bb.t-bb.b) failed: Bounding box must be bigger than camera-visible area size.")
expect_error("an invalid boundary", function() eapi.SetBoundary(cam, {l = 10, r = 0, b = 0, t = 600}) end,
             "Assertion (bb_valid(bb)) failed: Invalid bounding box.")
expect_error("SetBoundary count", function() eapi.SetBoundary(cam) end, "Incorrect number of arguments.")
eapi.SetBoundary(cam, {l = 0, r = 1000, b = 0, t = 600})
local after_boundary = eapi.GetPos(cam)
ok(after_boundary.x == 10 and after_boundary.y == 20, "setting a boundary does not move the camera")
local moves = {
    {{100, 100}, 1, 100, 100},   -- half view 80 x 60: inside
    {{10, 20}, 1, 80, 60},       -- low edges
    {{990, 590}, 1, 920, 540},   -- high edges
    {{10, 20}, 2, 40, 30},       -- at zoom 2 the half view is 40 x 30
}
for i, m in ipairs(moves) do
    eapi.SetZoom(cam, m[2])
    eapi.SetPos(cam, m[1])
    local p = eapi.GetPos(cam)
    ok(p.x == m[3] and p.y == m[4], "clamped move " .. i, p.x .. "," .. p.y)
end
eapi.SetBoundary(cam, nil)
eapi.SetPos(cam, {-5000, 7})
local p = eapi.GetPos(cam)
ok(p.x == -5000 and p.y == 7, "without a boundary a move is stored unchanged")

for _, z in ipairs({{0, 0.1}, {500, 100.9}, {2.5, 2.5}, {0 / 0, 0.1}, {1e300, 100.9}}) do
    eapi.SetZoom(cam, z[1])
    near(eapi.GetData(cam).zoom, z[2], "zoom " .. tostring(z[1]), 1e-5)
end
expect_error_containing("SetZoom of a string", function() eapi.SetZoom(cam, "x") end,
                        "bad argument #2 to 'SetZoom' (number expected, got string)")

eapi.SetBackgroundColor(w, {r = 1, g = 0.5})
expect_error_containing("a colour that is not a table", function() eapi.SetBackgroundColor(w, 1) end,
                        "bad argument #2 to 'SetBackgroundColor' (table expected, got number)")
expect_error("a colour for a camera", function() eapi.SetBackgroundColor(cam, {}) end, "Expected World, got Camera.")
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "KELVARA_FRAMES ends a game that never quits; a bad value is refused"
cat > "$GAME/script/first.lua" <<'LUA'
eapi.NewCamera(eapi.NewWorld("w", 10, 10), nil, nil, nil)
LUA
KELVARA_FRAMES=5 run_game "$GAME"
expect_status 0
expect_line "Stopping after 5 frames (KELVARA_FRAMES)."
KELVARA_FRAMES=abc run_game "$GAME"
expect_status 1
expect_line "ERROR: KELVARA_FRAMES must be a whole number from 1 to 2000000000, not 'abc'."
KELVARA_FRAME_MS=-4 run_game "$GAME"
expect_status 1
expect_line "ERROR: KELVARA_FRAME_MS must be a whole number from 0 to 1000, not '-4'."

case_ "a fixed frame time makes world time exact"
cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 10)
local cam = eapi.NewCamera(w, nil, nil, nil)
local frames = 0
local id = eapi.register(function() end)
eapi.__SetStepFunc(cam, id, 0)
eapi.__NewTimer(w, 1.0, eapi.register(function()
    print("time", eapi.GetTime(w))
    eapi.Quit()
end))
LUA
KELVARA_FRAME_MS=20 run_game "$GAME"
expect_status 0
expect_out "time	1"

finish
