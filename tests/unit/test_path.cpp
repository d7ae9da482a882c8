// Paths: linear interpolation in every mode, parameters beyond the ends, the access cursor and
// the return of every list cell.
#include <gtest/gtest.h>

#include <limits>

#include "common.h"
#include "mem.h"
#include "path.h"

namespace {

// The open path has two segments of length 10. The square has four, and its last segment closes
// back to (0, 0).
constexpr vect_f OPEN3[] = {{0, 0}, {10, 0}, {10, 10}};
constexpr vect_f SQUARE[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Closed paths are the square, open ones the three-point corner.
Path* make(int closed, int outside, int motion)
{
    // Builds only linear paths; the caller frees the result with path_free.
    Path* p = path_new(PATH_INTERP_LINEAR, closed, outside, motion);
    if (closed)
        for (vect_f v : SQUARE)
            path_add(p, v);
    else
        for (vect_f v : OPEN3)
            path_add(p, v);
    return p;
}

class PathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Pools may already be shared with other suites; cell_size stays 0 until setup_memory has
        // run.
        if (mp_path.cell_size == 0)
            setup_memory();
    }

    void SetUp() override
    {
        // Counts taken before each test let TearDown catch any path or list cell that a test
        // leaves allocated.
        paths_before = mp_path.stat_current;
        cells_before = mp_listvect.stat_current;
    }

    void TearDown() override
    {
        EXPECT_EQ(mp_path.stat_current, paths_before);
        EXPECT_EQ(mp_listvect.stat_current, cells_before);
    }

    unsigned int paths_before = 0;
    unsigned int cells_before = 0;
};

using PathDeathTest = PathTest;

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct InterpCase {
    const char* what;
    int closed, outside, motion;
    float t;
    double x, y;
};

constexpr int OPEN = 0, CLOSED = 1;
constexpr int WRAP = PATH_OUTSIDE_WRAP, STOP = PATH_OUTSIDE_STOP, BACK = PATH_OUTSIDE_PINGPONG;
constexpr int WHOLE = PATH_MOTION_WHOLE, SEGS = PATH_MOTION_SEGMENTS;

// Whole-path motion scales t by the segment count: 0.25 on the open path is 0.5 segments, giving
// (5, 0), and 1.875 on the square is 7.5, or 3.5 after one lap. Back and forth reflects past the
// end, so 2.5 on two segments returns to 1.5. Wrap takes t modulo the segment count (2 open, 4
// closed), so 16777218 (2^24 + 2) leaves 2. Stop clamps to the ends, and NaN gives the first
// point.
const InterpCase INTERP_CASES[] = {
    {"quarter of the whole path", OPEN, STOP, WHOLE, 0.25f, 5, 0},
    {"three quarters of the whole path", OPEN, STOP, WHOLE, 0.75f, 10, 5},
    {"back and forth, on the way back", OPEN, BACK, SEGS, 2.5f, 10, 5},
    {"back and forth, near the start again", OPEN, BACK, SEGS, 3.5f, 5, 0},
    {"wrap, closing segment", CLOSED, WRAP, SEGS, 3.5f, 0, 5},
    {"wrap, second lap of the whole path", CLOSED, WRAP, WHOLE, 1.875f, 0, 5},
    {"stop past the end of an open path", OPEN, STOP, SEGS, 5, 10, 10},
    // Parameters that would index outside the points.
    {"stop before the start", OPEN, STOP, SEGS, -1, 0, 0},
    {"stop, closed path reaches its closing segment", CLOSED, STOP, SEGS, 3.5f, 0, 5},
    {"stop past the end of a closed path", CLOSED, STOP, SEGS, 9, 0, 0},
    {"wrap, open path reaches its last point", OPEN, WRAP, SEGS, 1.5f, 10, 5},
    {"wrap, open path starts over", OPEN, WRAP, SEGS, 2.5f, 5, 0},
    {"wrap, open path backward", OPEN, WRAP, SEGS, -0.5f, 10, 5},
    {"wrap, closed path backward", CLOSED, WRAP, SEGS, -0.5f, 0, 5},
    {"back and forth, negative t reflects", OPEN, BACK, SEGS, -0.5f, 5, 0},
    {"back and forth, closed path returns over the closing segment", CLOSED, BACK, SEGS, 4.5f,
     0, 5},
    {"back and forth, closed path on the way back", CLOSED, BACK, SEGS, 6.5f, 10, 5},
    {"wrap, large t keeps its remainder", CLOSED, WRAP, SEGS, 16777218.0f, 10, 10},
    {"wrap, t beyond every integer type", OPEN, WRAP, SEGS, 1e30f, 0, 0},
    {"back and forth, t beyond every integer type", OPEN, BACK, SEGS, -1e30f, 0, 0},
    {"stop, whole-path t that overflows to infinity", OPEN, STOP, WHOLE, 3e38f, 10, 10},
    {"stop, NaN", OPEN, STOP, SEGS, NaN, 0, 0},
    {"wrap, NaN", CLOSED, WRAP, WHOLE, NaN, 0, 0},
    {"back and forth, NaN", OPEN, BACK, SEGS, NaN, 0, 0},
    {"stop, +inf", OPEN, STOP, SEGS, INF, 10, 10},
    {"stop, -inf", CLOSED, STOP, SEGS, -INF, 0, 0},
    {"wrap, +inf", OPEN, WRAP, SEGS, INF, 0, 0},
    {"back and forth, -inf", CLOSED, BACK, SEGS, -INF, 0, 0},
};

TEST_F(PathTest, InterpolatesAndKeepsEveryParameterOnThePath)
{
    for (const InterpCase& c : INTERP_CASES) {
        SCOPED_TRACE(c.what);
        Path* p = make(c.closed, c.outside, c.motion);
        // Starting at -1 makes a call that returns 0 without writing to out fail the position
        // checks.
        vect_f out = {-1, -1};
        EXPECT_EQ(path_interp(p, c.t, &out), 0);
        EXPECT_NEAR(out.x, c.x, 1e-6);
        EXPECT_NEAR(out.y, c.y, 1e-6);
        path_free(p);
    }
}

TEST_F(PathTest, FewerThanTwoPointsLeaveTheOutputAlone)
{
    for (int n = 0; n < 2; n++) {
        SCOPED_TRACE(n);
        // Even the motion that interpolation refuses: there is nothing to interpolate.
        Path* p = path_new(PATH_INTERP_LINEAR, 0, STOP, PATH_MOTION_RESERVED);
        for (int i = 0; i < n; i++)
            path_add(p, OPEN3[i]);
        vect_f out = {7, 7};
        EXPECT_EQ(path_interp(p, 0.5f, &out), 1);
        EXPECT_EQ(out.x, 7);
        EXPECT_EQ(out.y, 7);
        path_free(p);
    }
}

TEST_F(PathTest, GetMovesTheCursorForwardAndBackward)
{
    Path* p = path_new(PATH_INTERP_LINEAR, 0, STOP, SEGS);
    // Point i is (i, 10 i), so each fetched value names its own index.
    for (int i = 0; i < 6; i++)
        path_add(p, {double(i), 10.0 * i});
    EXPECT_EQ(p->num_points, 6);
    EXPECT_EQ(p->last_index, 0);
    EXPECT_EQ(p->last_point, p->points);
    // Backward links wrap from the head to the tail, but forward links stop at the tail.
    EXPECT_EQ(p->points->prev->v.x, 5); // the first cell leads back to the last
    EXPECT_EQ(p->points->prev->next, nullptr);

    // The order jumps to the far end, comes back, repeats an index, steps by one both ways and
    // jumps again, so every kind of cursor move is exercised. Each call leaves last_index and
    // last_point at the fetched cell.
    for (int index : {5, 1, 1, 2, 0, 4, 3}) {
        SCOPED_TRACE(index);
        vect_f v = path_get(p, index);
        EXPECT_EQ(v.x, index);
        EXPECT_EQ(v.y, 10.0 * index);
        EXPECT_EQ(p->last_index, index);
        EXPECT_EQ(p->last_point->v.x, index);
    }
    path_free(p);
}

TEST_F(PathTest, DestroyReturnsEveryCellAndClearsTheRecord)
{
    // A record on the stack: path_init sets it up in place, and path_destroy returns its cells and
    // zeroes its fields without freeing the record itself.
    Path path;
    path_init(&path, PATH_INTERP_LINEAR, 1, WRAP, WHOLE);
    EXPECT_EQ(path.objtype, OBJTYPE_PATH);
    for (int i = 0; i < 50; i++)
        path_add(&path, {double(i), 0});
    // Moves the cursor into the list, so destroy is tested with last_point away from the head.
    path_get(&path, 30);
    EXPECT_EQ(mp_listvect.stat_current, cells_before + 50);

    path_destroy(&path);
    EXPECT_EQ(mp_listvect.stat_current, cells_before);
    EXPECT_EQ(path.objtype, 0);
    EXPECT_EQ(path.points, nullptr);
    EXPECT_EQ(path.last_point, nullptr);
    EXPECT_EQ(path.num_points, 0);
    EXPECT_EQ(path.last_index, 0);
    EXPECT_EQ(path.closed, 0);
    EXPECT_EQ(path.motion, 0);
}

struct DeathCase {
    const char* what;
    void (*run)();
    const char* message;
};

// Each body runs in a child process under EXPECT_DEATH, so the paths it leaks never reach the
// parent's pool counts. The messages are regular expressions, which is why dots and parentheses
// are escaped.
const DeathCase DEATH_CASES[] = {
    {"reserved motion",
     [] {
         Path* p = make(0, STOP, PATH_MOTION_RESERVED);
         vect_f out;
         path_interp(p, 0.5f, &out);
     },
     "ERROR: Unsupported motion type: 32\\."},
    {"interpolation kind other than linear",
     [] {
         Path* p = make(0, STOP, SEGS);
         // Overwriting interp after construction reaches path_interp's own check of the
         // interpolation kind.
         p->interp = 11;
         vect_f out;
         path_interp(p, 0.5f, &out);
     },
     "ERROR: Interpolation type \\(11\\) unsupported\\."},
    {"unknown outside code",
     [] {
         // An outside code that is not one of the known values fails path_init's assertion during
         // construction.
         Path p;
         path_init(&p, PATH_INTERP_LINEAR, 0, 23, SEGS);
     },
     "Assertion .*outside == PATH_OUTSIDE_WRAP.* failed"},
    {"destroying a path in use",
     [] {
         Path* p = make(0, STOP, SEGS);
         p->refcount = 1;
         path_destroy(p);
     },
     "Assertion \\(path->refcount == 0\\) failed"},
    {"index past the last point",
     [] { path_get(make(0, STOP, SEGS), 3); },
     "Assertion \\(index >= 0 && index < path->num_points\\) failed"},
};

// The DeathTest suffix places this suite among those gtest runs first, before other tests can
// start threads.
TEST_F(PathDeathTest, RefusesWhatItCannotDo)
{
    for (const DeathCase& c : DEATH_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.run(), c.message);
    }
}

} // namespace
