# Collisions through the real engine: a falling body lands on the ground and stays there.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game collision)

case_ "a body falling onto the ground is held up by its handler"
cat > "$GAME/script/first.lua" <<'LUA'
dofile("check.lua")
local w = eapi.NewWorld("w", 10, 14)
eapi.NewCamera(w, nil, nil, nil)
local ground = eapi.NewShape(eapi.GetStaticBody(w), nil, {l = -100, r = 100, b = -10, t = 0}, "ground")
local player = eapi.NewBody(w, {0, 50})
local feet = eapi.NewShape(player, nil, {l = -5, r = 5, b = 0, t = 10}, "player")
eapi.SetGravity(player, {0, -500})

local landings = 0
eapi.__Collide(w, "player", "ground", eapi.register(function(world, a, b, r)
    if landings == 0 then
        eq(world, w, "the handler gets the world")
        eq(a, feet, "shape A is of the first group")
        eq(b, ground, "shape B is of the second group")
        ok(r.t >= 0 and r.b <= 0 and r.r >= 0 and r.l <= 0, "the four moves have their signs")
    end
    landings = landings + 1
    -- Stand on the ground: move up by the upward move, stop falling.
    local p = eapi.GetPos(player)
    eapi.SetPos(player, {p.x, p.y + r.t})
    eapi.SetVel(player, {0, 0})
end), 0)

-- After the first landing, every later step must find the player standing on the ground.
local steps_after, off_ground = 0, 0
eapi.__SetStepFunc(player, 0, eapi.register(function()
    if landings > 0 then
        steps_after = steps_after + 1
        if math.abs(eapi.GetPos(player).y) > 1 then off_ground = off_ground + 1 end
    end
end))

eapi.__NewTimer(w, 2.0, eapi.register(function()
    ok(landings > 0, "the handler ran")
    local p = eapi.GetPos(player)
    near(p.y, 0, "the player rests on the ground", 1)
    ok(steps_after > 50, "many steps after landing", steps_after)
    eq(off_ground, 0, "it stays on the ground step after step")
    done()
end))
LUA
run_game "$GAME"
expect_report

case_ "a handler error ends the program with its message"
cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 14)
eapi.NewCamera(w, nil, nil, nil)
eapi.NewShape(eapi.GetStaticBody(w), nil, {l = -10, r = 10, b = -10, t = 0}, "ground")
local b = eapi.NewBody(w, {0, 0})
eapi.NewShape(b, nil, {{0, 5}, 5}, "ball")
eapi.__Collide(w, "ball", "ground", eapi.register(function() error("handler broke") end), 0)
LUA
run_game "$GAME"
expect_status 134
expect_line "ERROR: [Lua] script/first.lua:6: handler broke"

finish
