-- Random calls of every engine function with arguments of every kind: handles live,
-- destroyed and of the wrong kind, odd numbers, strings, tables of right and wrong forms,
-- missing and extra arguments. Calls are made from this script and from inside step
-- functions, timers, collision handlers and key bindings, which also destroy the objects
-- they run for. Every call runs under pcall; one that raises must raise a string carrying
-- the caller's position. When the budget of calls is spent the game prints
-- "fuzz: N calls, M errors" and quits.
--
-- Environment: FUZZ_SEED (the run), FUZZ_CALLS (the budget), FUZZ_TRACE=1 (every call on
-- standard error before it is made), FUZZ_FATAL=name (end with one of the engine's
-- deliberate aborts instead of quitting, see fatal_endings below).
--
-- The deliberate aborts stay out of the random mix: texture and sound names are files that
-- exist, geometry stays well inside worlds of depth 14 or more, the number of live objects
-- is capped below the pools, and a circle shape is never asked for GetData.

local getenv = os.getenv
local SEED = math.floor(tonumber(getenv("FUZZ_SEED") or "1") or 1)
local BUDGET = math.floor(tonumber(getenv("FUZZ_CALLS") or "10000") or 10000)
local TRACE = getenv("FUZZ_TRACE") == "1"
local STATS = getenv("FUZZ_STATS") == "1"
local FATAL = getenv("FUZZ_FATAL") ~= "" and getenv("FUZZ_FATAL") or nil

-- The engine functions as registered, before anything else can run.
local E = {}
for name, f in pairs(eapi) do
    if type(f) == "function" then E[name] = f end
end
local What, GetTime = E.What, E.GetTime

-- The kind of an engine handle, or nil for anything else (full userdata, a null handle).
local function kind_of(v)
    if type(v) ~= "userdata" then return nil end
    local ok, kind = pcall(What, v)
    return ok and kind or nil
end

---------------------------------------------------------------------------------------------
-- Randomness: the minimal standard generator, exact in doubles, the same on every machine.

local state = SEED % 2147483646 + 1
local function rnd()
    state = (state * 16807) % 2147483647
    return state
end
local function R(n) return rnd() % n + 1 end              -- 1 .. n
local function chance(p) return rnd() < p * 2147483647 end
local function pick(t) return t[R(#t)] end

---------------------------------------------------------------------------------------------
-- Plain values

local NAN, INF = 0 / 0, 1 / 0
local WILD = {0, -0.0, 1, -1, 0.5, -0.5, 2.5, -2.5, 7, 99, 100, 101, 102, 103, 104, 255, 323,
              622, 623, 1000, 1e9, 1e300, -1e300, 2^31, 2^31 - 1, -2^31, -2^31 - 1, 2^32,
              2^32 + 1, 2^53, -2^53, 2^63, 1e-300, -1e-300, 0.1, 0.05, 0.999, 4294967295,
              NAN, INF, -INF}

local function wild()
    local r = R(4)
    if r == 1 then return R(2001) - 1001 end
    if r == 2 then return (R(200001) - 100001) / 100 end
    return pick(WILD)
end

-- Within +-lim: whole most of the time, sometimes with a fraction.
local function bounded(lim)
    if chance(0.75) then return R(2 * lim + 1) - lim - 1 end
    return (R(200 * lim + 1) - 100 * lim - 1) / 100
end

local STRINGS = {"", "a", "w", "g1", "g2", "g3", "player", "wall", "%s%n%d%p", "drawShapes",
                 "drawTileTree", "drawShapeTree", "outsideView", "DRAWSHAPES", string.rep("n", 49),
                 string.rep("n", 50), string.rep("x", 79), string.rep("x", 80),
                 string.rep("y", 100), string.rep("z", 1000), "a\0b", "12", "1e309", "-1",
                 "rectangle"}

local FILES = {"img16.png", "sheet.png", "wide.png", "tiny.png", "odd.png", "img.bmp"}
local IMAGES = {"f=1;img16.png", "f=1;sheet.png"} -- as strings, with linear filtering
for _, f in ipairs(FILES) do IMAGES[#IMAGES + 1] = f end
local SOUNDS = {"a.wav", "b.wav"}
local function is_in(list, v)
    for _, x in ipairs(list) do if x == v then return true end end
    return false
end

---------------------------------------------------------------------------------------------
-- Handles: every handle an engine function gave back, sorted by kind at each census.

-- In the order first seen, never by address, so that a seed makes the same calls each run.
local live, live_order = {}, {} -- handle -> true, and the same handles in order
local stale, stale_n = {}, 0 -- ring of handles seen destroyed
local by_kind = {}     -- kind -> array of handles live at the last census
local counts = {}      -- kind -> live count at the last census
local circles = {}     -- shape handle -> true when it was made as a circle
local ctx = nil        -- handles of the callback running now, or nil
local busy = false     -- the census is walking the handles: finalizers leave everything alone

local function note(h)
    local kind = kind_of(h)
    if kind and not live[h] then
        live[h] = true
        live_order[#live_order + 1] = h
        local list = by_kind[kind]
        if not list then list = {}; by_kind[kind] = list end
        list[#list + 1] = h
        counts[kind] = (counts[kind] or 0) + 1
    end
end

local function census()
    busy = true
    by_kind, counts = {}, {}
    local kept = {}
    for _, h in ipairs(live_order) do
        local kind = What(h)
        if kind == "(destroyed?)" then
            live[h] = nil
            circles[h] = nil
            stale_n = stale_n + 1
            stale[(stale_n - 1) % 300 + 1] = h
        else
            kept[#kept + 1] = h
            local list = by_kind[kind]
            if not list then list = {}; by_kind[kind] = list end
            list[#list + 1] = h
            counts[kind] = (counts[kind] or 0) + 1
        end
    end
    live_order = kept
    busy = false
end

local KINDS = {"World", "Body", "Shape", "Tile", "Camera", "Parallax", "SpriteList", "Timer"}

local function handle(kind)
    local r = R(100)
    if ctx and r <= 15 then return pick(ctx) end
    if r <= 85 and kind and by_kind[kind] and #by_kind[kind] > 0 then return pick(by_kind[kind]) end
    if r <= 93 then
        local list = by_kind[pick(KINDS)]
        if list and #list > 0 then return pick(list) end
    end
    if stale_n > 0 then return stale[R(math.min(stale_n, 300))] end
    local list = by_kind[pick(KINDS)]
    return list and list[1] or nil
end

---------------------------------------------------------------------------------------------
-- Wrong values, safe for any argument: nothing here reads as a texture or sound file name,
-- and no table reads as a vector, box or shape beyond the bounds of the worlds.

local nesting = 0  -- depth of calls made from metamethods and finalizers
local fuzz_call   -- defined below; metamethods call it back
local destroy_own -- destroys objects of the call being made
local call        -- makes one call and checks it

local function junk_table()
    local r = R(12)
    if r == 1 then return {} end
    if r == 2 then return {1} end
    if r == 3 then return {2, "a"} end
    if r == 4 then return {a = 1} end
    if r == 5 then return {x = 1} end
    if r == 6 then return {true, false} end
    if r == 7 then return {false} end
    if r == 8 then return {{}} end
    if r == 9 then return {x = "q", y = "r"} end
    if r == 10 then return {1, 2, 3, n = {}} end
    if r == 11 then return {l = 1, b = 2} end
    return {{1, 2}, {3}}
end

-- A value whose collection runs script code: the collector may finalize it at any
-- allocation, in the middle of a later engine function, which it then tries to upset.
local function finalized()
    local p = newproxy(true)
    getmetatable(p).__gc = function()
        if busy or nesting >= 2 then return end
        nesting = nesting + 1
        destroy_own()
        nesting = nesting - 1
    end
    return p
end

local function junk_nonnumber()
    local r = R(12)
    if r == 12 then return finalized() end
    if r == 1 then return nil end
    if r == 2 then return true end
    if r == 3 then return false end
    if r == 4 then return pick(STRINGS) end
    if r == 5 then return handle(nil) end
    if r == 6 then return newproxy(false) end
    if r == 7 then return print end
    if r == 8 then return function() end end
    if r == 9 then return coroutine.create(function() end) end
    return junk_table()
end

local function junk()
    if chance(0.15) then return wild() end
    return junk_nonnumber()
end

-- A table whose missing fields come from a metamethod: it raises, answers odd values, or
-- calls engine functions in the middle of the engine function reading it.
local function with_index(t)
    if type(t) ~= "table" then return t end
    local r = R(5)
    setmetatable(t, {__index = function(_, key)
        if r == 1 then error("metamethod refuses " .. tostring(key)) end
        if r == 5 then
            if nesting < 2 then
                nesting = nesting + 1
                destroy_own()
                nesting = nesting - 1
            end
            return bounded(50)
        end
        if r == 2 then
            local v = chance(0.5) and bounded(50) or junk_nonnumber()
            -- A numeric string would read as its number, "1e309" as infinity.
            if type(v) == "string" and tonumber(v) then v = "q" end
            return v
        end
        if nesting < 2 then
            nesting = nesting + 1
            for _ = 1, R(3) do fuzz_call() end
            nesting = nesting - 1
        end
        return bounded(50)
    end})
    return t
end

-- Right form most of the time, else something wrong; some tables get a metamethod. Half
-- of the calls get hardly any wrong argument, so that calls also succeed and build a scene.
local junk_p = 0.2
local function maybe(gen, ...)
    local v
    if not chance(junk_p) then v = gen(...) else v = junk() end
    if type(v) == "table" and chance(0.08) then v = with_index(v) end
    return v
end

---------------------------------------------------------------------------------------------
-- Values of one kind each

local function vec_form(x, y)
    local r = R(4)
    if r == 1 then return {x, y} end
    if r == 2 then return {x = x, y = y} end
    if r == 3 then return {x, y, x = 9} end
    return {y = y, x = x, z = 1}
end

-- A vector inside +-lim; whole numbers when `whole`, with the odd fraction.
local function vec(lim, whole)
    local function c()
        if whole and chance(0.9) then return R(2 * lim + 1) - lim - 1 end
        return bounded(lim)
    end
    return vec_form(c(), c())
end

local function vec_wild()
    if chance(0.1) then return {x = pick({"7", "1e309", "-1", "q"}), y = "2"} end
    return vec_form(wild(), wild())
end

local function positive_size(lim)
    local r = R(10)
    if r == 1 then return vec_form(0, 0) end
    if r == 2 then return vec_form(R(lim), 0) end
    if r == 3 then return vec_form(-R(lim), R(lim)) end
    if r == 4 then return vec_form(R(lim) + 0.5, R(lim)) end
    return vec_form(R(lim), R(lim))
end

local function box(lim)
    local l, b = R(2 * lim + 1) - lim - 1, R(2 * lim + 1) - lim - 1
    local r, t = l + R(lim) - (chance(0.1) and lim or 0), b + R(lim) - (chance(0.1) and lim or 0)
    local v = {l = l, b = b, r = r, t = t}
    if chance(0.05) then v.t = v.t + 0.5 end
    if chance(0.05) then v.r = tostring(v.r) end
    return v
end

local function box_wild()
    return {l = wild(), b = wild(), r = wild(), t = wild()}
end

local function spec()
    if chance(0.5) then
        local radius = chance(0.8) and R(200) or pick({0, -1, 2.5, NAN, INF, -INF, 1e300, "7", "x"})
        return {vec(200, true), radius}
    end
    if chance(0.05) then return {w = 1} end
    return box(400)
end

local function spec_wild()
    if chance(0.5) then return {vec_wild(), wild()} end
    return box_wild()
end

local function color()
    local c = {}
    for _, k in ipairs({"r", "g", "b", "a"}) do
        if chance(0.8) then c[k] = chance(0.7) and R(101) / 100 - 0.01 or wild() end
    end
    return c
end

local function pair()
    if chance(0.8) then return {chance(0.5), chance(0.5)} end
    return pick({{1, 2}, {true}, {true, "x"}, {nil, false}})
end

-- Texture specifications name files that exist; anything else here is of the wrong kind.
local function texspec()
    local r = R(10)
    if r <= 6 then return pick(IMAGES) end
    if r <= 8 then return {pick(FILES), filter = junk()} end
    if r == 9 then return pick({{}, {5}, {filter = true}}) end
    return junk_nonnumber()
end

-- The frames of sprite lists come from a small set, so that lists repeat and stay few.
local FRAMES = {{0, 16, 16, 0}, {0, 8, 8, 0}, {8, 16, 16, 8}, {0, 32, 16, 0}, {4, 5, 5, 4},
                {0, 16, 0.5, 0}}
local function frame()
    local f = pick(FRAMES)
    local r = R(12)
    if r <= 7 then return {l = f[1], r = f[2], b = f[3], t = f[4]} end
    if r <= 9 then return {{f[1], f[4]}, {f[2] - f[1], f[3] - f[4]}} end
    if r == 10 then return {l = 5, r = 1, b = 1, t = 0} end
    if r == 11 then return {l = NAN, r = 1, b = 1, t = 0} end
    return pick({{1, 2, 3}, {{0, 0}}, {{0, 0}, {1}}, {l = "a", r = 1, b = 1, t = 0}})
end

local NUM_FUZZ_IDS = 8
local function id()
    if chance(0.7) then return R(NUM_FUZZ_IDS) end
    return pick({0, -1, 0.5, 10, 2^31 - 1, 2^31, -2^31 - 1, NAN, INF, 1e300, 4294967295})
end

local function when()
    if chance(0.6) and ctx then
        local ok, now = pcall(GetTime, ctx[1])
        if ok then return now + R(50) / 100 - 0.1 end
    end
    return pick({0, 0.01, 0.5, 1, 3, 10, 100, -1, 1e300, NAN, INF, -INF, 2^31})
end

local function key_code()
    return pick({1, 32, 97, 98, 99, 100, 273, 322, 323, 324, 423, 522, 523, 622, 623, 0, -1,
                 1e9, 2^31, NAN, 97.9})
end

local function key_table()
    if chance(0.2) then return pick({{}, {[97] = "x"}, {x = 1}, {[97] = -1}, {1, 2, 3}}) end
    local t = {}
    for _ = 1, R(4) do
        local k = key_code()
        if k == k then t[k] = id() end
    end
    return t
end

local function attrs()
    local t = {}
    local gens = {
        depth = wild, angle = wild, multiply = junk, hidden = junk, flip = pair,
        size = function() return positive_size(300) end, color = color, sleep = junk,
        offset = vec_wild,
        spacing = function() return vec_form(R(201) - 1, R(201) - 1) end,
        unknown = junk,
    }
    for k, g in pairs(gens) do
        if chance(0.3) then t[k] = maybe(g) end
    end
    return t
end

local function sound_handle()
    if chance(0.6) and by_kind.sound and #by_kind.sound > 0 then return pick(by_kind.sound) end
    return pick({{soundID = 1, channel = 0}, {soundID = 0, channel = 0},
                 {soundID = 5, channel = -1}, {soundID = 5, channel = 8},
                 {soundID = 2^32 - 1, channel = 2^31}, {soundID = NAN, channel = NAN},
                 {soundID = "3", channel = "1"}, {}})
end

local function any() return chance(0.5) and handle(nil) or junk() end

---------------------------------------------------------------------------------------------
-- The argument lists: one generator per argument.

local function H(kind) return function() return maybe(handle, kind) end end
local function G(gen, ...) local a = {...}; return function() return maybe(gen, unpack(a)) end end
-- A number that moves things: when wrong, never a number.
local function GN(gen, ...)
    local a = {...}
    return function()
        if chance(junk_p) then return junk_nonnumber() end
        return gen(unpack(a))
    end
end
local function num() return wild() end
-- Positions: mostly near the cameras, where sleeping bodies step and shapes meet.
local function near() return chance(0.8) and vec(300) or vec(2000) end
-- Group names: a few most of the time, so that handlers meet their shapes.
local function group() return chance(0.8) and pick({"g1", "g2", "g3"}) or pick(STRINGS) end
local function str() return pick(STRINGS) end
local function world_or_false() return chance(0.6) and handle("World") or pick({false, true, nil, 0}) end
local function sound_target() return chance(0.7) and sound_handle() or handle("World") end
local function obj() return handle(pick(KINDS)) end
-- A handle of one of the kinds a function accepts, now and then of any other kind.
local function O(...)
    local kinds = {...}
    return function() return maybe(handle, chance(0.9) and pick(kinds) or pick(KINDS)) end
end
local function viewport()
    local l, t = R(300) - 1, R(200) - 1
    local v = {l = l, t = t, r = l + R(400), b = t + R(300)}
    if chance(0.1) then v.l, v.r = v.r, v.l end
    return v
end

local ARGS = {
    NewWorld = {G(str), G(function() return chance(0.8) and R(40) or wild() end),
                G(function() return chance(0.8) and 13 + R(8) or wild() end)},
    NewBody = {H("World"), G(near)},
    NewSpriteList = "frames",
    TextureToSpriteList = {texspec, G(function() return vec_form(pick({8, 16, 30, 0, -4, 3.5}), pick({8, 16, 20, 1})) end)},
    NewTile = {O("Body", "Camera"), G(vec, 500, true), G(positive_size, 400), H("SpriteList"), G(num)},
    NewShape = {O("Body", "Camera"), G(vec, 100, true), G(spec), G(group)},
    NewParallax = {H("World"), H("SpriteList"),
                   G(function() return chance(0.5) and vec_form(128 + R(64), 128 + R(64)) or positive_size(50) end),
                   G(vec_wild), G(vec_wild), G(num)},
    NewCamera = {H("World"), G(near), G(positive_size, 800), G(viewport)},
    NewPath = {any, any},
    __Destroy = "destroy",
    __Clear = {},
    GetPos = {O("Body", "Camera", "Tile")}, GetVel = {O("Body")}, GetDeltaPos = {O("Body")},
    GetSize = {function() return chance(0.5) and O("SpriteList", "Camera", "Tile")() or texspec() end},
    GetBody = {O("Tile", "Shape")}, GetStaticBody = {H("World")},
    GetWorld = {O("Body", "Shape", "Camera", "World")}, __GetStepFunc = {O("Body", "Camera", "Parallax")},
    GetFPS = {}, GetBodyCount = {}, GetState = {G(str)},
    GetTime = {O("Tile", "Body", "Shape", "Camera", "World")}, GetData = {O("Body", "Shape", "Camera", "World")},
    SetPos = {O("Body", "Camera", "Tile", "Shape"), G(near)},
    SetVel = {H("Body"), G(vec, 100)}, SetGravity = {H("Body"), G(vec, 20)},
    SetVelX = {H("Body"), GN(bounded, 100)}, SetVelY = {H("Body"), GN(bounded, 100)},
    __SetStepFunc = {O("Body", "Camera", "Parallax"), G(id), G(id)},
    SetBackgroundColor = {H("World"), G(color)},
    SetSpriteList = {H("Tile"), H("SpriteList"), G(function() return pick({true, false, nil}) end)},
    SetAnimPos = {O("Tile", "Parallax"), G(num)},
    SetBoundary = {H("Camera"), G(box, 2000)},
    SetZoom = {H("Camera"), G(num)},
    SetState = {G(str), any},
    SetFlags = "flags", UnsetFlags = "flags", CheckFlags = "flags",
    BindToPath = {any, any},
    SetFrame = {H("Tile"), G(num)}, SetFrameLoop = {H("Tile"), G(num)},
    SetFrameClamp = {H("Tile"), G(num)}, SetFrameLast = {H("Tile")},
    Animate = {O("Tile", "Parallax"), G(function() return chance(0.7) and 100 + R(4) or wild() end), G(num), G(num)},
    StopAnimation = {O("Tile", "Parallax")},
    SetAttributes = {O("Tile", "Shape", "Body", "Camera", "Parallax"), G(attrs)},
    GetAttributes = {O("Tile", "Shape", "Body", "Parallax")},
    SetRepeatPattern = {H("Parallax"), G(pair),
                        G(function() return vec_form(R(201) - 1, R(201) - 1) end), G(pair)},
    __Collide = {H("World"), G(group), G(group), G(id), G(num)},
    __BindKey = {G(key_code), G(id)},
    GetKeyBindings = {}, SetKeyBindings = {G(key_table)},
    Link = {H("Body"), H("Body")}, Unlink = {H("Body")}, GetParent = {H("Body")},
    GetChildren = {H("Body")},
    __NewTimer = {O("Body", "Camera", "World"), G(when), G(id)},
    RemoveTimer = {H("Timer")},
    Random = {}, RandomSeed = {G(num)},
    Pause = {H("World")}, Resume = {H("World")},
    What = {any},
    SetGameSpeed = {G(function() return chance(0.8) and R(9) - 4 or wild() end)},
    Log = {G(str)},
    Dump = {H("Shape"), function() return chance(0.5) and pick(STRINGS) or junk() end},
    SelectShape = {H("World"), G(function() return chance(0.8) and vec(500, true) or vec_wild() end), G(group)},
    NextCamera = {function() return chance(0.3) and nil or handle("Camera") end},
    IsValidShape = {G(function() return chance(0.5) and spec() or spec_wild() end)},
    ShowCursor = {}, HideCursor = {},
    SwitchFramebuffer = {}, FadeFramebuffer = {G(num)},
    PlaySound = {world_or_false, function() return chance(0.85) and pick(SOUNDS) or junk_nonnumber() end,
                 G(function() return pick({0, 1, 2, -1, -1.5, -2, 2.5, NAN}) end),
                 G(function() return pick({0, 0.5, 1, 1.004, -0.003, 0.999, NAN, INF}) end),
                 G(function() return pick({0, 0.0004, 0.1, -1, NAN}) end)},
    StopSound = {sound_target}, FadeOut = {sound_target, G(num)}, SetVolume = {sound_target, G(num)},
    BindVolume = {sound_handle, H("Body"), H("Camera"), G(num), G(num)},
    __SetSoundStopCallback = {any},
    -- Registered in their place when there is no sound.
    FadeOutChannel = {any, any}, SetChannelVolume = {any, any}, HaltChannel = {any},
    __SetChannelHaltCallback = {any},
}

-- How often each function is drawn, against 1 for the others.
local WEIGHTS = {__Clear = 0.02, __Destroy = 2, NewBody = 3, NewShape = 3, NewTile = 3,
                 NewSpriteList = 2, NewWorld = 0.3, SetPos = 2, NewCamera = 0.5}

local NAMES = {}
for name in pairs(E) do
    -- Quit ends the run; the two callbacks belong to the script half, not to the engine.
    if name ~= "Quit" and name ~= "__CallFunc" and name ~= "__ExecuteKeyBinding" then
        NAMES[#NAMES + 1] = name
        assert(ARGS[name], "no argument list for eapi." .. name)
    end
end
table.sort(NAMES) -- pairs order is not the same on every run
local cumulative, total_weight = {}, 0
for i, name in ipairs(NAMES) do
    total_weight = total_weight + (WEIGHTS[name] or 1)
    cumulative[i] = total_weight
end
local function pick_name()
    local x = (rnd() - 1) / 2147483646 * total_weight
    for i, c in ipairs(cumulative) do
        if x < c then return NAMES[i] end
    end
    return NAMES[#NAMES]
end

local function make_args(name)
    junk_p = chance(0.5) and 0.02 or 0.25
    local spec_ = ARGS[name]
    local args, n = {}, 0
    if spec_ == "frames" then
        args[1] = texspec()
        n = 1 + (chance(0.95) and R(3) or R(102) - 1)
        for i = 2, n do args[i] = maybe(frame) end
    elseif spec_ == "destroy" then
        n = R(4) - 1
        for i = 1, n do
            args[i] = chance(0.9) and handle(pick({"Body", "Shape", "Tile"})) or any()
            -- Worlds die now and then only: everything in them goes too.
            if kind_of(args[i]) == "World" and not chance(0.03) then args[i] = handle("Body") end
        end
    elseif spec_ == "flags" then
        args[1] = chance(0.9) and handle("Shape") or any()
        n = R(4)
        for i = 2, n do args[i] = chance(0.9) and pick({1, 2, 4, 2.9, 2^31, -1, 1e300, NAN}) or junk() end
    else
        n = #spec_
        for i = 1, n do args[i] = spec_[i]() end
    end
    -- Missing and extra arguments.
    if chance(0.03) and n > 0 then n = n - R(n) end
    if chance(0.02) then
        for _ = 1, R(2) do n = n + 1; args[n] = any() end
    end
    return args, n
end

---------------------------------------------------------------------------------------------
-- Keeping the deliberate aborts out: caps on live objects, world slots, files that exist.

local CAPS = {NewBody = {"Body", 150}, NewShape = {"Shape", 150}, NewTile = {"Tile", 250},
              NewSpriteList = {"SpriteList", 1200}, TextureToSpriteList = {"SpriteList", 1200},
              NewParallax = {"Parallax", 2}}
-- A sprite list whose frames are all 128 pixels: found again (or made again, after its
-- texture was released) on every use.
local PLANE_FRAMES = {{l = 0, r = 128, b = 128, t = 0}, {l = 128, r = 256, b = 128, t = 0}}
local function safe_plane_list()
    if chance(0.5) then return E.NewSpriteList("wide.png", pick(PLANE_FRAMES)) end
    return E.NewSpriteList("wide.png", PLANE_FRAMES[1], PLANE_FRAMES[2])
end
local looping = {}           -- handles of sounds started to loop forever
local speed = 0              -- the game speed last set

-- World slots taken, dying worlds included: they keep their slot until the end of the frame.
local function slots_taken()
    local n = 0
    for _, w in ipairs(by_kind.World or {}) do
        if What(w) == "World" then n = n + 1 end
    end
    return n
end

local function is_world(h) return kind_of(h) == "World" end

-- The vector an engine reader makes of a plain table, or nil when it makes none.
local function read_vec(t)
    if type(t) ~= "table" or getmetatable(t) then return nil end
    local x, y = rawget(t, 1), rawget(t, 2)
    if type(tonumber(x)) ~= "number" then x, y = rawget(t, "x"), rawget(t, "y") end
    if x == nil or y == nil then return nil end
    return tonumber(x) or 0, tonumber(y) or 0
end

local function fix_texture(args, i)
    local v = args[i]
    if type(v) == "string" and not is_in(IMAGES, v) then args[i] = pick(IMAGES) end
    if type(v) == "table" and type(rawget(v, 1)) == "string" and not is_in(FILES, rawget(v, 1)) then
        rawset(v, 1, pick(FILES))
    end
end

-- Adjusts the arguments so that the call cannot end in a deliberate abort; false to skip it.
local function keep_safe(name, args, n)
    local cap = CAPS[name]
    if cap and (counts[cap[1]] or 0) >= cap[2] then return false end
    if name == "NewWorld" then
        if slots_taken() >= 3 then args[3] = 0 end -- refused, leaving a slot for the driver
        local depth = args[3]
        if type(depth) == "number" and depth >= 1 and depth < 14 then args[3] = 14 end
    elseif name == "__Destroy" then
        if slots_taken() >= 4 then
            for i = 1, n do if is_world(args[i]) then args[i] = nil end end
        end
    elseif name == "__Clear" then
        if slots_taken() >= 4 then return false end
    elseif name == "NewSpriteList" or name == "TextureToSpriteList" then
        fix_texture(args, 1)
    elseif name == "GetSize" then
        if type(args[1]) ~= "userdata" then fix_texture(args, 1) end
    elseif name == "NewParallax" then
        -- Copies of a plane fill the view: only big frames and big sizes keep them few.
        if kind_of(args[2]) == "SpriteList" then args[2] = safe_plane_list() end
        local x, y = read_vec(args[3])
        if type(args[3]) == "table" and not x then
            args[3] = vec_form(128 + R(64), 128 + R(64))
        elseif x and x > 0 and y > 0 and x % 1 == 0 and y % 1 == 0 and (x < 128 or y < 128) then
            args[3] = vec_form(128 + R(64), 128 + R(64))
        end
    elseif name == "PlaySound" then
        if type(args[2]) == "string" and #args[2] < 100 and not is_in(SOUNDS, args[2]) then
            args[2] = pick(SOUNDS)
        end
        local loops = args[3]
        if type(loops) == "number" and loops <= -1 and loops > -2 and #looping >= 4 then args[3] = 0 end
    elseif name == "GetData" then
        if circles[args[1]] then return false end
    elseif name == "SetPos" then
        if kind_of(args[1]) == "Shape" then args[2] = maybe(vec, 20, true) end
    end
    return true
end

-- Bookkeeping of what a successful call made.
local function after(name, args, r1, r2)
    if name == "NewShape" and type(args[3]) == "table" and #args[3] == 2 then circles[r1] = true end
    if name == "SetGameSpeed" then speed = args[1] end
    if name == "PlaySound" and type(r1) == "table" then
        by_kind.sound = by_kind.sound or {}
        table.insert(by_kind.sound, r1)
        if #by_kind.sound > 50 then table.remove(by_kind.sound, 1) end
        local loops = args[3]
        if type(loops) == "number" and loops <= -1 and loops > -2 then looping[#looping + 1] = r1 end
    end
    note(r1)
    note(r2)
    if type(r1) == "table" and name ~= "PlaySound" then
        for _, v in pairs(r1) do note(v) end
    end
end

---------------------------------------------------------------------------------------------
-- One call

local calls, errors, bad = 0, 0, 0
local done = false -- the budget is spent: the next callback (or the entry script) ends the run
local place = "entry"                       -- where calls are being made now
local by_place, ok_by_name, err_by_name, err_texts = {}, {}, {}, {} -- for FUZZ_STATS

local function describe(v)
    local t = type(v)
    if t == "number" then return string.format("%.17g", v) end
    if t == "string" then return string.format("%q", #v > 40 and v:sub(1, 40) .. "..." or v) end
    if t == "userdata" then
        if getmetatable(v) == nil and pcall(What, v) then return What(v) .. "@" .. tostring(v):sub(11) end
        return "userdata"
    end
    if t == "table" then
        local parts = {}
        for k, x in pairs(v) do
            if #parts == 8 then parts[#parts + 1] = "..." break end
            parts[#parts + 1] = (type(k) == "string" and k or "[" .. describe(k) .. "]") .. "="
                .. (type(x) == "table" and "{...}" or describe(x))
        end
        return "{" .. table.concat(parts, ",") .. "}" .. (getmetatable(v) and "+mt" or "")
    end
    return t
end

-- Every raised error is a string carrying the position of the calling line: an engine check
-- has it twice, around "[Lua] ".
local POS = "^(script/first%.lua:%d+: )"
local function check_error(name, err)
    if type(err) ~= "string" then
        return "an error value of type " .. type(err)
    end
    local pos = err:match(POS)
    if not pos then return "no position: " .. err end
    local rest = err:sub(#pos + 1)
    if rest:sub(1, 6) == "[Lua] " and rest:sub(7, 6 + #pos) ~= pos then
        return "an engine check without its second position: " .. err
    end
    return nil
end

-- The arguments of the calls being made, innermost last.
local calling = {}

-- Destroys one of the objects the innermost call was given (a body, shape, tile or world),
-- or clears the whole scene, while that call is still reading its arguments.
destroy_own = function()
    local args = calling[#calling]
    if not args then return end
    local targets = {}
    for i = 1, args.n do
        local kind = kind_of(args[i])
        if kind == "Body" or kind == "Shape" or kind == "Tile" or kind == "World" then
            targets[#targets + 1] = args[i]
        elseif kind == "Camera" or kind == "Parallax" then
            local ok, world = pcall(E.GetWorld, args[i])
            if ok then targets[#targets + 1] = world end
        end
        if kind == "Shape" or kind == "Tile" then
            local ok, body = pcall(E.GetBody, args[i])
            if ok then targets[#targets + 1] = body end
        end
    end
    if #targets == 0 or chance(0.03) then
        if chance(0.1) and keep_safe("__Clear", {}, 0) then call("__Clear", {}, 0) end
        return
    end
    local victim = {pick(targets)}
    if kind_of(victim[1]) == "World" and chance(0.8) then return end -- everything would go
    if keep_safe("__Destroy", victim, 1) then call("__Destroy", victim, 1) end
end

local function invoke(f, args, n)
    local r1, r2 = f(unpack(args, 1, n)) -- not a tail call: the engine sees this line
    return r1, r2
end

call = function(name, args, n)
    calls = calls + 1
    if TRACE then
        local parts = {}
        for i = 1, n do parts[i] = describe(args[i]) end
        io.stderr:write(string.format("fuzz %d: %s(%s)\n", calls, name, table.concat(parts, ", ")))
        io.stderr:flush()
    end
    args.n = n
    calling[#calling + 1] = args
    local ok, r1, r2
    if chance(0.03) then -- from a coroutine: the engine function runs on another stack
        ok, r1, r2 = coroutine.resume(coroutine.create(invoke), E[name], args, n)
    else
        ok, r1, r2 = pcall(invoke, E[name], args, n)
    end
    calling[#calling] = nil
    if TRACE then
        io.stderr:write(string.format("fuzz %d: -> %s\n", calls, ok and describe(r1) or "error"))
    end
    if STATS then
        local where = nesting > 0 and "metamethod" or place
        by_place[where] = (by_place[where] or 0) + 1
        local t = ok and ok_by_name or err_by_name
        t[name] = (t[name] or 0) + 1
        if not ok and type(r1) == "string" then
            local text = name .. ": " .. r1:gsub("script/first%.lua:%d+: ", ""):sub(1, 90)
            err_texts[text] = (err_texts[text] or 0) + 1
        end
    end
    if ok then
        after(name, args, r1, r2)
    else
        errors = errors + 1
        local problem = check_error(name, r1)
        if problem then
            bad = bad + 1
            print(string.format("fuzz: bad error from %s: %s", name, problem))
        end
    end
    if calls % 100 == 0 then census() end
    if calls >= BUDGET then done = true end
    return ok, r1
end

fuzz_call = function()
    for _ = 1, 10 do
        if done then return end
        local name = pick_name()
        local args, n = make_args(name)
        if keep_safe(name, args, n) then
            call(name, args, n)
            return
        end
    end
end

---------------------------------------------------------------------------------------------
-- The end of a run

-- Deliberate aborts, each at the end of a run of random calls, inside a callback.
local function some_world()
    for _, w in ipairs(by_kind.World or {}) do
        if pcall(GetTime, w) then return w end
    end
    return E.NewWorld("last world", 10, 14)
end
local fatal_endings = {
    missing_image = function() E.NewSpriteList("no such image.png", {l = 0, r = 1, b = 1, t = 0}) end,
    missing_sound = function() E.PlaySound(false, "no such sound.wav") end,
    pool = function()
        local w = some_world()
        for _ = 1, 20001 do E.NewBody(w, {0, 0}) end
    end,
    outside = function()
        E.NewShape(E.GetStaticBody(some_world()), {1e9, 0}, {l = 0, r = 10, b = 0, t = 10}, "g")
    end,
    uncaught = function() error("an error no one catches") end,
}

-- Called only where no pcall of this script is active, so that a fatal ending is fatal.
local function finish()
    if STATS then
        for where, n in pairs(by_place) do print(string.format("fuzz stats: %d calls from %s", n, where)) end
        for _, name in ipairs(NAMES) do
            print(string.format("fuzz stats: %-24s %6d ok %6d errors", name, ok_by_name[name] or 0,
                                err_by_name[name] or 0))
        end
        local texts = {}
        for text, n in pairs(err_texts) do texts[#texts + 1] = {text, n} end
        table.sort(texts, function(a, b) return a[2] > b[2] or (a[2] == b[2] and a[1] < b[1]) end)
        for _, t in ipairs(texts) do print(string.format("fuzz stats: %6d %s", t[2], t[1])) end
    end
    print(string.format("fuzz: %d calls, %d errors", calls, errors))
    io.stdout:flush()
    if FATAL then
        local ending = fatal_endings[FATAL]
        if not ending then
            print("fuzz: no such FUZZ_FATAL: " .. FATAL)
            os.exit(1)
        end
        ending()
    end
    if bad > 0 then os.exit(1) end
    E.Quit()
end

---------------------------------------------------------------------------------------------
-- The driver: a world whose static body's step function makes calls every step, found again
-- or made anew whenever the calls destroyed it, so that the run never runs out of steps.

local DRIVER = NUM_FUZZ_IDS + 1
local driver_world = nil
local worlds_made = 0
local DRIVER_KEYS = {97, 98, 99, 100, 324}

local function live_world(w)
    return w and What(w) == "World" and pcall(GetTime, w)
end

local function ensure_driver()
    if not live_world(driver_world) then
        driver_world = nil
        for _, w in ipairs(by_kind.World or {}) do
            if live_world(w) then driver_world = w break end
        end
    end
    if not driver_world and slots_taken() < 4 then
        worlds_made = worlds_made + 1
        local ok, w = pcall(E.NewWorld, "driver " .. worlds_made, 10, 14 + worlds_made % 7)
        if ok then
            driver_world = w
            note(w)
        end
    end
    if not driver_world then
        print("fuzz: no world left to step") -- the run cannot go on: a fault of this script
        io.stdout:flush()
        os.exit(1)
    end
    local static_body = E.GetStaticBody(driver_world)
    note(static_body)
    E.__SetStepFunc(static_body, DRIVER, 0)
    E.Resume(driver_world)
    if not E.NextCamera(nil) then note(E.NewCamera(driver_world, nil, nil, nil)) end
    -- Fast motion by thousands or a nearly stopped clock would make a run of frames endless.
    if type(speed) ~= "number" or not (speed > -5 and speed < 9) then
        speed = 1
        E.SetGameSpeed(1)
    end
    if #looping >= 4 then
        for _, h in ipairs(looping) do E.StopSound(h) end
        looping = {}
    end
    if chance(0.05) then
        for _, k in ipairs(DRIVER_KEYS) do E.__BindKey(k, R(NUM_FUZZ_IDS)) end
    end
end

-- Runs `count` calls with the handles of a running callback at hand, after destroying one of
-- `victims` (the object the callback runs for) now and then.
local function callback(what, context, count, victims)
    if done then return finish() end
    local saved, saved_place = ctx, place
    place = what
    ctx = context
    if victims and #victims > 0 and chance(0.15) then
        local args = {pick(victims)}
        if kind_of(args[1]) == "World" and chance(0.9) then args[1] = victims[1] end
        if keep_safe("__Destroy", args, 1) then call("__Destroy", args, 1) end
    end
    for _ = 1, count do fuzz_call() end
    ctx, place = saved, saved_place
    if nesting == 0 and not saved then
        ensure_driver()
        if done then return finish() end
    end
end

-- The function ids the calls hand out: what each does when the engine calls it.
local funcs = eapi.funcs
for i = 1, NUM_FUZZ_IDS do
    funcs[i] = function(a, b, c, d)
        if type(a) == "number" then -- a key binding: key code, pressed
            callback("key binding", nil, R(4), nil)
        elseif type(c) == "userdata" and type(d) == "table" then -- a collision: world, A, B, box
            local body = kind_of(b) == "Shape" and E.GetBody(b) or nil
            callback("collision", {a, b, c}, R(4), {b, c, a, body})
        elseif type(a) == "userdata" then -- a step function: world, object
            callback("step function", {a, b}, R(3) - 1, {b, a})
        else -- a timer
            callback("timer", nil, R(3), nil)
        end
    end
end

-- Every 8 seconds of world time the scene starts again, so that nothing moving at the
-- bounded speeds leaves its world.
local elapsed = 0
funcs[DRIVER] = function(world, static_body)
    local ok, data = pcall(E.GetData, world)
    if ok and type(data) == "table" and type(data.stepSec) == "number" then
        elapsed = elapsed + data.stepSec
    end
    if elapsed > 8 and slots_taken() < 4 and not done then
        elapsed = 0
        call("__Clear", {}, 0)
    end
    callback("driver", {world, static_body}, 12, nil)
end

---------------------------------------------------------------------------------------------
-- Start: the driver world, a burst of calls.

ensure_driver()
for _, k in ipairs(DRIVER_KEYS) do E.__BindKey(k, R(NUM_FUZZ_IDS)) end
census()
for _ = 1, 50 do fuzz_call() end
ensure_driver()
if done then finish() end
print("fuzz: running")
io.stdout:flush()
