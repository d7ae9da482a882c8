// Script functions for parallax planes and the two framebuffers.
#include "eapi_internal.h"
#include "framebuffer.h"
#include "kelvara.h"
#include "world.h"

int eapi_NewParallax(lua_State* L)
{
    // Takes six arguments: world, sprite list, tile size or nil, offset or nil, a multiplier table
    // and a depth number. It returns the new plane as light userdata.
    CHECK_ARGC(6);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 5, LUA_TTABLE);
    luaL_checktype(L, 6, LUA_TNUMBER);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    CHECK_LIVE_WORLD(world);
    CHECK_OBJ(SpriteList, sprite_list, 2, OBJTYPE_SPRITELIST);

    // A nil size or offset stays {0, 0}. The assertion below accepts the zero pair or two positive
    // sides, so {16, 0} is refused and {0, 0} is allowed.
    vect_i size = {0, 0};
    if (!lua_isnil(L, 3))
        size = L_getstk_vect_i(L, 3);
    vect_i offset = {0, 0};
    if (!lua_isnil(L, 4))
        offset = L_getstk_vect_i(L, 4);
    vect_f mult = L_getstk_vect_f(L, 5);
    float depth = static_cast<float>(lua_tonumber(L, 6));

    EAPI_ASSERT_TEXT((size.x == 0 && size.y == 0) || (size.x > 0 && size.y > 0),
                     "(size.x == 0 && size.y == 0) || (size.x > 0.0 && size.y > 0.0)",
                     "Parallax tile size must be positive.");
    // The free slot is checked before parallax_new runs, so creation only happens when the world
    // still has room under WORLD_PARALLAX_MAX.
    EAPI_ASSERT(parallax_free_slot(world) >= 0,
                "Too many parallax planes in this world (%d).", WORLD_PARALLAX_MAX);

    Parallax* px = parallax_new(world, sprite_list, size, offset, mult, depth);
    // New planes repeat on both axes; SetRepeatPattern can clear either flag later.
    px->flags |= PARALLAX_FLAG_REPEAT_X | PARALLAX_FLAG_REPEAT_Y;
    lua_pushlightuserdata(L, px);
    return 1;
}

// Sets the bits of `flag` in `*flags` when `on` is nonzero and clears them when it is zero; other
// bits are left as they are.
static void set_flag(unsigned int* flags, unsigned int flag, int on)
{
    if (on)
        *flags |= flag;
    else
        *flags &= ~flag;
}

// Each argument is applied as soon as it is read: a bad later one keeps the earlier ones.
int eapi_SetRepeatPattern(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TTABLE);
    CHECK_OBJ(Parallax, px, 1, OBJTYPE_PARALLAX);

    int x, y;
    L_getstk_boolpair(L, 2, &x, &y);
    set_flag(&px->flags, PARALLAX_FLAG_REPEAT_X, x);
    set_flag(&px->flags, PARALLAX_FLAG_REPEAT_Y, y);
    if (!lua_isnoneornil(L, 3)) {
        vect_i spacing = L_getstk_vect_i(L, 3);
        // Reading the spacing table can run script code that may destroy the plane, so its type is
        // checked again before the write.
        RECHECK_OBJ(px, OBJTYPE_PARALLAX);
        px->spacing = spacing;
    }
    if (!lua_isnoneornil(L, 4)) {
        L_getstk_boolpair(L, 4, &x, &y);
        set_flag(&px->flags, PARALLAX_FLAG_MIRROR_X, x);
        set_flag(&px->flags, PARALLAX_FLAG_MIRROR_Y, y);
    }
    return 0;
}

int eapi_SwitchFramebuffer(lua_State* L)
{
    CHECK_ARGC(0);
    switch_framebuffer();
    return 0;
}

int eapi_FadeFramebuffer(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TNUMBER);
    // The number is truncated to an int before the fade is started.
    fade_to_other_framebuffer(trunc_int(lua_tonumber(L, 1)));
    return 0;
}
