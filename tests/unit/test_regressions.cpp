// Faults found by the fuzz game (tests/fuzz), each replayed through the script functions
// that had it.
//
// Script code can run in the middle of a script function: an __index metamethod of a table
// argument, or a finalizer (__gc) that the collector runs at an allocation. Such code can
// destroy the very object the function is working on. The function must then refuse the
// call as if the object had been destroyed before it, and never touch the freed record:
// stale handles rely on freed records reading as zeros.
#include <cstring>
#include <string>

#include "eapi/eapi_internal.h"
#include "script_fixture.h"

namespace {

// Destroys an object the way __Destroy does; a camera or parallax plane goes with its world.
int destroy_fn(lua_State* L)
{
    int* obj = static_cast<int*>(lua_touserdata(L, 1));
    switch (*obj) {
    case OBJTYPE_BODY: body_free(reinterpret_cast<Body*>(obj)); break;
    case OBJTYPE_TILE: tile_free(reinterpret_cast<Tile*>(obj)); break;
    case OBJTYPE_SHAPE: shape_free(reinterpret_cast<Shape*>(obj)); break;
    case OBJTYPE_CAMERA:
    case OBJTYPE_PARALLAX: {
        World* w = *obj == OBJTYPE_CAMERA ? reinterpret_cast<Camera*>(obj)->body.world
                                          : reinterpret_cast<Parallax*>(obj)->body.world;
        w->killme = 1;
        world_clear(w);
        break;
    }
    default: ADD_FAILURE() << "destroy() of tag " << *obj;
    }
    return 0;
}

// The finalizer of the value made by destroy_at_next_allocation.
int finalizer_fn(lua_State* L)
{
    lua_gc(L, LUA_GCSETPAUSE, 200);
    lua_gc(L, LUA_GCSETSTEPMUL, 200);
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    return destroy_fn(L);
}

// Makes the collector run a whole cycle at every allocation, and leaves behind an unreachable
// value whose finalizer destroys `victim`: the next allocation destroys it. Push a function
// and its arguments first (pushing a function allocates), then call this, then call them.
void destroy_at_next_allocation(lua_State* L, void* victim)
{
    lua_gc(L, LUA_GCSETPAUSE, 0);
    lua_gc(L, LUA_GCSETSTEPMUL, 1000000);
    lua_gc(L, LUA_GCCOLLECT, 0); // the threshold becomes 0: a cycle at every allocation
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, victim);
    lua_pushcclosure(L, finalizer_fn, 1);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

bool all_zero(const void* p, size_t n)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++)
        if (c[i])
            return false;
    return true;
}

class ReentryTest : public script_fixture::ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        const struct {
            const char* name;
            lua_CFunction fn;
        } fns[] = {
            {"NewShape", eapi_NewShape}, {"NewTile", eapi_NewTile},
            {"SetPos", eapi_SetPos}, {"SetVel", eapi_SetVel},
            {"SetGravity", eapi_SetGravity}, {"SetBoundary", eapi_SetBoundary},
            {"SetAttributes", eapi_SetAttributes}, {"GetAttributes", eapi_GetAttributes},
            {"SetRepeatPattern", eapi_SetRepeatPattern}, {"Dump", eapi_Dump},
        };
        for (const auto& f : fns) {
            lua_pushcfunction(L, f.fn);
            lua_setfield(L, eapi_index, f.name);
        }
        lua_register(L, "destroy", destroy_fn);
        // hostile(victim, t): t (default {}) whose missing fields destroy the victim first.
        run("function hostile(victim, t)\n"
            "  return setmetatable(t or {}, {__index = function(_, k)\n"
            "    if victim then destroy(victim) victim = nil end\n"
            "    return k == 'x' and 3 or 4\n"
            "  end})\n"
            "end\n"
            "function try(f, ...)\n"
            "  local ok, err = pcall(f, ...)\n"
            "  return ok and 'no error' or err\n"
            "end");
        world = make_world();
        body = body_new(world, vect_f{0, 0}, 0);
        set_global("w", world);
        set_global("b", body);
    }

    // Runs `code`, which leaves its outcome in the global `got`.
    std::string outcome(const char* code)
    {
        run(code);
        lua_getglobal(L, "got");
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no outcome)";
        lua_pop(L, 1);
        return s;
    }

    World* world = nullptr;
    Body* body = nullptr;
};

// Functions given a table whose metamethod destroys the object `v` the function works on.
TEST_F(ReentryTest, MetamethodDestroyingTheObjectRefusesTheCall)
{
    Texture tex = {};
    tex.pow_w = tex.pow_h = tex.w = tex.h = 16;
    TexFrag frame = {0, 1, 1, 0};
    SpriteList sprites = {};
    sprites.objtype = OBJTYPE_SPRITELIST;
    sprites.tex = &tex;
    sprites.num_frames = 1;
    sprites.frames = &frame;
    set_global("sl", &sprites);

    const char* unexpected = "[Lua] Unexpected object type: (destroyed?).";
    const char* invalid = "Invalid object type: (destroyed?).";
    const struct {
        const char* victim;
        const char* call;
        const char* error;
    } cases[] = {
        {"body", "eapi.NewShape, v, hostile(v), {l = 0, r = 1, b = 0, t = 1}, 'g'", invalid},
        {"camera", "eapi.NewShape, v, nil, hostile(v, {l = 0, r = 1, b = 0}), 'g'", invalid},
        {"body", "eapi.NewTile, v, nil, hostile(v), sl, 0", invalid},
        {"camera", "eapi.NewTile, v, hostile(v), nil, sl, 0", invalid},
        {"shape", "eapi.SetPos, v, hostile(v)", unexpected},
        {"body", "eapi.SetPos, v, hostile(v)", unexpected},
        {"tile", "eapi.SetPos, v, hostile(v)", unexpected},
        {"camera", "eapi.SetPos, v, hostile(v)", unexpected},
        {"body", "eapi.SetVel, v, hostile(v)", unexpected},
        {"body", "eapi.SetGravity, v, hostile(v)", unexpected},
        {"camera", "eapi.SetBoundary, v, hostile(v, {l = -500, r = 500, b = -500})",
         "[Lua] Expected Camera, got (destroyed?)."},
        {"tile", "eapi.SetAttributes, v, {size = hostile(v)}", unexpected},
        {"tile", "eapi.SetAttributes, v, {depth = 2, color = hostile(v)}", unexpected},
        {"shape", "eapi.SetAttributes, v, {color = hostile(v)}", unexpected},
        {"body", "eapi.SetAttributes, v, hostile(v)", unexpected},
        {"camera", "eapi.SetAttributes, v, hostile(v)", unexpected},
        {"parallax", "eapi.SetAttributes, v, {offset = hostile(v)}", unexpected},
        {"parallax", "eapi.SetRepeatPattern, v, {true, true}, hostile(v)",
         "[Lua] Expected Parallax, got (destroyed?)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.victim) + ": " + c.call);
        void* v = nullptr;
        size_t size = 0;
        std::string kind = c.victim;
        if (kind == "body") {
            v = body_new(world, vect_f{0, 0}, 0);
            size = sizeof(Body);
        } else if (kind == "tile") {
            v = tile_new(body, vect_i{0, 0}, vect_i{4, 4}, nullptr, 0);
            size = sizeof(Tile);
        } else if (kind == "shape") {
            v = add_rect(body, BB{0, 0, 8, 8}, 1);
            size = sizeof(Shape);
        } else if (kind == "camera") {
            v = make_camera(make_world(), vect_i{100, 100});
            size = sizeof(Camera);
        } else {
            v = parallax_new(make_world(), &sprites, vect_i{16, 16}, vect_i{0, 0}, vect_f{1, 1}, 0);
            size = sizeof(Parallax);
        }
        set_global("v", v);
        std::string code = std::string("got = try(") + c.call + ")";
        EXPECT_EQ(outcome(code.c_str()), c.error);
        EXPECT_TRUE(all_zero(v, size)) << "the freed record was written to";
        for (World*& w : worlds) { // as at the end of a frame
            if (w && w->killme) {
                world_free(w);
                w = nullptr;
            }
        }
    }
}

// A finalizer that the collector runs inside the function, at its first allocation.
TEST_F(ReentryTest, FinalizerDestroyingTheObjectLeavesNoDanglingRead)
{
    Body* owner = body_new(world, vect_f{0, 0}, 0);
    GroupStatus status;
    Group* g = world_get_group(world, "walls", &status);

    // The attribute table is made first: the shape dies then, its values already read.
    Shape* shape = add_rect(owner, BB{0, 0, 8, 8}, g->id);
    lua_pushcfunction(L, eapi_GetAttributes);
    lua_pushlightuserdata(L, shape);
    destroy_at_next_allocation(L, shape);
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(all_zero(shape, sizeof(Shape))) << "the finalizer did not run";
    lua_getfield(L, -1, "group");
    EXPECT_STREQ(lua_tostring(L, -1), "walls");
    lua_pop(L, 2);

    // A number prefix turns into text, an allocation: the shape dies then.
    shape = add_rect(owner, BB{0, 0, 8, 8}, g->id);
    lua_pushcfunction(L, eapi_Dump);
    lua_pushlightuserdata(L, shape);
    lua_pushnumber(L, 12);
    destroy_at_next_allocation(L, shape);
    ASSERT_NE(lua_pcall(L, 2, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "[Lua] Expected Shape, got (destroyed?).");
    lua_pop(L, 1);
}

} // namespace
