// General script functions: game control, state switches, logging and randomness.
#include "eapi_internal.h"

// Stands in for the sound functions when the engine runs without audio.
int eapi_Dummy(lua_State*) { return 0; }
