-- The hero: a body that the engine moves by its velocity and gravity, a collision box, and a
-- tile showing the walk cycle or a pose. The engine only reports collisions; the handlers
-- below push the hero out of the ground and onto platforms, and the after-step function,
-- which runs after every step's collisions, turns what they found into standing, landing,
-- the look of the sprite and the camera's position.
local Hero = {}

local WALK_SPEED = 220    -- pixels per second
local JUMP_SPEED = 640    -- upwards, at take-off
local GRAVITY = -1700     -- pixels per second per second
local MAX_FALL = 900      -- a limit keeps a fall from passing through a platform in one step
local COYOTE_TIME = 0.08  -- seconds after walking off an edge in which a jump still counts
local JUMP_BUFFER = 0.12  -- seconds before landing in which a jump press is remembered
local POSE = {stand = 0, jump = 1, fall = 2} -- frames of hero-pose.png

local function now(game) return eapi.GetTime(game.world) end

-- The walking velocity follows the direction keys held (counted, so that holding both an
-- arrow and its letter and letting go of one keeps walking).
local function apply_walk(hero)
    local dir = (hero.held.right > 0 and 1 or 0) - (hero.held.left > 0 and 1 or 0)
    if dir ~= 0 then hero.facing = dir end
    eapi.SetVelX(hero.body, dir * WALK_SPEED)
end

local function jump(game, hero)
    eapi.SetVelY(hero.body, JUMP_SPEED)
    hero.on_ground, hero.jump_time, hero.ground_time = false, nil, -math.huge
    game.play_at("jump.wav", hero.body, 0.6)
    local pos = eapi.GetPos(hero.body)
    game.trace("jump x=%.1f y=%.1f", pos.x, pos.y)
end

-- Standing on a surface whose top is at `top`: called by the collision handlers. A hero
-- still on his way up (rising past a corner) goes on rising.
local function stand(hero, top)
    local vy = eapi.GetVel(hero.body).y
    if vy > 0 then return end
    local pos = eapi.GetPos(hero.body)
    eapi.SetPos(hero.body, {pos.x, top})
    hero.ground_y = top
    hero.impact = math.max(hero.impact, -vy)
    eapi.SetVelY(hero.body, 0)
    hero.touching_ground = true
end

-- Solid ground. The box of separating moves tells how far the hero must move up (t), down
-- (b, negative), left (l, negative) or right (r) to get out. The shallower way out is the
-- way he came in: from the side he is stopped, from above he lands, from below he bumps his
-- head. (A hero merely touching a wall is 0 deep sideways: he is not standing on its corner.)
-- The moves are whole pixels, so he is then put exactly against the shape's edge (its box,
-- from GetData), which keeps him from sinking into the ground by a fraction and jittering.
local HALF_WIDTH, HEIGHT = 9, 28 -- of the hero's box

local function hit_ground(hero, ground_shape, box)
    local edge = eapi.GetData(ground_shape).shape
    local pos = eapi.GetPos(hero.body)
    local sideways, vertically = math.min(-box.l, box.r), math.min(box.t, -box.b)
    if sideways <= vertically then
        local x = -box.l < box.r and edge.l - HALF_WIDTH or edge.r + HALF_WIDTH
        eapi.SetPos(hero.body, {x, pos.y})
    elseif box.t <= -box.b then
        stand(hero, edge.t)
    else
        eapi.SetPos(hero.body, {pos.x, edge.b - HEIGHT})
        if eapi.GetVel(hero.body).y > 0 then eapi.SetVelY(hero.body, 0) end
    end
end

-- A platform only holds a hero coming down onto it: his feet were at or above its top at
-- the start of the step (prevPos of GetData). From below or the side he passes through.
local function hit_platform(hero, plank_shape)
    local top = eapi.GetData(plank_shape).shape.t
    if eapi.GetData(hero.body).prevPos.y >= top - 0.5 then stand(hero, top) end
end

-- Picks the sprite for what the hero is doing: the walk cycle (an animation the engine runs
-- from the world time) or one frame of the poses; flipped when he faces left.
local function update_look(hero, vel)
    local state
    if hero.on_ground then
        state = vel.x ~= 0 and "walk" or "stand"
    else
        state = vel.y > 0 and "jump" or "fall"
    end
    if state ~= hero.state then
        hero.state = state
        if state == "walk" then
            eapi.SetSpriteList(hero.tile, hero.sprites.walk)
            eapi.Animate(hero.tile, eapi.ANIM_LOOP, 10)
        else
            eapi.StopAnimation(hero.tile)
            eapi.SetSpriteList(hero.tile, hero.sprites.pose)
            eapi.SetFrame(hero.tile, POSE[state])
        end
    end
    if hero.facing ~= hero.shown_facing then
        hero.shown_facing = hero.facing
        eapi.SetAttributes(hero.tile, {flip = {hero.facing < 0, false}})
    end
end

-- The camera eases towards a point ahead of the hero. Vertically it follows the height he
-- last stood at, not every jump, unless he leaves a band around the view's centre. SetPos
-- keeps it inside the boundary set in first.lua, so it stops at the level's edges.
function Hero.follow(game, hero, snap)
    local pos, cam = eapi.GetPos(hero.body), eapi.GetPos(game.camera)
    local tx = pos.x + 60 * hero.facing
    local ty = (hero.ground_y or pos.y) + 100
    ty = math.max(pos.y - 120, math.min(pos.y + 160, ty))
    local k = snap and 1 or 0.08
    eapi.SetPos(game.camera, {cam.x + (tx - cam.x) * k, cam.y + (ty - cam.y) * k})
end

-- Fell into a pit: back to the start, with a crossfade that hides the jump. SwitchFramebuffer
-- freezes the picture on screen, FadeFramebuffer fades from it to the new one.
local function respawn(game, hero)
    eapi.SwitchFramebuffer()
    eapi.SetPos(hero.body, game.level.start)
    eapi.SetVel(hero.body, {0, 0})
    hero.ground_y = nil
    apply_walk(hero)
    Hero.follow(game, hero, true)
    eapi.FadeFramebuffer(eapi.CROSSFADE)
    game.play_at("fall.wav", hero.body, 0.6)
    game.trace("respawn")
end

-- After every step: collisions are done, so the hero's position is final for this step.
local function after_step(game, hero)
    local t = now(game)
    local pos, vel = eapi.GetPos(hero.body), eapi.GetVel(hero.body)

    local was_on_ground = hero.on_ground
    hero.on_ground, hero.touching_ground = hero.touching_ground, false
    if hero.on_ground then
        hero.ground_time = t
        if not was_on_ground then
            if hero.impact > 250 then
                game.play_at("land.wav", hero.body, math.min(1, hero.impact / MAX_FALL))
            end
            game.trace("land x=%.1f y=%.1f", pos.x, pos.y)
        end
    end
    hero.impact = 0

    if hero.jump_time and t - hero.jump_time <= JUMP_BUFFER and t - hero.ground_time <= COYOTE_TIME then
        jump(game, hero)
        vel = eapi.GetVel(hero.body)
    end
    if vel.y < -MAX_FALL then eapi.SetVelY(hero.body, -MAX_FALL) end

    update_look(hero, vel)
    if pos.y < -150 then respawn(game, hero) end
    Hero.follow(game, hero)
    game.Scenery.follow(game, eapi.GetPos(hero.body))
    game.after_step()
end

-- A control of the hero pressed or released: "left", "right" or "jump". Key bindings and the
-- scripted input of autopilot.lua both come here.
function Hero.control(game, hero, action, pressed)
    hero.held[action] = math.max(0, hero.held[action] + (pressed and 1 or -1))
    if action == "jump" then
        local vy = eapi.GetVel(hero.body).y
        if pressed then
            hero.jump_time = now(game) -- jumps now if he can, else as soon as he lands
            if hero.on_ground or now(game) - hero.ground_time <= COYOTE_TIME then jump(game, hero) end
        elseif vy > JUMP_SPEED / 3 then
            eapi.SetVelY(hero.body, JUMP_SPEED / 3) -- let go early for a small hop
        end
    else
        apply_walk(hero)
    end
end

function Hero.new(game, start)
    local world = game.world
    local hero = {
        held = {left = 0, right = 0, jump = 0},
        facing = 1, on_ground = false, touching_ground = false, impact = 0,
        ground_time = -math.huge,
        sprites = {
            walk = eapi.TextureToSpriteList("hero-walk.png", {32, 32}),
            pose = eapi.TextureToSpriteList("hero-pose.png", {32, 32}),
        },
    }
    -- The body's position is the middle of the hero's feet.
    hero.body = eapi.NewBody(world, start)
    eapi.SetAttributes(hero.body, {sleep = false}) -- always takes part, even far from a camera
    hero.tile = eapi.NewTile(hero.body, {-16, 0}, nil, hero.sprites.pose, game.Scenery.DEPTH.hero)
    eapi.NewShape(hero.body, nil, {l = -HALF_WIDTH, r = HALF_WIDTH, b = 0, t = HEIGHT}, "hero")
    eapi.SetGravity(hero.body, {0, GRAVITY})

    eapi.Collide(world, "hero", "ground", function(w, hero_shape, ground_shape, box)
        hit_ground(hero, ground_shape, box)
    end)
    eapi.Collide(world, "hero", "platform", function(w, hero_shape, plank_shape)
        hit_platform(hero, plank_shape)
    end)
    -- No step function (a body with velocity or gravity has none); the after-step function.
    eapi.SetStepFunc(hero.body, nil, function() after_step(game, hero) end)
    return hero
end

return Hero
