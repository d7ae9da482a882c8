// Script functions that create worlds, bodies and shapes, and pause or resume worlds.
#include <cstring>

#include "app.h"
#include "audio.h"
#include "config.h"
#include "eapi_internal.h"
#include "kelvara.h"
#include "mem.h"
#include "world.h"

// A world marked killme does not block its name, because the name check skips it. Its slot is
// still non-null, though, so the free-slot search below passes over it.
int eapi_NewWorld(lua_State* L)
{
    CHECK_ARGC(3);
    luaL_checktype(L, 1, LUA_TSTRING);
    luaL_checktype(L, 2, LUA_TNUMBER);
    luaL_checktype(L, 3, LUA_TNUMBER);
    const char* name = lua_tostring(L, 1);
    EAPI_ASSERT(strlen(name) < WORLD_NAME_LENGTH, "World name maximum length (%d) exceeded.",
                WORLD_NAME_LENGTH - 1);
    for (World* w : worlds)
        if (w && !w->killme && strcmp(w->name, name) == 0)
            PLAIN_ERROR("World with name '%s' already exists.", name);
    int step_duration = eapi_int_arg(L, 2);
    EAPI_ASSERT(step_duration > 0, "World step duration must be positive.");
    // A step must fit in one second: the world's schedule counts whole milliseconds below it.
    EAPI_ASSERT(step_duration < 1000, "World step duration must be below 1000 ms.");
    int tree_depth = eapi_int_arg(L, 3);
    EAPI_ASSERT(tree_depth > 0 && tree_depth < 21, "quadTreeDepth should fall within range [1, 20].");
    int i = 0;
    while (i < WORLDS_MAX && worlds[i])
        i++;
    EAPI_ASSERT(i != WORLDS_MAX, "Too many worlds.");
    // The duration and depth are known to be positive here, so the unsigned casts keep their
    // values.
    worlds[i] = world_new(name, static_cast<unsigned int>(step_duration),
                          static_cast<unsigned int>(tree_depth));
    lua_pushlightuserdata(L, worlds[i]);
    return 1;
}

// Shared by Pause and Resume. The audio call comes first and the flag is stored after it. The
// current state is not checked, so pausing a world that is already paused calls audio_pause_group
// again.
static int pause_or_resume(lua_State* L, int paused)
{
    CHECK_ARGC(1);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);
    if (paused)
        audio_pause_group(world);
    else
        audio_resume_group(world);
    world->paused = paused;
    return 0;
}

int eapi_Pause(lua_State* L) { return pause_or_resume(L, 1); }

int eapi_Resume(lua_State* L) { return pause_or_resume(L, 0); }

// The body is placed at the position read from the table and starts with BODY_FLAG_SLEEP.
int eapi_NewBody(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TTABLE);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);
    vect_f pos = L_getstk_vect_f(L, 2);
    lua_pushlightuserdata(L, body_new(world, pos, BODY_FLAG_SLEEP));
    return 1;
}

// Parses a shape specification into a scratch record; the caller copies it into a pool
// record only once every check has passed, so a refused call leaves nothing behind.
static void read_shape_spec(lua_State* L, int index, vect_i offset, Shape* s)
{
    shape_init(s);
    L_StatusCode rc = L_getstk_shape(L, index, offset, s);
    EAPI_ASSERT(rc == L_OK, "Couldn't create shape: %s", L_statstr(rc));
}

// Argument 2 is an offset, or nil for (0, 0); argument 3 is the shape table and 4 the group name.
// The type tag is saved before the tables are read so that it can be compared afterwards.
int eapi_NewShape(lua_State* L)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n == 4, "Invalid number of arguments.");
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 3, LUA_TTABLE);
    luaL_checktype(L, 4, LUA_TSTRING);
    CHECK_ANY(obj, 1);
    int tag = *obj;
    Body* body = nullptr;
    switch (tag) {
    case OBJTYPE_BODY: body = reinterpret_cast<Body*>(obj); break;
    case OBJTYPE_CAMERA: body = &reinterpret_cast<Camera*>(obj)->body; break;
    default: PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(tag));
    }
    vect_i offset = {0, 0};
    if (!lua_isnil(L, 2))
        offset = L_getstk_vect_i(L, 2);

    Shape spec;
    read_shape_spec(L, 3, offset, &spec);
    if (*obj != tag) // destroyed by a metamethod of the offset or the shape table
        PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(*obj));

    const char* name = lua_tostring(L, 4);
    GroupStatus status;
    // The group is looked up only after the spec has parsed, and shape_new runs only after the
    // group is accepted, so every refusal comes before a pool record is taken.
    Group* group = world_get_group(body->world, name, &status);
    EAPI_ASSERT_TEXT(status != GROUP_NAME_TOO_LONG, "strlen(name) < WORLD_GROUPNAME_LENGTH",
                     "Group name '%s' is too long", name);
    EAPI_ASSERT_TEXT(status != GROUP_TOO_MANY, "group->id < WORLD_HANDLERS_MAX",
                     "Too many shape groups (%d).", static_cast<int>(body->world->next_group_id));

    Shape* s = shape_new();
    s->shape_type = spec.shape_type;
    s->shape = spec.shape;
    s->body = body;
    s->group = group->id;
    s->color = config.defaultShapeColor;
    list_append(&body->shapes, s);
    // The box is computed from the body's current position; qtree_add then puts the shape into the
    // world's shape tree.
    s->go.bb = shape_box(s, body->pos);
    qtree_add(&body->world->shape_tree, &s->go);
    lua_pushlightuserdata(L, s);
    return 1;
}

// Parses the table with offset (0, 0) into a local record and creates nothing. A table that fails
// to parse gives false, not a script error.
int eapi_IsValidShape(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TTABLE);
    Shape spec;
    shape_init(&spec);
    lua_pushboolean(L, L_getstk_shape(L, 1, vect_i{0, 0}, &spec) == L_OK);
    return 1;
}
