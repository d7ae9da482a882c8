-- Checks for test games: each prints an ok / not ok line; done() prints the totals and quits.
-- Test games load it at the end of their eapi.lua, so it is there for every entry script.
local passed, failed = 0, 0

-- A function id for the engine's "__" functions, from the standard script half's ids.
function eapi.register(f)
    return eapi.FunctionId(f)
end

function ok(cond, name, detail)
    if cond then
        passed = passed + 1
        print("ok - " .. name)
    else
        failed = failed + 1
        print("not ok - " .. name .. (detail and (": " .. tostring(detail)) or ""))
    end
    return cond
end

function eq(got, want, name)
    return ok(got == want, name, "got " .. tostring(got) .. ", want " .. tostring(want))
end

function near(got, want, name, eps)
    eps = eps or 1e-9
    return ok(type(got) == "number" and math.abs(got - want) <= eps, name,
              "got " .. tostring(got) .. ", want " .. tostring(want))
end

-- The message of the error f raises, or nil when it raises none.
function catch(f, ...)
    local good, msg = pcall(f, ...)
    if good then return nil end
    return msg
end

-- An engine check: "<pos>[Lua] <pos><text>" with the caller's position twice.
function expect_error(name, f, text)
    local msg = catch(f)
    if not msg then return ok(false, name, "no error raised") end
    local pos = msg:match("^(.-:%d+: )")
    return ok(pos ~= nil and msg == pos .. "[Lua] " .. pos .. text, name, msg)
end

-- A plain error: "<pos><text>".
function expect_plain_error(name, f, text)
    local msg = catch(f)
    if not msg then return ok(false, name, "no error raised") end
    local pos = msg:match("^(.-:%d+: )")
    return ok(pos ~= nil and msg == pos .. text, name, msg)
end

-- Any error whose message contains text literally (the script library's own errors).
function expect_error_containing(name, f, text)
    local msg = catch(f)
    if not msg then return ok(false, name, "no error raised") end
    return ok(msg:find(text, 1, true) ~= nil, name, msg)
end

function done()
    print(string.format("%d passed, %d failed", passed, failed))
    io.stdout:flush()
    eapi.Quit()
end
