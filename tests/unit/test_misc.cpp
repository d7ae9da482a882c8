/*
 * Checks small engine helpers against tables of expected values. The helpers cover packing float
 * RGBA components into a 32-bit word and back, rounding up to a power of two, whole-word search in
 * a blank-separated extension string, power-of-base tests, variadic float minimum and maximum, and
 * tolerant float comparison. Each table loop tags a failure with its case through SCOPED_TRACE or
 * a streamed message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "misc.h"

namespace {

TEST(Color, PacksRedInTheLowByte)
{
    // The expected words fit each component being scaled by 255 and truncated, with red in bits
    // 0-7 up to alpha in bits 24-31. For example, 0.8f gives 204 (0xcc) in the green byte, 0.4f
    // gives 102 (0x66) in blue, and 0.999f gives 254.7, kept as 0xfe.
    const struct {
        float c[4];
        uint32_t packed;
    } cases[] = {
        {{1, 0, 0, 1}, 0xff0000ffu},
        {{0, 0.8f, 0.4f, 1}, 0xff66cc00u},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0x7f7f7f7fu},  // truncated, not rounded
        {{0.999f, 0, 0, 0}, 0x000000feu},
        {{0, 0, 0, 0}, 0u},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.packed);
        EXPECT_EQ(color_floatv_to_uint32(k.c), k.packed);
    }
}

TEST(Color, UnpacksEachByteOver255)
{
    float out[4];
    // Unpacking reverses the packing order: the low byte 0xcc becomes red, 0x66 (102 / 255 = 0.4)
    // green, 0xff blue and the high byte 0x7f alpha.
    color_uint32_to_floatv(0x7fff66ccu, out);
    EXPECT_FLOAT_EQ(out[0], 0xcc / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 0.4f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // Exact equality requires alpha to be the float nearest to 127 / 255, not merely close to it.
    EXPECT_EQ(out[3], static_cast<float>(127 / 255.0));
}

// Script colours are not clamped: a component above 1 spills into the next byte, and one
// beyond the int range or NaN must still give a defined word.
TEST(Color, OutOfRangeComponentsAreNotClamped)
{
    // A component of 2 gives 510 (0x1fe), whose top bit lands in the green byte, and 1e30 gives
    // 0x7fffffff, the largest int. A NaN red is expected to add nothing, leaving only green's
    // 0xff00.
    const struct {
        float c[4];
        uint32_t packed;
    } cases[] = {
        {{2, 0, 0, 0}, 0x000001feu},
        {{NAN, 1, 0, 0}, 0x0000ff00u},
        {{1e30f, 0, 0, 0}, 0x7fffffffu},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.c[0]);
        EXPECT_EQ(color_floatv_to_uint32(k.c), k.packed);
    }
}

TEST(NearestPow2, AtLeastTwo)
{
    const struct {
        unsigned int n, want;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {30, 32}, {64, 64}, {65, 128}, {100, 128},
                 {0x80000000u, 0x80000000u}};
    for (const auto& k : cases)
        EXPECT_EQ(nearest_pow2(k.n), k.want) << k.n;
}

TEST(Extension, MatchesWholeWordsOnly)
{
    const char* list = "GL_ARB_imaging GL_EXT_framebuffer_object";
    const struct {
        const char* list;
        const char* name;
        int want;
    } cases[] = {
        {list, "GL_ARB_imaging", 1},
        {list, "GL_EXT_framebuffer_object", 1},
        {list, "GL_ARB_imag", 0},                // prefix of a word
        {list, "ARB_imaging", 0},                // suffix of a word
        {list, "GL_ARB_imaging_extra", 0},       // longer than the word
        {list, "GL_ARB_imaging GL_EXT", 0},      // spans a blank
        {list, "", 0},
        {"", "GL_ARB_imaging", 0},
        {"  GL_A   GL_B  ", "GL_B", 1},         // runs of blanks and a trailing blank
        {"GL_A GL_B ", "GL_C", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(extension_in_list(k.list, k.name), k.want) << '"' << k.list << "\" / " << k.name;
}

TEST(IsPower, WholePowersOfTheBase)
{
    // 1 counts as a power of every base listed, and for base 1 it is the only power. 0 is not a
    // power of 2.
    const struct {
        unsigned int n, base;
        int want;
    } cases[] = {
        {1, 2, 1},  {2, 2, 1},  {8, 2, 1},  {6, 2, 0},  {0, 2, 0},           {27, 3, 1},
        {18, 3, 0}, {1, 1, 1},  {5, 1, 0},  {12, 12, 1}, {0x80000000u, 2, 1}, {1, 7, 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(is_power(k.n, k.base), k.want) << k.n << " base " << k.base;
    // A zero base violates a precondition, so the call aborts with an assertion message instead of
    // returning.
    EXPECT_DEATH(is_power(4, 0), "ERROR: Assertion .*base != 0");
}

TEST(MinMaxF, VariadicWithInfiniteStart)
{
    // The first argument is the number of values that follow. With a count of 0 the result is the
    // starting value: INFINITY for minf and -INFINITY for maxf.
    EXPECT_EQ(minf(3, 2.0f, -1.5f, 5.0f), -1.5f);
    EXPECT_EQ(maxf(3, 2.0f, -1.5f, 5.0f), 5.0f);
    EXPECT_EQ(minf(1, 7.0f), 7.0f);
    EXPECT_EQ(minf(0), INFINITY);
    EXPECT_EQ(maxf(0), -INFINITY);
}

TEST(FloatEq, RelativeAboveOne)
{
    // With a tolerance of 1e-6 at 1000, the allowed gap is about 1e-3, so 1000.0005 passes and
    // 1000.002 fails. For 2 against 2.5 with 0.3, the allowed gap is at least 0.6, which covers
    // the 0.5 difference.
    const struct {
        float a, b, eps;
        int want;
    } cases[] = {
        {1.0f, 1.0f, 1e-6f, 1},
        {1.0f, 1.0000005f, 1e-6f, 1},
        {1.0f, 1.01f, 1e-6f, 0},
        {0.0f, 1e-7f, 1e-6f, 1},          // below one the tolerance is absolute
        {1000.0f, 1000.0005f, 1e-6f, 1},  // scaled by the larger value
        {1000.0f, 1000.002f, 1e-6f, 0},
        {2.0f, 2.5f, 0.3f, 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(float_eq(k.a, k.b, k.eps), k.want) << k.a << " vs " << k.b;
}

} // namespace
