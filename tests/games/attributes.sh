# Attributes and flags: SetAttributes, GetAttributes, SetFlags, UnsetFlags and CheckFlags.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game attributes)
convert -size 16x16 xc:white "$GAME/white.png"
# Left half red, right half blue.
convert -size 8x16 xc:'#ff0000' -size 8x16 xc:'#0000ff' +append "$GAME/lr.png"

case_ "setting and reading attributes"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local white = eapi.NewSpriteList("white.png", {l = 0, r = 16, b = 16, t = 0})
local t = eapi.NewTile(b, nil, {16, 16}, white, 0)
local s = eapi.NewShape(b, nil, {l = 0, r = 1, b = 0, t = 1}, "walls")
local px = eapi.NewParallax(w, white, nil, nil, {1, 1}, 0)

local function vec(name, v, x, y)
    ok(type(v) == "table" and v.x == x and v.y == y, name,
       type(v) == "table" and ("{" .. tostring(v.x) .. ", " .. tostring(v.y) .. "}") or v)
end
local function color(name, c, r, g, b_, a)
    ok(type(c) == "table" and math.abs(c.r - r) < 1e-6 and math.abs(c.g - g) < 1e-6
       and math.abs(c.b - b_) < 1e-6 and math.abs(c.a - a) < 1e-6, name,
       type(c) == "table" and string.format("{%s, %s, %s, %s}", c.r, c.g, c.b, c.a) or c)
end
local function flip(name, tile, x, y)
    local f = eapi.GetAttributes(tile).flip
    ok(f[1] == x and f[2] == y, name, tostring(f[1]) .. ", " .. tostring(f[2]))
end

-- Tiles.
local a = eapi.GetAttributes(t)
eq(a.depth, 0, "a new tile's depth")
flip("a new tile is not flipped", t, false, false)
color("a new tile is opaque white", a.color, 1, 1, 1, 1)
eq(select("#", eapi.SetAttributes(t, {depth = 2.5, flip = {true, false}})), 0, "SetAttributes returns nothing")
eq(eapi.GetAttributes(t).depth, 2.5, "depth")
flip("flip x", t, true, false)
eapi.SetAttributes(t, {flip = {false, true}, multiply = true, hidden = 0, angle = 1})
flip("flip y and not x", t, false, true)
eapi.SetAttributes(t, {depth = 0.1})
near(eapi.GetAttributes(t).depth, 0.1, "depth is kept in single precision", 1e-8)
ok(eapi.GetAttributes(t).depth ~= 0.1, "so 0.1 does not come back exactly")
-- Each component times 255, truncated, then back over 255.
eapi.SetAttributes(t, {color = {r = 1, g = 0.5, b = 0, a = 0.25}})
color("a colour is packed into bytes", eapi.GetAttributes(t).color, 1, 127 / 255, 0, 63 / 255)
eapi.SetAttributes(t, {color = {g = 1}})
color("missing colour components are 0, a missing alpha 1", eapi.GetAttributes(t).color, 0, 1, 0, 1)
eapi.SetAttributes(t, {size = {7, 9}})
vec("size", eapi.GetSize(t), 7, 9)
expect_error("a fractional size after a depth", function() eapi.SetAttributes(t, {depth = 2, size = {1.5, 2}}) end,
             "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=1.5,y=2}.")
eq(eapi.GetAttributes(t).depth, 2, "the depth before the refused size stays set")
vec("the refused size is not set", eapi.GetSize(t), 7, 9)
for _, size in ipairs({{0, 0}, {-7, 9}, {-7, -9}}) do
    expect_error("a size of {" .. size[1] .. ", " .. size[2] .. "}", function() eapi.SetAttributes(t, {size = size}) end,
                 "Assertion (size.x > 0 && size.y > 0) failed: Tile dimensions must be positive.")
end
vec("a refused size leaves the size alone", eapi.GetSize(t), 7, 9)
eapi.SetAttributes(t, {unknown = 5, Depth = 9})
eq(eapi.GetAttributes(t).depth, 2, "unknown keys are ignored")
for _, c in ipairs({
    {"a flip of one value", {flip = {true}}, "Assertion (lua_isboolean(L, -2) && lua_isboolean(L, -1)) failed: Expected two boolean values."},
    {"a flip that is no table", {flip = true}, "Assertion (lua_istable(L, index)) failed: Table (pair of boolean values) expected."},
    {"a colour that is no table", {color = 1}, "Assertion (lua_istable(L, -1)) failed: Colour table {r=?, g=?, b=?, a=?} expected for \"color\"."},
}) do
    expect_error("SetAttributes with " .. c[1], function() eapi.SetAttributes(t, c[2]) end, c[3])
end

-- Shapes: colour and group.
local sa = eapi.GetAttributes(s)
eq(sa.group, "walls", "a shape's group name")
eapi.SetAttributes(s, {color = {r = 0, g = 0, b = 1, a = 1}, depth = 5})
color("a shape's colour", eapi.GetAttributes(s).color, 0, 0, 1, 1)

-- Bodies and cameras: sleep only, and nothing to read back.
eapi.SetAttributes(b, {})
eapi.SetAttributes(b, {sleep = true})
eq(next(eapi.GetAttributes(b)), nil, "a body's attributes are an empty table")
eapi.SetAttributes(cam, {sleep = false})
expect_error("GetAttributes of a camera", function() eapi.GetAttributes(cam) end, "Unexpected object type: Camera.")

-- Parallax planes: offset, spacing, depth, colour; offset and spacing read back.
local pa = eapi.GetAttributes(px)
vec("a new plane's offset", pa.offset, 0, 0)
vec("a new plane's spacing", pa.spacing, 0, 0)
eapi.SetAttributes(px, {offset = {3, -4}, spacing = {x = 5, y = 6}, depth = 1, color = {r = 1}})
pa = eapi.GetAttributes(px)
vec("a plane's offset", pa.offset, 3, -4)
vec("a plane's spacing", pa.spacing, 5, 6)
expect_error("a fractional spacing after an offset", function() eapi.SetAttributes(px, {offset = {1, 2}, spacing = {0.5, 0}}) end,
             "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=0.5,y=0}.")
vec("the offset before it stays set", eapi.GetAttributes(px).offset, 1, 2)

local gone = eapi.NewTile(b, nil, nil, white, 0)
eapi.__Destroy(gone)
for _, c in ipairs({
    {"SetAttributes with one argument", function() eapi.SetAttributes(t) end, "Incorrect number of arguments."},
    {"GetAttributes with two arguments", function() eapi.GetAttributes(t, t) end, "Incorrect number of arguments."},
    {"SetAttributes of a world", function() eapi.SetAttributes(w, {}) end, "Unexpected object type: World."},
    {"SetAttributes of a destroyed tile", function() eapi.SetAttributes(gone, {depth = 1}) end, "Unexpected object type: (destroyed?)."},
    {"GetAttributes of a sprite list", function() eapi.GetAttributes(white) end, "Unexpected object type: SpriteList."},
}) do
    expect_error(c[1], c[2], c[3])
end
expect_error_containing("SetAttributes with a number for the table", function() eapi.SetAttributes(t, 5) end,
                        "bad argument #2 to 'SetAttributes' (table expected, got number)")
expect_error_containing("GetAttributes of a string", function() eapi.GetAttributes("t") end,
                        "bad argument #1 to 'GetAttributes' (userdata expected, got string)")

-- Flags: integer parts, low 32 bits, OR-ed together.
local function flags_are(name, want)
    for bit = 0, 31 do
        local v = 2 ^ bit
        if eapi.CheckFlags(s, v) ~= (want[v] == true) then
            return ok(false, name, "bit of value " .. v)
        end
    end
    return ok(true, name)
end
eq(eapi.CheckFlags(s, 1, 2, 4), false, "a new shape has no flags")
eapi.SetFlags(s, 2.9)
flags_are("SetFlags with 2.9 sets 2", {[2] = true})
eapi.SetFlags(s, 8, 2 ^ 32 + 16)
flags_are("several flags, and only the low 32 bits", {[2] = true, [8] = true, [16] = true})
eq(eapi.CheckFlags(s, 1, 4), false, "CheckFlags is false when no bit is shared")
eq(eapi.CheckFlags(s, 1, 8), true, "CheckFlags is true when one bit is shared")
eapi.UnsetFlags(s, 2, 16)
flags_are("UnsetFlags clears its bits only", {[8] = true})
eapi.SetFlags(s, -2.9)
local all_but_1 = {}
for bit = 1, 31 do all_but_1[2 ^ bit] = true end
flags_are("-2.9 truncates to -2, all bits but the lowest", all_but_1)
eapi.UnsetFlags(s, -1)
flags_are("-1 clears every bit", {})
eapi.SetFlags(s, 2 ^ 32 - 1)
for _, c in ipairs({{0 / 0, "NaN"}, {1 / 0, "infinity"}, {1e300, "1e300"}, {2 ^ 32, "2^32"}, {-0.5, "-0.5"}}) do
    eq(eapi.CheckFlags(s, c[1]), false, "a flag of " .. c[2] .. " has no bit")
end

for _, f in ipairs({"SetFlags", "UnsetFlags", "CheckFlags"}) do
    expect_error(f .. " with one argument", function() eapi[f](s) end, "Assertion (n >= 2) failed: Not enough arguments.")
    expect_error(f .. " of a number", function() eapi[f](5, 1) end, "Assertion (objtype != NULL) failed: NULL object pointer.")
    expect_error(f .. " of a body", function() eapi[f](b, 1) end, "Unexpected object type: Body.")
    expect_error_containing(f .. " with a string flag, before the object is looked at", function() eapi[f](b, 1, "2") end,
                            "bad argument #3 to '?' (number expected, got string)")
end
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "a sleeping body far from the camera does not step; an awake one does"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
local steps = {asleep = 0, awake = 0}
for name, sleep in pairs({asleep = true, awake = false}) do
    local b = eapi.NewBody(w, {100000, 100000})
    eapi.SetAttributes(b, {sleep = sleep})
    eapi.__SetStepFunc(b, eapi.register(function() steps[name] = steps[name] + 1 end), 0)
end
eapi.__NewTimer(w, 0.2, eapi.register(function()
    eq(steps.asleep, 0, "the sleeping body never stepped")
    ok(steps.awake > 0, "the awake body stepped", steps.awake)
    done()
end))
LUA
run_game "$GAME"
expect_report

# Drawn attributes: 320 x 240 screen, world (x, y) at column 160 + x and row 119 - y.
case_ "colour, flip and hidden as drawn"
SHOT="$TEST_TMP/shot.png"
cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 8)
eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local function tile(file, x, attributes)
    local t = eapi.NewTile(b, {x, 0}, nil, eapi.NewSpriteList(file, {l = 0, r = 16, b = 16, t = 0}), 0)
    eapi.SetAttributes(t, attributes)
end
tile("white.png", -100, {color = {r = 0, g = 1, b = 0}})
tile("lr.png", 0, {flip = {true, false}})
tile("white.png", 100, {hidden = 0})
LUA
KELVARA_FRAMES=3 KELVARA_SCREENSHOT="$SHOT" run_game "$GAME"
expect_status 0
pixel() { convert "$SHOT" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
for c in "68 111 0,255,0 a white tile coloured green" \
         "164 111 0,0,255 the left half of a flipped tile shows the image's right half" \
         "172 111 255,0,0 and its right half the image's left half" \
         "268 111 0,0,0 a tile hidden with 0 (a true value)"; do
    read -r x y want what <<< "$c"
    got=$(pixel "$x" "$y")
    [ "$got" = "$want" ] || fail "$what: pixel $x,$y is $got, expected $want"
done

finish
