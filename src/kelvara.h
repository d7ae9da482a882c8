// Graphics records: textures, sprite lists, tiles, cameras and parallax planes.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "physics.h"
#include "qtree.h"
#include "str.h"

#include <uthash.h>

struct World;

struct lua_State;

// A frame in texture coordinates of the power-of-two texture; t runs down the image, so a
// valid frame has r > l and b > t.
struct TexFrag {
    float l, b, r, t;
};

struct SpriteList;

constexpr int TEXTURE_NAME_SIZE = 100;

struct Texture {
    unsigned int id;               // OpenGL texture name
    char name[TEXTURE_NAME_SIZE];  // cache key: the texture specification string
    int w, h;                      // image size in pixels
    int pow_w, pow_h;              // padded power-of-two texture size
    int usage;                     // clears left before release; 3 after every lookup
    SpriteList* sprites;           // this texture's sprite lists, by frame bytes
    UT_hash_handle hh;
};

struct SpriteList {
    int objtype;
    Texture* tex;
    int num_frames;
    TexFrag* frames;               // owned; also the key in tex->sprites
    UT_hash_handle hh;
};

// The cached texture for a specification string ("f=1;" + file for linear filtering),
// loaded on first use; never null.
Texture* texture_lookup_or_create(const char* name);
// Ages every texture by one clear and releases those not looked up for three clears.
void texture_free_unused();
// The texture's sprite list with exactly these frames, made when missing.
SpriteList* spritelist_new(Texture* tex, const TexFrag* frames, int num_frames);

// Frames from pixel rectangles of the image (rows counted from the top).
TexFrag frame_from_edges(const Texture* tex, float l, float r, float b, float t);
TexFrag frame_from_rect(const Texture* tex, double s, double t, double w, double h);
// The character grid of cw x ch cells, row by row from the top; partial cells are dropped.
// Writes at most `max` frames and returns the number of whole cells.
int frame_grid(const Texture* tex, int cw, int ch, TexFrag* out, int max);
// Pixel size of a frame, and the largest width and height over a sprite list's frames.
vect_i frame_pixel_size(const Texture* tex, const TexFrag* f);
vect_i spritelist_max_size(const SpriteList* s);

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
// Gives the tile a sprite list and files it in its world's tile tree unless `no_filing`;
// returns 0, or -1 when the sprite list has frames but no texture.
int tile_set_sprite_list(Tile* tile, SpriteList* sprite_list, int no_filing);
// Brings frame_index up to date for the tile's animation at its world's time.
// TILE_ANIM_REVERSE loops from the last frame to the first (a loop with the rate negated).
void tile_update_frameindex(Tile* tile);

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

#include "parallax.h"
