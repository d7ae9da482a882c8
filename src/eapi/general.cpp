// General script functions: game control, state switches, logging and randomness.
#include <cmath>
#include <cstdlib>

#include "eapi_internal.h"
#include "geometry.h"

int eapi_int_arg(lua_State* L, int index) { return trunc_int(luaL_checknumber(L, index)); }

// Stands in for the sound functions when the engine runs without audio.
int eapi___Dummy(lua_State*) { return 0; }

int eapi_What(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    lua_pushstring(L, L_objtype_name(*obj));
    return 1;
}

int eapi_Quit(lua_State* L)
{
    CHECK_ARGC(0);
    exit(0);
}
