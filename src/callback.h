// Calls from the engine into the game's scripts through function ids.
#pragma once

#include "geometry.h"

struct lua_State;
struct World;

// Loads and runs one of the game's script files, protected like every call into scripts.
void run_script_file(lua_State* L, const char* filename);
// eapi.__ExecuteKeyBinding(func_id, code, pressed): key bindings.
void call_key_binding(lua_State* L, unsigned int func_id, int code, bool pressed);
// eapi.__CallFunc(func_id, false, world, object): body step and after-step functions.
void call_step_func(lua_State* L, int func_id, World* world, void* object);
// eapi.__CallFunc(func_id, true) through the function captured at start-up: world timers.
void call_world_timer(lua_State* L, int func_id);
// The same through the current value of eapi.__CallFunc: body timers.
void call_body_timer(lua_State* L, int func_id);
// eapi.__CallFunc(func_id, false, world, shape_a, shape_b, resolution): collision handlers.
void call_collision(lua_State* L, int func_id, World* world, void* shape_a, void* shape_b, BB resolve);
