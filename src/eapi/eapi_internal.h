// Shared by the script function families: the check helpers and the function prototypes.
#pragma once

#include "eapi.h"
#include "lua_util.h"

// Every check of a script function logs this module name with its line.
static constexpr const char* EAPI_MODULE = "src/eapi";

#define EAPI_ASSERT(cond, fmt, ...) L_ASSERT(L, EAPI_MODULE, cond, fmt __VA_OPT__(, ) __VA_ARGS__)

int eapi_Dummy(lua_State* L);
