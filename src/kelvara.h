// Graphics records: textures, sprite lists, tiles, cameras and parallax planes.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "physics.h"
#include "qtree.h"
#include "str.h"

struct World;

struct TexFrag {
    float l, b, r, t;
};

struct Texture {
    unsigned int id;   // OpenGL texture name
    char name[256];    // the texture specification it was loaded from
    int w, h;          // image size in pixels
    int pow_w, pow_h;  // padded power-of-two texture size
};

struct SpriteList {
    int objtype;
    Texture* tex;
    unsigned int num_frames;
    TexFrag* frames;
};

enum TileAnimType : int {
    TILE_ANIM_NONE = 100,
    TILE_ANIM_LOOP = 101,
    TILE_ANIM_CLAMP = 102,
    TILE_ANIM_REVERSE = 103,
};

constexpr unsigned int TILE_FLAG_FLIP_X = 1;
constexpr unsigned int TILE_FLAG_FLIP_Y = 2;
constexpr unsigned int TILE_FLAG_MULTIPLY = 4;

struct Tile {
    int objtype;
    Body* body;
    SpriteList* sprite_list;
    int frame_index;
    float angle;
    uint32_t color;
    TileAnimType anim_type;
    double anim_start;
    double anim_FPS;
    vect_i pos;   // lower-left corner relative to the rounded body position
    vect_i size;  // negative: natural size, the negated largest frame
    float depth;
    unsigned int flags;
    int hidden;
    QTreeObject go;
    Tile* prev;
    Tile* next;
};

Tile* tile_new(Body* body, vect_i pos, vect_i size, SpriteList* sprite_list, float depth);
void tile_init(Tile* tile, Body* body, vect_i pos, vect_i size, SpriteList* sprite_list,
               float depth);
void tile_destroy(Tile* tile);
void tile_free(Tile* tile);
void tile_update_tree(Tile* tile);

struct Parallax {
    int objtype;
    SpriteList* sprite_list;
    int frame_index;
    uint32_t color;
    TileAnimType anim_type;
    double anim_start;
    double anim_FPS;
    Body body;
    vect_i offset;
    vect_i size;
    vect_f mult;
    vect_i spacing;
    float depth;
};

void parallax_free(Parallax* px);

struct Camera {
    int objtype;
    Body body;     // pos: the world point at the centre of the view
    vect_i size;   // world extent shown at zoom 1
    float zoom;
    BB viewport;   // framebuffer pixels, t above b (t < b)
    BB box;        // boundary of the view; empty: none
    int sort;
};

extern Camera* cameras[2];

Camera* cam_new(World* world, vect_i size, BB viewport);
void cam_init(Camera* cam, World* world, vect_i size, BB viewport);
void cam_destroy(Camera* cam);
void cam_free(Camera* cam);
void cam_set_pos(Camera* cam, vect_f pos);
void cam_view(const Camera* cam, struct Matrix* m);
// Half the view in world units, and the view rounded to whole units.
vect_f cam_half_extent(const Camera* cam);
vect_i cam_visible_size(const Camera* cam);
// The camera after `cam` in slot order, wrapping; the first camera when `cam` is null.
Camera* cam_next(const Camera* cam);
