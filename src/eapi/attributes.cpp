// Script functions that set and read display and behaviour attributes of tiles, shapes,
// bodies, cameras and parallax planes, and the script-owned flag bits of shapes.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "eapi_internal.h"
#include "kelvara.h"
#include "misc.h"
#include "world.h"

// The object being changed: its handle and the tag it had when the call began. Reading a
// key or a value may run script code that destroys it (see RECHECK_ANY), so a key is
// applied only once its value is read and the object is checked again.
struct Target {
    int* obj;
    int tag;
};

// Pushes field `key` of the attribute table (argument 2); false, with nothing left pushed,
// when it is nil.
static bool get_attr(lua_State* L, const Target& t, const char* key)
{
    lua_getfield(L, 2, key);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    RECHECK_ANY(t.obj, t.tag);
    return true;
}

static float attr_float(lua_State* L) { return narrow_float(lua_tonumber(L, -1)); }

static vect_i attr_vect_i(lua_State* L, const Target& t)
{
    vect_i v = L_getstk_vect_i(L, -1);
    RECHECK_ANY(t.obj, t.tag);
    return v;
}

static uint32_t attr_color(lua_State* L, const Target& t)
{
    EAPI_ASSERT_TEXT(lua_istable(L, -1), "lua_istable(L, -1)",
                     "Colour table {r=?, g=?, b=?, a=?} expected for \"color\".");
    float c[4];
    L_getstk_color(L, -1, c);
    RECHECK_ANY(t.obj, t.tag);
    return color_floatv_to_uint32(c);
}

static void set_flag(unsigned int* flags, unsigned int bit, bool on)
{
    *flags = on ? (*flags | bit) : (*flags & ~bit);
}

static void set_tile_attributes(lua_State* L, Tile* tile)
{
    const Target t = {&tile->objtype, OBJTYPE_TILE};
    if (get_attr(L, t, "depth")) {
        tile->depth = attr_float(L);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "angle")) {
        tile->angle = attr_float(L);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "multiply")) {
        set_flag(&tile->flags, TILE_FLAG_MULTIPLY, lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "hidden")) {
        tile->hidden = lua_toboolean(L, -1) ? 1 : 0;
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "flip")) {
        int x, y;
        L_getstk_boolpair(L, -1, &x, &y);
        set_flag(&tile->flags, TILE_FLAG_FLIP_X, x);
        set_flag(&tile->flags, TILE_FLAG_FLIP_Y, y);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "size")) {
        vect_i size = attr_vect_i(L, t);
        // Zero or mixed signs would give the tile tree an empty box and drawing no size.
        EAPI_ASSERT(size.x > 0 && size.y > 0, "Tile dimensions must be positive.");
        tile->size = size;
        if (tile->go.stored)
            tile_update_tree(tile);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "color")) {
        tile->color = attr_color(L, t);
        lua_pop(L, 1);
    }
}

static void set_sleep(lua_State* L, const Target& t, Body* body)
{
    if (get_attr(L, t, "sleep")) {
        set_flag(&body->flags, BODY_FLAG_SLEEP, lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
}

static void set_parallax_attributes(lua_State* L, Parallax* px)
{
    const Target t = {&px->objtype, OBJTYPE_PARALLAX};
    if (get_attr(L, t, "offset")) {
        px->offset = attr_vect_i(L, t);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "spacing")) {
        px->spacing = attr_vect_i(L, t);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "depth")) {
        px->depth = attr_float(L);
        lua_pop(L, 1);
    }
    if (get_attr(L, t, "color")) {
        px->color = attr_color(L, t);
        lua_pop(L, 1);
    }
}

int eapi_SetAttributes(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TTABLE);
    CHECK_ANY(obj, 1);
    const Target t = {obj, *obj};
    switch (*obj) {
    case OBJTYPE_TILE: set_tile_attributes(L, reinterpret_cast<Tile*>(obj)); break;
    case OBJTYPE_SHAPE:
        if (get_attr(L, t, "color")) {
            reinterpret_cast<Shape*>(obj)->color = attr_color(L, t);
            lua_pop(L, 1);
        }
        break;
    case OBJTYPE_BODY: set_sleep(L, t, reinterpret_cast<Body*>(obj)); break;
    case OBJTYPE_CAMERA: set_sleep(L, t, &reinterpret_cast<Camera*>(obj)->body); break;
    case OBJTYPE_PARALLAX: set_parallax_attributes(L, reinterpret_cast<Parallax*>(obj)); break;
    default: FAIL_UNEXPECTED(*obj);
    }
    return 0;
}

// Sets field "color" of the table on top of the stack to the unpacked colour.
static void push_color(lua_State* L, uint32_t packed)
{
    float c[4];
    color_uint32_to_floatv(packed, c);
    static const char* const names[4] = {"r", "g", "b", "a"};
    lua_createtable(L, 0, 4);
    for (int i = 0; i < 4; i++) {
        lua_pushnumber(L, c[i]);
        lua_setfield(L, -2, names[i]);
    }
    lua_setfield(L, -2, "color");
}

static const char* group_name(const Shape* s)
{
    Group *g, *tmp;
    HASH_ITER(hh, s->body->world->groups, g, tmp) {
        if (g->id == s->group)
            return g->name;
    }
    ASSERT(!"the shape's group exists in its world");
    return nullptr;
}

// Every value is read before the first table is made: making one may run a finalizer that
// destroys the object (see RECHECK_ANY).
int eapi_GetAttributes(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    CHECK_ANY(obj, 1);
    switch (*obj) {
    case OBJTYPE_TILE: {
        const Tile* tile = reinterpret_cast<Tile*>(obj);
        float depth = tile->depth;
        unsigned int flags = tile->flags;
        uint32_t color = tile->color;
        lua_createtable(L, 0, 3);
        lua_pushnumber(L, depth);
        lua_setfield(L, -2, "depth");
        L_push_boolpair(L, (flags & TILE_FLAG_FLIP_X) != 0, (flags & TILE_FLAG_FLIP_Y) != 0);
        lua_setfield(L, -2, "flip");
        push_color(L, color);
        break;
    }
    case OBJTYPE_SHAPE: {
        const Shape* s = reinterpret_cast<Shape*>(obj);
        uint32_t color = s->color;
        char group[WORLD_GROUPNAME_LENGTH];
        snprintf(group, sizeof group, "%s", group_name(s));
        lua_createtable(L, 0, 2);
        push_color(L, color);
        lua_pushstring(L, group);
        lua_setfield(L, -2, "group");
        break;
    }
    case OBJTYPE_BODY: lua_newtable(L); break;
    case OBJTYPE_PARALLAX: {
        const Parallax* px = reinterpret_cast<Parallax*>(obj);
        vect_i offset = px->offset, spacing = px->spacing;
        lua_createtable(L, 0, 2);
        L_push_vect_i(L, offset);
        lua_setfield(L, -2, "offset");
        L_push_vect_i(L, spacing);
        lua_setfield(L, -2, "spacing");
        break;
    }
    default: FAIL_UNEXPECTED(*obj);
    }
    return 1;
}

// The shape and the OR of the flag arguments, shared by the three flag functions.
static Shape* flags_args(lua_State* L, unsigned int* mask)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n >= 2, "Not enough arguments.");
    *mask = 0;
    for (int i = 2; i <= n; i++) {
        luaL_checktype(L, i, LUA_TNUMBER);
        *mask |= low32(lua_tonumber(L, i));
    }
    // Anything but a handle counts as a null pointer here.
    int* obj = lua_islightuserdata(L, 1) ? static_cast<int*>(lua_touserdata(L, 1)) : nullptr;
    EAPI_ASSERT_TEXT(obj != nullptr, "objtype != NULL", "NULL object pointer.");
    if (*obj != OBJTYPE_SHAPE)
        FAIL_UNEXPECTED(*obj);
    return reinterpret_cast<Shape*>(obj);
}

int eapi_SetFlags(lua_State* L)
{
    unsigned int mask;
    Shape* s = flags_args(L, &mask);
    s->flags |= mask;
    return 0;
}

int eapi_UnsetFlags(lua_State* L)
{
    unsigned int mask;
    Shape* s = flags_args(L, &mask);
    s->flags &= ~mask;
    return 0;
}

int eapi_CheckFlags(lua_State* L)
{
    unsigned int mask;
    Shape* s = flags_args(L, &mask);
    lua_pushboolean(L, (s->flags & mask) != 0);
    return 1;
}
