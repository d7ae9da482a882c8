-- Coins: spinning, bobbing bodies the hero collects, a twinkle where one was taken, and the
-- counter in the top left corner (tiles on the camera, which stay put on the screen).
local Coins = {}

local HUD_X, HUD_Y = -392, 200 -- the counter's lower left corner, from the screen's centre

-- Shows a number 0 .. 99 with two digit tiles (frames 0 .. 9 of digits.png).
local function show_number(tiles, n)
    eapi.SetFrame(tiles[1], math.floor(n / 10) % 10)
    eapi.SetFrame(tiles[2], n % 10)
end

local function make_counter(game, total)
    local D = game.Scenery.DEPTH.hud
    local back = eapi.NewTile(game.camera, {HUD_X, HUD_Y}, {118, 32},
                              eapi.NewSpriteList("pixel.png", {{0, 0}, {4, 4}}), D)
    eapi.SetAttributes(back, {color = {r = 0, g = 0, b = 0, a = 0.35}})
    eapi.NewTile(game.camera, {HUD_X + 4, HUD_Y + 4}, nil, game.sprites.coin, D)

    -- digits.png holds 0 to 9 and a slash, 14 x 22 pixels each: "taken/total".
    local digits = eapi.TextureToSpriteList("digits.png", {14, 22})
    local function digit(i)
        return eapi.NewTile(game.camera, {HUD_X + 32 + 14 * i, HUD_Y + 5}, nil, digits, D)
    end
    local taken = {digit(0), digit(1)}
    eapi.SetFrame(digit(2), 10)
    show_number({digit(3), digit(4)}, total)
    show_number(taken, 0)
    return taken
end

-- A short twinkle that rises and goes: played once (ANIM_CLAMP), then a body timer
-- destroys its body.
local function twinkle(game, pos)
    local body = eapi.NewBody(game.world, pos)
    eapi.SetAttributes(body, {sleep = false})
    local tile = eapi.NewTile(body, {-12, -12}, nil, game.sprites.twinkle, game.Scenery.DEPTH.effect)
    eapi.Animate(tile, eapi.ANIM_CLAMP, 12)
    eapi.SetVelY(body, 60)
    eapi.AddTimer(body, 0.4, function() eapi.Destroy(body) end)
end

function Coins.build(game, level)
    game.coins = {total = #level.coins, taken = 0, marks = {}}
    local coins = game.coins
    local D = game.Scenery.DEPTH.coin

    for i, c in ipairs(level.coins) do
        local x, y = c[1], c[2]
        local body = eapi.NewBody(game.world, {x, y})
        local tile = eapi.NewTile(body, {-12, -12}, nil, game.sprites.coin, D)
        -- The same spin for every coin, each started at another point of it.
        eapi.Animate(tile, eapi.ANIM_LOOP, 10, -0.13 * i)
        eapi.NewShape(body, nil, {{0, 0}, 10}, "coin")
        -- Coins bob up and down. A body's step function runs only in the steps the body
        -- takes part in: bodies sleep far from the camera, so distant coins cost nothing.
        local phase = i * 0.7
        eapi.SetStepFunc(body, function(world, b)
            eapi.SetPos(b, {x, y + 3 * math.sin(eapi.GetTime(world) * 4 + phase)})
        end)
        coins.marks[body] = game.Scenery.mark(game, x - 27, y - 27, 54, 54, {r = 1, g = 0.85, b = 0.2}, nil, 2)
    end
    coins.counter = make_counter(game, coins.total)

    -- The hero takes a coin. Priority 1: runs before the hero's landing handlers.
    eapi.Collide(game.world, "hero", "coin", function(world, hero_shape, coin_shape)
        local body = eapi.GetBody(coin_shape)
        twinkle(game, eapi.GetPos(body))
        game.play_at("coin.wav", game.hero.body, 0.7)
        eapi.Destroy(coins.marks[body], body) -- the body goes with its tile, shape and step function
        coins.marks[body] = nil
        coins.taken = coins.taken + 1
        show_number(coins.counter, coins.taken)
        game.trace("coin %d/%d", coins.taken, coins.total)
        if coins.taken == coins.total then game.level_complete() end
    end, 1)
end

return Coins
