// The script interface: the `eapi` table, the main script state and its fixed stack slots.
#pragma once

struct lua_State;

extern lua_State* L;
extern int errfunc_index, eapi_index, callfunc_index, keyfunc_index;

// Message handler of every protected call into scripts.
int error_handler(lua_State* L);

// Fills `eapi`, then runs "eapi.lua".
void eapi_register(lua_State* L, int audio_enabled);

// Checks that "eapi.lua" left both callbacks, then keeps them in stack slots 3 and 4.
void eapi_fetch_callbacks(lua_State* L);

const char* L_objtype_name(int tag);
