# SelectShape finds the shape under a point; Dump writes a shape back as a script call.
. "$(dirname "$0")/lib/common.sh"

PRELUDE='dofile("check.lua")
local function A(cond, text) return "Assertion (" .. cond .. ") failed: " .. text end
local expect = {lua = expect_error, plain = expect_plain_error, arg = expect_error_containing}
local function errors(cases)
    for _, c in ipairs(cases) do expect[c[1]](c[2], c[3], c[4]) end
end
local w = eapi.NewWorld("w", 10, 12)
local cam = eapi.NewCamera(w, nil, nil, nil)
local static = eapi.GetStaticBody(w)
-- A 0..10 x 0..5 wall on the static body; a ball of radius 8 at {2, 3} on a body at
-- {100, 100}, whose box is 94..110 x 95..111.
local wall = eapi.NewShape(static, nil, {l = 0, r = 10, b = 0, t = 5}, "wall")
local body = eapi.NewBody(w, {100, 100})
local ball = eapi.NewShape(body, nil, {{2, 3}, 8}, "ball")'

case_ "SelectShape: edges, groups, several matches and refusals"
GAME=$(new_game select)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local function name(s)
    if s == wall then return "wall" elseif s == ball then return "ball" end
    return tostring(s)
end
for _, c in ipairs({
    {{10, 2}, nil, "wall", "a point on the right edge"},
    {{11, 2}, nil, nil, "one unit beyond the right edge"},
    {{0, 0}, nil, "wall", "the lower left corner"},
    {{-1, 0}, nil, nil, "one unit left of it"},
    {{5, 5}, nil, "wall", "the top edge"},
    {{5, 6}, nil, nil, "one unit above it"},
    {{x = 5, y = 2}, "wall", "wall", "the shape's own group, point as a record"},
    {{5, 2}, "ball", nil, "another group"},
    {{94, 95}, nil, "ball", "the corner of a circle's box"},
    {{93, 95}, nil, nil, "just outside the circle's box"},
    {{2147483647, -2147483648}, nil, nil, "a point at the int limits"},
}) do
    eq(name(eapi.SelectShape(w, c[1], c[2])), name(c[3]), "SelectShape: " .. c[4])
end
eq(select("#", eapi.SelectShape(w, {5, 2}, "nosuch")), 0, "a group the world doesn't know gives no value")
eq(select("#", eapi.SelectShape(w, {50, 50})), 0, "nothing under the point gives no value")
eq(name(eapi.SelectShape(w, {5, 2}, nil)), "wall", "a nil group means any group")

eapi.SetPos(body, {300, 300})
eq(name(eapi.SelectShape(w, {302, 303})), "ball", "the ball is found where its body moved")
eq(eapi.SelectShape(w, {102, 103}), nil, "and no longer where it was")

-- Two shapes of one group and one of another under {215, 5}.
local first = eapi.NewShape(static, nil, {l = 200, r = 220, b = 0, t = 10}, "pair")
local second = eapi.NewShape(static, nil, {l = 210, r = 230, b = 0, t = 10}, "pair")
eapi.NewShape(static, nil, {l = 205, r = 225, b = 0, t = 10}, "other")
local got = eapi.SelectShape(w, {215, 5}, "pair")
ok(got == first or got == second, "one of the two matching shapes")
eq(eapi.SelectShape(w, {215, 5}, "pair"), got, "the same one every time")
eapi.__Destroy(got)
local other = got == first and second or first
eq(eapi.SelectShape(w, {215, 5}, "pair"), other, "the other once the first is gone")

errors({
    {"lua", "one argument", function() eapi.SelectShape(w) end, A("n >= 2 && n <= 3", "Invalid number of arguments (1).")},
    {"lua", "four arguments", function() eapi.SelectShape(w, {0, 0}, "wall", 1) end, A("n >= 2 && n <= 3", "Invalid number of arguments (4).")},
    {"arg", "a number as world", function() eapi.SelectShape(1, {0, 0}) end, "bad argument #1 to 'SelectShape' (userdata expected, got number)"},
    {"arg", "a number as point", function() eapi.SelectShape(w, 5) end, "bad argument #2 to 'SelectShape' (table expected, got number)"},
    {"arg", "a number as group", function() eapi.SelectShape(w, {0, 0}, 5) end, "bad argument #3 to 'SelectShape' (string expected, got number)"},
    {"lua", "a body as world", function() eapi.SelectShape(body, {0, 0}) end, "Expected World, got Body."},
    {"lua", "a fractional point", function() eapi.SelectShape(w, {1.5, 2}) end,
        A("x == floor(x) && y == floor(y)", "Integer vector was expected, got this: {x=1.5,y=2}.")},
})

-- The candidates array holds 100 shapes; more under the point is refused.
local crowd = eapi.NewWorld("crowd", 10, 1)
local cb = eapi.GetStaticBody(crowd)
for i = 1, 100 do eapi.NewShape(cb, nil, {l = -1, r = 1, b = -1, t = 1}, "g") end
ok(eapi.SelectShape(crowd, {0, 0}), "100 shapes under the point")
eapi.NewShape(cb, nil, {l = -1, r = 1, b = -1, t = 1}, "g")
expect_error("101 shapes under the point", function() eapi.SelectShape(crowd, {0, 0}) end,
    A("!too_many", "Too many shapes in SelectShape()."))
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

case_ "Dump: rectangles, circles, prefixes and refusals"
GAME=$(new_game dump)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local wall_text = 'eapi.NewShape(staticBody,nil,{l=0,r=10,b=0,t=5},"wall")'
eq(eapi.Dump(wall), wall_text, "a rectangle on the static body")
eq(eapi.Dump(ball), 'eapi.NewShape(?,nil,{{2, 3}, 8},"ball")', "a circle on a body")
local moved = eapi.NewShape(body, {5, -5}, {l = -1, r = 1, b = -1, t = 1}, "g")
eq(eapi.Dump(moved), 'eapi.NewShape(?,nil,{l=4,r=6,b=-6,t=-4},"g")', "a rectangle as stored, offset applied")
local hud = eapi.NewShape(cam, nil, {{-3, 0}, 1}, "hud")
eq(eapi.Dump(hud), 'eapi.NewShape(?,nil,{{-3, 0}, 1},"hud")', "a circle on a camera")
for _, c in ipairs({
    {"local s = ", "local s = "}, {42, "42"}, {1.5, "1.5"}, {nil, ""}, {"", ""},
}) do
    eq(eapi.Dump(wall, c[1]), c[2] .. wall_text, "prefix " .. tostring(c[1]))
end

-- The text is script: run with staticBody defined, it makes the same shape again.
local again = assert(loadstring("local staticBody = ... return " .. eapi.Dump(wall)))(static)
eq(eapi.What(again), "Shape", "the dumped text makes a shape")
eq(eapi.Dump(again), wall_text, "an identical one")

-- The whole text must stay below 1000 characters.
local fits = string.rep("-", 999 - #wall_text)
eq(#eapi.Dump(wall, fits), 999, "a text of 999 characters")
local too_long = "Dump prefix too long: the text would have %d characters, at most 999 fit."
local gone = eapi.NewShape(body, nil, {{0, 0}, 1}, "g")
eapi.__Destroy(gone)
errors({
    {"lua", "a text of 1000 characters", function() eapi.Dump(wall, fits .. "-") end,
        A("len < STR_MAX_SIZE", too_long:format(1000))},
    {"lua", "a prefix of a million characters", function() eapi.Dump(wall, string.rep("-", 1e6)) end,
        A("len < STR_MAX_SIZE", too_long:format(1e6 + #wall_text))},
    {"arg", "a table as prefix", function() eapi.Dump(wall, {}) end, "bad argument #2 to 'Dump' (string expected, got table)"},
    {"arg", "a boolean as prefix", function() eapi.Dump(wall, true) end, "bad argument #2 to 'Dump' (string expected, got boolean)"},
    {"arg", "no argument", function() eapi.Dump() end, "bad argument #1 to 'Dump' (userdata expected, got no value)"},
    {"lua", "a body", function() eapi.Dump(body) end, "Expected Shape, got Body."},
    {"lua", "a destroyed shape", function() eapi.Dump(gone) end, "Expected Shape, got (destroyed?)."},
})
done()
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"

finish
