# Frame choice and frame animation: SetFrame, SetFrameLoop, SetFrameClamp, SetFrameLast,
# Animate, StopAnimation and SetAnimPos on tiles and parallax planes.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game animation)
convert -size 16x16 xc:white "$GAME/strip.png"

# The frames of these sprite lists are 1, 2, 3, ... pixels wide, so the width of a
# natural-size tile tells its frame.
cat > "$GAME/frames.lua" <<'LUA'
function counted(n)
    local frames = {}
    for i = 1, n do frames[i] = {{0, 0}, {i, 1}} end
    return eapi.NewSpriteList("strip.png", unpack(frames))
end
function frame(tile) return eapi.GetSize(tile).x - 1 end
LUA

case_ "choosing frames by hand"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
dofile("frames.lua")
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local t = eapi.NewTile(b, nil, nil, counted(4), 0)
eq(frame(t), 0, "a new tile shows frame 0")

for _, c in ipairs({
    {eapi.SetFrame, 2, 2}, {eapi.SetFrame, 3.9, 3}, {eapi.SetFrame, -0.5, 0},
    {eapi.SetFrameLoop, 9, 1}, {eapi.SetFrameLoop, -1, 3}, {eapi.SetFrameLoop, -4, 0},
    {eapi.SetFrameLoop, -5, 3}, {eapi.SetFrameLoop, 4, 0}, {eapi.SetFrameLoop, 0 / 0, 0},
    {eapi.SetFrameLoop, -1e300, 0},
    {eapi.SetFrameClamp, 9, 3}, {eapi.SetFrameClamp, -2, 0}, {eapi.SetFrameClamp, 2.5, 2},
}) do
    local name = ({[eapi.SetFrame] = "SetFrame", [eapi.SetFrameLoop] = "SetFrameLoop",
                   [eapi.SetFrameClamp] = "SetFrameClamp"})[c[1]]
    c[1](t, c[2])
    eq(frame(t), c[3], name .. " with " .. tostring(c[2]))
end
eapi.SetFrame(t, 0)
eapi.SetFrameLast(t)
eq(frame(t), 3, "SetFrameLast")

local shape = eapi.NewShape(b, nil, {l = 0, r = 1, b = 0, t = 1}, "g")
local gone = eapi.NewTile(b, nil, nil, counted(4), 0)
eapi.__Destroy(gone)
for _, c in ipairs({
    {"SetFrame with 4 of 4 frames", function() eapi.SetFrame(t, 4) end,
     "Assertion (new_index >= 0 && new_index < tile->sprite_list->num_frames) failed: Frame number out of range."},
    {"SetFrame with -1", function() eapi.SetFrame(t, -1) end,
     "Assertion (new_index >= 0 && new_index < tile->sprite_list->num_frames) failed: Frame number out of range."},
    {"SetFrame with one argument", function() eapi.SetFrame(t) end, "Incorrect number of arguments."},
    {"SetFrameLast with two arguments", function() eapi.SetFrameLast(t, 1) end, "Incorrect number of arguments."},
    {"SetFrameLoop of a shape", function() eapi.SetFrameLoop(shape, 1) end, "Expected Tile, got Shape."},
    {"SetFrameClamp of a destroyed tile", function() eapi.SetFrameClamp(gone, 1) end, "Expected Tile, got (destroyed?)."},
}) do
    expect_error(c[1], c[2], c[3])
end
expect_error_containing("SetFrame with a numeric string", function() eapi.SetFrame(t, "1") end,
                        "bad argument #2 to 'SetFrame' (number expected, got string)")
eq(frame(t), 3, "refused calls leave the frame alone")

-- SetAnimPos takes the fraction of the position, over 5 frames.
local five = eapi.NewTile(b, nil, nil, counted(5), 0)
for _, c in ipairs({{0.5, 2}, {1.0, 0}, {-0.25, 3}, {0.99, 3}, {7.3, 1}, {0 / 0, 0}, {1 / 0, 0}, {-1e-20, 4}}) do
    eapi.SetAnimPos(five, c[1])
    eq(frame(five), c[2], "SetAnimPos with " .. tostring(c[1]))
end
expect_error("SetAnimPos of a body", function() eapi.SetAnimPos(b, 0.5) end, "Unexpected object type: Body.")
expect_error("SetAnimPos with one argument", function() eapi.SetAnimPos(five) end, "Incorrect number of arguments.")
expect_error_containing("SetAnimPos with nil", function() eapi.SetAnimPos(five, nil) end,
                        "bad argument #2 to 'SetAnimPos' (number expected, got nil)")
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "animations against world time"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
dofile("frames.lua")
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local shape = eapi.NewShape(b, nil, {l = 0, r = 1, b = 0, t = 1}, "g")
local stop_first = "Assertion (tile->anim_type == TILE_ANIM_NONE) failed: Use eapi.StopAnimation() to stop ongoing animation before setting frames manually."
local function running(tile) return catch(eapi.SetFrame, tile, 0) ~= nil end

-- At world time 0, before the first step: the frame the animation shows at once.
eq(eapi.GetTime(w), 0, "world time starts at 0")
for _, c in ipairs({
    {"a loop", eapi.ANIM_LOOP, 10, nil, 0},
    {"a loop started 0.5 s late", eapi.ANIM_LOOP, 10, 0.5, 3},      -- raw -5 wraps to 3
    {"a loop started 0.25 s early", eapi.ANIM_LOOP, 10, -0.25, 2},
    {"a backward loop started 0.25 s early", eapi.ANIM_LOOP, -10, -0.25, 1},
    {"a reverse animation", eapi.ANIM_REVERSE, 10, nil, 3},
    {"a reverse animation started 0.15 s early", eapi.ANIM_REVERSE, 10, -0.15, 2},
    {"a clamp with 0 frames per second", eapi.ANIM_CLAMP, 0, nil, 0},
}) do
    local t = eapi.NewTile(b, nil, nil, counted(4), 0)
    eapi.Animate(t, c[2], c[3], c[4])
    eq(frame(t), c[5], "Animate with " .. c[1])
    ok(running(t), c[1] .. " keeps running")
end

local t = eapi.NewTile(b, nil, nil, counted(4), 0)
eapi.Animate(t, eapi.ANIM_LOOP, 10, -0.25)
expect_error("SetFrame on an animated tile", function() eapi.SetFrame(t, 0) end, stop_first)
expect_error("SetFrameLast on an animated tile", function() eapi.SetFrameLast(t) end, stop_first)
expect_error("Animate with type 100", function() eapi.Animate(t, 100, 1) end,
             "Assertion (*anim_type == TILE_ANIM_LOOP || *anim_type == TILE_ANIM_CLAMP || *anim_type == TILE_ANIM_REVERSE) failed: Invalid animation type (100).")
eq(frame(t), 2, "a refused Animate leaves the animation running as it was")
eapi.StopAnimation(t)
eq(frame(t), 2, "a stopped tile keeps its last frame")
eapi.SetFrame(t, 1)
eq(frame(t), 1, "after StopAnimation frames can be set by hand")
expect_error("Animate with type 104 on a still tile", function() eapi.Animate(t, 104.5, 1) end,
             "Assertion (*anim_type == TILE_ANIM_LOOP || *anim_type == TILE_ANIM_CLAMP || *anim_type == TILE_ANIM_REVERSE) failed: Invalid animation type (104).")
ok(not running(t), "a refused Animate leaves a still tile still")

local gone = eapi.NewTile(b, nil, nil, counted(4), 0)
eapi.__Destroy(gone)
for _, c in ipairs({
    {"two arguments", function() eapi.Animate(t, eapi.ANIM_LOOP) end},
    {"five arguments", function() eapi.Animate(t, eapi.ANIM_LOOP, 1, 0, 0) end},
}) do
    expect_error("Animate with " .. c[1], c[2], "Assertion (n >= 3 && n <= 4) failed: Invalid number of arguments.")
end
for _, c in ipairs({
    {"Animate of a body", function() eapi.Animate(b, eapi.ANIM_LOOP, 1) end, "Invalid object type (Body)."},
    {"Animate of a destroyed tile", function() eapi.Animate(gone, eapi.ANIM_LOOP, 1) end, "Invalid object type ((destroyed?))."},
    {"StopAnimation of a shape", function() eapi.StopAnimation(shape) end, "Invalid object type (Shape)."},
}) do
    expect_plain_error(c[1], c[2], c[3])
end
for _, c in ipairs({
    {function() eapi.Animate(t, "loop", 1) end, "bad argument #2 to 'Animate' (number expected, got string)"},
    {function() eapi.Animate(t, eapi.ANIM_LOOP, nil) end, "bad argument #3 to 'Animate' (number expected, got nil)"},
    {function() eapi.Animate(t, eapi.ANIM_LOOP, 1, "soon") end, "bad argument #4 to 'Animate' (number expected, got string)"},
    {function() eapi.StopAnimation(5) end, "bad argument #1 to 'StopAnimation' (userdata expected, got number)"},
}) do
    expect_error_containing(c[2], c[1], c[2])
end
ok(not running(t), "Animate refused for its arguments starts nothing")
expect_error("StopAnimation with two arguments", function() eapi.StopAnimation(t, t) end, "Incorrect number of arguments.")

-- A clamp at 10 frames per second, 0.5 s late: frame 0 until 0.6 s, then 1, 2 and 3 a
-- tenth of a second each; it ends on frame 3, which GetSize notices.
local clamp = eapi.NewTile(b, nil, nil, counted(4), 0)
eapi.Animate(clamp, eapi.ANIM_CLAMP, 10, 0.5)
local at = {{0.3, 0, true}, {0.55, 0, true}, {0.65, 1, true}, {0.75, 2, true}, {0.85, 3, true}, {0.95, 3, false}}
local function check(i)
    local c = at[i]
    local now = eapi.GetTime(w)
    eq(frame(clamp), c[2], "the clamp at " .. now .. " s")
    eq(running(clamp), c[3], "the clamp is " .. (c[3] and "running" or "over") .. " at " .. now .. " s")
    if at[i + 1] then
        eapi.__NewTimer(w, at[i + 1][1], eapi.register(function() check(i + 1) end))
    else
        done()
    end
end
eapi.__NewTimer(w, at[1][1], eapi.register(function() check(1) end))
LUA
run_game "$GAME"
expect_report

# Parallax planes hand their frame to the copies they draw; the picture shows which.
SHOT="$TEST_TMP/shot.png"
convert -size 1x1 xc:'#ff0000' xc:'#00ff00' xc:'#0000ff' +append "$GAME/rgb.png"
centre() { convert "$SHOT" -format "%[fx:int(255*p{160,120}.r)],%[fx:int(255*p{160,120}.g)],%[fx:int(255*p{160,120}.b)]" info:; }
for c in "red: animated, then stopped without a frame of its own|eapi.Animate(px, eapi.ANIM_LOOP, 10, -0.15) eapi.StopAnimation(px)|255,0,0" \
         "green: placed at the middle|eapi.SetAnimPos(px, 0.5)|0,255,0" \
         "green: placed while animated, then stopped|eapi.Animate(px, eapi.ANIM_CLAMP, 1) eapi.SetAnimPos(px, 0.6) eapi.StopAnimation(px)|0,255,0" \
         "blue: a reverse animation starts at the last frame|eapi.Animate(px, eapi.ANIM_REVERSE, 1)|0,0,255"; do
    IFS='|' read -r name lua want <<< "$c"
    case_ "a parallax plane shows $name"
    cat > "$GAME/script/first.lua" <<LUA
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
px = eapi.NewParallax(w, eapi.NewSpriteList("rgb.png", {{0, 0}, {1, 1}}, {{1, 0}, {1, 1}}, {{2, 0}, {1, 1}}),
                      {320, 240}, nil, {0, 0}, 0)
$lua
LUA
    rm -f "$SHOT"
    KELVARA_FRAMES=3 KELVARA_SCREENSHOT="$SHOT" run_game "$GAME"
    expect_status 0
    got=$(centre)
    [ "$got" = "$want" ] || fail "the centre of the picture is $got, expected $want"
done

finish
