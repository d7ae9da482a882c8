// The collision pass: which pairs are reported, in which order, with which resolution,
// and what happens when handlers destroy what later records name.
#include <algorithm>

#include "script_fixture.h"

namespace {

class CollisionTest : public script_fixture::ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        world = make_world();
        // Handlers record "id:A>B" with the shapes' names, and the resolution for id 1.
        run("names = {} calls = {}\n"
            "function record(id) return function(w, a, b, r)\n"
            "  calls[#calls + 1] = id .. ':' .. names[a] .. '>' .. names[b]\n"
            "  if id == 1 then res = r end\n"
            "end end\n"
            "for i = 1, 9 do F[i] = record(i) end");
    }

    void name(Shape* s, const char* n)
    {
        lua_getglobal(L, "names");
        lua_pushlightuserdata(L, s);
        lua_pushstring(L, n);
        lua_settable(L, -3);
        lua_pop(L, 1);
    }

    std::string calls()
    {
        run("calls_text = table.concat(calls, ' ') calls = {}");
        lua_getglobal(L, "calls_text");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        take_trace();
        return s;
    }

    int res(const char* field)
    {
        lua_getglobal(L, "res");
        lua_getfield(L, -1, field);
        int v = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 2);
        return v;
    }

    void handler(unsigned a, unsigned b, unsigned id, int priority)
    {
        world->collision_map[a][b] = Handler{id, priority};
    }

    World* world;
};

TEST_F(CollisionTest, TouchingBoxesAreReportedWithTheMovesOfAOutOfB)
{
    Body* top = body_new(world, vect_f{0, 10}, 0);
    Shape* a = add_rect(top, BB{0, 0, 10, 10}, 1);
    Shape* b = add_rect(&world->static_body, BB{0, 0, 10, 10}, 2);
    name(a, "a");
    name(b, "b");
    handler(1, 2, 1, 0);
    world_step(world, L, 1);
    EXPECT_EQ(calls(), "1:a>b");
    // A rests on B: moving it up by 0 separates them.
    EXPECT_EQ(res("t"), 0);
    EXPECT_EQ(res("b"), -20);
    EXPECT_EQ(res("r"), 10);
    EXPECT_EQ(res("l"), -10);
    EXPECT_TRUE(a->flags & SHAPE_FLAG_INTERSECT);
    EXPECT_TRUE(b->flags & SHAPE_FLAG_INTERSECT);

    // Three units apart: a candidate, but no call, and the flag is cleared again.
    body_set_pos(top, vect_f{0, 13});
    world_step(world, L, 0);
    EXPECT_EQ(calls(), "");
    EXPECT_FALSE(a->flags & SHAPE_FLAG_INTERSECT);
}

TEST_F(CollisionTest, DirectionsSelfGroupsAndSameBody)
{
    Body* p = body_new(world, vect_f{0, 0}, 0);
    Body* q = body_new(world, vect_f{5, 0}, 0);
    Shape* g1 = add_rect(p, BB{0, 0, 10, 10}, 1);
    Shape* h1 = add_rect(q, BB{0, 0, 10, 10}, 2);
    Shape* g2 = add_rect(p, BB{0, 0, 10, 10}, 2); // same body as g1: never paired with it
    name(g1, "g1");
    name(h1, "h1");
    name(g2, "g2");
    handler(1, 2, 2, 0); // G->H
    handler(2, 1, 3, 0); // H->G
    handler(2, 2, 4, 0); // H with itself
    world_step(world, L, 1);
    std::string got = calls();
    // Both directions between g1 and h1, the self handler twice between h1 and g2.
    for (const char* want : {"2:g1>h1", "3:h1>g1", "4:h1>g2", "4:g2>h1"})
        EXPECT_NE(got.find(want), std::string::npos) << want << " in " << got;
    EXPECT_EQ(got.find("g1>g2"), std::string::npos);
    EXPECT_EQ(got.find("g2>g1"), std::string::npos);
    EXPECT_EQ(std::count(got.begin(), got.end(), ':'), 4); // every ordered pair once
}

TEST_F(CollisionTest, HigherPriorityRunsFirst)
{
    Body* p = body_new(world, vect_f{0, 0}, 0);
    Body* q = body_new(world, vect_f{0, 0}, 0);
    name(add_rect(p, BB{0, 0, 4, 4}, 1), "low");
    name(add_rect(q, BB{0, 0, 4, 4}, 3), "x");
    Body* r = body_new(world, vect_f{100, 100}, 0);
    Body* s = body_new(world, vect_f{100, 100}, 0);
    name(add_rect(r, BB{0, 0, 4, 4}, 2), "high");
    name(add_rect(s, BB{0, 0, 4, 4}, 4), "y");
    handler(1, 3, 5, 5);
    handler(2, 4, 6, 10);
    world_step(world, L, 1);
    EXPECT_EQ(calls(), "6:high>y 5:low>x");
}

TEST_F(CollisionTest, RecordsOfDestroyedShapesAreSkipped)
{
    Body* p = body_new(world, vect_f{0, 0}, 0);
    Body* q = body_new(world, vect_f{0, 0}, 0);
    Shape* a = add_rect(p, BB{0, 0, 4, 4}, 1);
    Shape* b = add_rect(q, BB{0, 0, 4, 4}, 2);
    name(a, "a");
    name(b, "b");
    set_global("b", b);
    lua_register(L, "free_shape", [](lua_State* L) {
        shape_free(static_cast<Shape*>(lua_touserdata(L, 1)));
        return 0;
    });
    // The first handler destroys b; the lower-priority one naming b never runs.
    run("F[7] = function(w, a, b) calls[#calls + 1] = '7' free_shape(b) end");
    handler(1, 2, 7, 10);
    handler(2, 1, 8, 0);
    world_step(world, L, 1);
    EXPECT_EQ(calls(), "7");
}

TEST_F(CollisionTest, SleepingBodiesFarAwayNeverStartASearch)
{
    make_camera(world, vect_i{80, 60});
    Body* near_body = body_new(world, vect_f{0, 0}, BODY_FLAG_SLEEP);
    Body* far1 = body_new(world, vect_f{1000, 1000}, BODY_FLAG_SLEEP);
    Body* far2 = body_new(world, vect_f{1000, 1000}, BODY_FLAG_SLEEP);
    name(add_rect(near_body, BB{0, 0, 4, 4}, 1), "near");
    name(add_rect(&world->static_body, BB{0, 0, 4, 4}, 2), "ground");
    name(add_rect(far1, BB{0, 0, 4, 4}, 1), "far1");
    name(add_rect(far2, BB{0, 0, 4, 4}, 2), "far2");
    handler(1, 2, 1, 0);
    world_step(world, L, 1);
    EXPECT_EQ(calls(), "1:near>ground");
}

TEST_F(CollisionTest, ManyRecordsInOnePassGrowTheRecordArray)
{
    // 60 bodies piled on one spot with a self handler: 60 * 59 ordered pairs, found from
    // both sides, well past the 2000 records a pass started with.
    for (int i = 0; i < 60; i++)
        add_rect(body_new(world, vect_f{0, 0}, 0), BB{0, 0, 4, 4}, 1);
    run("count = 0 F[9] = function() count = count + 1 end");
    handler(1, 1, 9, 0);
    world_step(world, L, 1);
    lua_getglobal(L, "count");
    EXPECT_EQ(lua_tointeger(L, -1), 60 * 59);
    lua_pop(L, 1);
}

} // namespace
