-- Coin Meadow, the Kelvara demo game: walk and jump through two levels, collect every coin.
--
--   Arrows or A / D     walk            Space, W or Up   jump (hold for a higher jump)
--   R                   restart level   N                next level
--   F1                  show shapes     Escape           quit
--
-- The engine runs this file once, at start. It loads the other scripts, builds the first
-- level, and from then on everything happens in functions the engine calls back: step
-- functions, collision handlers, timers and key bindings.
--
--   levels.lua     the layouts, as plain data
--   scenery.lua    parallax backdrop, ground and platforms, camp fire, minimap
--   hero.lua       the player: movement, collisions, animation, camera
--   coins.lua      coins and the counter
--   autopilot.lua  scripted input and a trace, for tests (DEMO_SCRIPT, DEMO_TRACE)
--
-- Between levels, eapi.Clear() ends the scene: every world with everything in it, both
-- cameras, every key binding and every function id. The level is then built again from
-- scratch, which is simpler and safer than undoing it piece by piece.

local Levels = dofile("script/levels.lua")
local Scenery = dofile("script/scenery.lua")
local Hero = dofile("script/hero.lua")
local Coins = dofile("script/coins.lua")
local Autopilot = dofile("script/autopilot.lua")

-- What the modules share about the level being played. Rebuilt by build_level.
local game = {Scenery = Scenery, trace = Autopilot.trace}

local STEP_MS = 10 -- the level's world takes 100 steps per second

-- Plays a sound effect that comes from `source` (a body) and is heard at the camera: full
-- volume within 250 pixels, fading to silence at 900. The sound belongs to the level's world,
-- so it pauses with it and fades out when the world goes. Without a sound device PlaySound
-- returns nothing and BindVolume does nothing: the game runs on in silence.
function game.play_at(file, source, volume)
    local sound = eapi.PlaySound(game.world, file, 0, volume)
    if sound then eapi.BindVolume(sound, source, game.camera, 250, 900) end
end

function game.control(action, pressed)
    Autopilot.trace("input %s %s", action, pressed and "down" or "up")
    Hero.control(game, game.hero, action, pressed)
end

-- Called by the hero's after-step function at the end of every step.
function game.after_step()
    Autopilot.step(game, STEP_MS / 1000)
end

local build_level

-- Ends the scene and builds level `index` behind a screen transition: SwitchFramebuffer
-- freezes the last picture, FadeFramebuffer moves from it to the new level's.
local function start_level(index, effect)
    eapi.SwitchFramebuffer()
    eapi.Clear()
    build_level(index)
    eapi.FadeFramebuffer(effect)
end

-- A destroyed world keeps its slot until the end of the frame, and at most four worlds
-- exist at once: building a level (two worlds) twice in one frame would be one too many.
-- So a level is left only after its world has run a tenth of a second, more steps than one
-- frame takes (a frame counts at most 50 ms), which also ignores a bouncing key.
local function can_leave()
    return eapi.GetTime(game.world) >= 0.1
end

function game.restart()
    if not can_leave() then return end
    Autopilot.trace("restart level %d", game.level_index)
    start_level(game.level_index, eapi.ZOOM_OUT)
end

function game.next()
    if not can_leave() then return end
    start_level(game.level_index % #Levels + 1, eapi.SLIDE_LEFT)
end

function game.quit()
    Autopilot.trace("quit")
    Autopilot.state(game)
    eapi.Quit()
end

-- Shows a picture on the screen: a tile on the camera, its lower left corner at (x, y) from
-- the centre of the screen; it goes after `seconds` (hidden by a camera timer) when given.
local function show(file, x, y, seconds)
    local size = eapi.GetSize(file)
    local picture = eapi.NewSpriteList(file, {{0, 0}, {size.x, size.y}})
    local tile = eapi.NewTile(game.camera, {x, y}, nil, picture, Scenery.DEPTH.hud)
    if seconds then
        eapi.AddTimer(game.camera, seconds, function() eapi.SetAttributes(tile, {hidden = true}) end)
    end
end

-- Every coin taken: a jingle and a banner, and a world timer that moves on to the next level
-- a moment later. (The timer runs in a world step; Clear there is fine: the engine finishes
-- the step of the old world and frees it at the end of the frame.)
function game.level_complete()
    Autopilot.trace("level %d complete", game.level_index)
    game.play_at("level.wav", game.hero.body, 0.8)
    show("banner.png", -220, 40)
    eapi.AddTimer(game.world, 1.8, game.next)
end

-- Key bindings call their function on press (true) and release (false). Clear removes them
-- all, so every level binds them again.
local function bind_keys()
    local function control(action)
        return function(key, pressed) game.control(action, pressed) end
    end
    local function on_press(fn)
        return function(key, pressed) if pressed then fn(game) end end
    end
    for _, k in ipairs({eapi.KEY_LEFT, eapi.KEY_a}) do eapi.BindKey(k, control("left")) end
    for _, k in ipairs({eapi.KEY_RIGHT, eapi.KEY_d}) do eapi.BindKey(k, control("right")) end
    for _, k in ipairs({eapi.KEY_SPACE, eapi.KEY_UP, eapi.KEY_w}) do eapi.BindKey(k, control("jump")) end
    eapi.BindKey(eapi.KEY_r, on_press(game.restart))
    eapi.BindKey(eapi.KEY_n, on_press(game.next))
    eapi.BindKey(eapi.KEY_ESCAPE, on_press(game.quit))
    eapi.BindKey(eapi.KEY_F1, on_press(function()
        eapi.SetState("drawShapes", not eapi.GetState("drawShapes"))
    end))
end

function build_level(index)
    local level = Levels[index]
    game.level_index, game.level = index, level

    -- The level's world: 10 ms steps; its index spans 2^13 = 8192 pixels around the origin,
    -- room for the 3200-pixel level and a fall into a pit.
    game.world = eapi.NewWorld("level", STEP_MS, 13)
    eapi.SetBackgroundColor(game.world, level.theme.background)
    -- The main camera shows the whole screen; its boundary keeps the view inside the level.
    game.camera = eapi.NewCamera(game.world, {400, 240}, nil, nil)
    eapi.SetBoundary(game.camera, {l = 0, r = level.width, b = 0, t = 640})

    game.sprites = {
        coin = eapi.TextureToSpriteList("coin.png", {24, 24}),
        twinkle = eapi.TextureToSpriteList("twinkle.png", {24, 24}),
    }
    Scenery.backdrop(game, level)
    Scenery.ground(game, level)
    Scenery.minimap(game, level) -- the second world and camera; made after the main camera,
                                 -- so drawn over it
    Scenery.campfire(game, level)
    Coins.build(game, level)
    game.hero = Hero.new(game, level.start)
    Hero.follow(game, game.hero, true)

    show(level.title, -150, 150, 3)
    show("help.png", -350, -232, 10)
    bind_keys()
    Autopilot.level_started()
    Autopilot.trace("start level %d", index)
end

build_level(1)
