// Worlds: independent fixed-step simulations, with their collision groups and handlers.
#pragma once

#include <cstdint>

#include "common.h"

struct lua_State;

struct Group {
    int objtype;
};

struct World {
    int objtype;
    uint64_t next_step_time; // game time (ms) at which the next step is due
    unsigned int step_ms;    // step length in ms
    int paused;
    int virgin;              // never stepped yet
    int killme;              // marked for destruction; freed at the end of the frame
};

extern World* worlds[WORLDS_MAX];

void world_step(World* world, lua_State* L, int first_step);
void world_free(World* world);
