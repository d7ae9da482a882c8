// The pure parts of graphics: pixel-to-frame rules, frame animation over world time, the
// depth order of tiles and the ease curve of transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw.h"
#include "framebuffer.h"
#include "kelvara.h"
#include "mem.h"
#include "misc.h"
#include "world.h"

namespace {

// Builds a texture of the given size with padded sizes from nearest_pow2. As the cases below show,
// this pads 100 to 128, 60 and 40 to 64, and 33 to 64.
Texture texture_of(int w, int h)
{
    Texture tex{};
    tex.w = w;
    tex.h = h;
    tex.pow_w = static_cast<int>(nearest_pow2(static_cast<unsigned>(w)));
    tex.pow_h = static_cast<int>(nearest_pow2(static_cast<unsigned>(h)));
    return tex;
}

TEST(FrameRules, PixelRectanglesDivideByThePaddedTexture)
{
    Texture tex = texture_of(100, 60); // a 128 x 64 texture
    // The rectangle is x 10, y 20, width 30, height 10: l = 10 / 128, r = 40 / 128, t = 20 / 64
    // and b = 30 / 64. So t is the smaller value, and y runs downward in the texture.
    TexFrag f = frame_from_rect(&tex, 10, 20, 30, 10);
    EXPECT_FLOAT_EQ(f.l, 0.078125f);
    EXPECT_FLOAT_EQ(f.r, 0.3125f);
    EXPECT_FLOAT_EQ(f.t, 0.3125f);
    EXPECT_FLOAT_EQ(f.b, 0.46875f);
    vect_i size = frame_pixel_size(&tex, &f);
    EXPECT_EQ(size.x, 30);
    EXPECT_EQ(size.y, 10);

    Texture odd = texture_of(33, 33); // a 64 x 64 texture
    // Edges are given as l, b, r, t in pixels, and 33 / 64 = 0.515625. frame_pixel_size recovers
    // 33 from the padded size.
    TexFrag whole = frame_from_edges(&odd, 0, 33, 33, 0);
    EXPECT_FLOAT_EQ(whole.l, 0.0f);
    EXPECT_FLOAT_EQ(whole.b, 0.515625f);
    EXPECT_FLOAT_EQ(whole.r, 0.515625f);
    EXPECT_FLOAT_EQ(whole.t, 0.0f);
    size = frame_pixel_size(&odd, &whole);
    EXPECT_EQ(size.x, 33);
    EXPECT_EQ(size.y, 33);
}

TEST(FrameRules, TheGridDropsPartialCellsAndRunsRowByRow)
{
    Texture tex = texture_of(100, 40); // 128 x 64
    TexFrag frames[10];
    // 100 / 30 leaves 3 whole columns and 40 / 20 gives 2 rows. Cells fill a row left to right
    // before the next row starts.
    ASSERT_EQ(frame_grid(&tex, 30, 20, frames, 10), 6); // 3 columns, 2 rows
    EXPECT_FLOAT_EQ(frames[1].l, 30.0f / 128);           // second cell of the top row
    EXPECT_FLOAT_EQ(frames[1].t, 0.0f);
    EXPECT_FLOAT_EQ(frames[3].l, 0.0f);                  // first cell of the second row
    EXPECT_FLOAT_EQ(frames[3].t, 20.0f / 64);
    EXPECT_FLOAT_EQ(frames[3].b, 40.0f / 64);
    EXPECT_EQ(frame_grid(&tex, 200, 20, frames, 10), 0); // no whole cell
    // The count covers every whole cell, 100 * 40 = 4000 for 1 x 1 cells, even when the array
    // holds fewer.
    EXPECT_EQ(frame_grid(&tex, 1, 1, frames, 10), 4000); // counted, but only 10 written
}

class TileAnimation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (mp_world.cell_size == 0)
            setup_memory();
        world = world_new("anim", 10, 8);
        frames.resize(4, TexFrag{0, 1, 1, 0});
        sprites.objtype = OBJTYPE_SPRITELIST;
        sprites.num_frames = 4;
        sprites.frames = frames.data();
        tile = tile_new(&world->static_body, vect_i{0, 0}, vect_i{16, 16}, &sprites, 0);
    }
    void TearDown() override { world_free(world); }

    // The frame shown at world time `seconds` (a whole number of 10 ms steps).
    int frame_at(double seconds)
    {
        // lround keeps values such as 0.95 / step_sec from landing one step low through float
        // error.
        world->step = static_cast<unsigned int>(std::lround(seconds / world->step_sec));
        tile_update_frameindex(tile);
        return tile->frame_index;
    }

    void animate(TileAnimType type, double fps, double start)
    {
        tile->anim_type = type;
        tile->anim_FPS = fps;
        tile->anim_start = start;
    }

    World* world;
    std::vector<TexFrag> frames;
    SpriteList sprites{};
    Tile* tile;
};

TEST_F(TileAnimation, LoopsForwardAndBackward)
{
    // At 10 frames per second, 0.95 s is raw frame 9, shown as 9 mod 4 = 1. With -10, the raw
    // frame at 0.05 s is -0.5, floored to -1 and wrapped to 3, then come 2, 1, 0 and 3 again.
    animate(TILE_ANIM_LOOP, 10, 0);
    EXPECT_EQ(frame_at(0.95), 1); // raw 9
    EXPECT_EQ(frame_at(1.05), 2);
    animate(TILE_ANIM_LOOP, -10, 0);
    std::vector<int> shown;
    for (double t : {0.05, 0.15, 0.25, 0.35, 0.45})
        shown.push_back(frame_at(t));
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0, 3}));
    // Reverse is the loop run backwards.
    animate(TILE_ANIM_REVERSE, 10, 0);
    shown.clear();
    for (double t : {0.05, 0.15, 0.25, 0.35, 0.45})
        shown.push_back(frame_at(t));
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0, 3}));
}

TEST_F(TileAnimation, ClampEndsOnTheLastFrame)
{
    animate(TILE_ANIM_CLAMP, 10, 0);
    // At 0.35 s the raw frame is 3, the last one, and the animation goes on. At 0.45 s it is 4,
    // past the end, so frame 3 stays and the type becomes TILE_ANIM_NONE.
    EXPECT_EQ(frame_at(0.35), 3);
    EXPECT_EQ(tile->anim_type, TILE_ANIM_CLAMP); // still running
    EXPECT_EQ(frame_at(0.45), 3);
    EXPECT_EQ(tile->anim_type, TILE_ANIM_NONE);

    animate(TILE_ANIM_CLAMP, 0, 0); // a rate of 0 holds frame 0 for ever
    EXPECT_EQ(frame_at(100), 0);
    EXPECT_EQ(tile->anim_type, TILE_ANIM_CLAMP);
}

TEST_F(TileAnimation, AnOffsetStartShiftsThePhase)
{
    // Started at 0.5 seconds from now (0): frame 0 until 0.6, then 1, 2, 3 and the end.
    animate(TILE_ANIM_CLAMP, 10, 0.5);
    EXPECT_EQ(frame_at(0.0), 0);
    EXPECT_EQ(frame_at(0.55), 0);
    EXPECT_EQ(frame_at(0.65), 1);
    EXPECT_EQ(frame_at(0.85), 3);
    EXPECT_EQ(tile->anim_type, TILE_ANIM_CLAMP);
    EXPECT_EQ(frame_at(0.95), 3);
    EXPECT_EQ(tile->anim_type, TILE_ANIM_NONE);
    // A loop with the same offset shows frame 3 at once (raw -5 wraps to 3).
    animate(TILE_ANIM_LOOP, 10, 0.5);
    EXPECT_EQ(frame_at(0.0), 3);
}

TEST_F(TileAnimation, ExtremeRatesAndTimesStayInRange)
{
    // Infinite, NaN and huge rates with a start of -1e300 must still give an index inside the four
    // frames, for every animation type.
    for (double fps : {1e300, -1e300, double(NAN), double(INFINITY), -double(INFINITY)}) {
        for (TileAnimType type : {TILE_ANIM_LOOP, TILE_ANIM_CLAMP, TILE_ANIM_REVERSE}) {
            animate(type, fps, -1e300);
            int f = frame_at(1.0);
            EXPECT_GE(f, 0);
            EXPECT_LT(f, 4);
        }
    }
}

TEST(DepthOrder, DepthThenTextureThenAddressWithNaNLast)
{
    Texture t3{}, t7{}, t9{};
    t3.id = 3;
    t7.id = 7;
    t9.id = 9;
    SpriteList s3{}, s7{}, s9{};
    s3.tex = &t3;
    s7.tex = &t7;
    s9.tex = &t9;
    Tile tiles[6] = {};
    const struct {
        float depth;
        SpriteList* sl;
    } setup[6] = {{1, &s7}, {1, &s3}, {0, &s9}, {NAN, &s3}, {-INFINITY, &s7}, {NAN, &s3}};
    std::vector<QTreeObject*> order;
    for (int i = 0; i < 6; i++) {
        tiles[i].depth = setup[i].depth;
        tiles[i].sprite_list = setup[i].sl;
        // tile_depth_less compares QTreeObjects, so each one is linked back to its tile through
        // ptr.
        qtree_obj_init(&tiles[i].go, &tiles[i]);
        order.push_back(&tiles[i].go);
    }
    std::sort(order.begin(), order.end(), tile_depth_less);
    std::vector<Tile*> got;
    for (QTreeObject* go : order)
        got.push_back(static_cast<Tile*>(go->ptr));
    // -inf, 0 (texture 9), 1 (texture 3 before 7), then the NaN depths by address.
    EXPECT_EQ(got, (std::vector<Tile*>{&tiles[4], &tiles[2], &tiles[1], &tiles[0], &tiles[3], &tiles[5]}));
    // std::sort needs a strict weak ordering. Placing NaN depths after all others keeps it from
    // seeing them as equal to every depth.
    for (QTreeObject* a : order) // irreflexive, and asymmetric for every pair
        for (QTreeObject* b : order)
            EXPECT_FALSE(tile_depth_less(a, b) && tile_depth_less(b, a));
}

TEST(Transitions, TheEaseCurveRisesSlowlyAtBothEnds)
{
    // The values fit 0.5 * (2x)^4 below the middle, for example 0.5 * 0.5^4 = 0.03125 at 0.25, and
    // its mirror 1 - 0.03125 above it.
    EXPECT_FLOAT_EQ(gain(0.0f, 4), 0.0f);
    EXPECT_FLOAT_EQ(gain(0.25f, 4), 0.03125f);
    EXPECT_FLOAT_EQ(gain(0.5f, 4), 0.5f);
    EXPECT_FLOAT_EQ(gain(0.75f, 4), 0.96875f);
    EXPECT_FLOAT_EQ(gain(1.0f, 4), 1.0f);
}

TEST(Random, TheSequenceFromSeedOne)
{
    uint32_t seed = 1;
    // random_next advances the seed in place, so these three fixed values pin the sequence.
    EXPECT_EQ(random_next(&seed), 476707713u);
    EXPECT_EQ(random_next(&seed), 1186278907u);
    EXPECT_EQ(random_next(&seed), 505671508u);
}

} // namespace
