-- Playing the demo without hands, for tests and for headless runs: two environment variables.
--
-- DEMO_TRACE=1 prints what happens on standard output: a state line every second of play,
--   "t=3.00 level=1 player x=412.0 y=64.0 vx=220 vy=0 on_ground=true coins=2/15",
--   and event lines ("start level 1", "input right down", "jump x=.. y=..", "land x=.. y=..",
--   "coin 3/15", "respawn", "level 1 complete", "restart level 1", "quit" followed by a
--   last state line).
--
-- DEMO_SCRIPT="wait:1,right:1.5,right+jump:0.4,restart,quit" plays a sequence of inputs,
--   counted in the game's own time (world steps), so a run with KELVARA_FRAME_MS is the same
--   on every machine. Each item is "what[:seconds]":
--     left, right, jump, or several joined by "+": held for that long (default 0.1 s)
--     wait: nothing held for that long
--     restart, next, quit: as the keys R, N and Escape
--   Keys pressed on the keyboard keep working alongside.
local Autopilot = {}

local TRACE = (os.getenv("DEMO_TRACE") or "") ~= "" and os.getenv("DEMO_TRACE") ~= "0"
local HELD = {left = true, right = true, jump = true}
local INSTANT = {restart = true, next = true, quit = true}

-- Parses the script; a mistake stops the game at once with a message saying where.
local function parse(text)
    local items = {}
    for entry in string.gmatch(text, "[^,]+") do
        local what, seconds = entry:match("^%s*([%a+]+)%s*:?%s*([%d.]*)%s*$")
        if not what then error("DEMO_SCRIPT: cannot read '" .. entry .. "'", 0) end
        local item = {held = {}, seconds = tonumber(seconds) or 0.1}
        if INSTANT[what] then
            item.instant = what
        elseif what ~= "wait" then
            for name in what:gmatch("[^+]+") do
                if not HELD[name] then error("DEMO_SCRIPT: unknown input '" .. name .. "' in '" .. entry .. "'", 0) end
                item.held[name] = true
            end
        end
        items[#items + 1] = item
    end
    return items
end

local script = parse(os.getenv("DEMO_SCRIPT") or "")
local current = 0      -- index of the item being played
local left = 0         -- seconds left of it
local held = {}        -- inputs the script holds now
local clock = 0        -- seconds of play since the game started, over all levels
local next_report = 0

function Autopilot.trace(format, ...)
    if TRACE then
        print(string.format(format, ...))
        io.stdout:flush()
    end
end

function Autopilot.state(game)
    local hero = game.hero
    local pos, vel = eapi.GetPos(hero.body), eapi.GetVel(hero.body)
    Autopilot.trace("t=%.2f level=%d player x=%.1f y=%.1f vx=%.0f vy=%.0f on_ground=%s coins=%d/%d",
                    clock, game.level_index, pos.x, pos.y, vel.x, vel.y, tostring(hero.on_ground),
                    game.coins.taken, game.coins.total)
end

-- A new level was built: the old hero is gone with whatever the script held.
function Autopilot.level_started()
    held = {}
end

-- Starts the next item; true when the game carries on in this step (an instant item that
-- rebuilt or ended the game returns false: the step's objects are gone).
local function start_item(game)
    current = current + 1
    local item = script[current]
    if not item then
        for name, on in pairs(held) do
            if on then game.control(name, false) end
        end
        held = {}
        Autopilot.trace("script done")
        return false
    end
    if item.instant then
        game[item.instant](game)
        return false
    end
    for name in pairs(HELD) do
        local want = item.held[name] or false
        if (held[name] or false) ~= want then
            held[name] = want
            game.control(name, want)
        end
    end
    left = item.seconds
    return true
end

-- Called at the end of every step of the level's world with its length in seconds.
function Autopilot.step(game, dt)
    clock = clock + dt
    if clock >= next_report then
        next_report = next_report + 1
        Autopilot.state(game)
    end
    if #script == 0 or current > #script then return end
    left = left - dt
    if left <= 1e-9 then start_item(game) end
end

return Autopilot
