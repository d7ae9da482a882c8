# Parallax planes and framebuffers from scripts: NewParallax, SetRepeatPattern,
# SwitchFramebuffer, FadeFramebuffer, their argument checks, and planes drawn with values
# at the edges of what a script can set.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game parallax)
convert -size 16x16 xc:red "$GAME/img.png"

case_ "parallax and framebuffer functions"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local sl = eapi.NewSpriteList("img.png", {l = 0, r = 16, b = 16, t = 0})
local body = eapi.NewBody(w, {0, 0})

local function vec(name, v, x, y)
    ok(type(v) == "table" and v.x == x and v.y == y, name,
       type(v) == "table" and ("{" .. tostring(v.x) .. ", " .. tostring(v.y) .. "}") or v)
end

-- NewParallax: nil size and offset, or integer vectors.
local px = eapi.NewParallax(w, sl, nil, nil, {0.5, 0.5}, -1)
eq(eapi.What(px), "Parallax", "NewParallax makes a plane")
vec("offset nil is {0, 0}", eapi.GetAttributes(px).offset, 0, 0)
vec("spacing starts at {0, 0}", eapi.GetAttributes(px).spacing, 0, 0)
local sized = eapi.NewParallax(w, sl, {32, 8}, {3, -4}, {x = 1, y = 0}, 2)
vec("offset given", eapi.GetAttributes(sized).offset, 3, -4)

local size_error = "Assertion ((size.x == 0 && size.y == 0) || (size.x > 0.0 && size.y > 0.0)) failed: Parallax tile size must be positive."
local bad = {
    {"five arguments", function() eapi.NewParallax(w, sl, nil, nil, {1, 1}) end, "Incorrect number of arguments."},
    {"seven arguments", function() eapi.NewParallax(w, sl, nil, nil, {1, 1}, 0, 0) end, "Incorrect number of arguments."},
    {"a body for the world", function() eapi.NewParallax(body, sl, nil, nil, {1, 1}, 0) end, "Expected World, got Body."},
    {"a world for the sprite list", function() eapi.NewParallax(w, w, nil, nil, {1, 1}, 0) end, "Expected SpriteList, got World."},
    {"a negative size", function() eapi.NewParallax(w, sl, {-1, 5}, nil, {1, 1}, 0) end, size_error},
    {"a size zero in x only", function() eapi.NewParallax(w, sl, {0, 5}, nil, {1, 1}, 0) end, size_error},
    {"a size zero in y only", function() eapi.NewParallax(w, sl, {5, 0}, nil, {1, 1}, 0) end, size_error},
    {"a fractional size", function() eapi.NewParallax(w, sl, {1.5, 2}, nil, {1, 1}, 0) end,
     "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=1.5,y=2}."},
    {"a fractional offset", function() eapi.NewParallax(w, sl, nil, {0, 0.25}, {1, 1}, 0) end,
     "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=0,y=0.25}."},
    {"a mult that is no vector", function() eapi.NewParallax(w, sl, nil, nil, {}, 0) end,
     "Assertion (!lua_isnil(L, -1) && !lua_isnil(L, -2)) failed: Doesn't look like a vector."},
}
for _, c in ipairs(bad) do expect_error("NewParallax with " .. c[1], c[2], c[3]) end
local type_errors = {
    {"a number for the world", function() eapi.NewParallax(1, sl, nil, nil, {1, 1}, 0) end, "bad argument #1 to 'NewParallax' (userdata expected, got number)"},
    {"no sprite list", function() eapi.NewParallax(w, nil, nil, nil, {1, 1}, 0) end, "bad argument #2 to 'NewParallax' (userdata expected, got nil)"},
    {"a nil mult", function() eapi.NewParallax(w, sl, nil, nil, nil, 0) end, "bad argument #5 to 'NewParallax' (table expected, got nil)"},
    {"a string depth", function() eapi.NewParallax(w, sl, nil, nil, {1, 1}, "deep") end, "bad argument #6 to 'NewParallax' (number expected, got string)"},
}
for _, c in ipairs(type_errors) do expect_error_containing("NewParallax with " .. c[1], c[2], c[3]) end

-- SetRepeatPattern: arguments apply one after another.
eapi.SetRepeatPattern(px, {true, false}, nil, {true, true})
vec("nil spacing keeps the spacing", eapi.GetAttributes(px).spacing, 0, 0)
eapi.SetRepeatPattern(px, {true, true}, {20, -3})
vec("spacing set", eapi.GetAttributes(px).spacing, 20, -3)
eapi.SetRepeatPattern(px, {false, false})
vec("no spacing argument keeps the spacing", eapi.GetAttributes(px).spacing, 20, -3)
expect_error("a fractional spacing", function() eapi.SetRepeatPattern(px, {true, true}, {0.5, 0}) end,
             "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=0.5,y=0}.")
vec("a refused spacing changes nothing", eapi.GetAttributes(px).spacing, 20, -3)
expect_error("a bad mirror pair", function() eapi.SetRepeatPattern(px, {true, true}, {7, 8}, {true}) end,
             "Assertion (lua_isboolean(L, -2) && lua_isboolean(L, -1)) failed: Expected two boolean values.")
vec("a bad mirror pair keeps the spacing before it", eapi.GetAttributes(px).spacing, 7, 8)
expect_error("a repeat pair of numbers", function() eapi.SetRepeatPattern(px, {1, 0}) end,
             "Assertion (lua_isboolean(L, -2) && lua_isboolean(L, -1)) failed: Expected two boolean values.")
expect_error("SetRepeatPattern of a world", function() eapi.SetRepeatPattern(w, {true, true}) end, "Expected Parallax, got World.")
expect_error_containing("SetRepeatPattern of a number", function() eapi.SetRepeatPattern(3, {true, true}) end,
                        "bad argument #1 to 'SetRepeatPattern' (userdata expected, got number)")
expect_error_containing("SetRepeatPattern without a pair", function() eapi.SetRepeatPattern(px) end,
                        "bad argument #2 to 'SetRepeatPattern' (table expected, got no value)")

-- Framebuffers.
expect_error("SwitchFramebuffer with an argument", function() eapi.SwitchFramebuffer(1) end, "Incorrect number of arguments.")
expect_error("FadeFramebuffer without an argument", function() eapi.FadeFramebuffer() end, "Incorrect number of arguments.")
expect_error("FadeFramebuffer with two", function() eapi.FadeFramebuffer(1, 2) end, "Incorrect number of arguments.")
expect_error_containing("FadeFramebuffer of a string", function() eapi.FadeFramebuffer("1") end,
                        "bad argument #1 to 'FadeFramebuffer' (number expected, got string)")

-- A full world: the 301st plane is refused before anything is made; destroying the world
-- frees its planes, and the dying world takes no new one.
local full = eapi.NewWorld("full", 10, 8)
local planes = {}
for i = 1, 300 do planes[i] = eapi.NewParallax(full, sl, {4, 4}, nil, {1, 1}, 0) end
expect_error("a 301st plane", function() eapi.NewParallax(full, sl, nil, nil, {1, 1}, 0) end,
             "Assertion (parallax_free_slot(world) >= 0) failed: Too many parallax planes in this world (300).")
eq(eapi.What(planes[300]), "Parallax", "the 300th plane exists")
eapi.__Destroy(full)
expect_error("a plane of a destroyed world", function() eapi.SetRepeatPattern(planes[1], {true, true}) end,
             "Expected Parallax, got (destroyed?).")
expect_error("NewParallax in a dying world", function() eapi.NewParallax(full, sl, nil, nil, {1, 1}, 0) end,
             "Assertion (world->killme == 0) failed: Dying world")

-- Planes at the edges of what scripts can set, drawn for a few frames.
local edge = {
    {{16, 16}, {-16, 0}, {0, 0}},          -- copies that coincide
    {{16, 16}, {-1000, -2147483648}, {1, 1}}, -- copies that would run backwards
    {{2147483647, 2147483647}, {2147483647, 0}, {1, 1}},
    {{2, 2}, {0, 0}, {0, 0}},              -- the whole screen in 2 x 2 copies
}
for i, e in ipairs(edge) do
    local p = eapi.NewParallax(w, sl, e[1], {2147483647, -2147483648}, e[3], i)
    eapi.SetRepeatPattern(p, {true, true}, e[2], {true, true})
end
eapi.NewParallax(w, sl, nil, {-2147483648, 2147483647}, {0 / 0, 1e300}, 0)
eapi.NewParallax(w, sl, nil, nil, {1 / 0, -1 / 0}, 0)
eapi.SetPos(cam, {1e15, -1e15})

eapi.SwitchFramebuffer()
eapi.FadeFramebuffer(2.7)
local frames = 0
eapi.__SetStepFunc(cam, eapi.register(function()
    frames = frames + 1
    if frames == 3 then eapi.SetPos(cam, {0 / 0, 1 / 0}) end
    if frames == 6 then
        eapi.FadeFramebuffer(-1e300)
        eapi.SwitchFramebuffer()
        eapi.SwitchFramebuffer()
    end
    if frames == 10 then
        ok(true, "ten steps drawn with edge planes and transitions")
        done()
    end
end), 0)
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"
expect_no_log "ERROR"

finish
