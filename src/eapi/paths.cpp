// Script functions for paths.
#include "eapi_internal.h"

// Placeholders until paths can be bound to bodies: any arguments, nothing created, no values.
int eapi_NewPath(lua_State*) { return 0; }
int eapi_BindToPath(lua_State*) { return 0; }
