// Script functions that attach behaviour to the simulation: timers, step functions,
// collision handlers between groups, and the parent/children links of bodies.
#include <cstring>

#include "eapi_internal.h"
#include "kelvara.h"
#include "physics.h"
#include "world.h"

// Returns the index of the first slot whose func_id is 0, which is what marks a slot as free, or
// count when all are taken, so callers compare the result with the array size. For example,
// func_ids {5, 0, 7} with count 3 give 1.
static int free_timer_slot(const Timer* timers, int count)
{
    int i = 0;
    while (i < count && timers[i].func_id != 0)
        i++;
    return i;
}

// Camera timers go through the camera's embedded body, so cameras and bodies share the same
// BODY_TIMERS_MAX slots; the camera flag only changes the wording of the full-slots error. Both
// checks run before body_add_timer, so a refused call adds nothing.
static Timer* arm_body_timer(lua_State* L, Body* body, double when, int func_id, bool camera)
{
    double now = world_time(body->world);
    EAPI_ASSERT(when >= now, "Adding timers with [timestamp < now] not allowed."); // NaN too
    int i = free_timer_slot(body->timers, BODY_TIMERS_MAX);
    if (camera)
        EAPI_ASSERT(i != BODY_TIMERS_MAX,
                    "All timer slots for this camera are already filled (%d).", BODY_TIMERS_MAX);
    else
        EAPI_ASSERT(i != BODY_TIMERS_MAX,
                    "All timer slots for this body are already filled (%d).", BODY_TIMERS_MAX);
    return body_add_timer(body, when, func_id);
}

// Takes an owner object, a timestamp in world time and a function id, and returns the new timer as
// light userdata for RemoveTimer. The id must be positive because free_timer_slot reads func_id 0
// as an empty slot.
int eapi___NewTimer(lua_State* L)
{
    CHECK_ARGC(3);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TNUMBER);
    luaL_checktype(L, 3, LUA_TNUMBER);
    int func_id = eapi_int_arg(L, 3);
    EAPI_ASSERT(func_id > 0, "Function ID must be positive (func_id: %d).", func_id);
    CHECK_ANY(obj, 1);
    double when = lua_tonumber(L, 2);
    Timer* timer = nullptr;
    // Dispatches on the type tag the object starts with; the same leading int is what RemoveTimer
    // reads through timer->owner.
    switch (*obj) {
    case OBJTYPE_CAMERA:
        timer = arm_body_timer(L, &reinterpret_cast<Camera*>(obj)->body, when, func_id, true);
        break;
    case OBJTYPE_BODY:
        timer = arm_body_timer(L, reinterpret_cast<Body*>(obj), when, func_id, false);
        break;
    case OBJTYPE_WORLD: {
        World* world = reinterpret_cast<World*>(obj);
        // The world must be live before its clock is read or its slots searched.
        CHECK_LIVE_WORLD(world);
        double now = world_time(world);
        EAPI_ASSERT(when >= now, "Adding timers with [timestamp < now] not allowed.");
        int i = free_timer_slot(world->timers, WORLD_TIMERS_MAX);
        EAPI_ASSERT(i != WORLD_TIMERS_MAX,
                    "All timer slots for this world are already filled (%d).", WORLD_TIMERS_MAX);
        // func_id is already known to be positive here, so the unsigned conversion keeps its
        // value.
        timer = world_add_timer(world, when, static_cast<unsigned int>(func_id));
        break;
    }
    default: PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(*obj));
    }
    lua_pushlightuserdata(L, timer);
    return 1;
}

// Stops a timer by zeroing its whole record. This sets func_id to 0, so free_timer_slot can hand
// the slot out again.
int eapi_RemoveTimer(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_OBJ(Timer, timer, 1, OBJTYPE_TIMER);
    // A world timer that has fired keeps its tag with id 0: it is spent, so there is nothing
    // left to stop.
    if (timer->owner && *static_cast<int*>(timer->owner) == OBJTYPE_WORLD && timer->func_id == 0)
        return 0;
    ASSERT(timer->func_id > 0 && timer->id >= 0 && timer->owner != nullptr);
    // This switch changes nothing: it only asserts that the timer sits in its owner's array at
    // index id, before the record is cleared.
    switch (*static_cast<int*>(timer->owner)) {
    case OBJTYPE_BODY: {
        Body* body = static_cast<Body*>(timer->owner);
        ASSERT(timer->id < BODY_TIMERS_MAX && timer == &body->timers[timer->id]);
        break;
    }
    case OBJTYPE_WORLD: {
        World* world = static_cast<World*>(timer->owner);
        ASSERT(timer->id < WORLD_TIMERS_MAX && timer == &world->timers[timer->id]);
        break;
    }
    default: ASSERT(!"a timer owned by a body or a world");
    }
    memset(timer, 0, sizeof *timer);
    return 0;
}

// The body whose step functions the object at index 1 names: cameras and parallax planes
// stand for their embedded bodies.
static Body* stepped_body(lua_State* L)
{
    CHECK_ANY(obj, 1);
    switch (*obj) {
    case OBJTYPE_BODY: return reinterpret_cast<Body*>(obj);
    case OBJTYPE_CAMERA: return &reinterpret_cast<Camera*>(obj)->body;
    case OBJTYPE_PARALLAX: return &reinterpret_cast<Parallax*>(obj)->body;
    default: FAIL_UNEXPECTED(*obj);
    }
    return nullptr;
}

// Sets the step and after-step ids of a body, camera or parallax plane together. Both ids are
// checked before either is stored, so a refused call keeps the old pair.
int eapi___SetStepFunc(lua_State* L)
{
    CHECK_ARGC(3);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TNUMBER);
    luaL_checktype(L, 3, LUA_TNUMBER);
    Body* body = stepped_body(L);
    int func_ids[2] = {eapi_int_arg(L, 2), eapi_int_arg(L, 3)};
    // Checked here rather than at the next step, where a negative id would stop the program.
    for (int func_id : func_ids)
        EAPI_ASSERT(func_id >= 0, "Function ID must not be negative (func_id: %d).", func_id);
    body->step_func_id = func_ids[0];
    body->afterstep_func_id = func_ids[1];
    return 0;
}

// Returns the pair in the order __SetStepFunc takes it: step id first, after-step id second.
int eapi___GetStepFunc(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    Body* body = stepped_body(L);
    lua_pushinteger(L, body->step_func_id);
    lua_pushinteger(L, body->afterstep_func_id);
    return 2;
}

// Arguments 2 and 3 name the two groups, and 4 and 5 give the handler id and its priority.
int eapi___Collide(lua_State* L)
{
    CHECK_ARGC(5);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TSTRING);
    luaL_checktype(L, 3, LUA_TSTRING);
    luaL_checktype(L, 4, LUA_TNUMBER);
    luaL_checktype(L, 5, LUA_TNUMBER);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);
    int func_id = eapi_int_arg(L, 4);
    // Handler ids are unsigned: a negative one would be called back as a huge id. Refused
    // before any group is made, so the refusal changes nothing.
    EAPI_ASSERT(func_id >= 0, "Function ID must not be negative (func_id: %d).", func_id);
    int priority = eapi_int_arg(L, 5);

    const char* nameA = lua_tostring(L, 2);
    const char* nameB = lua_tostring(L, 3);
    GroupStatus status;
    Group* groupA = world_get_group(world, nameA, &status);
    EAPI_ASSERT_TEXT(status != GROUP_NAME_TOO_LONG, "strlen(nameA) < WORLD_GROUPNAME_LENGTH",
                     "Group name '%s' is too long", nameA);
    EAPI_ASSERT_TEXT(status != GROUP_TOO_MANY, "groupA->id < WORLD_HANDLERS_MAX",
                     "Too many shape groups (%d).", static_cast<int>(world->next_group_id));
    Group* groupB = world_get_group(world, nameB, &status);
    EAPI_ASSERT_TEXT(status != GROUP_NAME_TOO_LONG, "strlen(nameB) < WORLD_GROUPNAME_LENGTH",
                     "Group name '%s' is too long", nameB);
    EAPI_ASSERT_TEXT(status != GROUP_TOO_MANY, "groupB->id < WORLD_HANDLERS_MAX",
                     "Too many shape groups (%d).", static_cast<int>(world->next_group_id));

    // Only the ordered pair [A][B] is written; [B][A] keeps whatever it held. A later call for the
    // same pair replaces both the id and the priority.
    world->collision_map[groupA->id][groupB->id] = {static_cast<unsigned int>(func_id), priority};
    return 0;
}

// Argument 1 becomes a child of argument 2. A zero result from body_link, meaning no free child
// slot, becomes the script error below.
int eapi_Link(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
    CHECK_OBJ(Body, child, 1, OBJTYPE_BODY);
    CHECK_OBJ(Body, parent, 2, OBJTYPE_BODY);
    int linked = body_link(child, parent);
    EAPI_ASSERT_TEXT(linked, "i != BODY_CHILDREN_MAX",
                     "Parent body already has %d children; unlink one first.",
                BODY_CHILDREN_MAX);
    return 0;
}

int eapi_Unlink(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_OBJ(Body, body, 1, OBJTYPE_BODY);
    body_unlink(body);
    return 0;
}

// A body without a parent gives nil, not a null light userdata, so a script can test the result
// directly.
int eapi_GetParent(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_OBJ(Body, body, 1, OBJTYPE_BODY);
    if (body->parent)
        lua_pushlightuserdata(L, body->parent);
    else
        lua_pushnil(L);
    return 1;
}

// The result holds only the non-null entries, numbered from 1 with no gaps: children {a, null, b}
// give {a, b}.
int eapi_GetChildren(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_OBJ(Body, body, 1, OBJTYPE_BODY);
    Body* children[BODY_CHILDREN_MAX]; // copied first: making the table may run a finalizer
    memcpy(children, body->children, sizeof children);
    lua_newtable(L);
    int n = 0;
    for (Body* child : children) {
        if (child) {
            lua_pushlightuserdata(L, child);
            lua_rawseti(L, -2, ++n);
        }
    }
    return 1;
}
