/*
 * Tests how a parallax plane is laid out as copies of one image and then turned into engine tiles.
 * The first tests call parallax_layout directly on a zeroed Parallax and check each copy's
 * position and flip flags, including inputs chosen to overflow or to be non-finite. The fixture
 * tests build a world, a camera and a two-frame sprite list, then create planes with parallax_new.
 * They check parallax_copy_size, the tile list that parallax_update rebuilds, and slot allocation.
 * TearDown requires the parallax and tile pools to be empty again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kelvara.h"
#include "mem.h"
#include "world.h"

namespace {

// Starts from a zeroed record, so any field the test does not set is 0; in particular no repeat or
// mirror flag is set unless one is passed in.
Parallax plane(vect_f mult, unsigned int flags, vect_i offset = {0, 0}, vect_i spacing = {0, 0})
{
    Parallax px;
    memset(&px, 0, sizeof px);
    px.mult = mult;
    px.flags = flags;
    px.offset = offset;
    px.spacing = spacing;
    return px;
}

// Sizes the buffer to max, but to at least one element so data() has storage when max is 0. It
// then trims the vector to the count parallax_layout returned, which must not be negative.
std::vector<ParallaxCopy> layout(const Parallax& px, vect_i copy, vect_i cam_size, float zoom,
                                 vect_f cam_pos, int max = PARALLAX_COPIES_MAX)
{
    std::vector<ParallaxCopy> out(max > 0 ? max : 1);
    int n = parallax_layout(&px, copy, cam_size, zoom, cam_pos, out.data(), max);
    EXPECT_GE(n, 0);
    out.resize(n);
    return out;
}

std::vector<int> xs(const std::vector<ParallaxCopy>& copies)
{
    std::vector<int> v;
    for (const ParallaxCopy& c : copies)
        v.push_back(c.pos.x);
    return v;
}

constexpr vect_i VIEW = {400, 300}; // zoom 1: x in -200 .. 200, y in -150 .. 150
constexpr vect_i COPY = {100, 50};
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(ParallaxLayout, RepeatedColumnsFollowTheScrollFactor)
{
    struct Case {
        const char* name;
        vect_f mult;
        vect_f cam;
        vect_i spacing;
        std::vector<int> x;
    };
    // The view spans x -200 to 200. With mult 1 and camera 250, the origin is -250 and columns
    // step by 100 up to 150. At half speed, the camera 100.6 rounds to 101 and 50.5 rounds to 51,
    // so the origin is -51. Spacing 20 makes the step 120, and spacing -50 makes it 50. In every
    // case the first column is the one whose step interval holds the left edge: floor(-200 / 50) =
    // -4 gives -200, so the overlapping copy at -250 is not made.
    const Case cases[] = {
        {"fixed to the world", {1, 1}, {250, 0}, {0, 0}, {-250, -150, -50, 50, 150}},
        {"fixed to the screen", {0, 0}, {250, 0}, {0, 0}, {-200, -100, 0, 100}},
        {"fixed to the screen anywhere", {0, 0}, {-1234.6, 77}, {0, 0}, {-200, -100, 0, 100}},
        {"half speed, rounded camera", {0.5, 0.5}, {100.6, 0}, {0, 0}, {-251, -151, -51, 49, 149}},
        {"spacing", {0, 0}, {0, 0}, {20, 0}, {-240, -120, 0, 120}},
        {"overlapping copies", {0, 0}, {0, 0}, {-50, 0}, {-200, -150, -100, -50, 0, 50, 100, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parallax px = plane(c.mult, PARALLAX_FLAG_REPEAT_X, {0, 0}, c.spacing);
        std::vector<ParallaxCopy> copies = layout(px, COPY, VIEW, 1.0f, c.cam);
        EXPECT_EQ(xs(copies), c.x);
        for (const ParallaxCopy& copy : copies) {
            // Only x repeats, so every copy shares one row. That row is y 0 when the vertical
            // factor is 0, and otherwise minus the rounded camera y. Without a mirror flag, no
            // copy carries flip flags.
            EXPECT_EQ(copy.pos.y, c.mult.y == 0 ? 0 : -static_cast<int>(std::round(c.cam.y)));
            EXPECT_EQ(copy.flags, 0u);
        }
    }
}

TEST(ParallaxLayout, OddColumnsAndRowsAreMirrored)
{
    Parallax px = plane({0, 0}, PARALLAX_FLAG_REPEAT_X | PARALLAX_FLAG_REPEAT_Y |
                                    PARALLAX_FLAG_MIRROR_X | PARALLAX_FLAG_MIRROR_Y);
    std::vector<ParallaxCopy> copies = layout(px, COPY, VIEW, 1.0f, {0, 0});
    // Columns -2 .. 1, rows -3 .. 2, column by column from the bottom.
    ASSERT_EQ(copies.size(), 24u);
    EXPECT_EQ(copies[0].pos.x, -200);
    EXPECT_EQ(copies[0].pos.y, -150);
    EXPECT_EQ(copies[1].pos.y, -100);
    for (const ParallaxCopy& c : copies) {
        // Positions are multiples of 100 and 50, so these divisions are exact: x -200 is column -2
        // and y -150 is row -3. In C++, an odd negative number % 2 is -1, which is still true, so
        // odd negative columns and rows must be flipped too.
        int column = c.pos.x / 100, row = (c.pos.y + 150) / 50 - 3;
        unsigned int want = (column % 2 ? TILE_FLAG_FLIP_X : 0u) | (row % 2 ? TILE_FLAG_FLIP_Y : 0u);
        EXPECT_EQ(c.flags, want) << "column " << column << " row " << row;
    }

    // Mirroring without repeat: the one copy is column 0, never flipped.
    px.flags = PARALLAX_FLAG_MIRROR_X | PARALLAX_FLAG_MIRROR_Y;
    copies = layout(px, COPY, VIEW, 1.0f, {0, 0});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].flags, 0u);
}

TEST(ParallaxLayout, WithoutRepeatOneCopyWhileItTouchesTheView)
{
    struct Case {
        vect_i offset;
        vect_f mult, cam;
        int made;
        vect_i pos;
    };
    // In the first case, the camera x 101.4 rounds to 101, and 0.5 * 101 = 50.5 rounds to 51,
    // giving 30 - 51 = -21. The camera y 0.5 rounds to 1, and 0.5 * 1 rounds to 1 again, giving
    // -20 - 1 = -21. So halves round away from zero. The edge cases show that a copy exactly
    // touching a view edge is still made, and one unit further out it is not.
    const Case cases[] = {
        // offset minus the rounded product of mult and the rounded camera position
        {{30, -20}, {0.5, 0.5}, {101.4, 0.5}, 1, {-21, -21}},
        {{200, 0}, {0, 0}, {0, 0}, 1, {200, 0}},   // left edge on the right of the view
        {{201, 0}, {0, 0}, {0, 0}, 0, {}},
        {{-300, 0}, {0, 0}, {0, 0}, 1, {-300, 0}}, // right edge on the left of the view
        {{-301, 0}, {0, 0}, {0, 0}, 0, {}},
        {{0, -200}, {0, 0}, {0, 0}, 1, {0, -200}}, // top edge on the bottom of the view
        {{0, -201}, {0, 0}, {0, 0}, 0, {}},
        {{0, 0}, {1, 1}, {1000, 0}, 0, {}},        // scrolled out by the camera
    };
    for (const Case& c : cases) {
        Parallax px = plane(c.mult, 0, c.offset);
        std::vector<ParallaxCopy> copies = layout(px, COPY, VIEW, 1.0f, c.cam);
        ASSERT_EQ(static_cast<int>(copies.size()), c.made) << c.offset.x << "," << c.offset.y;
        if (c.made) {
            EXPECT_EQ(copies[0].pos.x, c.pos.x);
            EXPECT_EQ(copies[0].pos.y, c.pos.y);
        }
    }
}

TEST(ParallaxLayout, ZoomWidensTheView)
{
    // At zoom 0.5, floor(-400 / 100) = -4 through column 3 gives 8 copies. At zoom 3, only columns
    // -100 and 0 remain, because 100 is not left of 67.
    Parallax px = plane({0, 0}, PARALLAX_FLAG_REPEAT_X);
    // 400 / (2 * 0.5) = 400 on each side; at zoom 3 the edges round outwards to +-67.
    EXPECT_EQ(layout(px, COPY, VIEW, 0.5f, {0, 0}).size(), 8u);
    EXPECT_EQ(xs(layout(px, COPY, VIEW, 3.0f, {0, 0})), (std::vector<int>{-100, 0}));
}

// Whatever a script sets, the layout ends, stays within `max` and puts every copy where it
// touches the view.
TEST(ParallaxLayout, GuardsAgainstValuesScriptsCanSet)
{
    struct Case {
        const char* name;
        vect_i copy, cam;
        float zoom;
        vect_f mult, pos;
        vect_i offset, spacing;
        unsigned int flags;
        size_t made;
    };
    const unsigned int XY = PARALLAX_FLAG_REPEAT_X | PARALLAX_FLAG_REPEAT_Y;
    // In "step 0", spacing -100 cancels the width of 100, so x stays in one column while the six
    // 50-unit rows from -150 still repeat. A negative or extreme step leaves a single copy, and a
    // zero or negative size leaves none. Zoom 0 makes the view unbounded, so the layout stops at
    // the limit of 1000 passed below.
    const Case cases[] = {
        // Copies that would coincide or run backwards: one column (rows still repeat).
        {"step 0", COPY, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {-100, 0}, XY, 6},
        {"negative step", COPY, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {-1000000, -60}, XY, 1},
        {"most negative spacing", COPY, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {INT_MIN, INT_MIN}, XY, 1},
        {"largest spacing", COPY, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {INT_MAX, INT_MAX}, XY, 1},
        {"zero size", {0, 0}, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {0, 0}, XY, 0},
        {"negative size", {-100, 50}, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {0, 0}, XY, 0},
        {"NaN mult: origin at the centre", COPY, VIEW, 1, {NaN, NaN}, {5, 5}, {0, 0}, {0, 0}, 0, 1},
        {"infinite mult", COPY, VIEW, 1, {INF, -INF}, {5, 5}, {0, 0}, {0, 0}, XY, 35}, // origin at the int edges
        {"huge mult", COPY, VIEW, 1, {1e300, 1e300}, {5, 5}, {0, 0}, {0, 0}, 0, 0},
        {"infinite camera", COPY, VIEW, 1, {0, 0}, {INF, -INF}, {0, 0}, {0, 0}, XY, 24},
        {"NaN camera", COPY, VIEW, 1, {1, 1}, {NaN, NaN}, {0, 0}, {0, 0}, XY, 24},
        {"extreme offsets", COPY, VIEW, 1, {1, 1}, {-1e9, 1e9}, {INT_MAX, INT_MIN}, {0, 0}, XY, 35},
        {"offset at the int edge", COPY, VIEW, 1, {0, 0}, {0, 0}, {INT_MIN, INT_MIN}, {0, 0}, 0, 0},
        {"huge copies", {INT_MAX, INT_MAX}, VIEW, 1, {0, 0}, {0, 0}, {0, 0}, {INT_MAX, 0}, XY, 2},
        {"zoom NaN: an empty view", COPY, VIEW, NAN, {0, 0}, {0, 0}, {0, 0}, {0, 0}, XY, 0},
        {"zoom 0", COPY, VIEW, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}, XY, 1000},
        {"huge view, tiny copies", {1, 1}, {INT_MAX, INT_MAX}, 0.1f, {0, 0}, {0, 0}, {0, 0}, {0, 0}, XY, 1000},
        {"huge view, huge copies", {INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}, 0.1f, {0, 0}, {0, 0}, {0, 0}, {0, 0}, XY, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parallax px = plane(c.mult, c.flags, c.offset, c.spacing);
        std::vector<ParallaxCopy> copies = layout(px, c.copy, c.cam, c.zoom, c.pos, 1000);
        EXPECT_EQ(copies.size(), c.made);
        // These are the half view sizes in world units. A NaN zoom makes them NaN and the bounds
        // check is skipped; zoom 0 makes them infinite, so the check always holds. Adding the copy
        // size in double keeps the sum from overflowing int when positions and sizes are near
        // INT_MAX.
        float hw = c.cam.x / (2.0f * c.zoom), hh = c.cam.y / (2.0f * c.zoom);
        for (const ParallaxCopy& copy : copies) {
            if (!std::isnan(hw)) {
                EXPECT_LE(copy.pos.x, std::ceil(hw));
                EXPECT_GE(static_cast<double>(copy.pos.x) + c.copy.x, std::floor(-hw));
                EXPECT_LE(copy.pos.y, std::ceil(hh));
                EXPECT_GE(static_cast<double>(copy.pos.y) + c.copy.y, std::floor(-hh));
            }
        }
    }
}

TEST(ParallaxLayout, ACappedLayoutKeepsTheFirstColumns)
{
    Parallax px = plane({0, 0}, PARALLAX_FLAG_REPEAT_X | PARALLAX_FLAG_REPEAT_Y);
    // 1 x 1 copies: columns -200 up to but excluding 200, rows -150 to 149.
    std::vector<ParallaxCopy> all = layout(px, {1, 1}, VIEW, 1.0f, {0, 0}, 200000);
    EXPECT_EQ(all.size(), 400u * 300u);
    std::vector<ParallaxCopy> capped = layout(px, {1, 1}, VIEW, 1.0f, {0, 0}, 1000);
    ASSERT_EQ(capped.size(), 1000u);
    // Layout goes column by column with 300 copies each, so the 1000 capped copies must equal the
    // first three columns plus 100 of the fourth, in the same order.
    for (size_t k = 0; k < capped.size(); k++) {
        EXPECT_EQ(capped[k].pos.x, all[k].pos.x);
        EXPECT_EQ(capped[k].pos.y, all[k].pos.y);
    }
    // A limit of 0 yields no copies, even though the helper still passes a one-element buffer.
    EXPECT_TRUE(layout(px, COPY, VIEW, 1.0f, {0, 0}, 0).empty());
}

class ParallaxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pools are set up only once per process; cell_size stays 0 until setup_memory has
        // run.
        if (mp_world.cell_size == 0)
            setup_memory();
        world = world_new("px", 10, 10);
        memset(&tex, 0, sizeof tex);
        tex.id = 7;
        tex.pow_w = 128;
        // Frame sizes come from each frame's fractional spans scaled by pow_w 128 and pow_h 64:
        // 0.5 of 128 is 64, and 0.25 of 64 is 16.
        tex.pow_h = 64;
        // Frame 0 is 64 x 32 pixels, frame 1 is 32 x 16.
        frames[0] = TexFrag{0.0f, 0.5f, 0.5f, 0.0f};
        frames[1] = TexFrag{0.5f, 0.25f, 0.75f, 0.0f};
        memset(&sprites, 0, sizeof sprites);
        sprites.objtype = OBJTYPE_SPRITELIST;
        sprites.tex = &tex;
        sprites.num_frames = 2;
        sprites.frames = frames;
        // The camera gets the same 400 x 300 size as VIEW, which the column trace in the update
        // test relies on.
        cam = cam_new(world, VIEW, BB{0, 300, 400, 0});
    }
    // Freeing the world must release every plane and each plane's tiles, since both pool counts
    // have to be back at zero afterwards.
    void TearDown() override
    {
        cam_free(cam);
        world_free(world);
        EXPECT_EQ(mp_parallax.stat_current, 0u);
        EXPECT_EQ(mp_tile.stat_current, 0u);
    }
    static std::vector<Tile*> tiles(const Parallax* px)
    {
        std::vector<Tile*> v;
        for (Tile* t = px->body.tiles; t; t = t->next)
            v.push_back(t);
        return v;
    }
    World* world;
    Camera* cam;
    Texture tex;
    TexFrag frames[2];
    SpriteList sprites;
};

TEST_F(ParallaxTest, NaturalSizeIsTheCurrentFrame)
{
    Parallax* px = parallax_new(world, &sprites, {0, 0}, {0, 0}, {0, 0}, 1.0f);
    // Without an explicit size, a copy is as big as the frame selected by frame_index: 64 x 32 for
    // frame 0 and 32 x 16 for frame 1. A nonzero size overrides the frame.
    EXPECT_EQ(parallax_copy_size(px).x, 64);
    EXPECT_EQ(parallax_copy_size(px).y, 32);
    px->frame_index = 1;
    EXPECT_EQ(parallax_copy_size(px).x, 32);
    EXPECT_EQ(parallax_copy_size(px).y, 16);
    px->size = {20, 10};
    EXPECT_EQ(parallax_copy_size(px).x, 20);
}

TEST_F(ParallaxTest, UpdateRebuildsTheCopiesAsUnfiledTiles)
{
    Parallax* px = parallax_new(world, &sprites, {0, 0}, {5, 0}, {1, 0}, 2.5f);
    EXPECT_EQ(px->objtype, OBJTYPE_PARALLAX);
    EXPECT_EQ(px->flags, 0u);
    // A new plane starts unflagged, white and unanimated, and it takes the world's first plane
    // slot.
    EXPECT_EQ(px->color, 0xFFFFFFFFu);
    EXPECT_EQ(px->anim_type, TILE_ANIM_NONE);
    EXPECT_EQ(world->px_planes[0], px);
    px->flags = PARALLAX_FLAG_REPEAT_X | PARALLAX_FLAG_MIRROR_X;
    px->color = 0x11223344;
    px->anim_type = TILE_ANIM_LOOP;
    px->anim_start = 1.5;
    px->anim_FPS = -4;
    px->frame_index = 1; // 32 x 16 copies

    // Camera positions round half away from zero: 100.5 to 101, -20.4 to -20, 90.5 to 91 and -0.5
    // to -1. The plane body takes both the current and the previous-frame values.
    cam->body.pos = {100.5, -20.4};
    cam->body.prevframe_pos = {90.5, -0.5};
    parallax_update(px, cam);
    EXPECT_EQ(px->body.pos.x, 101);
    EXPECT_EQ(px->body.pos.y, -20);
    EXPECT_EQ(px->body.prevframe_pos.x, 91);
    EXPECT_EQ(px->body.prevframe_pos.y, -1);

    // Origin 5 - 101 = -96: columns from -96 - 4 * 32 = -224 to -96 + 9 * 32 = 192.
    std::vector<Tile*> made = tiles(px);
    ASSERT_EQ(made.size(), 14u);
    // Tiles come out leftmost column first, so index k is column k - 4, and odd columns carry the
    // x flip. Each tile copies size, frame, depth, colour and animation fields from the plane, and
    // each points back to the plane's body.
    for (size_t k = 0; k < made.size(); k++) {
        const Tile* t = made[k];
        int column = static_cast<int>(k) - 4;
        EXPECT_EQ(t->pos.x, -96 + column * 32);
        EXPECT_EQ(t->pos.y, 0);
        EXPECT_EQ(t->size.x, 32);
        EXPECT_EQ(t->size.y, 16);
        EXPECT_EQ(t->flags, column % 2 ? TILE_FLAG_FLIP_X : 0u);
        EXPECT_EQ(t->body, &px->body);
        EXPECT_EQ(t->sprite_list, &sprites);
        EXPECT_EQ(t->frame_index, 1);
        EXPECT_EQ(t->depth, 2.5f);
        EXPECT_EQ(t->color, 0x11223344u);
        EXPECT_EQ(t->anim_type, TILE_ANIM_LOOP);
        EXPECT_EQ(t->anim_start, 1.5);
        EXPECT_EQ(t->anim_FPS, -4);
        EXPECT_FALSE(t->go.stored);
    }

    // The next rebuild replaces the copies instead of adding to them.
    px->flags = 0;
    parallax_update(px, cam);
    EXPECT_EQ(tiles(px).size(), 1u);
    // A tile pool count of 1 shows that the 14 earlier tiles were returned to the pool, not just
    // unlinked.
    EXPECT_EQ(mp_tile.stat_current, 1u);
}

TEST_F(ParallaxTest, PlanesTakeTheFirstFreeSlotUpToTheLimit)
{
    Parallax* first = nullptr;
    // parallax_free_slot reports the lowest empty index, so each new plane takes the slot just
    // reported. Once all WORLD_PARALLAX_MAX slots are used it reports -1.
    for (int i = 0; i < WORLD_PARALLAX_MAX; i++) {
        EXPECT_EQ(parallax_free_slot(world), i);
        Parallax* px = parallax_new(world, &sprites, {0, 0}, {0, 0}, {0, 0}, 0.0f);
        if (!first)
            first = px;
    }
    EXPECT_EQ(parallax_free_slot(world), -1);
    EXPECT_EQ(mp_parallax.stat_current, static_cast<unsigned int>(WORLD_PARALLAX_MAX));
    // Giving the first plane a tile list means world_clear must free tiles as well as planes to
    // bring both pools to zero.
    parallax_update(first, cam);
    world_clear(world);
    EXPECT_EQ(parallax_free_slot(world), 0);
    EXPECT_EQ(mp_parallax.stat_current, 0u);
    // world_clear frees cameras in the slots only; this one is freed by TearDown.
}

} // namespace
