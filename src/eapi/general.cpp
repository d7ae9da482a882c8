// General script functions: game control, state switches, logging and randomness,
// destroying objects and clearing the whole scene.
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "audio.h"
#include "config.h"
#include "console.h"
#include "eapi_internal.h"
#include "input.h"
#include "geometry.h"
#include "kelvara.h"
#include "mem.h"
#include "misc.h"
#include "world.h"

int eapi_int_arg(lua_State* L, int index) { return trunc_int(luaL_checknumber(L, index)); }

// Stands in for the sound functions when the engine runs without audio.
int eapi___Dummy(lua_State*) { return 0; }

// Any non-null handle is accepted, and the name of its tag is returned without a type check.
int eapi_What(lua_State* L)
{
    CHECK_ARGC(1);
    CHECK_ANY(obj, 1);
    lua_pushstring(L, L_objtype_name(*obj));
    return 1;
}

// exit ends the process at once, so control never returns to the script.
int eapi_Quit(lua_State* L)
{
    CHECK_ARGC(0);
    exit(0);
}

// Only the integer part of the number is kept, through eapi_int_arg.
int eapi_SetGameSpeed(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TNUMBER);
    config.gameSpeed = eapi_int_arg(L, 1);
    return 0;
}

// There is no argument count check, so any arguments are ignored.
int eapi_GetFPS(lua_State* L)
{
    lua_pushinteger(L, round_int(frames_per_second));
    return 1;
}

int eapi_GetBodyCount(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(iter_body_count));
    return 1;
}

int eapi_Log(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TSTRING);
    const char* str = lua_tostring(L, 1);
    size_t len = strlen(str);
    // The length in the message is clamped to INT_MAX before the int cast, so %d always gets a
    // value that fits. strlen measures only up to the string's first zero byte.
    EAPI_ASSERT_TEXT(len < CONSOLE_MAX_LINE_SIZE, "strlen(str) < CONSOLE_MAX_LINE_SIZE",
                     "Log message length (%d) exceeds the limit (%d).",
                     static_cast<int>(len < INT_MAX ? len : INT_MAX),
                     static_cast<int>(CONSOLE_MAX_LINE_SIZE));
    console_append(&console, str, game_time);
    return 0;
}

// This is the state shared by Random and RandomSeed, passed by address to random_next. It holds 1
// until a script seeds it.
static uint32_t random_seed = 1;

int eapi_Random(lua_State* L)
{
    CHECK_ARGC(0);
    lua_pushinteger(L, static_cast<lua_Integer>(random_next(&random_seed)));
    return 1;
}

// The low32 value of the number becomes the seed.
int eapi_RandomSeed(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TNUMBER);
    random_seed = low32(lua_tonumber(L, 1));
    return 0;
}

// The debug drawing switch of that exact name, or null.
static int* debug_switch(const char* name)
{
    // The names map onto the global debug drawing flags and are matched by exact, case-sensitive
    // strcmp.
    static const struct {
        const char* name;
        int* value;
    } switches[] = {
        {"drawShapes", &drawShapes},
        {"drawTileTree", &drawTileTree},
        {"drawShapeTree", &drawShapeTree},
        {"outsideView", &outsideView},
    };
    for (const auto& s : switches)
        if (strcmp(s.name, name) == 0)
            return s.value;
    return nullptr;
}

int eapi_SetState(lua_State* L)
{
    CHECK_ARGC(2);
    luaL_checktype(L, 1, LUA_TSTRING);
    // An unknown name is ignored without an error, and any Lua value counts by its truthiness.
    if (int* value = debug_switch(lua_tostring(L, 1)))
        *value = lua_toboolean(L, 2) ? 1 : 0;
    return 0;
}

int eapi_GetState(lua_State* L)
{
    CHECK_ARGC(1);
    luaL_checktype(L, 1, LUA_TSTRING);
    // An unknown name gives nil, so a script can tell it apart from a switch that is off.
    if (int* value = debug_switch(lua_tostring(L, 1)))
        lua_pushboolean(L, *value);
    else
        lua_pushnil(L);
    return 1;
}

int eapi_ShowCursor(lua_State* L)
{
    CHECK_ARGC(0);
    SDL_ShowCursor(SDL_ENABLE);
    return 0;
}

int eapi_HideCursor(lua_State* L)
{
    CHECK_ARGC(0);
    SDL_ShowCursor(SDL_DISABLE);
    return 0;
}

// Takes any number of handles and destroys them in argument order. If one fails its check, the
// error is raised after the earlier ones are already destroyed.
int eapi___Destroy(lua_State* L)
{
    int n = lua_gettop(L);
    for (int i = 1; i <= n; i++) {
        CHECK_ANY(obj, i);
        switch (*obj) {
        case OBJTYPE_TILE: tile_free(reinterpret_cast<Tile*>(obj)); break;
        case OBJTYPE_BODY: {
            Body* body = reinterpret_cast<Body*>(obj);
            // Static bodies are embedded in a world, camera or parallax record, not pool
            // records of their own; they go with their owner.
            EAPI_ASSERT(body != &body->world->static_body,
                        "The static body of a world cannot be destroyed.");
            EAPI_ASSERT(!(body->flags & BODY_FLAG_STATIC),
                        "The body of a camera or parallax plane cannot be destroyed.");
            body_free(body);
            break;
        }
        case OBJTYPE_SHAPE: shape_free(reinterpret_cast<Shape*>(obj)); break;
        case OBJTYPE_WORLD: {
            World* world = reinterpret_cast<World*>(obj);
            CHECK_LIVE_WORLD(world);
            // killme marks the world as dying, so a later CHECK_LIVE_WORLD on it fails, including
            // a second destroy of the same world.
            world->killme = 1;
            audio_fadeout_group(world, 1000);
            world_clear(world);
            break;
        }
        default: FAIL_UNEXPECTED(*obj);
        }
    }
    return 0;
}

int eapi___Clear(lua_State* L)
{
    CHECK_ARGC(0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    SDL_ShowCursor(SDL_DISABLE);
    // A null group fades every sound. The four debug switches are then reset so the next scene
    // starts with them off.
    audio_fadeout_group(nullptr, 1000);
    drawShapes = drawTileTree = drawShapeTree = outsideView = 0;
    for (World* world : worlds) {
        if (world) {
            world->killme = 1; // freed by the frame loop at the end of the frame
            world_clear(world);
        }
    }
    // world_clear on every world must have emptied the body, camera, parallax and group pools by
    // this point.
    ASSERT(mp_first(&mp_body) == nullptr);
    ASSERT(mp_first(&mp_camera) == nullptr);
    ASSERT(mp_first(&mp_parallax) == nullptr);
    ASSERT(mp_first(&mp_group) == nullptr);
    // Unused textures and sounds are freed only after every world is cleared, so that objects
    // which used them no longer hold them.
    texture_free_unused();
    sound_free_unused();
    key_bindings_clear();
    return 0;
}
