# Sprite lists and tiles: texture specifications, NewSpriteList, TextureToSpriteList, NewTile,
# SetSpriteList and GetSize.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game sprites)
convert -size 100x40 xc:red "$GAME/img.png"
convert -size 16x16 xc:blue "$GAME/sq16.png"
convert -size 64x64 xc:green "$GAME/sheet.png"
convert -size 33x33 xc:white "$GAME/i33.png"

case_ "sprite lists, tiles and sizes"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, {640, 480}, nil)
local b = eapi.NewBody(w, {0, 0})

local function vec(name, v, x, y)
    ok(type(v) == "table" and v.x == x and v.y == y, name,
       type(v) == "table" and ("{" .. tostring(v.x) .. ", " .. tostring(v.y) .. "}") or v)
end
local spec_error = "Texture specification should be either a filename string or filename string together with filter setting in a table."

-- Texture specifications: the string and the table without filter name one texture, a
-- filter that counts as true another one.
vec("GetSize of a file name", eapi.GetSize("img.png"), 100, 40)
vec("GetSize of a table without filter", eapi.GetSize({"img.png"}), 100, 40)
vec("GetSize of a table with filter false", eapi.GetSize({"img.png", filter = false}), 100, 40)
vec("GetSize of a filtered texture", eapi.GetSize({"img.png", filter = true}), 100, 40)
vec("a filter of 0 is true too", eapi.GetSize({"img.png", filter = 0}), 100, 40)
for _, c in ipairs({
    {"a number", function() eapi.GetSize(5) end, "number"},
    {"a boolean", function() eapi.NewSpriteList(true, {l = 0, r = 1, b = 1, t = 0}) end, "boolean"},
    {"a table without file name", function() eapi.TextureToSpriteList({filter = true}, {1, 1}) end, "nil"},
}) do
    expect_plain_error("a texture given by " .. c[1], c[2], "Invalid argument type (" .. c[3] .. "). " .. spec_error)
end

-- NewSpriteList: both frame forms give the same frame, so the same sprite list.
local whole = eapi.NewSpriteList("sq16.png", {l = 0, r = 16, b = 16, t = 0})
eq(eapi.What(whole), "SpriteList", "NewSpriteList makes a sprite list")
eq(eapi.NewSpriteList("sq16.png", {l = 0, r = 16, b = 16, t = 0}), whole, "the same frames give the same handle")
eq(eapi.NewSpriteList({"sq16.png"}, {{0, 0}, {16, 16}}), whole, "a position and size naming the same frame too")
vec("GetSize of a sprite list", eapi.GetSize(whole), 16, 16)
local ab = eapi.NewSpriteList("sq16.png", {{0, 0}, {8, 8}}, {{8, 8}, {4, 2}})
local ba = eapi.NewSpriteList("sq16.png", {{8, 8}, {4, 2}}, {{0, 0}, {8, 8}})
ok(ab ~= ba, "the same frames in another order make another sprite list")
vec("GetSize of a sprite list takes the largest width and height", eapi.GetSize(ab), 8, 8)
-- 100 x 40 lives in a 128 x 64 texture; sizes come back in image pixels.
vec("a frame of a padded texture", eapi.GetSize(eapi.NewSpriteList("img.png", {{10, 20}, {30, 10}})), 30, 10)
vec("a 33 x 33 image as one frame", eapi.GetSize(eapi.NewSpriteList("i33.png", {{0, 0}, {33, 33}})), 33, 33)

local hundred = {}
for i = 1, 100 do hundred[i] = {{i, 0}, {1, 1}} end
eq(eapi.What(eapi.NewSpriteList("sheet.png", unpack(hundred))), "SpriteList", "100 frames are accepted")
hundred[101] = {{0, 0}, {1, 1}}
local inf = 1 / 0
for _, c in ipairs({
    {"no frame", function() eapi.NewSpriteList("sq16.png") end, "Assertion (n > 1) failed: Incorrect number of arguments."},
    {"101 frames", function() eapi.NewSpriteList("sheet.png", unpack(hundred)) end,
     "Assertion (num_frames <= SPRITELIST_FRAMES_MAX) failed: Too many frames (101); a sprite list holds at most 100."},
    {"a frame of one vector", function() eapi.NewSpriteList("sq16.png", {{0, 0}}) end,
     "Assertion (lua_objlen(L, i) == 2) failed: Expected {{s, t}, {w, h}}."},
    {"a frame of zero width", function() eapi.NewSpriteList("sq16.png", {l = 5, r = 5, b = 16, t = 0}) end,
     "Assertion (frame_valid(f)) failed: Frame of argument 2 has no positive width and height."},
    {"a frame upside down", function() eapi.NewSpriteList("sq16.png", {l = 0, r = 16, b = 16, t = 0}, {l = 0, r = 16, b = 0, t = 16}) end,
     "Assertion (frame_valid(f)) failed: Frame of argument 3 has no positive width and height."},
    {"a frame of negative height", function() eapi.NewSpriteList("sq16.png", {{0, 0}, {4, -4}}) end,
     "Assertion (frame_valid(f)) failed: Frame of argument 2 has no positive width and height."},
    {"a frame of NaN size", function() eapi.NewSpriteList("sq16.png", {{0, 0}, {0 / 0, 4}}) end,
     "Assertion (frame_valid(f)) failed: Frame of argument 2 has no positive width and height."},
    {"an infinite frame", function() eapi.NewSpriteList("sq16.png", {l = 0, r = inf, b = 16, t = 0}) end,
     "Assertion (frame_valid(f)) failed: Frame of argument 2 has no positive width and height."},
}) do
    expect_error("NewSpriteList with " .. c[1], c[2], c[3])
end
expect_error("NewSpriteList with a box missing an edge", function() eapi.NewSpriteList("sq16.png", {l = 0, r = 16}) end,
             "Assertion (lua_isnumber(L, -1) && lua_isnumber(L, -2) && lua_isnumber(L, -3) && lua_isnumber(L, -4)) failed: Expected bounding box in the form {l=?, r=?, b=?, t=?}.")
expect_error("NewSpriteList with a size that is no vector", function() eapi.NewSpriteList("sq16.png", {{0, 0}, {w = 1}}) end,
             "Assertion (!lua_isnil(L, -1) && !lua_isnil(L, -2)) failed: Doesn't look like a vector.")
expect_error_containing("NewSpriteList with a number for a frame", function() eapi.NewSpriteList("sq16.png", 4) end,
                        "bad argument #2 to 'NewSpriteList' (table expected, got number)")

-- TextureToSpriteList: 3 columns and 2 rows of 30 x 20, row by row from the top; the
-- 10 pixel column on the right is dropped. The same six frames built by hand are the
-- same sprite list.
local grid = eapi.TextureToSpriteList("img.png", {30, 20})
local cells = {}
for row = 0, 1 do
    for col = 0, 2 do
        cells[#cells + 1] = {l = col * 30, r = col * 30 + 30, t = row * 20, b = row * 20 + 20}
    end
end
eq(eapi.NewSpriteList("img.png", unpack(cells)), grid, "a 100 x 40 image cut in 30 x 20 cells gives 6 frames")
vec("GetSize of a grid", eapi.GetSize(grid), 30, 20)
eq(eapi.What(eapi.TextureToSpriteList("img.png", {5, 4})), "SpriteList", "200 cells are accepted")
for _, c in ipairs({
    {"one argument", function() eapi.TextureToSpriteList("img.png") end, "Incorrect number of arguments."},
    {"a zero width", function() eapi.TextureToSpriteList("img.png", {0, 5}) end,
     "Assertion (size.x > 0 && size.y > 0) failed: Character size must be positive"},
    {"a negative height", function() eapi.TextureToSpriteList("img.png", {5, -5}) end,
     "Assertion (size.x > 0 && size.y > 0) failed: Character size must be positive"},
    {"a cell wider than the image", function() eapi.TextureToSpriteList("img.png", {101, 5}) end,
     "Assertion (cells > 0) failed: A character of 101x5 leaves no whole cell in the 100x40 image."},
    {"201 cells and more", function() eapi.TextureToSpriteList("img.png", {1, 1}) end,
     "Assertion (cells <= SPRITELIST_CELLS_MAX) failed: Too many characters (4000); a sprite list holds at most 200."},
    {"a fractional size", function() eapi.TextureToSpriteList("img.png", {2.5, 2}) end,
     "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=2.5,y=2}."},
}) do
    expect_error("TextureToSpriteList with " .. c[1], c[2], c[3])
end
expect_error_containing("TextureToSpriteList with a number for a size", function() eapi.TextureToSpriteList("img.png", 30) end,
                        "bad argument #2 to 'TextureToSpriteList' (table expected, got number)")

-- NewTile and GetSize: a natural-size tile shows each frame at its own size, a fixed one
-- keeps its size over a new sprite list.
local mixed = eapi.NewSpriteList("sheet.png", {{0, 0}, {16, 16}}, {{0, 16}, {32, 8}})
local natural = eapi.NewTile(b, nil, nil, mixed, 0)
eq(eapi.What(natural), "Tile", "NewTile makes a tile")
vec("a natural-size tile measures its frame 0", eapi.GetSize(natural), 16, 16)
eapi.SetFrame(natural, 1)
vec("and its frame 1", eapi.GetSize(natural), 32, 8)
eapi.SetSpriteList(natural, whole)
vec("a natural-size tile is measured again for a new sprite list, from frame 0", eapi.GetSize(natural), 16, 16)
local zero = eapi.NewTile(b, {-3, 4}, {0, 0}, ab, 1)
vec("a size of {0, 0} is natural size", eapi.GetSize(zero), 8, 8)
vec("the offset is kept", eapi.GetPos(zero), -3, 4)
local fixed = eapi.NewTile(b, nil, {20, 10}, whole, 0)
vec("a fixed-size tile", eapi.GetSize(fixed), 20, 10)
eapi.SetSpriteList(fixed, mixed)
vec("keeps its size over a new sprite list", eapi.GetSize(fixed), 20, 10)
local on_cam = eapi.NewTile(cam, {0, 0}, nil, mixed, 0)
eq(eapi.GetBody(on_cam) ~= b, true, "a camera tile hangs on the camera's body")
vec("a camera tile of natural size", eapi.GetSize(on_cam), 16, 16)
local on_static = eapi.NewTile(eapi.GetStaticBody(w), nil, {1, 1}, whole, 0)
eq(eapi.GetBody(on_static), eapi.GetStaticBody(w), "the static body takes tiles")
eapi.SetSpriteList(on_cam, whole, true)
eapi.SetSpriteList(fixed, whole, nil)
vec("GetSize of a camera is its visible size", eapi.GetSize(cam), 640, 480)
eapi.SetZoom(cam, 3)
vec("GetSize of a zoomed camera rounds", eapi.GetSize(cam), 213, 160)

local shape = eapi.NewShape(b, nil, {l = 0, r = 1, b = 0, t = 1}, "g")
for _, c in ipairs({
    {"four arguments", function() eapi.NewTile(b, nil, nil, whole) end, "Incorrect number of arguments."},
    {"a negative size", function() eapi.NewTile(b, nil, {-1, -1}, whole, 0) end,
     "Assertion ((size.x == 0 && size.y == 0) || (size.x > 0.0 && size.y > 0.0)) failed: Tile dimensions must be positive."},
    {"a size of zero width", function() eapi.NewTile(b, nil, {0, 5}, whole, 0) end,
     "Assertion ((size.x == 0 && size.y == 0) || (size.x > 0.0 && size.y > 0.0)) failed: Tile dimensions must be positive."},
    {"a body for a sprite list", function() eapi.NewTile(b, nil, nil, b, 0) end,
     "Assertion (sprite_list == NULL || sprite_list->objtype == OBJTYPE_SPRITELIST) failed: SpriteList or nil expected (2)."},
    {"a fractional offset", function() eapi.NewTile(b, {0.5, 0}, nil, whole, 0) end,
     "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=0.5,y=0}."},
}) do
    expect_error("NewTile with " .. c[1], c[2], c[3])
end
expect_plain_error("NewTile on a shape", function() eapi.NewTile(shape, nil, nil, whole, 0) end, "Invalid object type: Shape.")
expect_plain_error("NewTile on a world", function() eapi.NewTile(w, nil, nil, whole, 0) end, "Invalid object type: World.")
expect_error_containing("NewTile with a depth that is no number", function() eapi.NewTile(b, nil, nil, whole, "deep") end,
                        "bad argument #5 to 'NewTile' (number expected, got string)")
expect_error_containing("NewTile with a number for an offset", function() eapi.NewTile(b, 4, nil, whole, 0) end,
                        "bad argument #2 to 'NewTile' (table expected, got number)")
expect_error_containing("NewTile with nil for a sprite list", function() eapi.NewTile(b, nil, nil, nil, 0) end,
                        "bad argument #4 to 'NewTile' (userdata expected, got nil)")

-- SetSpriteList refuses before it changes anything.
local kept = eapi.NewTile(b, nil, nil, mixed, 0)
eapi.SetFrame(kept, 1)
for _, c in ipairs({
    {"one argument", function() eapi.SetSpriteList(kept) end, "Assertion (n >= 2 && n <= 3) failed: Incorrect number of arguments."},
    {"four arguments", function() eapi.SetSpriteList(kept, whole, true, 1) end, "Assertion (n >= 2 && n <= 3) failed: Incorrect number of arguments."},
    {"a body for a tile", function() eapi.SetSpriteList(b, whole) end, "Expected Tile, got Body."},
    {"a shape for a sprite list", function() eapi.SetSpriteList(kept, shape) end,
     "Assertion (sprite_list == NULL || sprite_list->objtype == OBJTYPE_SPRITELIST) failed: SpriteList or nil expected (2)."},
}) do
    expect_error("SetSpriteList with " .. c[1], c[2], c[3])
end
expect_error_containing("SetSpriteList with a number for the switch", function() eapi.SetSpriteList(kept, whole, 1) end,
                        "bad argument #3 to 'SetSpriteList' (boolean expected, got number)")
vec("a refused SetSpriteList leaves the tile as it was", eapi.GetSize(kept), 32, 8)

for _, c in ipairs({
    {"no argument", function() eapi.GetSize() end},
    {"two arguments", function() eapi.GetSize(kept, kept) end},
}) do
    expect_error("GetSize with " .. c[1], c[2], "Incorrect number of arguments.")
end
expect_plain_error("GetSize of a body", function() eapi.GetSize(b) end, "Invalid object type: Body.")

-- A destroyed tile's handle is refused everywhere.
eapi.__Destroy(kept)
expect_error("SetSpriteList of a destroyed tile", function() eapi.SetSpriteList(kept, whole) end, "Expected Tile, got (destroyed?).")
expect_plain_error("GetSize of a destroyed tile", function() eapi.GetSize(kept) end, "Invalid object type: (destroyed?).")
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"
expect_log "Assertion failed in src/lua_util:"
# One load for each texture, whatever the number of lookups: img.png nearest and linear.
loads() { grep -c "^Loading '$1' into texture memory (id=[0-9]*)\.$" "$LOG"; }
[ "$(loads img.png)" -eq 2 ] || fail "img.png should be loaded twice, once per filter"
[ "$(loads sq16.png)" -eq 1 ] || fail "sq16.png should be loaded once"

case_ "a missing image file ends the program"
cat > "$GAME/script/first.lua" <<'LUA'
eapi.NewCamera(eapi.NewWorld("w", 10, 8), nil, nil, nil)
eapi.GetSize("nosuch.png")
LUA
run_game "$GAME"
expect_status 134
expect_line "Loading 'nosuch.png' into texture memory (id=1)."
expect_line "ERROR: [SDL_image] Couldn't open nosuch.png."

finish
