// Tiles: pictures hung on bodies, filed in their world's tile tree when they have frames.
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "kelvara.h"
#include "log.h"
#include "mem.h"
#include "world.h"

void tile_init(Tile* tile, Body* body, vect_i pos, vect_i size, SpriteList* sprite_list, float depth)
{
    ASSERT(tile != nullptr && body != nullptr);
    memset(tile, 0, sizeof *tile);
    tile->objtype = OBJTYPE_TILE;
    tile->body = body;
    tile->sprite_list = sprite_list;
    tile->color = 0xFFFFFFFF;
    tile->anim_type = TILE_ANIM_NONE;
    tile->pos = pos;
    tile->size = size;
    tile->depth = depth;
    list_append(&body->tiles, tile);
    qtree_obj_init(&tile->go, tile);
}

Tile* tile_new(Body* body, vect_i pos, vect_i size, SpriteList* sprite_list, float depth)
{
    Tile* tile = mp_new<Tile>(&mp_tile);
    tile_init(tile, body, pos, size, sprite_list, depth);
    return tile;
}

void tile_destroy(Tile* tile)
{
    ASSERT(tile != nullptr && tile->body != nullptr);
    if (tile->go.stored)
        qtree_remove(&tile->body->world->tile_tree, &tile->go);
    list_remove(&tile->body->tiles, tile);
    memset(tile, 0, sizeof *tile);
}

void tile_free(Tile* tile)
{
    tile_destroy(tile);
    mp_free(&mp_tile, tile);
}

void tile_update_tree(Tile* tile)
{
    ASSERT(tile->go.stored);
    int64_t x = int64_t{round_coord(tile->body->pos.x)} + tile->pos.x;
    int64_t y = int64_t{round_coord(tile->body->pos.y)} + tile->pos.y;
    tile->go.bb = bb_clamped(x, y, std::abs(int64_t{tile->size.x}), std::abs(int64_t{tile->size.y}));
    qtree_update(&tile->body->world->tile_tree, &tile->go);
}

int tile_set_sprite_list(Tile* tile, SpriteList* sprite_list, int no_filing)
{
    tile->sprite_list = sprite_list;
    tile->frame_index = 0;
    if (tile->go.stored)
        qtree_remove(&tile->body->world->tile_tree, &tile->go);
    if (!sprite_list || sprite_list->num_frames <= 0)
        return 0;
    if (!sprite_list->tex)
        return -1;
    if (tile->size.x <= 0) {
        // Natural size: each frame draws at its own size; the box holds the largest. A
        // frame thinner than half a pixel still gets a box one pixel wide.
        vect_i max = spritelist_max_size(sprite_list);
        tile->size = {-(max.x > 0 ? max.x : 1), -(max.y > 0 ? max.y : 1)};
    }
    if (no_filing)
        return 0;
    int64_t x = int64_t{round_coord(tile->body->pos.x)} + tile->pos.x;
    int64_t y = int64_t{round_coord(tile->body->pos.y)} + tile->pos.y;
    tile->go.bb = bb_clamped(x, y, std::abs(int64_t{tile->size.x}), std::abs(int64_t{tile->size.y}));
    qtree_add(&tile->body->world->tile_tree, &tile->go);
    return 0;
}

// The raw frame of an animation at world time `now`: counted up from frame 0, or, for a
// negative rate, down from the last frame. Kept in 64 bits and saturated so that no time
// or rate a script gives can overflow the arithmetic below.
static int64_t raw_frame(double fps, double delta, int n)
{
    double f = fps >= 0 ? std::floor(fps * delta) : n - std::floor(-fps * delta) - 1;
    return trunc_int(f);
}

void tile_update_frameindex(Tile* tile)
{
    ASSERT(tile != nullptr && tile->sprite_list != nullptr);
    int64_t n = tile->sprite_list->num_frames;
    ASSERT(n > 0);
    if (tile->anim_type == TILE_ANIM_NONE)
        return;
    double delta = world_time(tile->body->world) - tile->anim_start;
    switch (tile->anim_type) {
    case TILE_ANIM_LOOP:
    case TILE_ANIM_REVERSE: {
        double fps = tile->anim_type == TILE_ANIM_LOOP ? tile->anim_FPS : -tile->anim_FPS;
        int64_t raw = raw_frame(fps, delta, static_cast<int>(n));
        if (raw < 0)
            raw = n - ((-raw) % n);
        tile->frame_index = static_cast<int>(raw % n);
        break;
    }
    case TILE_ANIM_CLAMP: {
        int64_t raw = raw_frame(tile->anim_FPS, delta, static_cast<int>(n));
        if (raw < 0) {
            tile->frame_index = 0;
            if (tile->anim_FPS <= 0)
                tile->anim_type = TILE_ANIM_NONE;
        } else if (raw >= n) {
            tile->frame_index = static_cast<int>(n - 1);
            if (tile->anim_FPS >= 0)
                tile->anim_type = TILE_ANIM_NONE;
        } else {
            tile->frame_index = static_cast<int>(raw);
        }
        break;
    }
    default:
        fatal_error("Invalid tile animation type: (%i).", static_cast<int>(tile->anim_type));
    }
}
