/*
 * Checks the vector and bounding-box helpers of geometry.h value by value, edge cases included:
 * exact float equality, rounding of halves, rotation precision, strict overlap, signed overlap
 * area, intersection resolution and assertion failures on malformed boxes. It also covers min_i
 * and the list-vector cells, which take their memory from mp_listvect; that test swaps in a small
 * pool of its own and restores the saved one at the end. BB literals are written in l, b, r, t
 * order, as expect_bb compares them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "geometry.h"
#include "mem.h"

namespace {

void expect_bb(const BB& got, const BB& want)
{
    EXPECT_EQ(got.l, want.l);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.t, want.t);
}

TEST(Vect, Arithmetic)
{
    vect_f a = vect_f_new(1.5, -2), b = vect_f_new(4, 0.25);
    EXPECT_TRUE(vect_f_equal(vect_f_add(a, b), vect_f_new(5.5, -1.75)));
    EXPECT_TRUE(vect_f_equal(vect_f_sub(a, b), vect_f_new(-2.5, -2.25)));
    EXPECT_TRUE(vect_f_equal(vect_f_scale(a, -2), vect_f_new(-3, 4)));
    EXPECT_TRUE(vect_f_equal(vect_f_neg(a), vect_f_new(-1.5, 2)));
    EXPECT_DOUBLE_EQ(vect_f_dot(a, b), 5.5);
    EXPECT_TRUE(vect_f_equal(vect_f_zero, vect_f_new(0, 0)));

    // Equality is exact: a difference in the seventh decimal place counts as unequal, and NaN
    // never equals itself.
    EXPECT_FALSE(vect_f_equal(a, vect_f_new(1.5, -2.0000001)));
    vect_f nan = vect_f_new(NAN, 0);
    EXPECT_FALSE(vect_f_equal(nan, nan));
}

TEST(Vect, RoundsHalvesAwayFromZero)
{
    const struct {
        vect_f in, out;
    } cases[] = {
        {{2.5, -2.5}, {3, -3}},
        {{0.5, -0.5}, {1, -1}},
        {{1.4999, -1.5001}, {1, -2}},
        {{7, -0.2}, {7, -0.0}},
    };
    // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign of the rounded -0.2 is not checked.
    for (const auto& c : cases) {
        vect_f r = vect_f_round(c.in);
        EXPECT_EQ(r.x, c.out.x) << c.in.x;
        EXPECT_EQ(r.y, c.out.y) << c.in.y;
    }
}

TEST(Vect, RotatesCounterClockwise)
{
    const float half_pi = std::numbers::pi_v<float> / 2;
    vect_f one = vect_f_new(1, 0);
    vect_f r = vect_f_rotate(&one, half_pi);
    // Sine and cosine are float precision, so the error is about 1e-8, not 1e-16.
    EXPECT_NEAR(r.x, 0, 1e-7);
    EXPECT_NEAR(r.y, 1, 1e-7);

    vect_f p = vect_f_new(2, 3);
    r = vect_f_rotate(&p, std::numbers::pi_v<float>);
    EXPECT_NEAR(r.x, -2, 1e-6);
    EXPECT_NEAR(r.y, -3, 1e-6);
    r = vect_f_rotate(&p, 0);
    EXPECT_TRUE(vect_f_equal(r, p));
}

TEST(BBox, InitAndMove)
{
    BB bb;
    bb_init(&bb, 1, 2, 3, 4);
    expect_bb(bb, {1, 2, 3, 4});
    bb_add_vect(&bb, 10, -5);
    expect_bb(bb, {11, -3, 13, -1});
}

TEST(BBox, OverlapIsStrict)
{
    const BB a = {0, 0, 10, 10};
    const struct {
        BB b;
        int want;
    } cases[] = {
        {{10, 0, 20, 10}, 0},   // shared right edge
        {{-10, 0, 0, 10}, 0},   // shared left edge
        {{0, 10, 10, 20}, 0},   // shared top edge
        {{10, 10, 20, 20}, 0},  // shared corner
        {{9, 9, 20, 20}, 1},    // one unit of overlap
        {{2, 2, 5, 5}, 1},      // contained
        {{-5, -5, 15, 15}, 1},  // containing
        {{30, 30, 40, 40}, 0},  // far apart
    };
    // Boxes that only share an edge or a corner do not overlap. Each case is checked in both
    // argument orders to show the test is symmetric.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.l << "," << c.b.b << "," << c.b.r << "," << c.b.t);
        EXPECT_EQ(bb_overlap(&a, &c.b), c.want);
        EXPECT_EQ(bb_overlap(&c.b, &a), c.want);
    }
}

TEST(BBox, OverlapArea)
{
    const BB a = {0, 0, 10, 10};
    const struct {
        BB b;
        int want;
    } cases[] = {
        {{5, 5, 15, 15}, 25},
        {{2, 3, 5, 9}, 18},      // contained: the smaller box's area
        {{10, 0, 20, 10}, 0},    // touching
        {{12, 0, 20, 10}, -20},  // disjoint along x: -(gap * height)
        {{12, 13, 20, 20}, -6},  // disjoint along both axes stays negative
        {{0, -7, 10, -1}, -10},  // disjoint below
    };
    // For {12, 13, 20, 20} the gaps are 12 - 10 = 2 along x and 13 - 10 = 3 along y, and the area
    // is their product, negated: -6.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.l << "," << c.b.b << "," << c.b.r << "," << c.b.t);
        EXPECT_EQ(bb_overlap_area(&a, &c.b), c.want);
        EXPECT_EQ(bb_overlap_area(&c.b, &a), c.want);
    }
}

TEST(BBox, IntersectResolve)
{
    const BB a = {0, 0, 10, 10};
    const struct {
        BB b;
        int hit;
        BB resolve;
    } cases[] = {
        {{5, 5, 15, 15}, 1, {-15, -15, 5, 5}},
        {{10, 0, 20, 10}, 1, {-20, -10, 0, 10}},    // touching on a's right
        {{-10, 0, 0, 10}, 1, {0, -10, 20, 10}},     // touching on a's left
        {{10, 10, 20, 20}, 1, {-20, -20, 0, 0}},    // touching at a corner
        {{2, 2, 4, 4}, 1, {-4, -4, 8, 8}},          // contained
        {{11, 0, 20, 10}, 0, {0, 0, 0, 0}},         // one unit right
        {{0, 11, 10, 20}, 0, {0, 0, 0, 0}},         // one unit above
        {{0, -30, 10, -20}, 0, {0, 0, 0, 0}},       // far below
        {{-30, 0, -20, 10}, 0, {0, 0, 0, 0}},       // far left
    };
    // Unlike bb_overlap, boxes that only touch count as a hit here. For {5, 5, 15, 15}, b can move
    // left by 15 to put its right edge at 0, down by 15, right by 5 to put its left edge at 10, or
    // up by 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.l << "," << c.b.b << "," << c.b.r << "," << c.b.t);
        // The 99 sentinel shows that a miss still writes all four moves, as zeros.
        BB resolve = {99, 99, 99, 99};
        EXPECT_EQ(bb_intersect_resolve(&a, &c.b, &resolve), c.hit);
        expect_bb(resolve, c.resolve);
        if (c.hit) {
            // Each move takes b exactly out of a: afterwards they only touch.
            BB moved = c.b;
            bb_add_vect(&moved, 0, resolve.t);
            EXPECT_FALSE(bb_overlap(&a, &moved));
            moved = c.b;
            bb_add_vect(&moved, resolve.l, 0);
            EXPECT_FALSE(bb_overlap(&a, &moved));
        }
    }
}

TEST(BBox, InvalidArgumentsAbort)
{
    const BB good = {0, 0, 10, 10}, flat = {0, 5, 10, 5}, inverted = {10, 0, 0, 10};
    BB resolve;
    // Each failed assertion prints ERROR: Assertion and the failed expression. A null resolve, a
    // box with zero height and a box with l past r all abort.
    EXPECT_DEATH(bb_intersect_resolve(&good, &good, nullptr), "ERROR: Assertion .*resolve");
    EXPECT_DEATH(bb_intersect_resolve(&flat, &good, &resolve), "ERROR: Assertion .*bb_valid");
    EXPECT_DEATH(bb_intersect_resolve(&good, &inverted, &resolve), "ERROR: Assertion .*bb_valid");
    EXPECT_DEATH(bb_overlap_area(&inverted, &good), "ERROR: Assertion .*bb_valid");
}

TEST(MinI, StartsFromIntMax)
{
    // The first argument counts the values after it; with none, the result is INT_MAX.
    EXPECT_EQ(min_i(0), INT_MAX);
    EXPECT_EQ(min_i(1, 5), 5);
    EXPECT_EQ(min_i(4, 3, -7, 0, -7), -7);
}

TEST(ListVect, CellsComeFromTheListPool)
{
    // A private pool stands in for the engine's, so the test needs no full start-up.
    const mem_pool saved = mp_listvect;
    // The saved copy of the engine's pool is put back only after the private one has been freed.
    mem_pool_init(&mp_listvect, sizeof(vect_f_list), 2, "List vector pool");

    vect_f_list* a = listvect_new(vect_f_new(1, 2));
    EXPECT_TRUE(vect_f_equal(a->v, vect_f_new(1, 2)));
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a->next, nullptr);
    // A new cell has both links null and becomes the pool's first cell. Once it is freed, the pool
    // has none, and the cell's value reads zero.
    EXPECT_EQ(mp_first(&mp_listvect), a);

    listvect_free(a);
    EXPECT_EQ(mp_first(&mp_listvect), nullptr);
    EXPECT_TRUE(vect_f_equal(a->v, vect_f_zero));

    mp_free_all(&mp_listvect);
    mp_listvect = saved;
}

} // namespace
