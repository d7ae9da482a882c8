-- Kelvara's standard script half: every game ships this file as its "eapi.lua".
--
-- The engine calls scripts back by function id (step functions, timers, collision handlers,
-- key bindings) and never interprets the ids. This file hands the ids out, maps them to Lua
-- functions, and wraps the engine functions that take ids, so that games pass functions:
--
--   eapi.NewTimer(owner, when, fn)      eapi.AddTimer(owner, delay, fn)    eapi.RemoveTimer(timer)
--   eapi.SetStepFunc(obj, fn, afterfn)  eapi.GetStepFunc(obj)
--   eapi.Collide(world, groupA, groupB, fn, priority)
--   eapi.BindKey(key, fn)               eapi.Destroy(...)                  eapi.Clear()
--
-- plus named key codes (eapi.KEY_LEFT, eapi.KEY_a, eapi.MOUSE_LEFT, ...).
--
-- Id bookkeeping. An id lives from the wrapper call that makes it until the engine can no
-- longer call it: a timer's id is released after the timer fires or when it is removed; a
-- step, after-step or collision id when it is replaced or removed; a key's id when no key
-- is bound to it any more. Ids that wrappers made for an object (timers and step functions
-- of a body, camera, parallax plane or world; collision handlers of a world) are released
-- when that object is destroyed through eapi.Destroy, and Clear releases every id. Apart
-- from fired timers and Clear, only ids that wrappers made are released here: ids a game
-- registers itself with FunctionId for the engine's "__" functions stay its own to release. A released id is not handed out again
-- soon: the counter runs up to the largest id the engine keeps before it wraps, so a call
-- the engine had already queued with a released id (a collision handler replaced during
-- the collision pass) finds no function and does nothing.
--
-- Errors. An engine function called by a wrapper fails the way it does when a game calls it
-- directly: the message carries the position of the game's line that called the wrapper,
-- and an argument error names the wrapper.

local eapi = eapi

-- The engine's own functions, captured before a game can replace any of them.
local raw = {}
for _, name in ipairs({"__NewTimer", "RemoveTimer", "__SetStepFunc", "__GetStepFunc", "__Collide",
                       "__BindKey", "GetKeyBindings", "__Destroy", "__Clear", "What", "GetWorld",
                       "GetTime", "__SetSoundStopCallback", "__SetChannelHaltCallback"}) do
    raw[name] = eapi[name]
end

---------------------------------------------------------------------------------------------
-- Errors positioned at the game's line

local this_file = debug.getinfo(1, "S").source

-- The position of the nearest caller outside this file, written as the engine writes
-- positions ("chunk:line: "), or "" when that caller is not a script function.
local function caller_position()
    local level = 2
    while true do
        local info = debug.getinfo(level, "Sl")
        if not info then return "" end
        if info.source ~= this_file and info.what ~= "tail" then
            if info.currentline > 0 then
                return info.short_src .. ":" .. info.currentline .. ": "
            end
            return ""
        end
        level = level + 1
    end
end

-- An error message raised by an engine function that this file called through pcall (so the
-- engine saw no script position), rewritten as if the game had made the call: engine checks
-- get the position twice, "pos[Lua] pos...", other messages once; an argument error names
-- the wrapper (and, where given, the wrapper's argument number).
local function relocate(name, msg, argno)
    if type(msg) ~= "string" then return msg end
    local pos = caller_position()
    if msg:sub(1, 6) == "[Lua] " then
        return pos .. "[Lua] " .. pos .. msg:sub(7)
    end
    msg = msg:gsub("^bad argument #(%d+) to '%?'", function(n)
        return "bad argument #" .. (argno or n) .. " to '" .. name .. "'"
    end)
    return pos .. msg
end

-- Calls engine function f; on failure returns false and the relocated message.
local function try(name, f, ...)
    local ok, a, b = pcall(f, ...)
    if ok then return true, a, b end
    return false, relocate(name, a)
end

-- Calls engine function f and returns its results; its error is raised relocated.
local function call(name, f, ...)
    local ok, a, b = try(name, f, ...)
    if not ok then error(a, 0) end
    return a, b
end

local function check_function(fn, argno, name, optional)
    if type(fn) == "function" or (optional and fn == nil) then return end
    error(caller_position() .. "bad argument #" .. argno .. " to '" .. name .. "' (function"
          .. (optional and " or nil" or "") .. " expected, got " .. type(fn) .. ")", 0)
end

local function check_number(v, argno, name)
    if type(v) == "number" then return end
    error(caller_position() .. "bad argument #" .. argno .. " to '" .. name
          .. "' (number expected, got " .. type(v) .. ")", 0)
end

---------------------------------------------------------------------------------------------
-- Function ids

local ID_MAX = 2147483647  -- the engine keeps ids in C ints
local KEYS = {}            -- the holder of every id bound to a key

local funcs       -- id -> function
local count       -- number of ids in use
local holder      -- id -> object whose end releases the id (or KEYS)
local held        -- object -> {[id] = true}, the ids it holds
local home        -- object -> its world, or false when no engine function tells (parallax planes)
local timer_of    -- id -> timer handle, for timers made by NewTimer and AddTimer
local timer_id    -- timer handle -> id
local handlers    -- world -> group A -> group B -> collision handler id

local function reset()
    funcs, count, holder, held, home = {}, 0, {}, {}, {}
    timer_of, timer_id, handlers = {}, {}, {}
end
reset()
local last_id = 0 -- kept across Clear, so that ids stay distinct from the ones just released

local function new_id(fn)
    local id = last_id
    repeat
        id = id < ID_MAX and id + 1 or 1
    until funcs[id] == nil
    last_id = id
    funcs[id] = fn
    count = count + 1
    return id
end

local function release(id)
    if id == nil or funcs[id] == nil then return end
    funcs[id] = nil
    count = count - 1
    local obj = holder[id]
    if obj then
        holder[id] = nil
        local set = held[obj]
        set[id] = nil
        if next(set) == nil then
            held[obj] = nil
            home[obj] = nil
        end
    end
    local timer = timer_of[id]
    if timer then
        timer_of[id] = nil
        if timer_id[timer] == id then timer_id[timer] = nil end
    end
end

local function home_of(obj)
    if obj == KEYS then return false end
    local kind = raw.What(obj)
    if kind == "World" then return obj end
    if kind == "Body" or kind == "Camera" then return raw.GetWorld(obj) end
    return false
end

-- Ties a live id to the object whose end releases it.
local function hold(id, obj)
    holder[id] = obj
    local set = held[obj]
    if not set then
        set = {}
        held[obj] = set
        home[obj] = home_of(obj)
    end
    set[id] = true
end

local function drop(obj)
    local set = held[obj]
    if not set then return end
    for id in pairs(set) do release(id) end
end

-- A destroyed world takes with it its timers and handlers, its bodies, cameras and parallax
-- planes; planes, whose world no engine function reports, are recognised as destroyed records.
local function forget_world(world)
    handlers[world] = nil
    for obj in pairs(held) do
        if obj ~= KEYS and (obj == world or home[obj] == world
                            or raw.What(obj) == "(destroyed?)") then
            drop(obj)
        end
    end
end

-- Releases the key ids that no key is bound to any more.
local function sweep_keys()
    local set = held[KEYS]
    if not set then return end
    local bound = {}
    for _, id in pairs(raw.GetKeyBindings()) do bound[id] = true end
    for id in pairs(set) do
        if not bound[id] then release(id) end
    end
end

function eapi.__CallFunc(id, once, ...)
    local fn = funcs[id]
    if once then release(id) end
    if fn then return fn(...) end
end

function eapi.__ExecuteKeyBinding(id, key, pressed)
    local fn = funcs[id]
    if fn then return fn(key, pressed) end
end

function eapi.FunctionId(fn)
    check_function(fn, 1, "FunctionId")
    return new_id(fn)
end

function eapi.ReleaseFunctionId(id)
    release(id)
end

function eapi.GetFunction(id)
    return funcs[id]
end

function eapi.CountFunctionIds()
    return count
end

---------------------------------------------------------------------------------------------
-- Wrappers of the engine functions that take ids

local function arm_timer(name, owner, when, fn)
    local id = new_id(fn)
    local ok, timer = try(name, raw.__NewTimer, owner, when, id)
    if not ok then
        release(id)
        error(timer, 0)
    end
    hold(id, owner)
    -- A slot the engine reuses no longer holds the id this file last saw in it.
    local stale = timer_id[timer]
    if stale and stale ~= id and holder[stale] == owner then release(stale) end
    timer_of[id] = timer
    timer_id[timer] = id
    return timer
end

function eapi.NewTimer(owner, when, fn)
    check_function(fn, 3, "NewTimer")
    return arm_timer("NewTimer", owner, when, fn)
end

function eapi.AddTimer(owner, delay, fn)
    check_number(delay, 2, "AddTimer")
    check_function(fn, 3, "AddTimer")
    local now = call("AddTimer", raw.GetTime, owner)
    return arm_timer("AddTimer", owner, now + delay, fn)
end

function eapi.RemoveTimer(...)
    call("RemoveTimer", raw.RemoveTimer, ...)
    release(timer_id[(...)])
end

function eapi.SetStepFunc(obj, fn, afterfn)
    check_function(fn, 2, "SetStepFunc", true)
    check_function(afterfn, 3, "SetStepFunc", true)
    local old_step, old_after = call("SetStepFunc", raw.__GetStepFunc, obj)
    local step_id = fn and new_id(fn) or 0
    local after_id = afterfn and new_id(afterfn) or 0
    local ok, err = try("SetStepFunc", raw.__SetStepFunc, obj, step_id, after_id)
    if not ok then
        release(step_id)
        release(after_id)
        error(err, 0)
    end
    if fn then hold(step_id, obj) end
    if afterfn then hold(after_id, obj) end
    for _, old in ipairs({old_step, old_after}) do
        if holder[old] == obj then release(old) end
    end
end

function eapi.GetStepFunc(obj)
    local step_id, after_id = call("GetStepFunc", raw.__GetStepFunc, obj)
    return funcs[step_id], funcs[after_id]
end

function eapi.Collide(world, group_a, group_b, fn, priority)
    check_function(fn, 4, "Collide", true)
    local id = fn and new_id(fn) or 0
    local ok, err = try("Collide", raw.__Collide, world, group_a, group_b, id, priority or 0)
    if not ok then
        release(id)
        error(err, 0)
    end
    local by_a = handlers[world] or {}
    handlers[world] = by_a
    local by_b = by_a[group_a] or {}
    by_a[group_a] = by_b
    local old = by_b[group_b]
    if fn then
        hold(id, world)
        by_b[group_b] = id
    else
        by_b[group_b] = nil
    end
    if holder[old] == world then release(old) end
end

function eapi.BindKey(key, fn)
    check_function(fn, 2, "BindKey", true)
    local id = fn and new_id(fn) or 0
    local ok, err = try("BindKey", raw.__BindKey, key, id)
    if not ok then
        release(id)
        error(err, 0)
    end
    if fn then hold(id, KEYS) end
    sweep_keys()
end

function eapi.Destroy(...)
    for i = 1, select("#", ...) do
        local obj = select(i, ...)
        local ok, err = pcall(raw.__Destroy, obj)
        if not ok then error(relocate("Destroy", err, i), 0) end
        -- A destroyed world keeps its record, marked, until the end of the frame.
        if raw.What(obj) == "World" then
            forget_world(obj)
        else
            drop(obj)
        end
    end
end

function eapi.Clear()
    call("Clear", raw.__Clear)
    reset()
end

-- The engine never reports the end of a sound; the callback is accepted and never called.
function eapi.SetSoundStopCallback(fn)
    check_function(fn, 1, "SetSoundStopCallback", true)
    local f = raw.__SetSoundStopCallback or raw.__SetChannelHaltCallback
    if f then f(fn) end
end

---------------------------------------------------------------------------------------------
-- Key codes: keyboard keys by their names, mouse buttons, joystick buttons and axes

local key_names = {}

local function key(name, code)
    eapi[name] = code
    key_names[code] = name
end

for _, k in ipairs({
    {"BACKSPACE", 8}, {"TAB", 9}, {"CLEAR", 12}, {"RETURN", 13}, {"PAUSE", 19}, {"ESCAPE", 27},
    {"SPACE", 32}, {"EXCLAIM", 33}, {"QUOTEDBL", 34}, {"HASH", 35}, {"DOLLAR", 36},
    {"AMPERSAND", 38}, {"QUOTE", 39}, {"LEFTPAREN", 40}, {"RIGHTPAREN", 41}, {"ASTERISK", 42},
    {"PLUS", 43}, {"COMMA", 44}, {"MINUS", 45}, {"PERIOD", 46}, {"SLASH", 47}, {"COLON", 58},
    {"SEMICOLON", 59}, {"LESS", 60}, {"EQUALS", 61}, {"GREATER", 62}, {"QUESTION", 63},
    {"AT", 64}, {"LEFTBRACKET", 91}, {"BACKSLASH", 92}, {"RIGHTBRACKET", 93}, {"CARET", 94},
    {"UNDERSCORE", 95}, {"BACKQUOTE", 96}, {"DELETE", 127},
    {"KP_PERIOD", 266}, {"KP_DIVIDE", 267}, {"KP_MULTIPLY", 268}, {"KP_MINUS", 269},
    {"KP_PLUS", 270}, {"KP_ENTER", 271}, {"KP_EQUALS", 272},
    {"UP", 273}, {"DOWN", 274}, {"RIGHT", 275}, {"LEFT", 276}, {"INSERT", 277}, {"HOME", 278},
    {"END", 279}, {"PAGEUP", 280}, {"PAGEDOWN", 281},
    {"NUMLOCK", 300}, {"CAPSLOCK", 301}, {"SCROLLOCK", 302}, {"RSHIFT", 303}, {"LSHIFT", 304},
    {"RCTRL", 305}, {"LCTRL", 306}, {"RALT", 307}, {"LALT", 308}, {"RMETA", 309},
    {"LMETA", 310}, {"LSUPER", 311}, {"RSUPER", 312}, {"MODE", 313}, {"COMPOSE", 314},
    {"HELP", 315}, {"PRINT", 316}, {"SYSREQ", 317}, {"BREAK", 318}, {"MENU", 319},
    {"POWER", 320}, {"EURO", 321}, {"UNDO", 322},
}) do
    key("KEY_" .. k[1], k[2])
end
for i = 0, 9 do
    key("KEY_" .. i, 48 + i)
    key("KEY_KP" .. i, 256 + i)
end
for c = string.byte("a"), string.byte("z") do key("KEY_" .. string.char(c), c) end
for i = 1, 15 do key("KEY_F" .. i, 281 + i) end
for i = 0, 95 do key("KEY_WORLD_" .. i, 160 + i) end

local MOUSE_BASE, JOY_BUTTON_BASE, JOY_AXIS_BASE = 323, 423, 523
key("MOUSE_LEFT", MOUSE_BASE + 1)
key("MOUSE_MIDDLE", MOUSE_BASE + 2)
key("MOUSE_RIGHT", MOUSE_BASE + 3)
key("MOUSE_WHEEL_UP", MOUSE_BASE + 4)
key("MOUSE_WHEEL_DOWN", MOUSE_BASE + 5)

local function whole_in(v, lo, hi)
    return type(v) == "number" and v % 1 == 0 and v >= lo and v <= hi
end

function eapi.JoyButtonKey(button)
    if not whole_in(button, 0, 99) then
        error(caller_position() .. "bad argument #1 to 'JoyButtonKey' (joystick button 0 to 99 "
              .. "expected, got " .. tostring(button) .. ")", 0)
    end
    return JOY_BUTTON_BASE + button
end

function eapi.JoyAxisKey(axis, positive)
    if not whole_in(axis, 0, 7) then
        error(caller_position() .. "bad argument #1 to 'JoyAxisKey' (joystick axis 0 to 7 "
              .. "expected, got " .. tostring(axis) .. ")", 0)
    end
    return JOY_AXIS_BASE + 2 * axis + (positive and 1 or 0)
end

function eapi.KeyName(code)
    local name = key_names[code]
    if name or not whole_in(code, 1, JOY_AXIS_BASE + 15) then return name end
    if code > JOY_AXIS_BASE - 1 then
        local n = code - JOY_AXIS_BASE
        return "JOY_AXIS_" .. math.floor(n / 2) .. (n % 2 == 1 and "+" or "-")
    elseif code > JOY_BUTTON_BASE - 1 then
        return "JOY_BUTTON_" .. (code - JOY_BUTTON_BASE)
    elseif code > MOUSE_BASE then
        return "MOUSE_BUTTON_" .. (code - MOUSE_BASE)
    end
    return nil
end

---------------------------------------------------------------------------------------------
-- Other named values

-- Screen transitions of FadeFramebuffer.
eapi.CROSSFADE, eapi.SLIDE_LEFT, eapi.SLIDE_RIGHT, eapi.ZOOM_IN, eapi.ZOOM_OUT = 1, 2, 3, 4, 5

-- The shape flag the engine sets on both shapes of every collision it reports (CheckFlags).
eapi.SHAPE_FLAG_INTERSECT = 1
