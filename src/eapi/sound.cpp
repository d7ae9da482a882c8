// Script functions of sound effects: seconds and volumes from 0 to 1 in, milliseconds and
// mixer volumes out. A playing sound is a table {soundID = id, channel = n}.
#include <SDL_mixer.h>

#include <cmath>

#include "audio.h"
#include "eapi_internal.h"
#include "geometry.h"
#include "kelvara.h"
#include "physics.h"
#include "world.h"

// The two fields of a script sound table {soundID = id, channel = n}, as read back by read_handle.
struct SoundHandle {
    uint32_t sound_id;
    int channel;
};

// A handle field read raw: a number (or numeric string) truncated, anything else 0.
static double handle_field(lua_State* L, int index, const char* name)
{
    // A raw read, so a handle's metatable cannot supply the field. A missing or non-numeric value
    // yields 0.
    lua_pushstring(L, name);
    lua_rawget(L, index);
    double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return v;
}

static SoundHandle read_handle(lua_State* L, int index)
{
    // A missing soundID gives 0, which the check below refuses. For example, {channel = 2} raises
    // "Invalid sound ID (0)".
    uint32_t sound_id = low32(handle_field(L, index, "soundID"));
    int channel = trunc_int(handle_field(L, index, "channel"));
    EAPI_ASSERT(sound_id > 0, "Invalid sound ID (%d).", static_cast<int>(sound_id));
    // Channel -1 and anything below it are refused here, before the upper bound is checked.
    EAPI_ASSERT(channel >= 0, "Invalid channel (%d).", channel);
    // A channel the mixer does not have would break the channel table's bounds.
    EAPI_ASSERT_TEXT(channel < audio_channel_count(), "channel < num_channels",
                     "Invalid channel (%d).", channel);
    return SoundHandle{sound_id, channel};
}

static int volume_arg(lua_State* L, int index)
{
    luaL_checktype(L, index, LUA_TNUMBER);
    return round_int(lua_tonumber(L, index) * MIX_MAX_VOLUME);
}

// Seconds to rounded milliseconds: 1.25 becomes 1250 and 0.0004 becomes 0.
static int ms_arg(lua_State* L, int index)
{
    luaL_checktype(L, index, LUA_TNUMBER);
    return round_int(lua_tonumber(L, index) * 1000.0);
}

#define CHECK_VOLUME(volume)                                                                 \
    EAPI_ASSERT_TEXT(volume >= 0 && volume <= MIX_MAX_VOLUME,                                \
                     "volume >= 0 && volume <= MIX_MAX_VOLUME", "Volume out of range.")

// An optional argument: absent or nil takes its default.
static bool present(lua_State* L, int index)
{
    // True only when the argument exists and is not nil.
    return lua_gettop(L) >= index && !lua_isnil(L, index);
}

int eapi_PlaySound(lua_State* L)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n >= 2 && n <= 5, "Incorrect number of arguments.");
    luaL_checktype(L, 2, LUA_TSTRING);
    void* group = nullptr;
    // A world's pointer becomes the sound's group, which StopSound, FadeOut and SetVolume can
    // later address as a whole. The value false plays the sound with no group.
    if (lua_islightuserdata(L, 1)) {
        CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
        group = world;
    } else {
        EAPI_ASSERT_TEXT(lua_isboolean(L, 1) && !lua_toboolean(L, 1),
                         "lua_isboolean(L, 1) && !lua_toboolean(L, 1)",
                         "First argument should be either either world or false.");
    }
    size_t len = 0;
    const char* name = lua_tolstring(L, 2, &len);
    // The length from lua_tolstring counts every byte, and it must leave room for the terminator
    // in SOUND_NAME_SIZE.
    EAPI_ASSERT(len < SOUND_NAME_SIZE, "Sound file name maximum length (%d) exceeded.",
                SOUND_NAME_SIZE - 1);
    Sound* snd = sound_lookup_or_create(name);

    int loops = 0;
    if (present(L, 3)) {
        luaL_checktype(L, 3, LUA_TNUMBER);
        loops = trunc_int(lua_tonumber(L, 3));
    }
    // After truncation, -1 is the lowest accepted loop count.
    EAPI_ASSERT(loops >= -1, "Invalid number of loops (%d).", loops);
    int volume = present(L, 4) ? volume_arg(L, 4) : MIX_MAX_VOLUME;
    CHECK_VOLUME(volume);
    int fade_in = present(L, 5) ? ms_arg(L, 5) : 0;
    EAPI_ASSERT(fade_in >= 0, "Invalid fade-in time.");

    uint32_t sound_id = 0;
    int channel = 0;
    // Fills in the id and channel that make up the returned handle table.
    audio_play(snd, group, volume, loops, fade_in, &sound_id, &channel);
    lua_createtable(L, 0, 2);
    // Pushed as a Lua number; read_handle turns it back into 32 bits with low32.
    lua_pushnumber(L, sound_id);
    lua_setfield(L, -2, "soundID");
    lua_pushinteger(L, channel);
    lua_setfield(L, -2, "channel");
    return 1;
}

enum class SoundOp { STOP, FADE_OUT, VOLUME };

// StopSound, FadeOut and SetVolume once their own argument is checked: on every sound of a
// world or on one sound.
static int apply_to_sounds(lua_State* L, SoundOp op, int value)
{
    // A world applies the operation to its whole group, a handle table to one sound, and anything
    // else raises.
    if (lua_islightuserdata(L, 1)) {
        CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
        switch (op) {
        case SoundOp::STOP: audio_stop_group(world); break;
        case SoundOp::FADE_OUT: audio_fadeout_group(world, value); break;
        case SoundOp::VOLUME: audio_set_group_volume(world, value); break;
        }
    } else if (lua_istable(L, 1)) {
        SoundHandle h = read_handle(L, 1);
        switch (op) {
        case SoundOp::STOP: audio_stop(h.channel, h.sound_id); break;
        case SoundOp::FADE_OUT: audio_fadeout(h.channel, h.sound_id, value); break;
        case SoundOp::VOLUME: audio_set_volume(h.channel, h.sound_id, value); break;
        }
    } else {
        PLAIN_ERROR("Invalid argument type (%s). Either sound handle or world expected.",
                    luaL_typename(L, 1));
    }
    return 0;
}

int eapi_StopSound(lua_State* L)
{
    CHECK_ARGC(1);
    return apply_to_sounds(L, SoundOp::STOP, 0);
}

int eapi_FadeOut(lua_State* L)
{
    CHECK_ARGC(2);
    // The fade time is converted and checked before argument 1 is examined, so a bad time is
    // reported first.
    int fade_time = ms_arg(L, 2);
    EAPI_ASSERT(fade_time >= 0, "Fade out time must not be negative.");
    return apply_to_sounds(L, SoundOp::FADE_OUT, fade_time);
}

int eapi_SetVolume(lua_State* L)
{
    CHECK_ARGC(2);
    // The volume is checked against the mixer range before the target is examined.
    int volume = volume_arg(L, 2);
    CHECK_VOLUME(volume);
    return apply_to_sounds(L, SoundOp::VOLUME, volume);
}

// The body a sound is bound to: a body itself or the body a camera carries; null for others.
static Body* sound_body(int* obj)
{
    // Reads the leading int of the object as its type tag. A camera yields the address of its
    // embedded body.
    switch (*obj) {
    case OBJTYPE_BODY: return reinterpret_cast<Body*>(obj);
    case OBJTYPE_CAMERA: return &reinterpret_cast<Camera*>(obj)->body;
    default: return nullptr;
    }
}

int eapi_BindVolume(lua_State* L)
{
    CHECK_ARGC(5);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 3, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 4, LUA_TNUMBER);
    luaL_checktype(L, 5, LUA_TNUMBER);
    // The pointer is tested for null before its tag is read by sound_body.
    int* src = static_cast<int*>(lua_touserdata(L, 2));
    EAPI_ASSERT_TEXT(src != nullptr, "objtype", "Source: NULL object pointer.");
    Body* source = sound_body(src);
    if (!source)
        PLAIN_ERROR("Invalid source type (%s). Either Body or Camera expected.",
                    L_objtype_name(*src));
    int* lis = static_cast<int*>(lua_touserdata(L, 3));
    EAPI_ASSERT_TEXT(lis != nullptr, "objtype", "Listener: NULL object pointer.");
    Body* listener = sound_body(lis);
    if (!listener)
        PLAIN_ERROR("Invalid listener type (%s). Either Body or Camera expected.",
                    L_objtype_name(*lis));
    float dist_maxvol = narrow_float(lua_tonumber(L, 4));
    float dist_silence = narrow_float(lua_tonumber(L, 5));
    EAPI_ASSERT(dist_maxvol >= 0.0, "Max volume distance must not be negative.");
    // For example, a max-volume distance of 100 with a silence distance of 100 is refused, while
    // 100 with 400 is accepted.
    EAPI_ASSERT(dist_silence > dist_maxvol,
                "Silence distance must be greater than max volume distance");
    // The handle is read only after both objects and both distances have passed their checks.
    SoundHandle h = read_handle(L, 1);
    audio_bind_volume(h.channel, h.sound_id, source, listener, dist_maxvol, dist_silence);
    return 0;
}

// The end of a sound is not reported to scripts.
int eapi___SetSoundStopCallback(lua_State*) { return 0; }
