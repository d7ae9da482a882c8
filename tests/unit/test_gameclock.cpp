#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gameclock.h"

TEST(GameClock, FrameDeltaHandlesWrapAndClamp)
{
    EXPECT_EQ(clock_frame_delta(1016, 1000), 16u);
    EXPECT_EQ(clock_frame_delta(1200, 1000), 50u); // a stall counts as one slow frame
    EXPECT_EQ(clock_frame_delta(1000, 1000), 0u);
    // Across the wrap of the tick counter: (2^32 - 1 - before) + now.
    EXPECT_EQ(clock_elapsed(5, UINT32_MAX - 10), 15u);
    EXPECT_EQ(clock_frame_delta(5, UINT32_MAX - 10), 15u);
    EXPECT_EQ(clock_frame_delta(100, UINT32_MAX - 10), 50u);
}

TEST(GameClock, SpeedScalesTheFrame)
{
    struct Case {
        int speed;
        uint32_t delta;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 16, 16}, {1, 16, 16}, {-1, 16, 16}, // all three run at real time
        {3, 16, 48}, {3, 50, 150},               // a clamped stall at speed 3
        {INT_MAX, 50, 50ull * INT_MAX},         // no overflow at the top
    };
    for (const Case& c : cases) {
        uint32_t remainder = 0;
        EXPECT_EQ(clock_game_delta(c.speed, c.delta, &remainder), c.expected) << "speed " << c.speed;
        EXPECT_EQ(remainder, 0u);
    }
}

TEST(GameClock, SlowMotionCarriesTheRemainder)
{
    uint32_t remainder = 0;
    std::vector<uint64_t> deltas;
    std::vector<uint32_t> remainders;
    for (int i = 0; i < 6; i++) {
        deltas.push_back(clock_game_delta(-3, 16, &remainder));
        remainders.push_back(remainder);
    }
    EXPECT_EQ(deltas, (std::vector<uint64_t>{5, 5, 6, 5, 5, 6}));
    EXPECT_EQ(remainders, (std::vector<uint32_t>{1, 2, 0, 1, 2, 0}));

    remainder = 0;
    EXPECT_EQ(clock_game_delta(INT_MIN, 50, &remainder), 0u); // -INT_MIN is not an int
    EXPECT_EQ(remainder, 50u);
}

TEST(GameClock, FrameRateIsMeasuredOncePerInterval)
{
    FpsCounter counter = {1000, 0};
    float fps = 0;
    for (uint32_t now = 1016; now < 1500; now += 16)
        EXPECT_EQ(clock_count_frame(&counter, now, 500, &fps), 0);
    EXPECT_EQ(clock_count_frame(&counter, 1512, 500, &fps), 1); // 32 frames in 512 ms
    EXPECT_FLOAT_EQ(fps, 62.5f);
    EXPECT_EQ(counter.fps_time, 1512u);
    EXPECT_EQ(counter.fps_count, 0);

    // A zero interval never divides by zero when two frames share a tick.
    counter = {2000, 0};
    EXPECT_EQ(clock_count_frame(&counter, 2000, 0, &fps), 0);
    EXPECT_EQ(clock_count_frame(&counter, 2010, 0, &fps), 1);
    EXPECT_FLOAT_EQ(fps, 200.0f);
}

TEST(GameClock, LetterboxKeepsTheScreenAspect)
{
    struct Case {
        unsigned sw, sh, ww, wh;
        Letterbox expected;
    };
    const Case cases[] = {
        {800, 480, 800, 480, {1, 0, 0, 1}},              // same aspect: no bars
        {800, 400, 800, 800, {0.75f, 0.25f, 0, 1}},     // wider screen: bars above and below
        {400, 400, 800, 400, {1, 0, 0.25f, 0.75f}},     // narrower screen: bars left and right
        {1280, 720, 1920, 1200, {0.95f, 0.05f, 0, 1}},
    };
    for (const Case& c : cases) {
        Letterbox lb = clock_letterbox(c.sw, c.sh, c.ww, c.wh);
        EXPECT_NEAR(lb.t, c.expected.t, 1e-6);
        EXPECT_NEAR(lb.b, c.expected.b, 1e-6);
        EXPECT_NEAR(lb.l, c.expected.l, 1e-6);
        EXPECT_NEAR(lb.r, c.expected.r, 1e-6);
    }
}
