// Script functions for cameras and the world's background colour.
#include <cstdint>

#include "config.h"
#include "eapi_internal.h"
#include "kelvara.h"
#include "world.h"

// Arguments are the world, then a position, a size and a viewport, each of which may be nil. The
// default viewport covers the whole screen, whose size comes from the configuration or is 800 by
// 480 when a key is missing.
int eapi_NewCamera(lua_State* L)
{
    CHECK_ARGC(4);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    int screen_w = cfg_has_field("screenWidth") ? cfg_get_int("screenWidth") : 800;
    int screen_h = cfg_has_field("screenHeight") ? cfg_get_int("screenHeight") : 480;
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);

    vect_f pos = vect_f_zero;
    if (!lua_isnil(L, 2))
        pos = L_getstk_vect_f(L, 2);
    BB viewport = {0, screen_h, screen_w, 0};
    if (!lua_isnil(L, 4))
        L_getstk_BB(L, 4, &viewport);
    EAPI_ASSERT(viewport.r > viewport.l && viewport.b > viewport.t, "Invalid viewport.");
    // The sides are taken in 64 bits because r - l of two ints can exceed int; l = -2000000000 and
    // r = 2000000000 give 4000000000, which the next check refuses.
    int64_t vw = int64_t{viewport.r} - viewport.l;
    int64_t vh = int64_t{viewport.b} - viewport.t;
    EAPI_ASSERT(vw <= INT32_MAX && vh <= INT32_MAX, "Invalid viewport.");

    vect_i size = {static_cast<int>(vw), static_cast<int>(vh)};
    // A nil size takes the viewport's size. A zero side is derived from the other so the
    // viewport's aspect is kept: {0, 240} on an 800x480 viewport gives x = 240 * 800 / 480 = 400.
    if (!lua_isnil(L, 3)) {
        size = L_getstk_vect_i(L, 3);
        EAPI_ASSERT(size.x >= 0 && size.y >= 0, "Invalid camera size: {%d, %d}.", size.x, size.y);
        EAPI_ASSERT(size.x > 0 || size.y > 0, "Invalid camera size: {%d, %d}.", size.x, size.y);
        // Product first, then the truncating division, in a width that cannot overflow.
        if (size.x == 0)
            size.x = static_cast<int>(size.y * vw / vh);
        else if (size.y == 0)
            size.y = static_cast<int>(size.x * vh / vw);
        // A derived side can still come out 0 on a very wide or tall viewport.
        EAPI_ASSERT(size.x > 0 && size.y > 0, "Invalid camera size: {%d, %d}.", size.x, size.y);
    }

    // Takes the first empty slot, and cam_new runs only once a slot is known to exist.
    int i = 0;
    while (i < CAMERAS_MAX && cameras[i])
        i++;
    EAPI_ASSERT(i != CAMERAS_MAX, "Too many cameras.");
    Camera* cam = cam_new(world, size, viewport);
    cameras[i] = cam;
    // The previous-step and previous-frame positions start equal to pos.
    cam->body.pos = pos;
    cam->body.prevstep_pos = pos;
    cam->body.prevframe_pos = pos;
    lua_pushlightuserdata(L, cam);
    return 1;
}

// nil asks for the first camera, or nil when there is none; a camera handle asks for the one
// cam_next gives after it.
int eapi_NextCamera(lua_State* L)
{
    CHECK_ARGC(1);
    if (lua_isnil(L, 1)) {
        Camera* first = cam_next(nullptr);
        if (first)
            lua_pushlightuserdata(L, first);
        else
            lua_pushnil(L);
        return 1;
    }
    // Anything but a handle counts as a null camera.
    Camera* cam = lua_islightuserdata(L, 1) ? static_cast<Camera*>(lua_touserdata(L, 1)) : nullptr;
    if (!cam)
        EAPI_FAIL("[Lua] %sExpected %s, got NULL.", L_objtype_name(OBJTYPE_CAMERA));
    if (cam->objtype != OBJTYPE_CAMERA)
        EAPI_FAIL("[Lua] %sExpected %s, got %s.", L_objtype_name(OBJTYPE_CAMERA),
                  L_objtype_name(cam->objtype));
    lua_pushlightuserdata(L, cam_next(cam));
    return 1;
}

// A nil box stores {0, 0, 0, 0}. A given box must be valid and at least the camera's size: a
// 400x240 camera needs r - l >= 400 and t - b >= 240, with both differences taken in 64 bits.
int eapi_SetBoundary(lua_State* L)
{
    CHECK_ARGC(2);
    CHECK_OBJ(Camera, cam, 1, OBJTYPE_CAMERA);
    BB bb = {0, 0, 0, 0};
    if (!lua_isnil(L, 2)) {
        L_getstk_BB(L, 2, &bb);
        RECHECK_OBJ(cam, OBJTYPE_CAMERA);
        EAPI_ASSERT(bb_valid(bb), "Invalid bounding box.");
        EAPI_ASSERT_TEXT(cam->size.x <= int64_t{bb.r} - bb.l && cam->size.y <= int64_t{bb.t} - bb.b,
                         "cam->size.x <= bb.r-bb.l && cam->size.y <= bb.t-bb.b",
                         "Bounding box must be bigger than camera-visible area size.");
    }
    cam->box = bb;
    return 0;
}

int eapi_SetZoom(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 2, LUA_TNUMBER);
    CHECK_OBJ(Camera, cam, 1, OBJTYPE_CAMERA);
    double wide = lua_tonumber(L, 2);
    // Bounded before the conversion to float, which is undefined beyond float's range;
    // NaN compares false both ways and gets the lower bound like every other small zoom.
    wide = !(wide >= 0.05) ? 0.05 : wide > 200.0 ? 200.0 : wide;
    // The double is first brought into [0.05, 200] and the float then into [0.1, 100.9]: 0.07
    // becomes 0.1, 1e300 becomes 100.9 and NaN ends at 0.1.
    float zoom = static_cast<float>(wide);
    if (zoom < 0.1f)
        zoom = 0.1f;
    else if (zoom > 100.9f)
        zoom = 100.9f;
    cam->zoom = zoom;
    return 0;
}

int eapi_SetBackgroundColor(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TTABLE);
    float color[4];
    // The colour table is read before the world is checked, so script code run by the read cannot
    // leave a destroyed world to be written.
    L_getstk_color(L, 2, color);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);
    for (int i = 0; i < 4; i++)
        world->bg_color[i] = color[i];
    return 0;
}
