// Every call into scripts is protected by the engine's message handler; an error raised
// there has nowhere to go back to, so it ends the program after its log line.
#include "callback.h"

#include "eapi.h"
#include "log.h"
#include "lua_util.h"

// Runs the function and its nargs arguments on top of the stack with no results kept, so a
// successful call leaves the stack as it was before the function was pushed.
static void call(lua_State* L, int nargs)
{
    if (lua_pcall(L, nargs, 0, errfunc_index) != 0)
        fatal_error("[Lua] %s", lua_tostring(L, -1));
}

void run_script_file(lua_State* L, const char* filename)
{
    // Loading runs no script code, so a syntax or file error skips the message handler and is
    // reported with the loader's own message.
    if (luaL_loadfile(L, filename) != 0)
        fatal_error("[Lua] %s", lua_tostring(L, -1));
    call(L, 0);
}

void call_key_binding(lua_State* L, unsigned int func_id, int code, bool pressed)
{
    // The callback is copied from its fixed slot, so the slot still holds it for the next call.
    lua_pushvalue(L, keyfunc_index);
    lua_pushinteger(L, static_cast<lua_Integer>(func_id));
    lua_pushinteger(L, code);
    lua_pushboolean(L, pressed);
    call(L, 3);
}

void call_step_func(lua_State* L, int func_id, World* world, void* object)
{
    lua_pushvalue(L, callfunc_index);
    lua_pushinteger(L, func_id);
    // The flag is false for step and collision calls and true for both timer calls.
    lua_pushboolean(L, 0);
    lua_pushlightuserdata(L, world);
    lua_pushlightuserdata(L, object);
    call(L, 4);
}

void call_world_timer(lua_State* L, int func_id)
{
    lua_pushvalue(L, callfunc_index);
    lua_pushinteger(L, func_id);
    lua_pushboolean(L, 1);
    call(L, 2);
}

void call_body_timer(lua_State* L, int func_id)
{
    lua_getfield(L, eapi_index, "__CallFunc");
    // The field is read again on every call, so a script may replace eapi.__CallFunc, but only
    // with another function.
    if (!lua_isfunction(L, -1))
        fatal_error("eapi.__CallFunc must stay a function: body timers call it (found %s).",
                    luaL_typename(L, -1));
    lua_pushinteger(L, func_id);
    lua_pushboolean(L, 1);
    call(L, 2);
}

void call_collision(lua_State* L, int func_id, World* world, void* shape_a, void* shape_b, BB resolve)
{
    lua_pushvalue(L, callfunc_index);
    lua_pushinteger(L, func_id);
    lua_pushboolean(L, 0);
    lua_pushlightuserdata(L, world);
    lua_pushlightuserdata(L, shape_a);
    lua_pushlightuserdata(L, shape_b);
    // The resolution box goes out as one value, the sixth argument.
    L_push_BB(L, resolve);
    call(L, 6);
}
