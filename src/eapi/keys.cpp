// Script functions of the key binding table.
#include "app.h"
#include "eapi_internal.h"
#include "geometry.h"
#include "input.h"

// The key check of __BindKey, shared by SetKeyBindings so that no key reaches outside the table.
#define CHECK_KEY(key) \
    EAPI_ASSERT(key > SDLK_FIRST && key < SDLK_LAST + EXTRA_KEYBIND, "Invalid key (%d).", key)
#define CHECK_FUNC_ID(func_id) \
    EAPI_ASSERT(func_id >= 0, "Function ID must not be negative (func_id: %d).", func_id)

int eapi___BindKey(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TNUMBER);
    luaL_checktype(L, 2, LUA_TNUMBER);
    int key = trunc_int(lua_tonumber(L, 1));
    int func_id = trunc_int(lua_tonumber(L, 2));
    CHECK_KEY(key);
    CHECK_FUNC_ID(func_id);
    key_bind[key] = static_cast<unsigned int>(func_id);
    return 0;
}

int eapi_GetKeyBindings(lua_State* L)
{
    CHECK_ARGC(0);
    lua_newtable(L);
    for (int code = 0; code < KEY_CODES; code++) {
        if (key_bind[code]) {
            lua_pushinteger(L, static_cast<lua_Integer>(key_bind[code]));
            lua_rawseti(L, -2, code);
        }
    }
    return 1;
}

int eapi_SetKeyBindings(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TTABLE);
    key_bindings_clear();
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        EAPI_ASSERT(lua_isnumber(L, -2) && lua_isnumber(L, -1),
                    "bindingTable must contain only integer keys and values.");
        int key = trunc_int(lua_tonumber(L, -2)); // lua_tonumber leaves a string key as it is
        int func_id = trunc_int(lua_tonumber(L, -1));
        CHECK_KEY(key);
        CHECK_FUNC_ID(func_id);
        key_bind[key] = static_cast<unsigned int>(func_id);
        lua_pop(L, 1);
    }
    return 0;
}
