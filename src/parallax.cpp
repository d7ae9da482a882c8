// Parallax planes: layers that scroll at their own rate behind or before a world.
//
// The layout works on each axis alone: the copies a camera sees are the columns whose
// corner x satisfies lo - w <= x <= hi (touching the view counts) and, for each of them,
// the rows that do the same in y. Both index ranges come from exact floor and ceiling
// divisions in 64 bits, whose operands stay within a few times the int range, so every
// index and corner is exact and no loop runs over copies that are not made: the work is
// bounded by the number of copies written.
#include <climits>
#include <cmath>
#include <cstring>

#include "common.h"
#include "kelvara.h"
#include "mem.h"
#include "world.h"

int parallax_free_slot(const World* world)
{
    for (int i = 0; i < WORLD_PARALLAX_MAX; i++)
        if (!world->px_planes[i])
            return i;
    return -1;
}

void parallax_init(Parallax* px, World* world, SpriteList* sprite_list, vect_i size,
                   vect_i offset, vect_f mult, float depth)
{
    ASSERT(px != nullptr && world != nullptr && sprite_list != nullptr);
    ASSERT((size.x == 0 && size.y == 0) || (size.x > 0 && size.y > 0));
    int slot = parallax_free_slot(world);
    ASSERT(slot >= 0);
    memset(px, 0, sizeof *px);
    px->objtype = OBJTYPE_PARALLAX;
    body_init(&px->body, world, vect_f_zero, BODY_FLAG_STATIC);
    px->sprite_list = sprite_list;
    px->color = 0xFFFFFFFF;
    px->anim_type = TILE_ANIM_NONE;
    px->size = size;
    px->offset = offset;
    px->mult = mult;
    px->depth = depth;
    world->px_planes[slot] = px;
}

Parallax* parallax_new(World* world, SpriteList* sprite_list, vect_i size, vect_i offset,
                       vect_f mult, float depth)
{
    Parallax* px = mp_new<Parallax>(&mp_parallax);
    parallax_init(px, world, sprite_list, size, offset, mult, depth);
    return px;
}

void parallax_destroy(Parallax* px)
{
    body_destroy(&px->body);
    memset(px, 0, sizeof *px);
}

void parallax_free(Parallax* px)
{
    parallax_destroy(px);
    mp_free(&mp_parallax, px);
}

vect_i parallax_copy_size(const Parallax* px)
{
    if (px->size.x != 0 || px->size.y != 0)
        return px->size;
    const SpriteList* sl = px->sprite_list;
    ASSERT(sl->num_frames > 0 && px->frame_index >= 0 && px->frame_index < sl->num_frames);
    return frame_pixel_size(sl->tex, &sl->frames[px->frame_index]);
}

static int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

static int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// The copies along one axis: corner origin + i * step for i in [first, end).
struct AxisCopies {
    int64_t origin, step, first, end;
};

// View [lo, hi] on this axis, copy extent > 0.
static AxisCopies axis_copies(int lo, int hi, int origin, int extent, int spacing, bool repeat)
{
    AxisCopies a;
    a.origin = origin;
    a.step = int64_t{extent} + spacing;
    if (!repeat || a.step <= 0) {
        a.step = 1; // only index 0 is ever used
        a.first = 0;
        a.end = 1;
    } else {
        a.first = floor_div(int64_t{lo} - origin, a.step);
        a.end = ceil_div(int64_t{hi} - origin, a.step);
    }
    // Visible: lo - extent <= corner <= hi, and the corner must fit an int.
    int64_t low = int64_t{lo} - extent;
    if (low < INT_MIN)
        low = INT_MIN;
    int64_t first_seen = ceil_div(low - origin, a.step);
    int64_t end_seen = floor_div(int64_t{hi} - origin, a.step) + 1;
    if (a.first < first_seen)
        a.first = first_seen;
    if (a.end > end_seen)
        a.end = end_seen;
    return a;
}

int parallax_layout(const Parallax* px, vect_i copy, vect_i cam_size, float zoom,
                    vect_f cam_pos, ParallaxCopy* out, int max)
{
    if (copy.x <= 0 || copy.y <= 0 || max <= 0)
        return 0;
    float two_z = 2.0f * zoom;
    int vl = trunc_int(std::floor(-static_cast<float>(cam_size.x) / two_z));
    int vr = trunc_int(std::ceil(static_cast<float>(cam_size.x) / two_z));
    int vb = trunc_int(std::floor(-static_cast<float>(cam_size.y) / two_z));
    int vt = trunc_int(std::ceil(static_cast<float>(cam_size.y) / two_z));

    // The plane's body sits at the rounded camera position.
    double bx = std::round(cam_pos.x), by = std::round(cam_pos.y);
    int ox = trunc_int(px->offset.x - std::round(px->mult.x * bx));
    int oy = trunc_int(px->offset.y - std::round(px->mult.y * by));

    AxisCopies cols = axis_copies(vl, vr, ox, copy.x, px->spacing.x,
                                  px->flags & PARALLAX_FLAG_REPEAT_X);
    AxisCopies rows = axis_copies(vb, vt, oy, copy.y, px->spacing.y,
                                  px->flags & PARALLAX_FLAG_REPEAT_Y);
    if (cols.first >= cols.end || rows.first >= rows.end)
        return 0;

    bool mirror_x = px->flags & PARALLAX_FLAG_MIRROR_X;
    bool mirror_y = px->flags & PARALLAX_FLAG_MIRROR_Y;
    int n = 0;
    for (int64_t i = cols.first; i < cols.end; i++) {
        for (int64_t j = rows.first; j < rows.end; j++) {
            if (n == max)
                return n;
            ParallaxCopy& c = out[n++];
            c.pos = {static_cast<int>(cols.origin + i * cols.step),
                     static_cast<int>(rows.origin + j * rows.step)};
            c.flags = (mirror_x && (i & 1) ? TILE_FLAG_FLIP_X : 0) |
                      (mirror_y && (j & 1) ? TILE_FLAG_FLIP_Y : 0);
        }
    }
    return n;
}

static ParallaxCopy copies[PARALLAX_COPIES_MAX];

void parallax_update(Parallax* px, const Camera* cam)
{
    ASSERT(px != nullptr && cam != nullptr);
    ASSERT(px->sprite_list != nullptr && px->sprite_list->num_frames > 0);
    while (px->body.tiles)
        tile_free(px->body.tiles);
    body_set_pos(&px->body, vect_f_round(cam->body.pos));
    px->body.prevframe_pos = vect_f_round(cam->body.prevframe_pos);

    vect_i size = parallax_copy_size(px);
    int n = parallax_layout(px, size, cam->size, cam->zoom, cam->body.pos, copies,
                            PARALLAX_COPIES_MAX);
    for (int k = 0; k < n; k++) {
        Tile* t = tile_new(&px->body, copies[k].pos, size, px->sprite_list, px->depth);
        t->frame_index = px->frame_index;
        t->flags = copies[k].flags;
        t->anim_type = px->anim_type;
        t->anim_start = px->anim_start;
        t->anim_FPS = px->anim_FPS;
        t->color = px->color;
    }
}
