// A script state set up as the engine sets up its own, for tests that step worlds: every
// call through eapi.__CallFunc appends its id (with "!" for one-shot calls) to `trace`, then
// runs F[id] with the call's further arguments.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app.h"
#include "eapi.h"
#include "kelvara.h"
#include "lua_util.h"
#include "mem.h"
#include "world.h"

namespace script_fixture {

inline int new_body_fn(lua_State* L)
{
    World* w = static_cast<World*>(lua_touserdata(L, 1));
    Body* b = body_new(w, vect_f{lua_tonumber(L, 2), lua_tonumber(L, 3)}, 0);
    lua_pushlightuserdata(L, b);
    return 1;
}

inline int free_body_fn(lua_State* L)
{
    body_free(static_cast<Body*>(lua_touserdata(L, 1)));
    return 0;
}

inline int add_body_timer_fn(lua_State* L)
{
    body_add_timer(static_cast<Body*>(lua_touserdata(L, 1)), lua_tonumber(L, 2),
                   static_cast<int>(lua_tointeger(L, 3)));
    return 0;
}

inline void no_events() {}

class ScriptWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (mp_world.cell_size == 0)
            setup_memory();
        game_time = 0;
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushcfunction(L, error_handler);
        errfunc_index = 1;
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "eapi");
        eapi_index = 2;
        lua_register(L, "new_body", new_body_fn);
        lua_register(L, "free_body", free_body_fn);
        lua_register(L, "add_body_timer", add_body_timer_fn);
        // Every call appends "<id>" (and "<id>!" for one-shot calls) to `trace`, then runs F[id].
        run("trace = {} F = {}\n"
            "eapi.__CallFunc = function(id, once, ...)\n"
            "  trace[#trace + 1] = tostring(id) .. (once and '!' or '')\n"
            "  if F[id] then F[id](...) end\n"
            "end\n"
            "eapi.__ExecuteKeyBinding = function() end");
        eapi_fetch_callbacks(L);
    }

    void TearDown() override
    {
        for (World*& w : worlds) {
            if (w) {
                world_free(w);
                w = nullptr;
            }
        }
        lua_close(L);
        L = nullptr;
        EXPECT_EQ(mp_body.stat_current, 0u);
        EXPECT_EQ(mp_camera.stat_current, 0u);
    }

    void run(const char* code)
    {
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }

    void set_global(const char* name, void* p)
    {
        lua_pushlightuserdata(L, p);
        lua_setglobal(L, name);
    }

    // The ids called since the last look, joined by blanks.
    std::string take_trace()
    {
        run("trace_text = table.concat(trace, ' ') trace = {}");
        lua_getglobal(L, "trace_text");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }

    World* make_world(unsigned int step_ms = 20)
    {
        int i = 0;
        while (worlds[i])
            i++;
        worlds[i] = world_new(("w" + std::to_string(i)).c_str(), step_ms, 12);
        return worlds[i];
    }

    // A rectangle shape of group `group` on `b`, filed in its world's shape tree.
    Shape* add_rect(Body* b, BB rect, unsigned int group)
    {
        Shape* s = shape_new();
        s->body = b;
        s->shape_type = SHAPE_RECTANGLE;
        s->shape.rect = rect;
        s->group = group;
        list_append(&b->shapes, s);
        s->go.bb = shape_box(s, b->pos);
        qtree_add(&b->world->shape_tree, &s->go);
        return s;
    }

    Camera* make_camera(World* w, vect_i size)
    {
        Camera* cam = cam_new(w, size, BB{0, 480, 800, 0});
        for (Camera*& slot : cameras) {
            if (!slot) {
                slot = cam;
                return cam;
            }
        }
        ADD_FAILURE() << "no camera slot";
        return cam;
    }
};

} // namespace script_fixture
