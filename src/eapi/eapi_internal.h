// Shared by the script function families: the argument checks and the function prototypes.
//
// Every check logs "Assertion failed in src/eapi:<line>" with the line of the check in the
// calling function, then raises the script error with the caller's position. The checks
// raise through longjmp: script functions keep no object with a destructor alive across them.
#pragma once

#include "common.h"
#include "eapi.h"
#include "lua_util.h"

struct World;

static constexpr const char* EAPI_MODULE = "src/eapi";

// A script assertion with the condition text taken from the code.
#define EAPI_ASSERT(cond, fmt, ...) L_ASSERT(L, EAPI_MODULE, cond, fmt __VA_OPT__(, ) __VA_ARGS__)
// The same with the condition text given, where the code's condition reads differently.
#define EAPI_ASSERT_TEXT(cond, text, fmt, ...) \
    L_ASSERT_TEXT(L, EAPI_MODULE, cond, text, fmt __VA_OPT__(, ) __VA_ARGS__)
// A check whose text is not a script assertion ("[Lua] %s..." with its own values).
#define EAPI_FAIL(fmt, ...) L_CHECK_FAIL(L, EAPI_MODULE, fmt __VA_OPT__(, ) __VA_ARGS__)

// Exactly n arguments.
#define CHECK_ARGC(n)                                                \
    do {                                                             \
        if (lua_gettop(L) != (n))                                    \
            EAPI_FAIL("[Lua] %sIncorrect number of arguments.");     \
    } while (0)

// The tag of the object handle at `index` (a light userdata; null gives 0 through *is_null).
inline int* eapi_handle(lua_State* L, int index)
{
    luaL_checktype(L, index, LUA_TLIGHTUSERDATA);
    return static_cast<int*>(lua_touserdata(L, index));
}

// Typed object check: the handle at `index` must be a live object of type T.
#define CHECK_OBJ(T, var, index, tag)                                                      \
    T* var = reinterpret_cast<T*>(eapi_handle(L, index));                                  \
    do {                                                                                   \
        if (!var)                                                                          \
            EAPI_FAIL("[Lua] %sExpected %s, got NULL.", L_objtype_name(tag));              \
        if (var->objtype != (tag))                                                         \
            EAPI_FAIL("[Lua] %sExpected %s, got %s.", L_objtype_name(tag),                 \
                      L_objtype_name(var->objtype));                                       \
    } while (0)

// Object check for functions accepting several kinds: the handle must not be null.
#define CHECK_ANY(var, index)                                                              \
    int* var = eapi_handle(L, index);                                                      \
    EAPI_ASSERT_TEXT(var != nullptr, "objtype != NULL", "NULL object pointer.")

#define FAIL_UNEXPECTED(tag) EAPI_FAIL("[Lua] %sUnexpected object type: %s.", L_objtype_name(tag))

// Script code can run in the middle of a script function: an __index metamethod of a table
// argument being read, or a finalizer the collector runs at an allocation. It may destroy
// the object the function works on, so after such a point the handle is checked again, with
// the error the function gives a handle destroyed before the call, before the object is used.
#define RECHECK_OBJ(var, tag)                                                              \
    do {                                                                                   \
        if ((var)->objtype != (tag))                                                       \
            EAPI_FAIL("[Lua] %sExpected %s, got %s.", L_objtype_name(tag),                 \
                      L_objtype_name((var)->objtype));                                     \
    } while (0)
#define RECHECK_ANY(obj, tag)                  \
    do {                                       \
        if (*(obj) != (tag))                   \
            FAIL_UNEXPECTED(*(obj));           \
    } while (0)

// The world concerned must not be being destroyed.
#define CHECK_LIVE_WORLD(world) \
    EAPI_ASSERT_TEXT((world)->killme == 0, "world->killme == 0", "Dying world")

// Plain errors: luaL_error alone, no "[Lua] " and no log line.
#define PLAIN_ERROR(fmt, ...) luaL_error(L, fmt __VA_OPT__(, ) __VA_ARGS__)

// Integer part of a number argument, kept inside int for any value a script passes.
int eapi_int_arg(lua_State* L, int index);

#define EAPI_FUNCTIONS(X)                                                                   \
    X(NewWorld) X(NewBody) X(NewShape) X(IsValidShape) X(Pause) X(Resume)                   \
    X(NewCamera) X(NextCamera) X(SetBoundary) X(SetZoom) X(SetBackgroundColor)               \
    X(GetPos) X(GetVel) X(GetDeltaPos) X(GetBody) X(GetStaticBody) X(GetWorld) X(GetData)    \
    X(GetTime) X(SetPos) X(SetVel) X(SetVelX) X(SetVelY) X(SetGravity)                      \
    X(__GetStepFunc) X(__SetStepFunc) X(__Collide) X(Link) X(Unlink) X(GetParent)           \
    X(GetChildren) X(__NewTimer) X(RemoveTimer) X(Quit) X(What) X(__Dummy)                 \
    X(NewPath) X(BindToPath) X(__Destroy) X(__Clear) X(GetFPS) X(GetBodyCount) X(GetState)   \
    X(SetState) X(Random) X(RandomSeed) X(SetGameSpeed) X(Log) X(Dump) X(SelectShape)       \
    X(ShowCursor) X(HideCursor) X(__BindKey) X(GetKeyBindings) X(SetKeyBindings)             \
    X(PlaySound) X(StopSound) X(FadeOut) X(SetVolume) X(BindVolume) X(__SetSoundStopCallback) \
    X(NewSpriteList) X(TextureToSpriteList) X(NewTile) X(SetSpriteList) X(GetSize)           \
    X(SetFrame) X(SetFrameLoop) X(SetFrameClamp) X(SetFrameLast) X(Animate) X(StopAnimation) \
    X(SetAnimPos) X(SetAttributes) X(GetAttributes) X(SetFlags) X(UnsetFlags) X(CheckFlags)  \
    X(NewParallax) X(SetRepeatPattern) X(SwitchFramebuffer) X(FadeFramebuffer)

#define EAPI_DECLARE(name) int eapi_##name(lua_State* L);
EAPI_FUNCTIONS(EAPI_DECLARE)
#undef EAPI_DECLARE
