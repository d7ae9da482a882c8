#include "world.h"

World* worlds[WORLDS_MAX];

void world_step(World*, lua_State*, int) {}

void world_free(World*) {}
