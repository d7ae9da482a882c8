#include "lua_util.h"

int L_absindex(lua_State* L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

void L_getstk_color(lua_State* L, int index, float out[4])
{
    index = L_absindex(L, index);
    lua_getfield(L, index, "r");
    lua_getfield(L, index, "g");
    lua_getfield(L, index, "b");
    lua_getfield(L, index, "a");
    out[0] = static_cast<float>(lua_tonumber(L, -4));
    out[1] = static_cast<float>(lua_tonumber(L, -3));
    out[2] = static_cast<float>(lua_tonumber(L, -2));
    out[3] = lua_isnil(L, -1) ? 1.0f : static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 4);
}
