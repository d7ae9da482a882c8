-- The soak game's own script half: a function id is an index into eapi.funcs.
eapi.funcs = {}

function eapi.__CallFunc(id, once, ...)
    local f = eapi.funcs[id]
    if f then return f(...) end
end

function eapi.__ExecuteKeyBinding(id, key, pressed)
    local f = eapi.funcs[id]
    if f then return f(key, pressed) end
end
