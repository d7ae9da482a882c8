// Parallax planes: layers that scroll at their own rate, rebuilt per camera as tiles.
#pragma once

#include <cstddef>
#include <type_traits>

#include "kelvara.h"

constexpr unsigned int PARALLAX_FLAG_REPEAT_X = 1;
constexpr unsigned int PARALLAX_FLAG_REPEAT_Y = 2;
constexpr unsigned int PARALLAX_FLAG_MIRROR_X = 4;
constexpr unsigned int PARALLAX_FLAG_MIRROR_Y = 8;

// Copies one plane may make for one camera: as many tiles as the tile pool can ever hold
// (two blocks of 50000), so the cap only bounds the work of patterns that could not be
// made anyway; the rest of such a pattern is left out.
constexpr int PARALLAX_COPIES_MAX = 100000;

struct Parallax {
    int objtype;
    SpriteList* sprite_list;
    int frame_index;
    uint32_t color;
    TileAnimType anim_type;
    double anim_start;
    double anim_FPS;
    Body body;       // static, at the drawing camera's rounded position; carries the copies
    vect_i offset;
    vect_i size;     // {0, 0}: the pixel size of the current frame
    vect_f mult;
    vect_i spacing;
    float depth;
    unsigned int flags;
};
static_assert(std::is_standard_layout_v<Parallax> && offsetof(Parallax, objtype) == 0);

// The first empty plane slot of the world, or -1 when all are taken.
int parallax_free_slot(const World* world);

// The plane takes the world's first empty slot, which must exist; size is {0, 0} or
// positive on both axes. Repeat and mirror flags start cleared.
Parallax* parallax_new(World* world, SpriteList* sprite_list, vect_i size, vect_i offset,
                       vect_f mult, float depth);
void parallax_init(Parallax* px, World* world, SpriteList* sprite_list, vect_i size,
                   vect_i offset, vect_f mult, float depth);
void parallax_destroy(Parallax* px);
void parallax_free(Parallax* px);

// One copy as laid out for a camera: lower-left corner relative to the camera centre and
// the tile flags of its mirroring.
struct ParallaxCopy {
    vect_i pos;
    unsigned int flags;
};

// The size of one copy: the plane's size, or the pixel size of its current frame.
vect_i parallax_copy_size(const Parallax* px);

// The copies of size `copy` that a camera of `cam_size` at `zoom`, placed at `cam_pos`,
// sees of the plane: column by column from the left, bottom to top within a column, at
// most `max` of them (later columns are left out). Returns the number written to `out`.
// For values a script can set:
// - a copy size not positive on both axes lays out nothing;
// - along an axis where copy extent + spacing <= 0 the copies would coincide or run
//   backwards, so that axis has the one column (row) 0, as without repeat;
// - a view or pattern origin beyond int range saturates, a NaN origin (a NaN mult, or mult 0
//   at an infinite camera position) reads as the camera centre, and a copy whose corner would
//   lie outside int is not made.
int parallax_layout(const Parallax* px, vect_i copy, vect_i cam_size, float zoom,
                    vect_f cam_pos, ParallaxCopy* out, int max);

// Replaces the plane's tiles with the copies the camera sees (never filed in the tile
// tree), its body moved to the camera's rounded position.
void parallax_update(Parallax* px, const Camera* cam);
