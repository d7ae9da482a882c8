-- The smallest script half the engine accepts: function ids map to functions kept here.
local funcs = {}
local next_id = 1

function eapi.register(f)
    local id = next_id
    next_id = next_id + 1
    funcs[id] = f
    return id
end

eapi.__CallFunc = function(id, once, ...)
    local f = funcs[id]
    if once then funcs[id] = nil end
    if f then return f(...) end
end

eapi.__ExecuteKeyBinding = function(id, key, pressed)
    local f = funcs[id]
    if f then return f(key, pressed) end
end
