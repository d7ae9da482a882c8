/*
 * Tests the Lua conversion helpers: readers that take vectors, boxes, texture fragments, shapes,
 * boolean pairs and colours from the stack, writers that push records as tables, status texts,
 * camera mouse mapping and stack diagnostics. Each reader is wrapped in a C function that returns
 * what it read, followed by how far it moved the stack top. The fixture calls a wrapper in
 * protected mode with standard error captured, and renders the results through the Lua dump
 * function so that a whole table compares as one string. A failed read must raise a Lua error that
 * names the assertion, and it must log the source location.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <regex>
#include <string>

#include "common.h"
#include "config.h"
#include "kelvara.h"
#include "lua_util.h"
#include "physics.h"
#include "world.h"

namespace {

// Tables are compared as text, keys sorted, so one string shows a whole value.
const char* const DUMP = R"(
function dump(v)
    if type(v) ~= "table" then return tostring(v) end
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local out = {}
    for _, k in ipairs(keys) do out[#out + 1] = tostring(k) .. "=" .. dump(v[k]) end
    return "{" .. table.concat(out, ",") .. "}"
end
)";

// Each wrapper reads the value on top through index -1, so the reader's own pushes would
// shift a relative index, and returns what it read followed by how far the reader moved the
// stack top.
int read_vect_f(lua_State* L)
{
    int top = lua_gettop(L);
    vect_f v = L_getstk_vect_f(L, -1);
    int moved = lua_gettop(L) - top;
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    // moved is pushed last so that run() can check it and pop it before dumping the other results.
    lua_pushinteger(L, moved);
    return 3;
}

int read_vect_i(lua_State* L)
{
    int top = lua_gettop(L);
    vect_i v = L_getstk_vect_i(L, -1);
    int moved = lua_gettop(L) - top;
    lua_pushinteger(L, v.x);
    lua_pushinteger(L, v.y);
    lua_pushinteger(L, moved);
    return 3;
}

int read_BB(lua_State* L)
{
    int top = lua_gettop(L);
    BB bb;
    L_getstk_BB(L, -1, &bb);
    int moved = lua_gettop(L) - top;
    lua_pushinteger(L, bb.l);
    lua_pushinteger(L, bb.b);
    lua_pushinteger(L, bb.r);
    lua_pushinteger(L, bb.t);
    lua_pushinteger(L, moved);
    return 5;
}

int read_TexFrag(lua_State* L)
{
    int top = lua_gettop(L);
    TexFrag f;
    L_getstk_TexFrag(L, -1, &f);
    int moved = lua_gettop(L) - top;
    lua_pushnumber(L, f.l);
    lua_pushnumber(L, f.b);
    lua_pushnumber(L, f.r);
    lua_pushnumber(L, f.t);
    lua_pushinteger(L, moved);
    return 5;
}

// Arguments: offset x, offset y, specification. Returns the status, the shape type and,
// when the status is L_OK, the geometry (radius and centre, or l b r t).
int read_shape(lua_State* L)
{
    // The offset comes from the first two arguments, and the spec is the last argument, so index
    // -1 still finds it.
    vect_i offset = {static_cast<int>(lua_tointeger(L, 1)), static_cast<int>(lua_tointeger(L, 2))};
    int top = lua_gettop(L);
    Shape s{};
    L_StatusCode rc = L_getstk_shape(L, -1, offset, &s);
    int moved = lua_gettop(L) - top;
    lua_pushinteger(L, rc);
    // The type is pushed even on failure: the cases show it is already circle when a radius is
    // refused, and it stays 0 when the spec matches neither form.
    lua_pushinteger(L, s.shape_type);
    int n = 2;
    // Geometry is pushed only on L_OK, so a failed read yields just the status and type before
    // moved.
    if (rc == L_OK && s.shape_type == SHAPE_CIRCLE) {
        lua_pushnumber(L, s.shape.circle.radius);
        lua_pushinteger(L, s.shape.circle.offset.x);
        lua_pushinteger(L, s.shape.circle.offset.y);
        n += 3;
    } else if (rc == L_OK) {
        lua_pushinteger(L, s.shape.rect.l);
        lua_pushinteger(L, s.shape.rect.b);
        lua_pushinteger(L, s.shape.rect.r);
        lua_pushinteger(L, s.shape.rect.t);
        n += 4;
    }
    lua_pushinteger(L, moved);
    return n + 1;
}

int read_boolpair(lua_State* L)
{
    int top = lua_gettop(L);
    // -1 marks a value that the reader never wrote.
    int first = -1, second = -1;
    L_getstk_boolpair(L, -1, &first, &second);
    int moved = lua_gettop(L) - top;
    lua_pushinteger(L, first);
    lua_pushinteger(L, second);
    lua_pushinteger(L, moved);
    return 3;
}

int read_color(lua_State* L)
{
    int top = lua_gettop(L);
    // All four values come from the reader: ColorDefaults shows that a missing r, g or b reads as
    // 0 and a missing a reads as 1.
    float c[4];
    L_getstk_color(L, -1, c);
    int moved = lua_gettop(L) - top;
    for (float v : c)
        lua_pushnumber(L, v);
    lua_pushinteger(L, moved);
    return 5;
}

struct ReadCase {
    const char* args; // Lua expression list passed to the reader
    const char* want; // the values read, blank-separated
};

// args is used as in ReadCase; cond is the asserted C expression and text is its message, and both
// are matched inside the error string built by expect_error.
struct ErrorCase {
    const char* args;
    const char* cond;
    const char* text;
};

// Each test gets a fresh Lua state with the standard libraries and the dump function loaded.
class LuaUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_EQ(luaL_dostring(L, DUMP), 0);
    }
    void TearDown() override { lua_close(L); }

    // Consumes the top value: after the call the stack holds the original and its text, and both
    // are popped, so a caller that wants to keep a value pushes a copy, as run() does.
    std::string dump_top()
    {
        lua_getglobal(L, "dump");
        lua_pushvalue(L, -2);
        lua_call(L, 1, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 2);
        return text;
    }

    // Calls `f` in protected mode on the values of `args`. On success `out` holds the
    // results; on failure `err` holds the message. `log` is what the call logged.
    struct Run {
        std::string out, err, log;
    };
    Run run(lua_CFunction f, const std::string& args)
    {
        Run r;
        // Every exit path resets the stack to base, so one run leaves nothing behind for the next.
        int base = lua_gettop(L);
        lua_pushcfunction(L, f);
        // args is evaluated as a Lua expression list, and its results land just above the function
        // and become its arguments.
        std::string chunk = "return " + args;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            ADD_FAILURE() << "bad test input " << args << ": " << lua_tostring(L, -1);
            lua_settop(L, base);
            return r;
        }
        ::testing::internal::CaptureStderr();
        // The argument count is everything pushed since base, minus the function itself.
        int rc = lua_pcall(L, lua_gettop(L) - base - 1, LUA_MULTRET, 0);
        // Only the reader call is captured, so log holds just what the reader printed.
        r.log = ::testing::internal::GetCapturedStderr();
        if (rc != 0) {
            r.err = lua_tostring(L, -1);
        } else {
            // The wrapper's last result is the reader's stack movement; it must be 0, and it is
            // removed before the remaining results are rendered.
            EXPECT_EQ(lua_tointeger(L, -1), 0) << "stack moved by the reader on " << args;
            lua_pop(L, 1);
            // Results start at base + 1, where the function sat; each one is copied because
            // dump_top pops what it renders.
            for (int i = base + 1; i <= lua_gettop(L); i++) {
                lua_pushvalue(L, i);
                r.out += (r.out.empty() ? "" : " ") + dump_top();
            }
        }
        lua_settop(L, base);
        return r;
    }

    // A successful read must raise no error, give exactly the wanted values and log nothing.
    void expect_reads(lua_CFunction f, const ReadCase& c)
    {
        Run r = run(f, c.args);
        EXPECT_EQ(r.err, "") << c.args;
        EXPECT_EQ(r.out, c.want) << c.args;
        EXPECT_EQ(r.log, "") << c.args;
    }

    // A failed read must raise "[Lua] Assertion (cond) failed: text" and log one "Assertion failed
    // in src/lua_util:" line, with any line number accepted.
    void expect_error(lua_CFunction f, const ErrorCase& c)
    {
        Run r = run(f, c.args);
        EXPECT_EQ(r.err, std::string("[Lua] Assertion (") + c.cond + ") failed: " + c.text)
            << c.args;
        EXPECT_TRUE(std::regex_match(r.log, std::regex("Assertion failed in src/lua_util:[0-9]+\n")))
            << c.args << ": " << r.log;
    }

    // Runs a writer and returns the one table it must have pushed, as text.
    template <typename F> std::string pushed(F push)
    {
        int base = lua_gettop(L);
        push();
        // A writer must push exactly one value, and it must be a table; the stack is reset even
        // when these checks fail.
        EXPECT_EQ(lua_gettop(L), base + 1);
        EXPECT_TRUE(lua_istable(L, -1));
        std::string text = dump_top();
        lua_settop(L, base);
        return text;
    }

    // Created in SetUp and closed in TearDown, so each test has its own state.
    lua_State* L = nullptr;
};

using LuaUtilDeathTest = LuaUtilTest;

// The assertion raised when neither two numeric array entries nor both x and y are found; {'a', 2}
// fails this way because a non-numeric first entry does not select the array form.
const char* const VECT_NIL = "!lua_isnil(L, -1) && !lua_isnil(L, -2)";

TEST_F(LuaUtilTest, VectorFormsReadTheSame)
{
    const ReadCase cases[] = {
        {"{3, 4}", "3 4"},
        {"{x = 3, y = 4}", "3 4"},
        {"{3, 4, x = 9}", "3 4"},
        {"{'5', 6}", "5 6"},          // numeric string selects the array form
        {"{x = '7', y = 1}", "7 1"},  // and converts
        {"{x = true, y = 1}", "0 1"}, // any other non-number is 0
        {"{-2147483648, 2147483647}", "-2147483648 2147483647"},
    };
    // Every case goes through both readers, so the float and integer forms must agree on each
    // whole value, including the int extremes.
    for (const ReadCase& c : cases) {
        expect_reads(read_vect_f, c);
        expect_reads(read_vect_i, c);
    }
    // Only the float reader accepts a fraction.
    expect_reads(read_vect_f, {"{1.5, -2}", "1.5 -2"});
}

TEST_F(LuaUtilTest, VectorErrors)
{
    const char* const not_vector[] = {"{x = 3}", "{1}", "{'a', 2}", "{}"};
    for (const char* args : not_vector) {
        expect_error(read_vect_f, {args, VECT_NIL, "Doesn't look like a vector."});
        expect_error(read_vect_i, {args, VECT_NIL, "Doesn't look like a vector."});
    }
    expect_error(read_vect_f, {"5", "lua_istable(L, index)", "Table expected for vect_f."});
    expect_error(read_vect_i, {"'3'", "lua_istable(L, index)", "Table expected for vect_i."});
}

TEST_F(LuaUtilTest, IntegerVectorRefusesWhatNoIntHolds)
{
    const char* const cond = "x == floor(x) && y == floor(y)";
    const ErrorCase cases[] = {
        {"{1.5, 2}", cond, "Integer vector was expected, got this: {x=1.5,y=2}."},
        {"{y = 0.25, x = 3}", cond, "Integer vector was expected, got this: {x=3,y=0.25}."},
        {"{2147483648, 0}", cond, "Integer vector was expected, got this: {x=2147483648,y=0}."},
        {"{0, -1e300}", cond, "Integer vector was expected, got this: {x=0,y=-1e+300}."},
        {"{1/0, 0}", cond, "Integer vector was expected, got this: {x=inf,y=0}."},
    };
    // The message prints the value as x and y even when it was given as an array or in another
    // order; values past int range and infinities are refused in the same way as fractions.
    for (const ErrorCase& c : cases)
        expect_error(read_vect_i, c);
    // NaN prints differently across C libraries; only the refusal matters.
    EXPECT_NE(run(read_vect_i, "{0/0, 0}").err, "");
}

TEST_F(LuaUtilTest, BoxReader)
{
    const ReadCase reads[] = {
        {"{l = 0, b = -1, r = 10, t = '5'}", "0 -1 10 5"},
        {"{l = 5, b = 0, r = 5, t = 1}", "5 0 5 1"}, // not a valid box, but read as it is
        {"{l = -2147483648, b = 0, r = 2147483647, t = 1}", "-2147483648 0 2147483647 1"},
    };
    for (const ReadCase& c : reads)
        expect_reads(read_BB, c);

    const char* const form = "Expected bounding box in the form {l=?, r=?, b=?, t=?}.";
    // The box reader's assertions name the state LS, while the texture fragment reader's name it
    // L; the conditions are compared as text, so that difference matters.
    const char* const numbers = "lua_isnumber(LS, -1) && lua_isnumber(LS, -2) && "
                                "lua_isnumber(LS, -3) && lua_isnumber(LS, -4)";
    // Each field, cast back to double, must equal the value read, so fractions, out-of-range
    // values, infinities and NaN all fail this one check.
    const char* const whole = "(double)bb->l == L && (double)bb->b == B && "
                              "(double)bb->r == R && (double)bb->t == T";
    const char* const ints = "Bounding box values should be integers.";
    const ErrorCase errors[] = {
        {"7", "lua_istable(LS, index)", form},
        {"{l = 0, b = 0, r = 10}", numbers, form},
        {"{l = 0, b = 'x', r = 10, t = 1}", numbers, form},
        {"{l = 0, b = 0, r = 10, t = 10.5}", whole, ints},
        {"{l = 0, b = 0, r = 1e300, t = 1}", whole, ints},
        {"{l = -2147483649, b = 0, r = 1, t = 1}", whole, ints},
        {"{l = -1/0, b = 0, r = 1, t = 1}", whole, ints},
        {"{l = 0/0, b = 0, r = 1, t = 1}", whole, ints},
    };
    for (const ErrorCase& c : errors)
        expect_error(read_BB, c);
}

TEST_F(LuaUtilTest, TextureFragmentKeepsFractions)
{
    expect_reads(read_TexFrag, {"{l = 0.25, b = 0, r = '0.5', t = 1}", "0.25 0 0.5 1"});
    // The fields are floats, so values beyond float range come back as infinities instead of being
    // refused.
    expect_reads(read_TexFrag, {"{l = -1e300, b = 0, r = 1e300, t = 1}", "-inf 0 inf 1"});

    const char* const form = "Expected bounding box in the form {l=?, r=?, b=?, t=?}.";
    expect_error(read_TexFrag, {"true", "lua_istable(L, index)", form});
    expect_error(read_TexFrag, {"{l = 0, b = 0, r = 1}",
                                "lua_isnumber(L, -1) && lua_isnumber(L, -2) && "
                                "lua_isnumber(L, -3) && lua_isnumber(L, -4)",
                                form});
}

TEST_F(LuaUtilTest, ShapeReaderStatuses)
{
    // status, shape type, then radius cx cy for circles or l b r t for rectangles
    const ReadCase cases[] = {
        {"0, 0, {{0, 0}, 5}", "0 1 5 0 0"},
        {"3, 4, {{1, -2}, 5}", "0 1 5 4 2"},
        {"0, 0, {{0, 0}, 2147483647}", "0 1 2147483647 0 0"},
        {"0, 0, {{0, 0}, 2.5}", "3 1"},
        {"0, 0, {{0, 0}, 0/0}", "3 1"},
        {"0, 0, {{0, 0}, 0}", "2 1"},
        {"0, 0, {{0, 0}, -1}", "2 1"},
        {"0, 0, {{0, 0}, 'x'}", "1 1"},
        {"0, 0, {{0, 0}, true}", "1 1"},
        {"0, 0, {{0, 0}, 2147483648}", "1 1"},
        {"0, 0, {{0, 0}, 1/0}", "1 1"},
        {"2147483647, 0, {{1, 0}, 5}", "1 1"}, // centre beyond int range
        {"10, 20, {l = -1, r = 1, b = -1, t = 1}", "0 2 9 19 11 21"},
        {"0, -5, {l = 0, r = 1, b = 2, t = 3, 7}", "0 2 0 -3 1 -2"},
        {"2147483647, 0, {l = 0, r = 1, b = 0, t = 1}", "1 2"},
        {"0, 0, {w = 1}", "1 0"},
        {"0, 0, {}", "1 0"},
        {"0, 0, {1, 2, 3}", "1 0"},
    };
    // 0 is L_OK, since only those rows carry geometry. The offset is added to the centre or the
    // box: offset (3, 4) with centre (1, -2) gives (4, 2). A zero radius gets the same status as a
    // negative one, and a radius or sum past int range gets status 1, not an error.
    for (const ReadCase& c : cases)
        expect_reads(read_shape, c);
}

TEST_F(LuaUtilTest, ShapeReaderErrors)
{
    const ErrorCase cases[] = {
        {"0, 0, {{0.5, 0}, 5}", "x == floor(x) && y == floor(y)",
         "Integer vector was expected, got this: {x=0.5,y=0}."},
        {"0, 0, {5, 5}", "lua_istable(L, index)", "Table expected for vect_i."},
        {"0, 0, {l = 5, b = 0, r = 5, t = 1}", "bb_valid(s->shape.rect)",
         "Invalid rectangle spec -- {l=5,r=5,b=0,t=1}."},
        {"9, 9, {l = 0, b = 3, r = 1, t = 2}", "bb_valid(s->shape.rect)",
         "Invalid rectangle spec -- {l=0,r=1,b=3,t=2}."},
        {"0, 0, {l = 0, b = 0, r = 1, t = 1.5}",
         "(double)bb->l == L && (double)bb->b == B && (double)bb->r == R && (double)bb->t == T",
         "Bounding box values should be integers."},
    };
    // Unlike a bad radius, a fractional or non-table centre and a rectangle failing bb_valid raise
    // errors; the message shows the rectangle as given, without the offset, and b above t is
    // invalid.
    for (const ErrorCase& c : cases)
        expect_error(read_shape, c);
}

TEST_F(LuaUtilTest, BoolPairReader)
{
    expect_reads(read_boolpair, {"{true, false}", "1 0"});
    expect_reads(read_boolpair, {"{false, true, x = 1}", "0 1"});

    const char* const both = "lua_isboolean(L, -2) && lua_isboolean(L, -1)";
    const ErrorCase errors[] = {
        {"'x'", "lua_istable(L, index)", "Table (pair of boolean values) expected."},
        {"{true}", both, "Expected two boolean values."},
        {"{1, true}", both, "Expected two boolean values."},
        {"{false, nil}", both, "Expected two boolean values."},
    };
    // {1, true} fails because a number is not taken as a boolean, and {false, nil} fails because
    // the second entry is nil.
    for (const ErrorCase& c : errors)
        expect_error(read_boolpair, c);
}

TEST_F(LuaUtilTest, ColorDefaults)
{
    const ReadCase cases[] = {
        {"{r = 1}", "1 0 0 1"},
        {"{r = 1, g = 1, b = 1, a = 0}", "1 1 1 0"},
        {"{g = 0.5, b = '0.25', a = 2}", "0 0.5 0.25 2"}, // no range check
        {"{}", "0 0 0 1"},
    };
    // Strings convert the same way numbers do.
    for (const ReadCase& c : cases)
        expect_reads(read_color, c);
}

TEST_F(LuaUtilTest, ErrorCarriesTheScriptPositionTwice)
{
    lua_register(L, "read", read_vect_f);
    const char* chunk = "local ok, err = pcall(function()\n  read(5)\nend)\nreturn err";
    ASSERT_EQ(luaL_loadbuffer(L, chunk, strlen(chunk), "=game.lua"), 0);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    ::testing::internal::GetCapturedStderr();
    // The script position appears once inside the assertion text and once more in front of the
    // "[Lua]" marker.
    EXPECT_STREQ(lua_tostring(L, -1), "game.lua:2: [Lua] game.lua:2: Assertion "
                                      "(lua_istable(L, index)) failed: Table expected for vect_f.");
}

TEST_F(LuaUtilTest, StatusTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {L_OK, "It's OK!!"},
        {L_INVALID_SHAPE_SPEC, "Invalid shape specification."},
        {L_NEGATIVE_RADIUS, "Circle with negative radius."},
        {L_FRACTIONAL_RADIUS, "Fractional radius. Please use integers."},
        {L_FRACTIONAL_OFFSET, "Fractional offset. Please use integers."},
        {5, "Unknown status code."},
        {-1, "Unknown status code."},
    };
    // Codes below and above the known ones get the same fallback text.
    for (const auto& c : cases)
        EXPECT_STREQ(L_statstr(static_cast<L_StatusCode>(c.code)), c.text) << c.code;
}

TEST_F(LuaUtilTest, ValueWritersBuildRecords)
{
    // Vectors become {x, y}, boxes use l b r t keys, and a bool pair becomes a two-entry array of
    // booleans.
    EXPECT_EQ(pushed([&] { L_push_vect_f(L, {1.5, -2}); }), "{x=1.5,y=-2}");
    EXPECT_EQ(pushed([&] { L_push_vect_i(L, {3, -4}); }), "{x=3,y=-4}");
    EXPECT_EQ(pushed([&] { L_push_BB(L, {1, 2, 3, 4}); }), "{b=2,l=1,r=3,t=4}");
    EXPECT_EQ(pushed([&] { L_push_boolpair(L, 1, 0); }), "{1=true,2=false}");
    EXPECT_EQ(pushed([&] { L_push_boolpair(L, 0, 1); }), "{1=false,2=true}");
}

TEST_F(LuaUtilTest, WorldDataTellsTheTime)
{
    World* world = new World{};
    world->objtype = OBJTYPE_WORLD;
    world->step = 250;
    world->step_sec = 0.02;
    // now is step times step_sec: 250 × 0.02 = 5.
    EXPECT_EQ(pushed([&] { L_push_worldData(L, world); }), "{now=5,step=250,stepSec=0.02}");
    delete world;
}

TEST_F(LuaUtilTest, BodyDataRoundsEachPositionBeforeTheDifference)
{
    const struct {
        vect_f pos, prev;
        const char* delta;
    } cases[] = {
        {{3.0, -2.5}, {0.4, 0}, "{x=3,y=-3}"}, // moved 2.6 from 0.4: 3 - 0, not round(2.6)
        {{0.5, -0.5}, {-0.5, 0.5}, "{x=2,y=-2}"},
        {{1e300, -1e300}, {0, 0}, "{x=2147483647,y=-2147483648}"},
    };
    // Each coordinate is rounded half away from zero and clamped to int before subtracting: 0.5 →
    // 1 and -0.5 → -1 give 2, and ±1e300 clamp to the int limits.
    for (const auto& c : cases) {
        Body body{};
        body.objtype = OBJTYPE_BODY;
        body.pos = c.pos;
        body.prevstep_pos = c.prev;
        L_push_bodyData(L, &body);
        // dump_top renders and pops the deltaPos copy, which leaves the body table for the lua_pop
        // below.
        lua_getfield(L, -1, "deltaPos");
        EXPECT_EQ(dump_top(), c.delta);
        lua_pop(L, 1);
    }

    Body body{};
    body.objtype = OBJTYPE_BODY;
    body.pos = {3.0, 1};
    body.prevstep_pos = {0.4, 1};
    // pos and prevPos keep their fractions; only deltaPos is integral.
    EXPECT_EQ(pushed([&] { L_push_bodyData(L, &body); }),
              "{deltaPos={x=3,y=0},pos={x=3,y=1},prevPos={x=0.4,y=1}}");
}

TEST_F(LuaUtilTest, ShapeDataOfARectangle)
{
    Body body{};
    Shape s{};
    s.objtype = OBJTYPE_SHAPE;
    s.body = &body;
    s.shape_type = SHAPE_RECTANGLE;
    s.shape.rect = {0, 0, 1, 1};
    s.go.bb = {10, 20, 30, 40};
    L_push_shapeData(L, &s);
    // body is a userdata pointer to the Body, so it is checked by address and then cleared so that
    // dump can render the rest.
    lua_getfield(L, -1, "body");
    EXPECT_EQ(lua_touserdata(L, -1), &body);
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, "body");
    // The box comes from go.bb; the {0, 0, 1, 1} set in shape.rect does not appear.
    EXPECT_EQ(dump_top(), "{shape={b=20,l=10,r=30,t=40},type=rectangle}");
}

TEST_F(LuaUtilDeathTest, ShapeDataOfACircleStops)
{
    Shape s{};
    s.objtype = OBJTYPE_SHAPE;
    s.shape_type = SHAPE_CIRCLE;
    // A circle is not handled here, and the process stops with the type number in the message.
    EXPECT_DEATH(L_push_shapeData(L, &s), "ERROR: Shape type \\(1\\) not supported\\.");
}

// Sets the global config's screen to 640 × 480 and its window to 1280 × 960 for each camera test,
// then restores the previous sizes, since the expected mouse positions depend on them.
class LuaUtilCameraTest : public LuaUtilTest {
protected:
    void SetUp() override
    {
        LuaUtilTest::SetUp();
        saved[0] = config.screen_width;
        saved[1] = config.screen_height;
        saved[2] = config.window_width;
        saved[3] = config.window_height;
        config.screen_width = 640;
        config.screen_height = 480;
        config.window_width = 1280;
        config.window_height = 960;
    }
    void TearDown() override
    {
        config.screen_width = saved[0];
        config.screen_height = saved[1];
        config.window_width = saved[2];
        config.window_height = saved[3];
        // The base TearDown runs last, in the reverse order of SetUp.
        LuaUtilTest::TearDown();
    }
    unsigned int saved[4];
};

TEST_F(LuaUtilCameraTest, MousePositionInWorld)
{
    // The window is twice the logical screen (640 x 480); viewports are {l, b, r, t} with
    // t above b.
    const BB full = {0, 480, 640, 0}, right = {320, 480, 640, 0};
    const struct {
        BB viewport;
        vect_i size;
        float zoom;
        vect_f pos;
        int mx, my;
        vect_i want;
    } cases[] = {
        {full, {640, 480}, 1, {100, 50}, 640, 480, {100, 50}},
        {full, {640, 480}, 1, {100, 50}, 0, 0, {-220, 290}},
        {full, {640, 480}, 2, {100, 50}, 1280, 960, {260, -70}},
        {full, {640, 480}, 0.5f, {0, 0}, 5, 480, {-636, 0}},  // 5 px scale to 2, not 2.5
        {full, {640, 480}, 1, {-0.5, 0.5}, 640, 480, {-1, 1}}, // halves away from zero
        {full, {640, 480}, 1, {1e300, 0}, 640, 480, {INT_MAX, 0}},
        {right, {320, 480}, 1, {0, 0}, 640, 240, {-160, 120}},
        {right, {320, 480}, 1, {0, 0}, 0, 480, {-480, 0}}, // left of the viewport
    };
    // For case 3, the mouse at (1280, 960) halves to screen (640, 480), which is 320 right of and
    // 240 below the viewport centre; dividing by zoom 2 gives (160, -120) from the camera at (100,
    // 50), so (260, -70). Window pixels scale to screen pixels by integer division, and screen y
    // grows down while world y grows up.
    for (const auto& c : cases) {
        Camera cam{};
        cam.objtype = OBJTYPE_CAMERA;
        cam.viewport = c.viewport;
        cam.size = c.size;
        cam.zoom = c.zoom;
        cam.body.pos = c.pos;
        vect_i got = L_cam_mouse_pos(&cam, c.mx, c.my);
        EXPECT_EQ(got.x, c.want.x) << c.mx << "," << c.my;
        EXPECT_EQ(got.y, c.want.y) << c.mx << "," << c.my;
    }
}

TEST_F(LuaUtilCameraTest, CameraDataTable)
{
    // SDL is not started here, so the pointer reads as the window's top-left corner.
    Camera cam{};
    cam.objtype = OBJTYPE_CAMERA;
    cam.viewport = {0, 480, 640, 0};
    cam.size = {640, 480};
    cam.zoom = 0.5f;
    cam.body.pos = {1.5, 2};
    // With the pointer at (0, 0), x is 1.5 - 320 / 0.5 = -638.5, which rounds to -639, and y is 2
    // + 240 / 0.5 = 482.
    EXPECT_EQ(pushed([&] { L_push_camData(L, &cam); }),
              "{mousePos={x=-639,y=482},pos={x=1.5,y=2},zoom=0.5}");
}

TEST_F(LuaUtilTest, DiagnosticHelpers)
{
    lua_pushnumber(L, 5);
    luaL_dostring(L, "return {1, 2, w = 2.5}");
    lua_pushstring(L, "abc");
    lua_pushnil(L);
    ::testing::internal::CaptureStderr();
    // Each slot is printed as its type and its length after #, bottom first, with a trailing blank
    // before the newline.
    L_printstk(L, "here");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "here: number(#=1) table(#=2) string(#=3) nil(#=0) \n");
    EXPECT_EQ(lua_type(L, 1), LUA_TNUMBER);
    EXPECT_EQ(lua_gettop(L), 4);

    // Index -3 is the table, below the string and nil; the read leaves the stack height unchanged.
    EXPECT_EQ(L_getfield_double(L, -3, "w"), 2.5);
    EXPECT_EQ(lua_gettop(L), 4);
}

TEST_F(LuaUtilDeathTest, MissingNumberFieldIsABrokenPrecondition)
{
    lua_newtable(L);
    // A missing field is not defaulted: the read asserts that the value is a number and aborts.
    EXPECT_DEATH(L_getfield_double(L, -1, "w"), "Assertion \\(lua_isnumber\\(L, -1\\)\\) failed");
}

} // namespace
