-- Everything of a level that does not play: the parallax backdrop, the ground and the
-- platforms (tiles to see, shapes to stand on), the camp fire with its positional crackle,
-- and the minimap, a second world seen through a second camera in the top right corner.
local Scenery = {}

-- Depths: lower is drawn first. Parallax planes sit among the world's tiles by depth too.
Scenery.DEPTH = {sky = -10, sun = -9, clouds = -8, mountains = -7, hills = -6,
                 ground = 0, fire = 1, coin = 2, hero = 3, effect = 4, hud = 100}

-- A sprite list showing a whole image file.
local function picture(file)
    local size = eapi.GetSize(file)
    return eapi.NewSpriteList(file, {{0, 0}, {size.x, size.y}})
end

local function tint(obj, colour)
    if colour then eapi.SetAttributes(obj, {color = colour}) end
end

-- The backdrop: four planes that scroll slower the farther away they are (mult is the rate:
-- 0 stays on the screen, 1 moves with the world). Offsets place each plane's lower left
-- corner relative to the centre of the view; they are chosen for the camera's lowest
-- position (y = 240), and the y mults move distant layers less when the camera rises.
function Scenery.backdrop(game, level)
    local world, theme, D = game.world, level.theme, Scenery.DEPTH

    -- The sky: a gradient stretched over the screen, fixed. Planes repeat along both axes
    -- unless told otherwise; the sky and the sun are single pictures.
    local sky = eapi.NewParallax(world, picture(theme.sky), {800, 480}, {-400, -240}, {0, 0}, D.sky)
    eapi.SetRepeatPattern(sky, {false, false})

    -- The sun hardly moves: it is very far away.
    local sun = eapi.NewParallax(world, picture("sun.png"), nil, {-150, 100}, {0.03, 0}, D.sun)
    eapi.SetRepeatPattern(sun, {false, false})
    tint(sun, theme.sun)

    -- Clouds repeat along x with a gap, and drift by themselves: a step function moves the
    -- plane's offset a little every step (offsets are whole pixels, so keep the exact x).
    local clouds = eapi.NewParallax(world, picture("clouds.png"), nil, {0, 90}, {0.1, 0.05}, D.clouds)
    eapi.SetRepeatPattern(clouds, {true, false}, {160, 0})
    tint(clouds, theme.clouds)
    local drift = 0
    eapi.SetStepFunc(clouds, function(w, plane)
        drift = drift - 0.12
        eapi.SetAttributes(plane, {offset = {math.floor(drift), 90}})
    end)

    local mountains = eapi.NewParallax(world, picture("mountains.png"), nil, {0, -176}, {0.2, 0.1}, D.mountains)
    eapi.SetRepeatPattern(mountains, {true, false})
    tint(mountains, theme.mountains)

    local hills = eapi.NewParallax(world, picture("hills.png"), nil, {0, -175}, {0.45, 0.3}, D.hills)
    eapi.SetRepeatPattern(hills, {true, false})
    tint(hills, theme.hills)
end

-- The ground and the platforms. Tiles hang on the world's static body; every piece of ground
-- is one "ground" shape, every platform one "platform" shape (hero.lua says what they do).
function Scenery.ground(game, level)
    local world, theme = game.world, level.theme
    local static = eapi.GetStaticBody(world)
    local function cell(n) -- frame n of tiles.png: 0 grass, 1 dirt, 2..4 plank left, middle, right
        return eapi.NewSpriteList("tiles.png", {{32 * n, 0}, {32, 32}})
    end
    local grass, dirt = cell(0), cell(1)
    local plank = {cell(2), cell(3), cell(4)}

    for _, g in ipairs(level.ground) do
        local from, to, top = g[1], g[2], g[3]
        for x = from, to - 32, 32 do
            for y = 0, top - 32, 32 do
                tint(eapi.NewTile(static, {x, y}, nil, y == top - 32 and grass or dirt, Scenery.DEPTH.ground),
                     theme.ground)
            end
        end
        -- The shape reaches below the screen, so the sides of a pit are walls all the way down.
        eapi.NewShape(static, nil, {l = from, r = to, b = -400, t = top}, "ground")
    end
    -- Walls at both ends of the level keep the hero in.
    eapi.NewShape(static, nil, {l = -64, r = 0, b = -400, t = 2000}, "ground")
    eapi.NewShape(static, nil, {l = level.width, r = level.width + 64, b = -400, t = 2000}, "ground")

    for _, p in ipairs(level.platforms) do
        local left, top, n = p[1], p[2], p[3]
        for i = 0, n - 1 do
            local piece = (i == 0 and plank[1]) or (i == n - 1 and plank[3]) or plank[2]
            tint(eapi.NewTile(static, {left + 32 * i, top - 32}, nil, piece, Scenery.DEPTH.ground), theme.ground)
        end
        eapi.NewShape(static, nil, {l = left, r = left + 32 * n, b = top - 14, t = top}, "platform")
    end
end

-- The camp fire: an animated tile on a body of its own, and a looping sound whose volume
-- follows the distance between the fire and the camera: full within 120 pixels, silent
-- from 700 on. Walk past it and the crackle swells and fades.
function Scenery.campfire(game, level)
    local fire = eapi.NewBody(game.world, {level.fire, 64})
    local tile = eapi.NewTile(fire, {-12, 0}, nil, eapi.TextureToSpriteList("fire.png", {24, 32}),
                              Scenery.DEPTH.fire)
    eapi.Animate(tile, eapi.ANIM_LOOP, 8)
    local crackle = eapi.PlaySound(game.world, "fire.wav", -1, 0.8, 0.5)
    eapi.BindVolume(crackle, fire, game.camera, 120, 700) -- does nothing without a sound device
    Scenery.mark(game, level.fire - 24, 64, 48, 64, {r = 1, g = 0.45, b = 0.1})
end

---------------------------------------------------------------------------------------------
-- The minimap: a world of its own, "minimap", holding coloured rectangles where the level
-- has ground, platforms, coins, the fire and the hero, seen whole by a second camera whose
-- viewport is a strip in the top right corner of the screen. The second camera is drawn
-- after the first, so over it; its world's background is translucent.

local MAP_VIEWPORT = {l = 548, r = 788, t = 12, b = 60} -- screen pixels, counted from the top
local MAP_WHITE

-- A rectangle of the minimap, in level coordinates: a tile on `body` (the minimap's static
-- body when nil) showing a white square stretched and tinted.
function Scenery.mark(game, x, y, w, h, colour, body, depth)
    local map = game.map
    local tile = eapi.NewTile(body or map.static, {x, y}, {w, h}, MAP_WHITE, depth or 0)
    eapi.SetAttributes(tile, {color = colour})
    return tile
end

function Scenery.minimap(game, level)
    MAP_WHITE = eapi.NewSpriteList("pixel.png", {{0, 0}, {4, 4}})
    local world = eapi.NewWorld("minimap", 10, 13)
    eapi.SetBackgroundColor(world, {r = 0.05, g = 0.07, b = 0.15, a = 0.6})
    -- The camera shows the whole level: its width, and a height in the viewport's proportion.
    local vw, vh = MAP_VIEWPORT.r - MAP_VIEWPORT.l, MAP_VIEWPORT.b - MAP_VIEWPORT.t
    local height = level.width * vh / vw
    local camera = eapi.NewCamera(world, {level.width / 2, height / 2}, {level.width, 0}, MAP_VIEWPORT)
    game.map = {world = world, camera = camera, static = eapi.GetStaticBody(world)}

    for _, g in ipairs(level.ground) do
        Scenery.mark(game, g[1], 0, g[2] - g[1], g[3], {r = 0.45, g = 0.78, b = 0.35})
    end
    for _, p in ipairs(level.platforms) do
        Scenery.mark(game, p[1], p[2] - 24, 32 * p[3], 24, {r = 0.85, g = 0.6, b = 0.35})
    end

    -- What moves: the part of the level the main camera shows, and the hero. Their bodies
    -- follow the real ones in Scenery.follow.
    game.map.view = eapi.NewBody(world, {0, 0})
    Scenery.mark(game, 0, 0, 800, 480, {r = 1, g = 1, b = 1, a = 0.16}, game.map.view, 1)
    game.map.hero = eapi.NewBody(world, level.start)
    Scenery.mark(game, -30, 0, 60, 96, {r = 1, g = 0.25, b = 0.3}, game.map.hero, 3)

    -- A thin frame: tiles on the camera itself, in the camera's units (the level's pixels).
    local frame = {r = 1, g = 1, b = 1, a = 0.55}
    local line = level.width / vw -- one screen pixel
    local l, b = -level.width / 2, -height / 2
    for _, r in ipairs({
        {l, b, level.width, line}, {l, -b - line, level.width, line},
        {l, b, line, height}, {-l - line, b, line, height},
    }) do
        local tile = eapi.NewTile(camera, {math.floor(r[1]), math.floor(r[2])},
                                  {math.ceil(r[3]), math.ceil(r[4])}, MAP_WHITE, 10)
        eapi.SetAttributes(tile, {color = frame})
    end
end

-- Moves the minimap's marks of the hero and the view to where the real ones are.
function Scenery.follow(game, hero_pos)
    local cam = eapi.GetPos(game.camera)
    eapi.SetPos(game.map.view, {cam.x - 400, cam.y - 240})
    eapi.SetPos(game.map.hero, hero_pos)
end

return Scenery
