// Registration of every script function and constant in `eapi`, in their fixed order,
// plus the message handler and the loading of the script half.
#include <cstdio>

#include "callback.h"
#include "common.h"
#include "eapi_internal.h"

// One name and C function pair for the eapi table; eapi_register skips an entry whose name is
// null.
struct EapiFunc {
    const char* name;
    lua_CFunction func;
};

// Every engine function in registration order; null entries are not built yet.
static const EapiFunc engine_functions[] = {
    {"NewWorld", eapi_NewWorld},
    {"NewBody", eapi_NewBody},
    {"NewSpriteList", eapi_NewSpriteList},
    {"TextureToSpriteList", eapi_TextureToSpriteList},
    {"NewTile", eapi_NewTile},
    {"NewShape", eapi_NewShape},
    {"NewParallax", eapi_NewParallax},
    {"NewCamera", eapi_NewCamera},
    {"NewPath", eapi_NewPath},
    {"__Destroy", eapi___Destroy},
    {"__Clear", eapi___Clear},
    {"GetPos", eapi_GetPos},
    {"GetVel", eapi_GetVel},
    {"GetDeltaPos", eapi_GetDeltaPos},
    {"GetSize", eapi_GetSize},
    {"GetBody", eapi_GetBody},
    {"GetStaticBody", eapi_GetStaticBody},
    {"GetWorld", eapi_GetWorld},
    {"__GetStepFunc", eapi___GetStepFunc},
    {"GetFPS", eapi_GetFPS},
    {"GetBodyCount", eapi_GetBodyCount},
    {"GetState", eapi_GetState},
    {"GetTime", eapi_GetTime},
    {"GetData", eapi_GetData},
    {"SetPos", eapi_SetPos},
    {"SetVel", eapi_SetVel},
    {"SetVelX", eapi_SetVelX},
    {"SetVelY", eapi_SetVelY},
    {"SetGravity", eapi_SetGravity},
    {"__SetStepFunc", eapi___SetStepFunc},
    {"SetBackgroundColor", eapi_SetBackgroundColor},
    {"SetSpriteList", eapi_SetSpriteList},
    {"SetAnimPos", eapi_SetAnimPos},
    {"SetBoundary", eapi_SetBoundary},
    {"SetZoom", eapi_SetZoom},
    {"SetState", eapi_SetState},
    {"SetFlags", eapi_SetFlags},
    {"UnsetFlags", eapi_UnsetFlags},
    {"CheckFlags", eapi_CheckFlags},
    {"BindToPath", eapi_BindToPath},
    {"SetFrame", eapi_SetFrame},
    {"SetFrameLoop", eapi_SetFrameLoop},
    {"SetFrameClamp", eapi_SetFrameClamp},
    {"SetFrameLast", eapi_SetFrameLast},
    {"Animate", eapi_Animate},
    {"StopAnimation", eapi_StopAnimation},
    {"SetAttributes", eapi_SetAttributes},
    {"GetAttributes", eapi_GetAttributes},
    {"SetRepeatPattern", eapi_SetRepeatPattern},
    {"__Collide", eapi___Collide},
    {"__BindKey", eapi___BindKey},
    {"GetKeyBindings", eapi_GetKeyBindings},
    {"SetKeyBindings", eapi_SetKeyBindings},
    {"Link", eapi_Link},
    {"Unlink", eapi_Unlink},
    {"GetParent", eapi_GetParent},
    {"GetChildren", eapi_GetChildren},
    {"__NewTimer", eapi___NewTimer},
    {"RemoveTimer", eapi_RemoveTimer},
    {"Random", eapi_Random},
    {"RandomSeed", eapi_RandomSeed},
    {"Pause", eapi_Pause},
    {"Resume", eapi_Resume},
    {"Quit", eapi_Quit},
    {"What", eapi_What},
    {"SetGameSpeed", eapi_SetGameSpeed},
    {"Log", eapi_Log},
    {"Dump", eapi_Dump},
    {"SelectShape", eapi_SelectShape},
    {"NextCamera", eapi_NextCamera},
    {"IsValidShape", eapi_IsValidShape},
    {"ShowCursor", eapi_ShowCursor},
    {"HideCursor", eapi_HideCursor},
    {"SwitchFramebuffer", eapi_SwitchFramebuffer},
    {"FadeFramebuffer", eapi_FadeFramebuffer},
};

// Registered when audio works.
static const EapiFunc sound_functions[] = {
    {"PlaySound", eapi_PlaySound}, {"StopSound", eapi_StopSound},
    {"FadeOut", eapi_FadeOut}, {"SetVolume", eapi_SetVolume},
    {"BindVolume", eapi_BindVolume}, {"__SetSoundStopCallback", eapi___SetSoundStopCallback},
};

// Without audio these names do nothing, so games run unchanged in silence.
static const char* const silent_sound_names[] = {
    "PlaySound", "FadeOutChannel", "SetChannelVolume", "SetVolume",
    "HaltChannel", "BindVolume", "__SetChannelHaltCallback",
};

// Named numbers stored as plain fields of the eapi table by eapi_register.
static const struct {
    const char* name;
    int value;
} eapi_constants[] = {
    {"ANIM_NONE", 100}, {"ANIM_LOOP", 101}, {"ANIM_CLAMP", 102}, {"ANIM_REVERSE", 103},
    {"SDLK_LAST", 323},
};

// Message handler for protected calls. It loads and runs a chunk that writes a traceback, starting
// three levels up, to stderr. If the chunk fails to load, the traceback is skipped.
int error_handler(lua_State* L)
{
    if (luaL_loadstring(L, "io.stderr:write(debug.traceback(\"error_handler():\",3) .. '\\n')") == 0)
        lua_pcall(L, 0, 0, 0);
    // Drops whatever the traceback chunk, or its own error, left on the stack, keeping only the
    // original message at index 1.
    lua_settop(L, 1);
    // Returns the message's string form, so a number message comes back as text.
    lua_pushstring(L, lua_tostring(L, 1));
    return 1;
}

const char* L_objtype_name(int tag)
{
    // A single static buffer, so the text returned for one unknown tag is overwritten by the next
    // unknown tag.
    static char unknown[40];
    switch (tag) {
    case OBJTYPE_TILE: return "Tile";
    case OBJTYPE_BODY: return "Body";
    case OBJTYPE_SHAPE: return "Shape";
    case OBJTYPE_SPRITELIST: return "SpriteList";
    case OBJTYPE_PARALLAX: return "Parallax";
    case OBJTYPE_CAMERA: return "Camera";
    case OBJTYPE_WORLD: return "World";
    case OBJTYPE_TIMER: return "Timer";
    case OBJTYPE_PATH: return "Path";
    case 0: return "(destroyed?)";
    default:
        snprintf(unknown, sizeof unknown, "(unknown: %i)", tag);
        return unknown;
    }
}

// Stores the function in the table at eapi_index, so eapi_register must set that index first.
static void set_function(lua_State* L, const char* name, lua_CFunction func)
{
    lua_pushcfunction(L, func);
    lua_setfield(L, eapi_index, name);
}

void eapi_register(lua_State* L, int audio_enabled)
{
    lua_newtable(L);
    // The copy goes to the global "eapi" and the original stays on the stack. Its absolute index
    // is then kept in eapi_index for every later field store and callback fetch.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "eapi");
    eapi_index = lua_gettop(L);

    for (const EapiFunc& f : engine_functions)
        if (f.name)
            set_function(L, f.name, f.func);
    // Without audio, each name in silent_sound_names is bound to eapi___Dummy instead of a sound
    // function.
    if (audio_enabled)
        for (const EapiFunc& f : sound_functions)
            set_function(L, f.name, f.func);
    else
        for (const char* name : silent_sound_names)
            set_function(L, name, eapi___Dummy);
    // Constants are pushed as Lua numbers.
    for (const auto& c : eapi_constants) {
        lua_pushnumber(L, c.value);
        lua_setfield(L, eapi_index, c.name);
    }

    // Runs last, so eapi.lua already sees every function and constant registered above.
    run_script_file(L, "eapi.lua");
}

// The engine would otherwise learn of a missing callback only at its first use, deep
// inside a frame; saying so right after "eapi.lua" ran points at the real mistake.
static int fetch_callback(lua_State* L, const char* name)
{
    // The value is left on the stack, and its absolute index is returned. The callback therefore
    // stays reachable at that slot for later calls.
    lua_getfield(L, eapi_index, name);
    if (!lua_isfunction(L, -1))
        fatal_error("eapi.lua must define eapi.%s as a function (found %s).", name,
                    luaL_typename(L, -1));
    return lua_gettop(L);
}

void eapi_fetch_callbacks(lua_State* L)
{
    callfunc_index = fetch_callback(L, "__CallFunc");
    keyfunc_index = fetch_callback(L, "__ExecuteKeyBinding");
    // The two callbacks must land at slots 3 and 4. Exactly two values must sit on the stack
    // before the first fetch, and nothing may be pushed in between.
    ASSERT(callfunc_index == 3 && keyfunc_index == 4);
}
