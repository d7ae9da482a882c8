// Tiles: pictures hung on bodies, filed in their world's tile tree when they have frames.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "kelvara.h"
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
