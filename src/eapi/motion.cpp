// Script functions that read and move objects and find the objects related to one.
#include <climits>
#include <cmath>
#include <cstdint>

#include "eapi_internal.h"
#include "kelvara.h"
#include "world.h"

// A 64-bit sum is checked here before it is narrowed back to int.
static bool fits_int(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

int eapi_GetPos(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    // Bodies and cameras give a float vector and tiles an integer vector. Shapes and every other
    // kind fail.
    switch (*obj) {
    case OBJTYPE_BODY: L_push_vect_f(L, reinterpret_cast<Body*>(obj)->pos); break;
    case OBJTYPE_CAMERA: L_push_vect_f(L, reinterpret_cast<Camera*>(obj)->body.pos); break;
    case OBJTYPE_TILE: L_push_vect_i(L, reinterpret_cast<Tile*>(obj)->pos); break;
    default: FAIL_UNEXPECTED(*obj);
    }
    return 1;
}

int eapi_GetVel(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    if (*obj != OBJTYPE_BODY)
        FAIL_UNEXPECTED(*obj);
    L_push_vect_f(L, reinterpret_cast<Body*>(obj)->vel);
    return 1;
}

int eapi_GetDeltaPos(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    if (*obj != OBJTYPE_BODY)
        FAIL_UNEXPECTED(*obj);
    const Body* body = reinterpret_cast<Body*>(obj);
    L_push_vect_i(L, body_delta_pos(body));
    return 1;
}

// Moves a shape's form by a displacement; the form is relative to its body, so the body stays.
static void shift_shape(lua_State* L, Shape* s, vect_i d)
{
    // Rectangles move all four edges, and every other shape type moves its circle offset. The sums
    // are made in 64 bits, so l = 2147483600 moved by 100 gives 2147483700, which is refused and
    // leaves the shape unchanged.
    if (s->shape_type == SHAPE_RECTANGLE) {
        BB& rect = s->shape.rect;
        int64_t l = int64_t{rect.l} + d.x, r = int64_t{rect.r} + d.x;
        int64_t b = int64_t{rect.b} + d.y, t = int64_t{rect.t} + d.y;
        EAPI_ASSERT(fits_int(l) && fits_int(b) && fits_int(r) && fits_int(t),
                    "Moving the shape by {%d, %d} takes it beyond the integer range.", d.x, d.y);
        rect = BB{static_cast<int>(l), static_cast<int>(b), static_cast<int>(r),
                  static_cast<int>(t)};
    } else {
        vect_i& offset = s->shape.circle.offset;
        int64_t x = int64_t{offset.x} + d.x, y = int64_t{offset.y} + d.y;
        EAPI_ASSERT(fits_int(x) && fits_int(y),
                    "Moving the shape by {%d, %d} takes it beyond the integer range.", d.x, d.y);
        offset = vect_i{static_cast<int>(x), static_cast<int>(y)};
    }
    // The shape tree is updated after the form changes.
    shape_update_tree(s);
}

int eapi_SetPos(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TTABLE);
    CHECK_ANY(obj, 1);
    // Each kind reads its vector, which may destroy the object, before it is moved.
    switch (*obj) {
    case OBJTYPE_BODY: {
        Body* body = reinterpret_cast<Body*>(obj);
        // World stepping relies on the static body staying where it was made.
        EAPI_ASSERT(body != &body->world->static_body,
                    "The static body of a world cannot be moved.");
        vect_f pos = L_getstk_vect_f(L, 2);
        RECHECK_ANY(obj, OBJTYPE_BODY);
        body_set_pos(body, pos);
        break;
    }
    case OBJTYPE_CAMERA: {
        vect_f pos = L_getstk_vect_f(L, 2);
        RECHECK_ANY(obj, OBJTYPE_CAMERA);
        cam_set_pos(reinterpret_cast<Camera*>(obj), pos);
        break;
    }
    case OBJTYPE_TILE: {
        Tile* tile = reinterpret_cast<Tile*>(obj);
        vect_i pos = L_getstk_vect_i(L, 2);
        RECHECK_ANY(obj, OBJTYPE_TILE);
        tile->pos = pos;
        if (tile->go.stored) // camera tiles and tiles without frames are not filed
            tile_update_tree(tile);
        break;
    }
    // For a shape the vector is a displacement, not a position: a rectangle {0, 0, 10, 10} given
    // {5, -2} becomes {5, -2, 15, 8}.
    case OBJTYPE_SHAPE: {
        vect_i d = L_getstk_vect_i(L, 2);
        RECHECK_ANY(obj, OBJTYPE_SHAPE);
        shift_shape(L, reinterpret_cast<Shape*>(obj), d);
        break;
    }
    default: FAIL_UNEXPECTED(*obj);
    }
    return 0;
}

// The body of a velocity or gravity setter, refused for the world's static body: a static
// body that moved would break the stepping's assumption that it never does.
static Body* motion_target(lua_State* L, int value_type)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, value_type);
    CHECK_ANY(obj, 1);
    if (*obj != OBJTYPE_BODY)
        FAIL_UNEXPECTED(*obj);
    Body* body = reinterpret_cast<Body*>(obj);
    EAPI_ASSERT(body != &body->world->static_body, "The static body of a world cannot be moved.");
    return body;
}

// The vector is read after motion_target, and reading it may run script code, so the body is
// checked again before it is written.
int eapi_SetVel(lua_State* L)
{
    Body* body = motion_target(L, LUA_TTABLE);
    vect_f vel = L_getstk_vect_f(L, 2);
    RECHECK_ANY(&body->objtype, OBJTYPE_BODY);
    body->vel = vel;
    body->cPhys = 1;
    return 0;
}

int eapi_SetGravity(lua_State* L)
{
    Body* body = motion_target(L, LUA_TTABLE);
    vect_f gravity = L_getstk_vect_f(L, 2);
    RECHECK_ANY(&body->objtype, OBJTYPE_BODY);
    body->gravity = gravity;
    body->cPhys = 1;
    return 0;
}

int eapi_SetVelX(lua_State* L)
{
    Body* body = motion_target(L, LUA_TNUMBER);
    // A value already checked as a number is converted without running script code, so no recheck
    // is needed here.
    body->vel.x = lua_tonumber(L, 2);
    body->cPhys = 1;
    return 0;
}

int eapi_SetVelY(lua_State* L)
{
    Body* body = motion_target(L, LUA_TNUMBER);
    body->vel.y = lua_tonumber(L, 2);
    body->cPhys = 1;
    return 0;
}

// Only tiles and shapes have a body to return. Any other kind raises a plain error.
int eapi_GetBody(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    switch (*obj) {
    case OBJTYPE_TILE: lua_pushlightuserdata(L, reinterpret_cast<Tile*>(obj)->body); break;
    case OBJTYPE_SHAPE: lua_pushlightuserdata(L, reinterpret_cast<Shape*>(obj)->body); break;
    default: PLAIN_ERROR("Object type %s not supported.", L_objtype_name(*obj));
    }
    return 1;
}

int eapi_GetStaticBody(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);
    // The static body is embedded in the world, so its address is valid as long as the world is.
    lua_pushlightuserdata(L, &world->static_body);
    return 1;
}

// A shape reaches its world through its body. Unlike GetTime, no live-world check is made, so a
// dying world is still returned.
int eapi_GetWorld(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    World* world = nullptr;
    switch (*obj) {
    case OBJTYPE_BODY: world = reinterpret_cast<Body*>(obj)->world; break;
    case OBJTYPE_SHAPE: world = reinterpret_cast<Shape*>(obj)->body->world; break;
    case OBJTYPE_CAMERA: world = reinterpret_cast<Camera*>(obj)->body.world; break;
    case OBJTYPE_WORLD: world = reinterpret_cast<World*>(obj); break;
    default: PLAIN_ERROR("Object type %s not supported.", L_objtype_name(*obj));
    }
    lua_pushlightuserdata(L, world);
    return 1;
}

int eapi_GetData(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    switch (*obj) {
    case OBJTYPE_BODY: L_push_bodyData(L, reinterpret_cast<Body*>(obj)); break;
    case OBJTYPE_SHAPE: L_push_shapeData(L, reinterpret_cast<Shape*>(obj)); break;
    case OBJTYPE_CAMERA: L_push_camData(L, reinterpret_cast<Camera*>(obj)); break;
    case OBJTYPE_WORLD: L_push_worldData(L, reinterpret_cast<World*>(obj)); break;
    default: FAIL_UNEXPECTED(*obj);
    }
    return 1;
}

// A tile or shape reaches its world through its body. The time is read only when that world is not
// dying.
int eapi_GetTime(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    World* world = nullptr;
    switch (*obj) {
    case OBJTYPE_TILE: world = reinterpret_cast<Tile*>(obj)->body->world; break;
    case OBJTYPE_BODY: world = reinterpret_cast<Body*>(obj)->world; break;
    case OBJTYPE_SHAPE: world = reinterpret_cast<Shape*>(obj)->body->world; break;
    case OBJTYPE_CAMERA: world = reinterpret_cast<Camera*>(obj)->body.world; break;
    case OBJTYPE_WORLD: world = reinterpret_cast<World*>(obj); break;
    default: PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(*obj));
    }
    CHECK_LIVE_WORLD(world);
    lua_pushnumber(L, world_time(world));
    return 1;
}
