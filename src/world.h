// Worlds: independent fixed-step simulations, with their collision groups and handlers.
#pragma once

#include <cstdint>

#include <uthash.h>

#include "common.h"
#include "physics.h"
#include "qtree.h"

struct lua_State;
struct Parallax;

constexpr int WORLD_NAME_LENGTH = 50;
constexpr int WORLD_GROUPNAME_LENGTH = 50;
constexpr int WORLD_HANDLERS_MAX = 200;
constexpr int WORLD_TIMERS_MAX = 5;
constexpr int WORLD_PARALLAX_MAX = 300;

struct Group {
    char name[WORLD_GROUPNAME_LENGTH];
    unsigned int id; // 1 to 199
    UT_hash_handle hh;
};

struct Handler {
    unsigned int func_id; // 0: none
    int priority;
};

struct World {
    int objtype;
    char name[WORLD_NAME_LENGTH];
    float bg_color[4];
    unsigned int step;       // steps taken
    unsigned int step_ms;    // 1 to 999
    double step_sec;
    uint64_t next_step_time; // game time (ms) at which the next step is due
    int paused;
    Body static_body;
    Body* bodies;
    QTree tile_tree;
    QTree shape_tree;
    Timer timers[WORLD_TIMERS_MAX];
    Parallax* px_planes[WORLD_PARALLAX_MAX];
    unsigned int next_group_id;
    Group* groups;
    Handler collision_map[WORLD_HANDLERS_MAX][WORLD_HANDLERS_MAX];
    int killme;              // being destroyed; freed at the end of the frame
    int virgin;              // never stepped yet
};

extern World* worlds[WORLDS_MAX];
extern unsigned int iter_body_count;

World* world_new(const char* name, unsigned int step_ms, unsigned int tree_depth);
void world_free(World* world);
void world_clear(World* world);
void world_add_body(World* world, Body* body);
void world_remove_body(World* world, Body* body);
Timer* world_add_timer(World* world, double when, unsigned int func_id);
void world_step(World* world, lua_State* L, int first_step);
// One frame of stepping: every live world takes the steps game_time has made due (none
// while paused), with `between_steps` run after each step taken.
void worlds_step_frame(lua_State* L, void (*between_steps)());
// End of a frame: frees dying worlds and gives a never-stepped world its first step.
void worlds_settle(lua_State* L);

// World time in seconds: steps taken times the step length.
inline double world_time(const World* world) { return world->step * world->step_sec; }

// The group of that name, made when missing; null, with the reason in *status, when the
// name is too long or the world has no id left.
enum GroupStatus { GROUP_OK, GROUP_NAME_TOO_LONG, GROUP_TOO_MANY };
Group* world_get_group(World* world, const char* name, GroupStatus* status);

// The bodies taking part in the step being run (entries blanked by destruction are null).
Body* const* world_iter_bodies(unsigned int* count);

// The collision pass of a world step.
void resolve_collisions(World* world, lua_State* L);
