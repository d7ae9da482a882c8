/*
 * Moves values between the Lua stack and engine types. Readers check a table with L_ASSERT, which
 * raises a script error, read its fields and pop exactly what they pushed. Writers each push one
 * new table. Every number bound for an int passes whole_int first. L_getstk_shape reports bad
 * specifications as an L_StatusCode instead of raising. L_cam_mouse_pos maps window pixels through
 * the logical screen and the camera viewport into world coordinates.
 */
#include "lua_util.h"

#include <SDL.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "common.h"
#include "config.h"
#include "kelvara.h"
#include "physics.h"
#include "world.h"

static constexpr const char* LUA_UTIL_MODULE = "src/lua_util";

// Scripts can hand over any double (NaN, inf, 1e300); casting one an int cannot hold is
// undefined, so every conversion to int goes through one of these two.
static bool whole_int(double v, int* out)
{
    // The range test is negated so that NaN, which fails every comparison, is refused. 2.5 fails
    // the floor test, and -0.0 passes and becomes 0.
    if (!(v >= INT_MIN && v <= INT_MAX) || v != floor(v))
        return false;
    *out = static_cast<int>(v);
    return true;
}

const char* L_statstr(L_StatusCode code)
{
    switch (code) {
    case L_OK: return "It's OK!!";
    case L_INVALID_SHAPE_SPEC: return "Invalid shape specification.";
    case L_NEGATIVE_RADIUS: return "Circle with negative radius.";
    case L_FRACTIONAL_RADIUS: return "Fractional radius. Please use integers.";
    case L_FRACTIONAL_OFFSET: return "Fractional offset. Please use integers.";
    }
    return "Unknown status code.";
}

int L_absindex(lua_State* L, int index)
{
    // Only ordinary negative indices are rewritten; positive indices and pseudo-indices at or
    // below LUA_REGISTRYINDEX pass unchanged. With 5 values on the stack, -2 becomes 4.
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// Both vector readers accept {x, y} and {x = .., y = ..}; the array form wins when its first
// element is a number, so {3, 4, x = 9} is (3, 4).
static void getstk_xy(lua_State* L, int index, double* x, double* y)
{
    lua_rawgeti(L, index, 1);
    // lua_isnumber also accepts numeric strings, so {"3", 4} takes the array form too.
    if (lua_isnumber(L, -1)) {
        lua_rawgeti(L, index, 2);
    } else {
        lua_pop(L, 1);
        lua_getfield(L, index, "x");
        lua_getfield(L, index, "y");
    }
    // Either branch leaves x at -2 and y at -1. Only nil is refused, so a string that doesn't
    // convert reads as 0 through lua_tonumber.
    L_ASSERT(L, LUA_UTIL_MODULE, !lua_isnil(L, -1) && !lua_isnil(L, -2),
             "Doesn't look like a vector.");
    *x = lua_tonumber(L, -2);
    *y = lua_tonumber(L, -1);
    lua_pop(L, 2);
}

vect_f L_getstk_vect_f(lua_State* L, int index)
{
    // Made absolute first, because getstk_xy pushes values and a relative index would then point
    // at them instead.
    index = L_absindex(L, index);
    L_ASSERT(L, LUA_UTIL_MODULE, lua_istable(L, index), "Table expected for vect_f.");
    vect_f v;
    getstk_xy(L, index, &v.x, &v.y);
    return v;
}

vect_i L_getstk_vect_i(lua_State* L, int index)
{
    index = L_absindex(L, index);
    L_ASSERT(L, LUA_UTIL_MODULE, lua_istable(L, index), "Table expected for vect_i.");
    double x, y;
    getstk_xy(L, index, &x, &y);
    vect_i v;
    // A fractional vector raises a script error instead of being truncated: {x = 1.5, y = 2} fails
    // here.
    L_ASSERT_TEXT(L, LUA_UTIL_MODULE, whole_int(x, &v.x) && whole_int(y, &v.y),
                  "x == floor(x) && y == floor(y)",
                  "Integer vector was expected, got this: {x=%f,y=%f}.", x, y);
    return v;
}

void L_getstk_BB(lua_State* LS, int index, BB* bb)
{
    index = L_absindex(LS, index);
    // A non-table and a table missing a field get the same message.
    L_ASSERT(LS, LUA_UTIL_MODULE, lua_istable(LS, index),
             "Expected bounding box in the form {l=?, r=?, b=?, t=?}.");
    lua_getfield(LS, index, "l");
    lua_getfield(LS, index, "b");
    lua_getfield(LS, index, "r");
    lua_getfield(LS, index, "t");
    // The fields were pushed l, b, r, t, so l sits at -4 and t at -1.
    L_ASSERT(LS, LUA_UTIL_MODULE,
             lua_isnumber(LS, -1) && lua_isnumber(LS, -2) &&
                 lua_isnumber(LS, -3) && lua_isnumber(LS, -4),
             "Expected bounding box in the form {l=?, r=?, b=?, t=?}.");
    double l = lua_tonumber(LS, -4), b = lua_tonumber(LS, -3);
    double r = lua_tonumber(LS, -2), t = lua_tonumber(LS, -1);
    BB v;
    L_ASSERT_TEXT(LS, LUA_UTIL_MODULE,
                  whole_int(l, &v.l) && whole_int(b, &v.b) && whole_int(r, &v.r) &&
                      whole_int(t, &v.t),
                  "(double)bb->l == L && (double)bb->b == B && "
                  "(double)bb->r == R && (double)bb->t == T",
                  "Bounding box values should be integers.");
    *bb = v;
    // Reached only on success, and pops exactly the four fields pushed above.
    lua_pop(LS, 4);
}

void L_getstk_TexFrag(lua_State* L, int index, TexFrag* out)
{
    index = L_absindex(L, index);
    L_ASSERT(L, LUA_UTIL_MODULE, lua_istable(L, index),
             "Expected bounding box in the form {l=?, r=?, b=?, t=?}.");
    lua_getfield(L, index, "l");
    lua_getfield(L, index, "b");
    lua_getfield(L, index, "r");
    lua_getfield(L, index, "t");
    L_ASSERT(L, LUA_UTIL_MODULE,
             lua_isnumber(L, -1) && lua_isnumber(L, -2) &&
                 lua_isnumber(L, -3) && lua_isnumber(L, -4),
             "Expected bounding box in the form {l=?, r=?, b=?, t=?}.");
    // Unlike L_getstk_BB, there is no integer check, because texture coordinates keep their
    // fractions.
    out->l = narrow_float(lua_tonumber(L, -4));
    out->b = narrow_float(lua_tonumber(L, -3));
    out->r = narrow_float(lua_tonumber(L, -2));
    out->t = narrow_float(lua_tonumber(L, -1));
    lua_pop(L, 4);
}

L_StatusCode L_getstk_shape(lua_State* L, int index, vect_i offset, Shape* s)
{
    index = L_absindex(L, index);
    ASSERT(lua_istable(L, index));

    // A table of length 2 is a circle {centre, radius}; any other table must be a rectangle
    // carrying at least an l field. Example: {{10, 5}, 3} with offset (2, 0) gives radius 3 at
    // (12, 5).
    if (lua_objlen(L, index) == 2) {
        s->shape_type = SHAPE_CIRCLE;
        lua_rawgeti(L, index, 1);
        vect_i centre = L_getstk_vect_i(L, -1);
        lua_pop(L, 1);

        lua_rawgeti(L, index, 2);
        // Tested before the pop, while the value is still on the stack. A non-number would read as
        // radius 0 and would otherwise be reported as a negative radius.
        int is_number = lua_isnumber(L, -1);
        double radius = lua_tonumber(L, -1);
        lua_pop(L, 1);
        if (!is_number)
            return L_INVALID_SHAPE_SPEC;
        // Radius 0 also returns this status.
        if (radius <= 0)
            return L_NEGATIVE_RADIUS;
        if (radius != floor(radius))
            return L_FRACTIONAL_RADIUS; // NaN lands here too
        // Radii stay within int range so signed box arithmetic can take them; a centre
        // pushed past int range by the offset cannot be stored at all.
        if (radius > INT_MAX || __builtin_add_overflow(centre.x, offset.x, &centre.x) ||
            __builtin_add_overflow(centre.y, offset.y, &centre.y))
            return L_INVALID_SHAPE_SPEC;
        // By now radius is a whole number in 1..INT_MAX, so the conversion is exact.
        s->shape.circle.radius = static_cast<unsigned int>(radius);
        s->shape.circle.offset = centre;
        return L_OK;
    }

    lua_getfield(L, index, "l");
    // Only the presence of l is checked here. L_getstk_BB then demands all four fields as whole
    // numbers and raises a script error otherwise.
    int has_l = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!has_l)
        return L_INVALID_SHAPE_SPEC;

    s->shape_type = SHAPE_RECTANGLE;
    L_getstk_BB(L, index, &s->shape.rect);
    L_ASSERT(L, LUA_UTIL_MODULE, bb_valid(s->shape.rect),
             "Invalid rectangle spec -- {l=%d,r=%d,b=%d,t=%d}.", s->shape.rect.l,
             s->shape.rect.r, s->shape.rect.b, s->shape.rect.t);
    // The sums go into a copy, so a failed addition leaves s->shape.rect unmoved and the caller
    // gets L_INVALID_SHAPE_SPEC.
    BB moved;
    if (__builtin_add_overflow(s->shape.rect.l, offset.x, &moved.l) ||
        __builtin_add_overflow(s->shape.rect.r, offset.x, &moved.r) ||
        __builtin_add_overflow(s->shape.rect.b, offset.y, &moved.b) ||
        __builtin_add_overflow(s->shape.rect.t, offset.y, &moved.t))
        return L_INVALID_SHAPE_SPEC;
    s->shape.rect = moved;
    return L_OK;
}

void L_getstk_boolpair(lua_State* L, int index, int* first, int* second)
{
    index = L_absindex(L, index);
    L_ASSERT(L, LUA_UTIL_MODULE, lua_istable(L, index),
             "Table (pair of boolean values) expected.");
    lua_rawgeti(L, index, 1);
    lua_rawgeti(L, index, 2);
    // Only true booleans pass. Numbers and nil, which Lua would treat as truthy or false, are
    // refused.
    L_ASSERT(L, LUA_UTIL_MODULE, lua_isboolean(L, -2) && lua_isboolean(L, -1),
             "Expected two boolean values.");
    *first = lua_toboolean(L, -2);
    *second = lua_toboolean(L, -1);
    lua_pop(L, 2);
}

void L_getstk_color(lua_State* L, int index, float out[4])
{
    index = L_absindex(L, index);
    lua_getfield(L, index, "r");
    lua_getfield(L, index, "g");
    lua_getfield(L, index, "b");
    lua_getfield(L, index, "a");
    out[0] = narrow_float(lua_tonumber(L, -4));
    out[1] = narrow_float(lua_tonumber(L, -3));
    out[2] = narrow_float(lua_tonumber(L, -2));
    // A missing alpha means opaque, while a missing r, g or b reads as 0 through lua_tonumber.
    out[3] = lua_isnil(L, -1) ? 1.0f : narrow_float(lua_tonumber(L, -1));
    lua_pop(L, 4);
}

void L_push_vect_f(lua_State* L, vect_f v)
{
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, v.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, v.y);
    lua_setfield(L, -2, "y");
}

void L_push_vect_i(lua_State* L, vect_i v)
{
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, v.x);
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, v.y);
    lua_setfield(L, -2, "y");
}

void L_push_BB(lua_State* L, BB bb)
{
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, bb.l);
    lua_setfield(L, -2, "l");
    lua_pushinteger(L, bb.r);
    lua_setfield(L, -2, "r");
    lua_pushinteger(L, bb.b);
    lua_setfield(L, -2, "b");
    lua_pushinteger(L, bb.t);
    lua_setfield(L, -2, "t");
}

void L_push_boolpair(lua_State* L, int first, int second)
{
    // An array {first, second}, the form L_getstk_boolpair reads back.
    lua_createtable(L, 2, 0);
    lua_pushboolean(L, first);
    lua_rawseti(L, -2, 1);
    lua_pushboolean(L, second);
    lua_rawseti(L, -2, 2);
}

void L_push_worldData(lua_State* L, const World* world)
{
    ASSERT(world->objtype == OBJTYPE_WORLD);
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, world_time(world));
    lua_setfield(L, -2, "now");
    lua_pushnumber(L, world->step_sec);
    lua_setfield(L, -2, "stepSec");
    lua_pushnumber(L, world->step);
    lua_setfield(L, -2, "step");
}

// The data writers read the object before making the first table: making one may run a
// finalizer that destroys it.
void L_push_bodyData(lua_State* L, const Body* body)
{
    ASSERT(body->objtype == OBJTYPE_BODY);
    vect_f pos = body->pos, prev = body->prevstep_pos;
    vect_i delta = body_delta_pos(body);
    lua_createtable(L, 0, 3);
    L_push_vect_f(L, pos);
    lua_setfield(L, -2, "pos");
    L_push_vect_f(L, prev);
    lua_setfield(L, -2, "prevPos");
    L_push_vect_i(L, delta);
    lua_setfield(L, -2, "deltaPos");
}

void L_push_shapeData(lua_State* L, const Shape* s)
{
    ASSERT(s->objtype == OBJTYPE_SHAPE);
    if (s->shape_type != SHAPE_RECTANGLE)
        fatal_error("Shape type (%i) not supported.", s->shape_type);
    BB bb = s->go.bb;
    Body* body = s->body;
    lua_createtable(L, 0, 3);
    lua_pushstring(L, "rectangle");
    lua_setfield(L, -2, "type");
    L_push_BB(L, bb);
    lua_setfield(L, -2, "shape");
    // The body is sent as a light userdata: a bare pointer the script can compare or pass back,
    // with no ownership attached.
    lua_pushlightuserdata(L, body);
    lua_setfield(L, -2, "body");
}

vect_i L_cam_mouse_pos(const Camera* cam, int mx, int my)
{
    // The letterbox is ignored: the window is taken to show the whole logical screen.
    unsigned int ux = static_cast<unsigned int>(mx) * config.screen_width / config.window_width;
    unsigned int uy = static_cast<unsigned int>(my) * config.screen_height / config.window_height;
    // Signed from here on, so a pointer left of or above the viewport lies outside it
    // instead of wrapping round.
    double sx = static_cast<double>(ux) - cam->viewport.l;
    double sy = static_cast<double>(uy) - cam->viewport.t;
    double w = static_cast<double>(cam->viewport.r) - cam->viewport.l;
    double h = static_cast<double>(cam->viewport.b) - cam->viewport.t;
    // Example, with window and screen the same size: viewport l 0, r 800, t 0, b 600; size 400 by
    // 300; zoom 2; camera at (100, 50). A pointer at (600, 150) gives sx / w = 0.75, so x = 0.25 *
    // 400 / 2 + 100 = 150.
    double x = (sx / w - 0.5) * cam->size.x / cam->zoom + cam->body.pos.x;
    // Subtracted because window rows grow downward. In the example, sy / h = 0.25 gives y = 50 +
    // 0.25 * 300 / 2 = 87.5 before round_int.
    double y = cam->body.pos.y - (sy / h - 0.5) * cam->size.y / cam->zoom;
    return vect_i{round_int(x), round_int(y)};
}

void L_push_camData(lua_State* L, const Camera* cam)
{
    ASSERT(cam->objtype == OBJTYPE_CAMERA);
    int mx, my;
    SDL_GetMouseState(&mx, &my);
    vect_f pos = cam->body.pos;
    vect_i mouse = L_cam_mouse_pos(cam, mx, my);
    float zoom = cam->zoom;
    lua_createtable(L, 0, 3);
    L_push_vect_f(L, pos);
    lua_setfield(L, -2, "pos");
    L_push_vect_i(L, mouse);
    lua_setfield(L, -2, "mousePos");
    lua_pushnumber(L, zoom);
    lua_setfield(L, -2, "zoom");
}

void L_printstk(lua_State* L, const char* prefix)
{
    log_write("%s: ", prefix);
    int top = lua_gettop(L);
    for (int i = 1; i <= top; i++) {
        // lua_objlen turns a number into a string in place; measure a copy instead.
        lua_pushvalue(L, i);
        log_write("%s(#=%i) ", luaL_typename(L, i), static_cast<int>(lua_objlen(L, -1)));
        lua_pop(L, 1);
    }
    log_write("\n");
}

double L_getfield_double(lua_State* L, int index, const char* name)
{
    index = L_absindex(L, index);
    lua_getfield(L, index, name);
    // Checked with the engine ASSERT rather than L_ASSERT, so a missing or non-number field raises
    // no script error.
    ASSERT(lua_isnumber(L, -1));
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}
