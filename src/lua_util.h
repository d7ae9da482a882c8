// Conversions between script tables and engine values, and the script check helpers.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "log.h"

// A failed script check: the log line naming the engine module and line, then the
// script error with the caller's position in front (luaL_error adds it once more).
// Lua's formatter knows no %i: texts use %d for integers.
#define L_CHECK_FAIL(L, module, fmt, ...)                                            \
    do {                                                                             \
        log_msg("Assertion failed in %s:%d", module, __LINE__);                      \
        luaL_where(L, 1);                                                            \
        luaL_error(L, fmt, lua_tostring(L, -1) __VA_OPT__(, ) __VA_ARGS__);          \
    } while (0)

// Script assertion: "[Lua] <where>Assertion (<cond>) failed: <text>".
#define L_ASSERT_TEXT(L, module, cond, cond_text, fmt, ...)                                   \
    do {                                                                                      \
        if (!(cond))                                                                          \
            L_CHECK_FAIL(L, module, "[Lua] %sAssertion (%s) failed: " fmt,                    \
                         cond_text __VA_OPT__(, ) __VA_ARGS__);                               \
    } while (0)

#define L_ASSERT(L, module, cond, fmt, ...) \
    L_ASSERT_TEXT(L, module, cond, #cond, fmt __VA_OPT__(, ) __VA_ARGS__)

int L_absindex(lua_State* L, int index);
void L_getstk_color(lua_State* L, int index, float out[4]);
