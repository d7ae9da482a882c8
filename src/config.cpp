/*
 * Reads the game's settings by running config.lua in a script state separate from the game's, then
 * pulling typed values out of its global Cfg table. cfg_read must come first: it creates cfg_L,
 * leaves the error handler in stack slot 1, runs the file and leaves Cfg in the slot recorded in
 * cfg_index, which every getter reads through. Each getter pushes one field, checks its kind,
 * converts it and pops it, so the stack ends where it began. read_cfg_file fills the global config
 * record, with defaults for the optional keys, and cfg_close ends the state.
 */
#include "config.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "geometry.h"
#include "lua_util.h"
#include "misc.h"

static constexpr const char* CHECK_MODULE = "src/config";

Config config;
lua_State* cfg_L;
int cfg_index;

static int cfg_error_handler(lua_State* L)
{
    // The traceback is written through the script's own io and debug libraries; its load or run
    // failing is ignored, and the error message is still returned.
    if (luaL_loadstring(L, "io.stderr:write(debug.traceback(\"cfg_error_handler():\",3) .. '\\n')") == 0)
        lua_pcall(L, 0, 0, 0);
    // Drops whatever the traceback chunk left, keeping only the original error value in slot 1.
    lua_settop(L, 1);
    lua_pushstring(L, lua_tostring(L, 1));
    return 1;
}

void cfg_read(const char* filename)
{
    ASSERT(filename != nullptr);
    cfg_L = luaL_newstate();
    ASSERT(cfg_L != nullptr);
    luaL_openlibs(cfg_L);
    lua_pushcfunction(cfg_L, cfg_error_handler);
    // Handler slot 1 makes a runtime error in config.lua print its traceback before the fatal log
    // line.
    if (luaL_loadfile(cfg_L, filename) != 0 || lua_pcall(cfg_L, 0, 0, 1) != 0)
        fatal_error("[Lua] %s", lua_tostring(cfg_L, -1));
    lua_getglobal(cfg_L, "Cfg");
    // The absolute slot stays valid only while nothing below it is popped; every getter pops
    // exactly what it pushed.
    cfg_index = lua_gettop(cfg_L);
}

// Indexed lookup: an __index metamethod of Cfg is honoured.
static void push_field(const char* key)
{
    ASSERT(cfg_L != nullptr && key != nullptr);
    lua_getfield(cfg_L, cfg_index, key);
}

// Raw lookup for the getters that ignore metamethods. A Cfg that is not a table has
// no raw fields; the indexed lookup then raises the script library's own error.
static void push_field_raw(const char* key)
{
    ASSERT(cfg_L != nullptr && key != nullptr);
    if (!lua_istable(cfg_L, cfg_index)) {
        lua_getfield(cfg_L, cfg_index, key);
        return;
    }
    lua_pushstring(cfg_L, key);
    lua_rawget(cfg_L, cfg_index);
}

int cfg_has_field(const char* key)
{
    push_field(key);
    // Only nil counts as absent, so a key set to false is present.
    int present = !lua_isnil(cfg_L, -1);
    lua_pop(cfg_L, 1);
    return present;
}

// Says which key is wrong before the check's own lines, which name only the kind expected.
static void explain(const char* key, const char* expected, bool ok)
{
    if (!ok)
        log_msg("config.lua: Cfg.%s must be %s, not %s.", key, expected, luaL_typename(cfg_L, -1));
}

int cfg_get_int(const char* key)
{
    push_field(key);
    explain(key, "a number", lua_isnumber(cfg_L, -1));
    L_ASSERT(cfg_L, CHECK_MODULE, lua_isnumber(cfg_L, -1), "Integer expected");
    // lua_isnumber also accepts numeric strings, which lua_tonumber converts, so "800" reads as
    // 800.
    int value = trunc_int(lua_tonumber(cfg_L, -1));
    lua_pop(cfg_L, 1);
    return value;
}

int cfg_get_bool(const char* key)
{
    push_field(key);
    explain(key, "true or false", lua_isboolean(cfg_L, -1));
    L_ASSERT(cfg_L, CHECK_MODULE, lua_isboolean(cfg_L, -1), "Boolean value expected.");
    int value = lua_toboolean(cfg_L, -1);
    lua_pop(cfg_L, 1);
    return value;
}

void cfg_get_str(const char* key, String* out)
{
    push_field_raw(key);
    explain(key, "a string", lua_isstring(cfg_L, -1));
    L_ASSERT(cfg_L, CHECK_MODULE, lua_isstring(cfg_L, -1), "String expected.");
    size_t len = 0;
    const char* text = lua_tolstring(cfg_L, -1, &len);
    // The strlen test catches an embedded zero byte, which would make the copy shorter than the
    // value; a length of STR_MAX_SIZE or more leaves no room for the terminator.
    if (len >= STR_MAX_SIZE || strlen(text) != len) {
        log_err("The value of \"%s\" in config.lua is too long or holds a zero byte "
                "(%zu bytes; at most %u characters).", key, len, STR_MAX_SIZE - 1);
        exit(1);
    }
    str_assign_cstr(out, text);
    lua_pop(cfg_L, 1);
}

void cfg_get_color(const char* key, float out[4])
{
    push_field_raw(key);
    explain(key, "a colour table {r=, g=, b=, a=}", lua_istable(cfg_L, -1));
    L_ASSERT(cfg_L, CHECK_MODULE, lua_istable(cfg_L, -1), "Table expected.");
    L_getstk_color(cfg_L, -1, out);
    lua_pop(cfg_L, 1);
}

double cfg_get_double(const char* key)
{
    push_field_raw(key);
    // Unlike the other getters, a wrong kind here gets no explaining log line before the check
    // stops the program.
    ASSERT(lua_isnumber(cfg_L, -1));
    double value = lua_tonumber(cfg_L, -1);
    lua_pop(cfg_L, 1);
    return value;
}

void cfg_close()
{
    ASSERT(cfg_L != nullptr);
    lua_close(cfg_L);
    cfg_L = nullptr;
}

void read_cfg_file()
{
    cfg_read("config.lua");

    // Keys read through cfg_has_field fall back to a default; the others must be present and of
    // the right kind, or their getter stops the program.
    config.FPSUpdateInterval = cfg_has_field("FPSUpdateInterval")
        ? static_cast<unsigned int>(cfg_get_int("FPSUpdateInterval")) : 500;
    config.fullscreen = cfg_get_bool("fullscreen");
    config.force_native = cfg_get_bool("forceNative");
    config.gameSpeed = cfg_get_int("gameSpeed");
    if (cfg_has_field("defaultShapeColor")) {
        float color[4];
        cfg_get_color("defaultShapeColor", color);
        config.defaultShapeColor = color_floatv_to_uint32(color);
    } else {
        config.defaultShapeColor = 0xff66cc00;
    }
    config.screen_width = cfg_has_field("screenWidth")
        ? static_cast<unsigned int>(cfg_get_int("screenWidth")) : 800;
    config.screen_height = cfg_has_field("screenHeight")
        ? static_cast<unsigned int>(cfg_get_int("screenHeight")) : 480;
    config.window_width = static_cast<unsigned int>(cfg_get_int("windowWidth"));
    config.window_height = static_cast<unsigned int>(cfg_get_int("windowHeight"));
    config.screen_bpp = static_cast<unsigned int>(cfg_get_int("screenBPP"));
}
