# Making worlds, bodies and shapes, pausing and resuming worlds.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game world_body)

case_ "NewWorld, NewBody, NewShape, IsValidShape, Pause and Resume"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("main", 10, 14)
eq(eapi.What(w), "World", "NewWorld makes a world")
expect_plain_error("a second world of the same name", function() eapi.NewWorld("main", 10, 14) end,
                   "World with name 'main' already exists.")
expect_error("argument count", function() eapi.NewWorld("x", 10) end, "Incorrect number of arguments.")
expect_error_containing("name must be a string", function() eapi.NewWorld({}, 10, 14) end,
                        "bad argument #1 to 'NewWorld' (string expected, got table)")
ok(eapi.NewWorld(string.rep("n", 49), 10, 14), "a name of 49 characters")
expect_error("a name of 50 characters", function() eapi.NewWorld(string.rep("n", 50), 10, 14) end,
             "Assertion (strlen(name) < WORLD_NAME_LENGTH) failed: World name maximum length (49) exceeded.")
for _, ms in ipairs({0.5, 0, -3}) do
    expect_error("step " .. ms .. " is not positive", function() eapi.NewWorld("s", ms, 14) end,
                 "Assertion (step_duration > 0) failed: World step duration must be positive.")
end
expect_error("a step of a second or more", function() eapi.NewWorld("s", 1000, 14) end,
             "Assertion (step_duration < 1000) failed: World step duration must be below 1000 ms.")
for _, depth in ipairs({0, 21, 0 / 0}) do
    expect_error("depth " .. depth, function() eapi.NewWorld("d", 10, depth) end,
                 "Assertion (tree_depth > 0 && tree_depth < 21) failed: quadTreeDepth should fall within range [1, 20].")
end
local gw = eapi.NewWorld("third", 999, 1)
ok(gw, "step 999 and depth 1")
worlds_fourth = eapi.NewWorld("fourth", 1, 20)
ok(worlds_fourth, "step 1 and depth 20")
expect_error("a fifth world", function() eapi.NewWorld("fifth", 10, 10) end,
             "Assertion (i != WORLDS_MAX) failed: Too many worlds.")

-- Bodies
local b = eapi.NewBody(w, {1.5, -2})
eq(eapi.What(b), "Body", "NewBody makes a body")
local p = eapi.GetPos(b)
ok(p.x == 1.5 and p.y == -2, "at its position")
ok(eapi.NewBody(w, {x = 3, y = 4}), "record form of the position")
expect_error("NewBody count", function() eapi.NewBody(w) end, "Incorrect number of arguments.")
expect_error_containing("NewBody position must be a table", function() eapi.NewBody(w, 5) end,
                        "bad argument #2 to 'NewBody' (table expected, got number)")
expect_error("NewBody on a body", function() eapi.NewBody(b, {0, 0}) end, "Expected World, got Body.")
expect_error("vector reader errors pass through", function() eapi.NewBody(w, {x = 1}) end,
             "Assertion (!lua_isnil(L, -1) && !lua_isnil(L, -2)) failed: Doesn't look like a vector.")

-- Shapes
local cases = {
    {"circle", nil, {{0, 0}, 10}, nil},
    {"rectangle with an offset", {5, 0}, {l = -8, r = 8, b = 0, t = 32}, nil},
    {"fractional radius", nil, {{0, 0}, 10.5}, "Assertion (rc == L_OK) failed: Couldn't create shape: Fractional radius. Please use integers."},
    {"zero radius", nil, {{0, 0}, 0}, "Assertion (rc == L_OK) failed: Couldn't create shape: Circle with negative radius."},
    {"no form", nil, {w = 1}, "Assertion (rc == L_OK) failed: Couldn't create shape: Invalid shape specification."},
    {"invalid rectangle", nil, {l = 5, r = 5, b = 0, t = 1}, "Assertion (bb_valid(s->shape.rect)) failed: Invalid rectangle spec -- {l=5,r=5,b=0,t=1}."},
    {"fractional offset", {0.5, 0}, {{0, 0}, 3}, "Assertion (x == floor(x) && y == floor(y)) failed: Integer vector was expected, got this: {x=0.5,y=0}."},
}
for _, c in ipairs(cases) do
    if c[4] then
        expect_error("NewShape " .. c[1], function() eapi.NewShape(b, c[2], c[3], "g") end, c[4])
    else
        eq(eapi.What(eapi.NewShape(b, c[2], c[3], "g")), "Shape", "NewShape " .. c[1])
    end
end
expect_error("NewShape with three arguments", function() eapi.NewShape(b, nil, {{0, 0}, 1}) end,
             "Assertion (n == 4) failed: Invalid number of arguments.")
expect_plain_error("NewShape on a world", function() eapi.NewShape(w, nil, {{0, 0}, 1}, "g") end,
                   "Invalid object type: World.")
expect_error_containing("NewShape group must be a string", function() eapi.NewShape(b, nil, {{0, 0}, 1}, 7) end,
                        "bad argument #4 to 'NewShape' (string expected, got number)")
expect_error("a group name of 50 characters", function() eapi.NewShape(b, nil, {{0, 0}, 1}, string.rep("g", 50)) end,
             "Assertion (strlen(name) < WORLD_GROUPNAME_LENGTH) failed: Group name '" .. string.rep("g", 50) .. "' is too long")
local gb = eapi.NewBody(gw, {0, 0})
for i = 1, 199 do eapi.NewShape(gb, nil, {{0, 0}, 1}, "group" .. i) end
expect_error("the 200th group", function() eapi.NewShape(gb, nil, {{0, 0}, 1}, "one more") end,
             "Assertion (group->id < WORLD_HANDLERS_MAX) failed: Too many shape groups (200).")
ok(eapi.NewShape(gb, nil, {{0, 0}, 1}, "group199"), "an existing group is still fine")

local cam = eapi.NewCamera(w, nil, nil, nil)
ok(eapi.NewShape(cam, nil, {l = 0, r = 1, b = 0, t = 1}, "hud"), "a shape on a camera")

eq(eapi.IsValidShape({l = 0, r = 1, b = 0, t = 1}), true, "IsValidShape of a rectangle")
eq(eapi.IsValidShape({1, 2, 3}), false, "IsValidShape of three numbers")
eq(eapi.IsValidShape({{0, 0}, -1}), false, "IsValidShape of a negative radius")
eq(eapi.IsValidShape({{0, 0}, "r"}), false, "IsValidShape of a radius that is not a number")
expect_error("IsValidShape of an invalid rectangle", function() eapi.IsValidShape({l = 1, r = 0, b = 0, t = 1}) end,
             "Assertion (bb_valid(s->shape.rect)) failed: Invalid rectangle spec -- {l=1,r=0,b=0,t=1}.")

-- Pause and Resume: a paused world keeps its time
local pw = w
eapi.Pause(pw)
expect_error("Pause of a body", function() eapi.Pause(b) end, "Expected World, got Body.")
expect_error("Resume count", function() eapi.Resume() end, "Incorrect number of arguments.")
local fw = worlds_fourth
eapi.__NewTimer(fw, 0.2, eapi.register(function()
    eq(eapi.GetTime(pw), 0.01, "a paused world takes only its first step")
    eapi.Resume(pw)
end))
eapi.__NewTimer(fw, 0.4, eapi.register(function()
    ok(eapi.GetTime(pw) > 0.1, "a resumed world steps again")
    done()
end))
LUA
run_game "$GAME"
expect_report
expect_log "Assertion failed in src/eapi:"
expect_line "Create world 'main' ($(grep -o "Create world 'main' (0x[0-9a-f]*)" "$LOG" | sed 's/.*(\(.*\))/\1/'))."

finish
