-- A long run that keeps making and destroying everything a game can make: worlds, bodies
-- with shapes, tiles, timers and step functions, parent links, cameras, parallax planes,
-- collision handlers, sprite lists of several textures and sounds of several files. Every
-- step of the base world is one cycle. Every CLEAR_EVERY cycles the whole scene is cleared
-- and made again, with the next few textures and sounds, so that the caches release the
-- ones no longer used. At the end the scene is cleared for good, three times so that every
-- texture and sound goes too, and the base scene of the start is made again: with
-- KELVARA_POOL_STATS=1 the records in use at exit must be those at the start.
--
-- SOAK_CYCLES sets the length of the run. The game writes "soak: warm-up done" on standard
-- error after the first CLEAR_EVERY * 2 cycles: no pool may grow after that line.

local CYCLES = math.floor(tonumber(os.getenv("SOAK_CYCLES") or "3000") or 3000)
local CLEAR_EVERY = 300
local WORLD_EVERY = 60  -- cycles a churn world lives
local BODIES_MAX = 120  -- churn bodies alive at once

local state = 12345
local function rnd()
    state = (state * 16807) % 2147483647
    return state
end
local function R(n) return rnd() % n + 1 end

local funcs = eapi.funcs
local STEP, TIMER, HIT, AFTER, DRIVER = 1, 2, 3, 4, 5

local cycle = 0
local base, churn = nil, nil      -- the base world (its static body drives) and the churn world
local bodies = {}                 -- churn bodies, oldest first
local counts = {collisions = 0, timers = 0, steps = 0}
local phase = 0                   -- which textures and sounds this part of the run uses

local function image(k) return "img" .. ((phase + k) % 6 + 1) .. ".png" end
local function sound(k) return "s" .. ((phase + k) % 6 + 1) .. ".wav" end

local function make_base()
    base = eapi.NewWorld("base", 10, 16)
    eapi.NewCamera(base, nil, nil, nil)
    eapi.__SetStepFunc(eapi.GetStaticBody(base), DRIVER, 0)
end

local function make_churn_world()
    churn = eapi.NewWorld("churn " .. cycle, 10, 16)
    local cam = eapi.NewCamera(churn, {0, 0}, {320, 240}, {l = 0, r = 160, t = 0, b = 120})
    eapi.SetZoom(cam, 0.5 + R(10) / 10)
    eapi.__Collide(churn, "a", "b", HIT, 1)
    eapi.__Collide(churn, "b", "b", HIT, 2)
    eapi.__NewTimer(churn, 0.05, TIMER)
    local sl = eapi.NewSpriteList(image(1), {l = 0, r = 32, b = 32, t = 0})
    local px = eapi.NewParallax(churn, sl, nil, {R(32), R(32)}, {0.5, 0.5}, -1)
    eapi.Animate(px, eapi.ANIM_LOOP, 5)
    eapi.NewParallax(churn, sl, {64, 64}, nil, {1.5, 1}, 1)
    bodies = {}
end

local function add_body()
    local b = eapi.NewBody(churn, {R(400) - 200, R(300) - 150})
    local list = eapi.NewSpriteList(image(R(3)), {l = 0, r = 16, b = 16, t = 0},
                                    {l = 16, r = 32, b = 16, t = 0})
    local tile = eapi.NewTile(b, {-8, -8}, nil, list, R(5))
    if R(2) == 1 then eapi.Animate(tile, eapi.ANIM_CLAMP, 10) end
    if R(2) == 1 then
        eapi.NewShape(b, nil, {l = -8, r = 8, b = -8, t = 8}, R(2) == 1 and "a" or "b")
    else
        eapi.NewShape(b, {1, 1}, {{0, 0}, 6}, "b")
    end
    eapi.SetAttributes(b, {sleep = false})
    if R(3) == 1 then
        eapi.SetVel(b, {R(60) - 30, R(60) - 30})
    else
        eapi.__SetStepFunc(b, STEP, AFTER)
    end
    eapi.__NewTimer(b, eapi.GetTime(b) + R(20) / 100, TIMER)
    if #bodies > 0 and R(4) == 1 then eapi.Link(b, bodies[R(#bodies)]) end
    bodies[#bodies + 1] = b
end

-- Destroys the oldest churn body with its tiles and shapes, unless a collision took it.
local function drop_body()
    local b = table.remove(bodies, 1)
    if eapi.What(b) ~= "Body" then return end
    eapi.__Destroy(b)
end

-- Sounds that loop forever fade at once: a table of channels all looping would be fatal.
local function play()
    local loops = R(3) - 2
    local h = eapi.PlaySound(loops < 0 and churn or false, sound(R(2)), loops, 0.5, 0.01)
    if loops < 0 or R(3) == 1 then eapi.FadeOut(h, 0.05) end
    if R(4) == 1 then eapi.SetVolume(h, 0.25) end
    if R(5) == 1 then eapi.StopSound(h) end
end

local function finish()
    for _ = 1, 3 do eapi.__Clear() end
    make_base()
    -- Its first step comes at the end of a frame, maybe before the dying worlds are freed.
    local steps = 0
    funcs[DRIVER] = function()
        steps = steps + 1
        if steps == 1 then return end
        print(string.format("soak: %d cycles, %d steps, %d timers, %d collisions", cycle,
                            counts.steps, counts.timers, counts.collisions))
        io.stdout:flush()
        eapi.Quit()
    end
end

funcs[STEP] = function(world, body)
    counts.steps = counts.steps + 1
    if R(50) == 1 then eapi.SetPos(body, {R(400) - 200, R(300) - 150}) end
end
funcs[AFTER] = function() end
funcs[TIMER] = function() counts.timers = counts.timers + 1 end
funcs[HIT] = function(world, a, b)
    counts.collisions = counts.collisions + 1
    if R(20) == 1 then eapi.__Destroy(a) end -- a shape goes in its own collision
end

funcs[DRIVER] = function()
    cycle = cycle + 1
    if cycle == CLEAR_EVERY * 2 then
        io.stderr:write("soak: warm-up done\n")
        io.stderr:flush()
    end
    if cycle >= CYCLES then return finish() end
    if cycle % CLEAR_EVERY == 0 then
        phase = phase + 1
        eapi.__Clear()
        make_base()
        churn = nil
        return
    end
    if not churn or cycle % WORLD_EVERY == 0 then
        if churn then eapi.__Destroy(churn) end
        make_churn_world()
    end
    for _ = 1, 3 do add_body() end
    while #bodies > BODIES_MAX do drop_body() end
    if cycle % 7 == 0 then play() end
end

make_base()
