// The engine's record pools, built once at start-up.
#include "audio.h"
#include "geometry.h"
#include "kelvara.h"
#include "mem.h"
#include "path.h"
#include "physics.h"
#include "qtree.h"
#include "world.h"

// One pool per record type. qtree.cpp takes QTreeNode records from mp_treenode, and one
// QTreeObjectPtr list cell per (node, object) pair from mp_treeobjptr, returning each with
// mp_free; shapes, tiles, textures and sprite lists come from their own pools the same way.
mem_pool mp_world, mp_camera, mp_parallax, mp_shape, mp_listvect, mp_path, mp_texture, mp_sound,
    mp_sprite, mp_tile, mp_body, mp_treenode, mp_treeobjptr, mp_group;

// pools_log_stats walks this array, not the globals above, so a pool added there but not here is
// missing from the stats.
static mem_pool* const all_pools[] = {&mp_world, &mp_camera, &mp_parallax, &mp_shape,
                                      &mp_listvect, &mp_path, &mp_texture, &mp_sound,
                                      &mp_sprite, &mp_tile, &mp_body, &mp_treenode,
                                      &mp_treeobjptr, &mp_group};

// Logs every pool in the order of all_pools, each entry tagged with `what`.
void pools_log_stats(const char* what)
{
    for (const mem_pool* mp : all_pools)
        mp_log_stats(mp, what);
}

// Each call ties a pool to the size of the one record type it serves. A pool must therefore hand
// out only records of that type, or a larger type would overrun its slot.
void setup_memory()
{
    mem_pool_init(&mp_world, sizeof(World), 4, "World pool");
    mem_pool_init(&mp_camera, sizeof(Camera), 2, "Camera pool");
    mem_pool_init(&mp_parallax, sizeof(Parallax), 1200, "Parallax pool");
    mem_pool_init(&mp_shape, sizeof(Shape), 4000, "Shape pool");
    mem_pool_init(&mp_listvect, sizeof(vect_f_list), 100, "List vector pool");
    mem_pool_init(&mp_path, sizeof(Path), 20, "Path pool");
    mem_pool_init(&mp_texture, sizeof(Texture), 100, "Texture pool");
    mem_pool_init(&mp_sound, sizeof(Sound), 100, "Sound pool");
    mem_pool_init(&mp_sprite, sizeof(SpriteList), 1000, "SpriteList pool");
    mem_pool_init(&mp_tile, sizeof(Tile), 50000, "Tile pool");
    mem_pool_init(&mp_body, sizeof(Body), 10000, "Body pool");
    mem_pool_init(&mp_treenode, sizeof(QTreeNode), 20000, "Quad tree node pool");
    mem_pool_init(&mp_treeobjptr, sizeof(QTreeObjectPtr), 50000, "Quad tree object pointer pool");
    mem_pool_init(&mp_group, sizeof(Group), 200, "Shape collision group pool");
}
