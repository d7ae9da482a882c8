// Script functions that choose a tile's frame by hand, and start, stop and place frame
// animations of tiles and parallax planes.
#include <cmath>
#include <cstdint>

#include "eapi_internal.h"
#include "kelvara.h"
#include "world.h"

// The tile of a frame setter, checked to have frames and no running animation; `argc` is
// the setter's exact argument count (the frame number, when there is one, is argument 2).
static Tile* frame_setter_tile(lua_State* L, int argc)
{
    CHECK_ARGC(argc);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    if (argc == 2)
        luaL_checktype(L, 2, LUA_TNUMBER);
    CHECK_OBJ(Tile, tile, 1, OBJTYPE_TILE);
    EAPI_ASSERT_TEXT(tile->sprite_list, "tile->sprite_list != NULL",
                     "Tile has no sprite list.");
    EAPI_ASSERT(tile->sprite_list->num_frames > 0, "Sprite list has no frames.");
    EAPI_ASSERT(tile->anim_type == TILE_ANIM_NONE,
                "Use eapi.StopAnimation() to stop ongoing animation before setting frames "
                "manually.");
    return tile;
}

int eapi_SetFrame(lua_State* L)
{
    Tile* tile = frame_setter_tile(L, 2);
    int new_index = eapi_int_arg(L, 2);
    EAPI_ASSERT(new_index >= 0 && new_index < tile->sprite_list->num_frames,
                "Frame number out of range.");
    tile->frame_index = new_index;
    return 0;
}

int eapi_SetFrameLoop(lua_State* L)
{
    Tile* tile = frame_setter_tile(L, 2);
    int n = tile->sprite_list->num_frames;
    int k = eapi_int_arg(L, 2);
    int index = k % n; // C++ keeps the sign of k, so a negative k counts back from the end
    tile->frame_index = index < 0 ? index + n : index;
    return 0;
}

int eapi_SetFrameClamp(lua_State* L)
{
    Tile* tile = frame_setter_tile(L, 2);
    int n = tile->sprite_list->num_frames;
    int k = eapi_int_arg(L, 2);
    tile->frame_index = k < 0 ? 0 : k >= n ? n - 1 : k;
    return 0;
}

int eapi_SetFrameLast(lua_State* L)
{
    Tile* tile = frame_setter_tile(L, 1);
    tile->frame_index = tile->sprite_list->num_frames - 1;
    return 0;
}

// The animation fields shared by tiles and parallax planes.
struct AnimFields {
    TileAnimType* type;
    double* start;
    double* fps;
    const World* world;
};

// Argument 1 of Animate and StopAnimation: a tile or a parallax plane.
static AnimFields anim_fields_arg(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    CHECK_ANY(obj, 1);
    switch (*obj) {
    case OBJTYPE_TILE: {
        Tile* tile = reinterpret_cast<Tile*>(obj);
        return {&tile->anim_type, &tile->anim_start, &tile->anim_FPS, tile->body->world};
    }
    case OBJTYPE_PARALLAX: {
        Parallax* px = reinterpret_cast<Parallax*>(obj);
        return {&px->anim_type, &px->anim_start, &px->anim_FPS, px->body.world};
    }
    default: PLAIN_ERROR("Invalid object type (%s).", L_objtype_name(*obj));
    }
    return {};
}

int eapi_Animate(lua_State* L)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n >= 3 && n <= 4, "Invalid number of arguments.");
    AnimFields anim = anim_fields_arg(L);
    luaL_checktype(L, 2, LUA_TNUMBER);
    int type = eapi_int_arg(L, 2);
    EAPI_ASSERT_TEXT(type == TILE_ANIM_LOOP || type == TILE_ANIM_CLAMP || type == TILE_ANIM_REVERSE,
                     "*anim_type == TILE_ANIM_LOOP || *anim_type == TILE_ANIM_CLAMP || "
                     "*anim_type == TILE_ANIM_REVERSE",
                     "Invalid animation type (%d).", type);
    luaL_checktype(L, 3, LUA_TNUMBER);
    double offset = 0.0;
    if (n == 4 && !lua_isnil(L, 4)) {
        luaL_checktype(L, 4, LUA_TNUMBER);
        offset = lua_tonumber(L, 4);
    }
    // Every argument is checked before the first field changes.
    *anim.type = static_cast<TileAnimType>(type);
    *anim.fps = lua_tonumber(L, 3);
    *anim.start = world_time(anim.world) + offset;
    return 0;
}

int eapi_StopAnimation(lua_State* L)
{
    CHECK_ARGC(1);
    AnimFields anim = anim_fields_arg(L);
    *anim.type = TILE_ANIM_NONE;
    return 0;
}

int eapi_SetAnimPos(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TNUMBER);
    CHECK_ANY(obj, 1);
    const SpriteList* sprite_list = nullptr;
    int* frame_index = nullptr;
    switch (*obj) {
    case OBJTYPE_TILE: {
        Tile* tile = reinterpret_cast<Tile*>(obj);
        EAPI_ASSERT_TEXT(tile->sprite_list, "tile->sprite_list != NULL",
                         "Tile has no sprite list.");
        EAPI_ASSERT(tile->sprite_list->num_frames > 0, "Sprite list has no frames.");
        sprite_list = tile->sprite_list;
        frame_index = &tile->frame_index;
        break;
    }
    case OBJTYPE_PARALLAX: {
        Parallax* px = reinterpret_cast<Parallax*>(obj);
        sprite_list = px->sprite_list;
        frame_index = &px->frame_index;
        break;
    }
    default: FAIL_UNEXPECTED(*obj);
    }
    ASSERT(sprite_list != nullptr && sprite_list->num_frames > 0);
    double p = lua_tonumber(L, 2);
    // Only the fraction counts; NaN and the infinities have none and read as position 0.
    double fraction = std::isfinite(p) ? p - std::floor(p) : 0.0;
    int last = sprite_list->num_frames - 1;
    int index = trunc_int(std::floor(last * fraction));
    // p - floor(p) rounds up to 1 for a tiny negative p.
    *frame_index = index > last ? last : index;
    return 0;
}
