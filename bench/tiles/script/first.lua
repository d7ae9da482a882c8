local N = tonumber(os.getenv("BENCH_BODIES") or "10000")
local world = eapi.NewWorld("bench", 10, 14)
eapi.SetBackgroundColor(world, {r = 0.1, g = 0.1, b = 0.1})
eapi.NewCamera(world, nil, nil, nil)
local sprite = eapi.NewSpriteList("tile.png", {l = 0, r = 16, b = 16, t = 0})
eapi.RandomSeed(7)
local function rnd(lo, hi) return lo + (hi - lo) * eapi.Random() / 2147483647 end
for i = 1, N do
    local body = eapi.NewBody(world, {rnd(-380, 364), rnd(-220, 204)})
    eapi.SetAttributes(body, {sleep = false})
    eapi.NewTile(body, nil, nil, sprite, rnd(0, 10))
    eapi.SetVel(body, {rnd(-10, 10), rnd(-10, 10)})
end
