/*
 * Checks the camera against a fresh world per test: clamping the position into its boundary box,
 * the view matrix, the visible size under zoom and how cam_next walks the cameras slots. Each test
 * stores its cameras in those slots, because TearDown checks that the camera pool is empty after
 * world_free.
 */
#include <gtest/gtest.h>

#include "app.h"
#include "kelvara.h"
#include "matrix.h"
#include "mem.h"
#include "world.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world pool's cell size is 0 only before setup_memory has run, so the pools are set
        // up once for the whole test program.
        if (mp_world.cell_size == 0)
            setup_memory();
        world = world_new("cam", 10, 12);
    }
    // Freeing the world frees the cameras in the slots and empties them.
    void TearDown() override
    {
        world_free(world);
        EXPECT_EQ(mp_camera.stat_current, 0u);
    }
    World* world;
};

TEST_F(CameraTest, BoundaryClampsTheViewFromTheLowEdgeFirst)
{
    Camera* cam = cam_new(world, vect_i{400, 300}, BB{0, 480, 800, 0});
    cameras[0] = cam;
    struct Case {
        BB box;
        float zoom;
        vect_f to, expected;
    };
    // Half of the 400 x 300 size gives extents 200 and 150, so in the 1000 x 600 box x stays in
    // 200..800 and y in 150..450, and zoom 2 halves the extents. In the 300 wide box the limits
    // cross (low 200, high 100): x 150 is below the low one and takes 200, while x 250 is not and
    // is cut to 100.
    const Case cases[] = {
        {{0, 0, 1000, 600}, 1, {100, 100}, {200, 150}},
        {{0, 0, 1000, 600}, 1, {990, 590}, {800, 450}},
        {{0, 0, 1000, 600}, 2, {100, 100}, {100, 100}},
        {{0, 0, 300, 600}, 1, {150, 300}, {200, 300}}, // narrower than the view:
        {{0, 0, 300, 600}, 1, {250, 300}, {100, 300}}, // the side the move lies on decides
        {{0, 0, 0, 0}, 1, {-5000, 5000}, {-5000, 5000}},
    };
    for (const Case& c : cases) {
        cam->box = c.box;
        cam->zoom = c.zoom;
        cam_set_pos(cam, c.to);
        EXPECT_DOUBLE_EQ(cam->body.pos.x, c.expected.x);
        EXPECT_DOUBLE_EQ(cam->body.pos.y, c.expected.y);
    }
    Matrix m;
    cam_view(cam, &m);
    EXPECT_FLOAT_EQ(m.val[12], 5000.0f);
    EXPECT_FLOAT_EQ(m.val[13], -5000.0f);
}

TEST_F(CameraTest, SizesFollowTheZoom)
{
    Camera* cam = cam_new(world, vect_i{640, 480}, BB{0, 480, 640, 0});
    cameras[0] = cam;
    cam->zoom = 2;
    // The visible size is the view size divided by the zoom: 640 / 2 = 320, and 640 / 0.1 = 6400.
    EXPECT_EQ(cam_visible_size(cam).x, 320);
    EXPECT_EQ(cam_visible_size(cam).y, 240);
    EXPECT_DOUBLE_EQ(cam_half_extent(cam).x, 160.0);
    cam->zoom = 0.1f;
    EXPECT_EQ(cam_visible_size(cam).x, 6400);
}

TEST_F(CameraTest, NextCameraWrapsAroundTheSlots)
{
    EXPECT_EQ(cam_next(nullptr), nullptr);
    Camera* second = cam_new(world, vect_i{10, 10}, BB{0, 10, 10, 0});
    cameras[1] = second;
    EXPECT_EQ(cam_next(nullptr), second);
    EXPECT_EQ(cam_next(second), second); // alone, the next camera is itself
    Camera* first = cam_new(world, vect_i{10, 10}, BB{0, 10, 10, 0});
    cameras[0] = first;
    EXPECT_EQ(cam_next(nullptr), first);
    EXPECT_EQ(cam_next(first), second);
    EXPECT_EQ(cam_next(second), first);
}

} // namespace
