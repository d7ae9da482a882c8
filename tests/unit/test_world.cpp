// World stepping, body integration and timers, driven through a real script state whose
// callbacks record the ids they were called with.
#include "script_fixture.h"

namespace {

using WorldTest = script_fixture::ScriptWorldTest;
using script_fixture::no_events;

TEST_F(WorldTest, IntegrationAppliesGravityThenVelocity)
{
    World* w = make_world(20);
    Body* b = body_new(w, vect_f{0, 0}, 0);
    b->cPhys = 1;
    b->gravity = vect_f{0, -100};
    world_step(w, L, 1);
    EXPECT_DOUBLE_EQ(b->vel.y, -2.0);
    EXPECT_NEAR(b->pos.y, -0.04, 1e-12);
    EXPECT_DOUBLE_EQ(b->prevstep_pos.y, 0.0);
    EXPECT_EQ(w->step, 1u);
    EXPECT_DOUBLE_EQ(world_time(w), 0.02);
}

TEST_F(WorldTest, ShapesFollowTheirBody)
{
    World* w = make_world();
    Body* b = body_new(w, vect_f{10.5, -3.5}, 0);
    Shape* s = shape_new();
    s->body = b;
    s->shape_type = SHAPE_RECTANGLE;
    s->shape.rect = BB{-8, 0, 8, 32};
    list_append(&b->shapes, s);
    s->go.bb = shape_box(s, b->pos);
    qtree_add(&w->shape_tree, &s->go);
    EXPECT_EQ(s->go.bb.l, 3);
    EXPECT_EQ(s->go.bb.b, -4);
    EXPECT_EQ(s->go.bb.r, 19);
    EXPECT_EQ(s->go.bb.t, 28);

    body_set_pos(b, vect_f{100, 100});
    EXPECT_EQ(s->go.bb.l, 92);
    EXPECT_EQ(s->go.bb.t, 132);
    EXPECT_EQ(s->shape.rect.l, -8); // the form itself stays relative

    Shape c;
    shape_init(&c);
    c.shape_type = SHAPE_CIRCLE;
    c.shape.circle = Circle{10, vect_i{0, 0}};
    BB cb = shape_box(&c, vect_f{100, 100});
    EXPECT_EQ(cb.l, 90);
    EXPECT_EQ(cb.b, 90);
    EXPECT_EQ(cb.r, 110);
    EXPECT_EQ(cb.t, 110);
}

TEST_F(WorldTest, StepOrderTimersThenStepsThenAfterSteps)
{
    World* w = make_world();
    Body* a = body_new(w, vect_f{0, 0}, 0);
    Body* b = body_new(w, vect_f{0, 0}, 0);
    Camera* cam = make_camera(w, vect_i{800, 480});
    w->static_body.step_func_id = 1;
    a->step_func_id = 2;
    b->step_func_id = 3;
    cam->body.step_func_id = 4;
    a->afterstep_func_id = 5;
    w->static_body.afterstep_func_id = 6;
    body_add_timer(b, 0, 7);
    body_add_timer(&w->static_body, 0, 8);
    world_add_timer(w, 0, 9);
    world_step(w, L, 1);
    // World timers, then body timers (static body first), steps, then after-steps.
    EXPECT_EQ(take_trace(), "9! 8! 7! 1 2 3 4 6 5");
    world_step(w, L, 0);
    EXPECT_EQ(take_trace(), "1 2 3 4 6 5");
}

TEST_F(WorldTest, TimersFireFromTheirTimeAndTimersArmedByTimersWait)
{
    World* w = make_world(10);
    Body* b = body_new(w, vect_f{0, 0}, 0);
    set_global("b", b);
    // Timer 1 arms timer 2 for "now": it must wait for the next step.
    run("F[1] = function() add_body_timer(b, 0, 2) end");
    body_add_timer(b, 0.02, 1); // due at the third step (world time 0.02)
    world_step(w, L, 1);
    world_step(w, L, 0);
    EXPECT_EQ(take_trace(), "");
    world_step(w, L, 0);
    EXPECT_EQ(take_trace(), "1!");
    EXPECT_EQ(b->timers[0].func_id, 2); // the slot was freed before the call re-armed it
    world_step(w, L, 0);
    EXPECT_EQ(take_trace(), "2!");
    EXPECT_EQ(b->timers[0].objtype, 0); // a fired body timer loses its tag
}

TEST_F(WorldTest, SleepingBodiesStepOnlyNearACamera)
{
    World* w = make_world();
    make_camera(w, vect_i{80, 60}); // ranges 120 x 90
    struct Case {
        vect_f pos;
        unsigned int flags;
        bool steps;
    };
    const Case cases[] = {
        {{100, 0}, BODY_FLAG_SLEEP, true},  {{120, 0}, BODY_FLAG_SLEEP, false},
        {{0, 90}, BODY_FLAG_SLEEP, false},  {{-119.9, 89.9}, BODY_FLAG_SLEEP, true},
        {{5000, 5000}, 0, true},
    };
    int id = 1;
    for (const Case& c : cases)
        body_new(w, c.pos, c.flags)->step_func_id = id++;
    world_step(w, L, 1);
    EXPECT_EQ(take_trace(), "1 4 5");
    EXPECT_EQ(iter_body_count, 3u);
}

TEST_F(WorldTest, BodiesMadeOrDestroyedDuringAStep)
{
    World* w = make_world();
    Body* a = body_new(w, vect_f{0, 0}, 0);
    Body* b = body_new(w, vect_f{0, 0}, 0);
    set_global("w", w);
    set_global("b", b);
    // a's step destroys b (which then neither steps nor after-steps) and makes a new body
    // with a step function, which first steps in the next world step.
    run("F[1] = function() free_body(b) local n = new_body(w, 0, 0) end");
    a->step_func_id = 1;
    b->step_func_id = 2;
    b->afterstep_func_id = 3;
    world_step(w, L, 1);
    EXPECT_EQ(take_trace(), "1");
    ASSERT_NE(w->bodies->next, nullptr);
    w->bodies->next->step_func_id = 4;
    a->step_func_id = 0;
    world_step(w, L, 0);
    EXPECT_EQ(take_trace(), "4");
}

TEST_F(WorldTest, FrameSteppingPausingAndTheVirginStep)
{
    World* w = make_world(10);
    Body* b = body_new(w, vect_f{0, 0}, 0);
    b->step_func_id = 1;
    b->cPhys = 0;

    // A 35 ms frame: steps due at 0, 10, 20 and 30; only the first is the frame's first step.
    game_time = 35;
    b->pos = vect_f{1, 1};
    run("F[1] = function() end");
    worlds_step_frame(L, no_events);
    EXPECT_EQ(take_trace(), "1 1 1 1");
    EXPECT_EQ(w->next_step_time, 40u);
    EXPECT_EQ(w->virgin, 0);

    // Paused: the schedule moves on, no step is taken.
    w->paused = 1;
    game_time = 100;
    worlds_step_frame(L, no_events);
    worlds_settle(L);
    EXPECT_EQ(take_trace(), "");
    EXPECT_EQ(w->next_step_time, 110u);
    w->paused = 0;
    game_time = 110;
    worlds_step_frame(L, no_events);
    EXPECT_EQ(take_trace(), "1"); // no burst of catch-up steps

    // A world paused from its creation still gets exactly one step, in the settling pass.
    World* v = make_world(10);
    v->paused = 1;
    v->static_body.step_func_id = 2;
    game_time = 200;
    worlds_step_frame(L, no_events);
    take_trace();
    worlds_settle(L);
    EXPECT_EQ(take_trace(), "2");
    worlds_step_frame(L, no_events);
    worlds_settle(L);
    EXPECT_EQ(take_trace(), "");
}

TEST_F(WorldTest, FirstStepOfAFrameSavesTheFramePosition)
{
    World* w = make_world(10);
    Body* b = body_new(w, vect_f{0, 0}, 0);
    b->cPhys = 1;
    b->vel = vect_f{100, 0};
    game_time = 25; // three steps
    worlds_step_frame(L, no_events);
    EXPECT_DOUBLE_EQ(b->prevframe_pos.x, 0.0);
    EXPECT_DOUBLE_EQ(b->prevstep_pos.x, 2.0);
    EXPECT_DOUBLE_EQ(b->pos.x, 3.0);
}

TEST_F(WorldTest, ADyingWorldStopsSteppingAndIsFreedAtTheEndOfTheFrame)
{
    World* w = make_world(10);
    set_global("w", w);
    lua_pushcfunction(L, [](lua_State* L) {
        World* w = static_cast<World*>(lua_touserdata(L, 1));
        w->killme = 1;
        world_clear(w);
        return 0;
    });
    lua_setglobal(L, "kill");
    run("F[1] = function() kill(w) end");
    w->static_body.step_func_id = 1;
    make_camera(w, vect_i{100, 100});
    game_time = 50;
    worlds_step_frame(L, no_events);
    EXPECT_EQ(take_trace(), "1");
    EXPECT_EQ(cameras[0], nullptr); // clearing the world freed its camera
    worlds_settle(L);
    EXPECT_EQ(worlds[0], nullptr);
    EXPECT_EQ(mp_world.stat_current, 0u);
}

} // namespace
