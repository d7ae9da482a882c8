// Script functions for sprite lists and tiles, and the size query shared by textures, sprite
// lists, cameras and tiles.
#include <cmath>
#include <cstdio>

#include "eapi_internal.h"
#include "kelvara.h"

// One sprite list holds at most this many frames given one by one, or cells cut from a grid.
static constexpr int SPRITELIST_FRAMES_MAX = 100;
static constexpr int SPRITELIST_CELLS_MAX = 200;

// The texture specification string of the script value at `index`: the file name, with
// "f=1;" in front when a table asks for linear filtering. Longer names are cut to fit.
static void texture_spec_parse(lua_State* L, int index, char name[TEXTURE_NAME_SIZE])
{
    const char* type_error = "Invalid argument type (%s). Texture specification should be either "
                             "a filename string or filename string together with filter "
                             "setting in a table.";
    switch (lua_type(L, index)) {
    case LUA_TSTRING: snprintf(name, TEXTURE_NAME_SIZE, "%s", lua_tostring(L, index)); return;
    case LUA_TTABLE: {
        lua_rawgeti(L, index, 1);
        if (lua_type(L, -1) != LUA_TSTRING)
            PLAIN_ERROR(type_error, luaL_typename(L, -1)); // the file name is missing
        lua_getfield(L, index, "filter");
        bool filter = lua_toboolean(L, -1);
        snprintf(name, TEXTURE_NAME_SIZE, filter ? "f=1;%s" : "%s", lua_tostring(L, -2));
        lua_pop(L, 2);
        return;
    }
    default: PLAIN_ERROR(type_error, luaL_typename(L, index));
    }
}

static Texture* texture_arg(lua_State* L, int index)
{
    char name[TEXTURE_NAME_SIZE];
    texture_spec_parse(L, index, name);
    return texture_lookup_or_create(name);
}

// NaN and infinite edges would pass into drawing and into the sprite list's byte key.
static bool frame_valid(const TexFrag& f)
{
    return std::isfinite(f.l) && std::isfinite(f.b) && std::isfinite(f.r) && std::isfinite(f.t) &&
           f.r > f.l && f.b > f.t;
}

// The frame of argument `index`: a pixel box {l=, r=, b=, t=} or {{s, t}, {w, h}}.
static TexFrag frame_arg(lua_State* L, const Texture* tex, int index)
{
    luaL_checktype(L, index, LUA_TTABLE);
    lua_getfield(L, index, "l");
    bool edges = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (edges) {
        TexFrag px;
        L_getstk_TexFrag(L, index, &px);
        return frame_from_edges(tex, px.l, px.r, px.b, px.t);
    }
    EAPI_ASSERT_TEXT(lua_objlen(L, index) == 2, "lua_objlen(L, i) == 2",
                     "Expected {{s, t}, {w, h}}.");
    lua_rawgeti(L, index, 1);
    vect_f corner = L_getstk_vect_f(L, -1);
    lua_rawgeti(L, index, 2);
    vect_f extent = L_getstk_vect_f(L, -1);
    lua_pop(L, 2);
    return frame_from_rect(tex, corner.x, corner.y, extent.x, extent.y);
}

int eapi_NewSpriteList(lua_State* L)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n > 1, "Incorrect number of arguments.");
    int num_frames = n - 1;
    EAPI_ASSERT(num_frames <= SPRITELIST_FRAMES_MAX,
                "Too many frames (%d); a sprite list holds at most %d.", num_frames,
                SPRITELIST_FRAMES_MAX);
    Texture* tex = texture_arg(L, 1);
    TexFrag frames[SPRITELIST_FRAMES_MAX];
    for (int i = 2; i <= n; i++) {
        TexFrag f = frame_arg(L, tex, i);
        EAPI_ASSERT(frame_valid(f), "Frame of argument %d has no positive width and height.", i);
        frames[i - 2] = f;
    }
    lua_pushlightuserdata(L, spritelist_new(tex, frames, num_frames));
    return 1;
}

int eapi_TextureToSpriteList(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 2, LUA_TTABLE);
    Texture* tex = texture_arg(L, 1);
    vect_i size = L_getstk_vect_i(L, 2);
    EAPI_ASSERT(size.x > 0 && size.y > 0, "Character size must be positive");
    TexFrag frames[SPRITELIST_CELLS_MAX];
    int cells = frame_grid(tex, size.x, size.y, frames, SPRITELIST_CELLS_MAX);
    EAPI_ASSERT(cells > 0, "A character of %dx%d leaves no whole cell in the %dx%d image.", size.x,
                size.y, tex->w, tex->h);
    EAPI_ASSERT(cells <= SPRITELIST_CELLS_MAX,
                "Too many characters (%d); a sprite list holds at most %d.", cells,
                SPRITELIST_CELLS_MAX);
    lua_pushlightuserdata(L, spritelist_new(tex, frames, cells));
    return 1;
}

// The sprite list argument of SetSpriteList and NewTile, checked in full before any change.
static SpriteList* sprite_list_arg(lua_State* L, int index)
{
    SpriteList* sprite_list = static_cast<SpriteList*>(lua_touserdata(L, index));
    EAPI_ASSERT_TEXT(!sprite_list || sprite_list->objtype == OBJTYPE_SPRITELIST,
                     "sprite_list == NULL || sprite_list->objtype == OBJTYPE_SPRITELIST",
                     "SpriteList or nil expected (2).");
    if (sprite_list && sprite_list->num_frames > 0)
        EAPI_ASSERT_TEXT(sprite_list->tex, "sprite_list->tex != NULL",
                         "Sprite list with no texture.");
    return sprite_list;
}

static void assign_sprite_list(Tile* tile, SpriteList* sprite_list, int no_filing)
{
    int rc = tile_set_sprite_list(tile, sprite_list, no_filing);
    ASSERT(rc == 0); // sprite_list_arg refused a list without texture
}

int eapi_NewTile(lua_State* L)
{
    CHECK_ARGC(5);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 4, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 5, LUA_TNUMBER);
    int* owner = static_cast<int*>(lua_touserdata(L, 1));
    EAPI_ASSERT_TEXT(owner != nullptr, "objtype != NULL", "Expected Body or Camera.");
    Body* body = nullptr;
    int no_filing = 0; // a camera's tiles are drawn with the camera, never looked up in the tree
    int tag = *owner;
    switch (tag) {
    case OBJTYPE_BODY: body = reinterpret_cast<Body*>(owner); break;
    case OBJTYPE_CAMERA:
        body = &reinterpret_cast<Camera*>(owner)->body;
        no_filing = 1;
        break;
    default: PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(*owner));
    }
    vect_i offset = {0, 0};
    if (!lua_isnil(L, 2)) {
        luaL_checktype(L, 2, LUA_TTABLE);
        offset = L_getstk_vect_i(L, 2);
    }
    vect_i size = {0, 0};
    if (!lua_isnil(L, 3)) {
        luaL_checktype(L, 3, LUA_TTABLE);
        size = L_getstk_vect_i(L, 3);
    }
    EAPI_ASSERT_TEXT((size.x == 0 && size.y == 0) || (size.x > 0 && size.y > 0),
                     "(size.x == 0 && size.y == 0) || (size.x > 0.0 && size.y > 0.0)",
                     "Tile dimensions must be positive.");
    if (*owner != tag) // destroyed by a metamethod of the offset or the size
        PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(*owner));
    SpriteList* sprite_list = sprite_list_arg(L, 4);
    float depth = narrow_float(lua_tonumber(L, 5));
    Tile* tile = tile_new(body, offset, size, sprite_list, depth);
    assign_sprite_list(tile, sprite_list, no_filing);
    lua_pushlightuserdata(L, tile);
    return 1;
}

int eapi_SetSpriteList(lua_State* L)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n >= 2 && n <= 3, "Incorrect number of arguments.");
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
    int no_filing = 0;
    if (n == 3 && !lua_isnil(L, 3)) {
        luaL_checktype(L, 3, LUA_TBOOLEAN);
        no_filing = lua_toboolean(L, 3);
    }
    CHECK_OBJ(Tile, tile, 1, OBJTYPE_TILE);
    SpriteList* sprite_list = sprite_list_arg(L, 2);
    assign_sprite_list(tile, sprite_list, no_filing);
    return 0;
}

static vect_i tile_size(Tile* tile)
{
    const SpriteList* s = tile->sprite_list;
    bool has_frames = s && s->num_frames > 0;
    if (has_frames)
        tile_update_frameindex(tile);
    if (tile->size.x >= 0)
        return tile->size;
    if (has_frames)
        return frame_pixel_size(s->tex, &s->frames[tile->frame_index]);
    return vect_i{0, 0}; // natural size without frames: nothing to show
}

int eapi_GetSize(lua_State* L)
{
    CHECK_ARGC(1);
    if (!lua_islightuserdata(L, 1)) {
        const Texture* tex = texture_arg(L, 1);
        L_push_vect_f(L, vect_f{static_cast<double>(tex->w), static_cast<double>(tex->h)});
        return 1;
    }
    int* obj = static_cast<int*>(lua_touserdata(L, 1));
    EAPI_ASSERT_TEXT(obj != nullptr, "objtype != NULL", "NULL pointer!");
    switch (*obj) {
    case OBJTYPE_SPRITELIST:
        L_push_vect_i(L, spritelist_max_size(reinterpret_cast<SpriteList*>(obj)));
        break;
    case OBJTYPE_CAMERA: {
        vect_i v = cam_visible_size(reinterpret_cast<Camera*>(obj));
        L_push_vect_f(L, vect_f{static_cast<double>(v.x), static_cast<double>(v.y)});
        break;
    }
    case OBJTYPE_TILE: L_push_vect_i(L, tile_size(reinterpret_cast<Tile*>(obj))); break;
    default: PLAIN_ERROR("Invalid object type: %s.", L_objtype_name(*obj));
    }
    return 1;
}
