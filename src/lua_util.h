// Conversions between script tables and engine values, and the script check helpers.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "geometry.h"
#include "log.h"

struct World;
struct Body;
struct Shape;
struct Camera;
struct TexFrag;

// A failed script check: the log line naming the engine module and line, then the
// script error with the caller's position in front (luaL_error adds it once more).
// Lua's formatter knows no %i: texts use %d for integers.
#define L_CHECK_FAIL(L, module, fmt, ...)                                            \
    do {                                                                             \
        log_msg("Assertion failed in %s:%d", module, __LINE__);                      \
        luaL_where(L, 1);                                                            \
        luaL_error(L, fmt, lua_tostring(L, -1) __VA_OPT__(, ) __VA_ARGS__);          \
    } while (0)

// Script assertion: "[Lua] <where>Assertion (<cond>) failed: <text>".
#define L_ASSERT_TEXT(L, module, cond, cond_text, fmt, ...)                                   \
    do {                                                                                      \
        if (!(cond))                                                                          \
            L_CHECK_FAIL(L, module, "[Lua] %sAssertion (%s) failed: " fmt,                    \
                         cond_text __VA_OPT__(, ) __VA_ARGS__);                               \
    } while (0)

#define L_ASSERT(L, module, cond, fmt, ...) \
    L_ASSERT_TEXT(L, module, cond, #cond, fmt __VA_OPT__(, ) __VA_ARGS__)

// Outcome of reading a shape specification; callers turn it into their own error.
enum L_StatusCode : int {
    L_OK = 0,
    L_INVALID_SHAPE_SPEC = 1,
    L_NEGATIVE_RADIUS = 2,
    L_FRACTIONAL_RADIUS = 3,
    L_FRACTIONAL_OFFSET = 4, // kept for its text; the vector reader refuses such offsets first
};

const char* L_statstr(L_StatusCode code);

int L_absindex(lua_State* L, int index);

// Readers: check the table at `index`, convert it, and leave the stack as they found it.
// A table of the wrong form raises a script error.
vect_f L_getstk_vect_f(lua_State* L, int index);
vect_i L_getstk_vect_i(lua_State* L, int index);
void L_getstk_BB(lua_State* LS, int index, BB* bb);
void L_getstk_TexFrag(lua_State* L, int index, TexFrag* out);
// The value must be a table. Circles get `offset` added to their centre, rectangles are
// moved by it.
L_StatusCode L_getstk_shape(lua_State* L, int index, vect_i offset, Shape* s);
void L_getstk_boolpair(lua_State* L, int index, int* first, int* second);
void L_getstk_color(lua_State* L, int index, float out[4]);

// Writers: each pushes one new table.
void L_push_vect_f(lua_State* L, vect_f v);
void L_push_vect_i(lua_State* L, vect_i v);
void L_push_BB(lua_State* L, BB bb);
void L_push_boolpair(lua_State* L, int first, int second);
void L_push_worldData(lua_State* L, const World* world);
void L_push_bodyData(lua_State* L, const Body* body);
// Rectangles only: any other shape stops the program.
void L_push_shapeData(lua_State* L, const Shape* s);
void L_push_camData(lua_State* L, const Camera* cam);

// The world point under the mouse pointer at window pixel (mx, my), origin top left.
vect_i L_cam_mouse_pos(const Camera* cam, int mx, int my);

// Debugging aids.
void L_printstk(lua_State* L, const char* prefix);
double L_getfield_double(lua_State* L, int index, const char* name);
