// The channel table is shared with the mixer's audio thread, which runs channel_finished
// when a sound ends by itself or its fade-out completes. Every read or change of entries on
// the main thread happens under the mixer's audio lock (SDL_LockAudio, recursive), and the
// hook always runs under it too: on the audio thread inside the mixing callback, on the main
// thread inside Mix_HaltChannel. So a channel is started and its entry filled in one locked
// stretch (a very short sound cannot end before its entry exists), and an entry holds a sound
// exactly while the mixer plays or pauses that channel. Nothing done under the lock calls
// into Lua or raises a script error; fatal errors release it first.
#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>

#include "common.h"
#include "config.h"
#include "geometry.h"
#include "log.h"
#include "mem.h"
#include "physics.h"

static int have_audio;
static int frequency;
static int chunksize;
static uint32_t sound_id_gen;
static int num_channels;
static Channel channels[CHANNELS_MAX];
static Sound* sound_hash;

constexpr int SOUND_USAGE_CLEARS = 3;

int channel_choose(const Channel* entries, int n, const Sound* snd, uint32_t now)
{
    for (int i = 0; i < n; i++)
        if (!entries[i].snd)
            return i;
    // Instances of one sample share its duration: the least time left is the earliest start.
    int best = -1;
    int32_t best_left = 0;
    for (int i = 0; i < n; i++) {
        const Channel& e = entries[i];
        if (e.snd != snd || e.forever)
            continue;
        int32_t left = static_cast<int32_t>(e.start_time + e.duration - now);
        if (best < 0 || left < best_left) {
            best = i;
            best_left = left;
        }
    }
    if (best >= 0)
        return best;
    for (int i = 0; i < n; i++)
        if (!entries[i].forever)
            return i;
    return -1;
}

uint32_t sound_id_next(uint32_t last) { return last + 1 != 0 ? last + 1 : 1; }

uint32_t sound_duration(uint32_t alen, int chunksize, int frequency)
{
    uint32_t c = static_cast<uint32_t>(chunksize), f = static_cast<uint32_t>(frequency);
    if (c == 0 || f == 0)
        return 0;
    return alen * 1000u / c / f;
}

int bound_volume(float distance, float dist_maxvol, float dist_silence)
{
    if (distance <= dist_maxvol)
        return MIX_MAX_VOLUME;
    if (!(distance < dist_silence)) // NaN too: bodies at NaN positions are out of earshot
        return 0;
    float v = 1.0f - (distance - dist_maxvol) / (dist_silence - dist_maxvol);
    ASSERT(v >= 0.0f && v <= 1.0f);
    return static_cast<int>(MIX_MAX_VOLUME * v);
}

static const char* format_name(Uint16 format)
{
    switch (format) {
    case AUDIO_U8: return "U8";
    case AUDIO_S8: return "S8";
    case AUDIO_U16LSB: return "U16LSB";
    case AUDIO_S16LSB: return "S16LSB";
    case AUDIO_U16MSB: return "U16MSB";
    case AUDIO_S16MSB: return "S16MSB";
    default: return "Unknown";
    }
}

static const char* output_name(int outputs)
{
    switch (outputs) {
    case 1: return "Mono";
    case 2: return "Stereo";
    default: return "Unknown";
    }
}

static void channel_finished(int channel)
{
    ASSERT(channel >= 0 && channel < num_channels);
    if (channels[channel].snd)
        channels[channel] = Channel{};
}

int audio_init()
{
    const SDL_version* runtime = Mix_Linked_Version();
    log_msg("SDL_mixer runtime version: %u.%u.%u", runtime->major, runtime->minor, runtime->patch);
    SDL_version compiled;
    MIX_VERSION(&compiled);
    log_msg("SDL_mixer compile version: %u.%u.%u", compiled.major, compiled.minor, compiled.patch);

    have_audio = 0;
    if (!(Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG)) {
        log_warn("Mix_Init() failed: %s.", Mix_GetError());
        return 0;
    }
    frequency = cfg_get_int("frequency");
    num_channels = cfg_get_int("channels");
    chunksize = cfg_get_int("chunksize");
    int outputs = cfg_get_bool("stereo") ? 2 : 1;
    // The mixer's sample conversion crashes on rates far outside what any device plays, and
    // its shutdown hangs on negative ones: keep the request within real output rates.
    if (frequency < 8000 || frequency > 192000) {
        int wanted = frequency;
        frequency = frequency < 8000 ? 8000 : 192000;
        log_warn("Cfg.frequency asks for %d Hz; the engine uses %d Hz (8000 to 192000).", wanted,
                 frequency);
    }
    if (num_channels > CHANNELS_MAX) {
        log_warn("Cfg.channels asks for %d mixing channels; the engine mixes at most %d, "
                 "so it uses %d.", num_channels, CHANNELS_MAX, CHANNELS_MAX);
        num_channels = CHANNELS_MAX;
    }

    if (Mix_OpenAudio(frequency, AUDIO_S16LSB, outputs, chunksize) != 0) {
        log_warn("Mix_OpenAudio failed: %s.", Mix_GetError());
        Mix_Quit();
        return 0;
    }
    num_channels = Mix_AllocateChannels(num_channels);
    ASSERT(num_channels >= 0 && num_channels <= CHANNELS_MAX);

    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &outputs)) {
        log_warn("Mix_QuerySpec error: %s.", Mix_GetError());
        Mix_CloseAudio(); // nothing will play on the open device
        Mix_Quit();
        return 0;
    }
    log_msg("Audio opened: frequency=%dHz format=%s output=%s num_channels=%d chunksize=%d",
            frequency, format_name(format), output_name(outputs), num_channels, chunksize);

    int decoders = Mix_GetNumChunkDecoders();
    log_msg("There are %d sample chunk deocoders available:", decoders);
    for (int i = 0; i < decoders; i++)
        log_msg("\tSample chunk decoder %d is for %s", i, Mix_GetChunkDecoder(i));
    decoders = Mix_GetNumMusicDecoders();
    log_msg("There are %d music deocoders available:", decoders);
    for (int i = 0; i < decoders; i++)
        log_msg("\tMusic decoder %d is for %s", i, Mix_GetMusicDecoder(i));

    Mix_ChannelFinished(channel_finished);
    have_audio = 1;
    return 1;
}

void audio_close()
{
    if (!have_audio)
        return;
    Mix_CloseAudio();
    Mix_Quit();
    have_audio = 0;
}

int audio_channel_count() { return num_channels; }

Channel audio_channel_entry(int channel)
{
    ASSERT(channel >= 0 && channel < num_channels);
    SDL_LockAudio();
    Channel copy = channels[channel];
    SDL_UnlockAudio();
    return copy;
}

// Under the audio lock. The hook empties the entry when the mixer was playing the channel;
// emptying it here as well covers a channel the mixer had already let go of.
static void halt_channel(int channel)
{
    Mix_HaltChannel(channel);
    channels[channel] = Channel{};
}

Sound* sound_lookup_or_create(const char* name)
{
    ASSERT(name != nullptr && strlen(name) < SOUND_NAME_SIZE);
    Sound* snd = nullptr;
    HASH_FIND_STR(sound_hash, name, snd);
    if (snd) {
        snd->usage = SOUND_USAGE_CLEARS;
        return snd;
    }
    snd = mp_new<Sound>(&mp_sound);
    strcpy(snd->name, name);
    log_msg("Loading '%s' into sound memory.", name);
    // A file that does not open keeps SDL's own reason, which the mixer would overwrite.
    SDL_RWops* file = SDL_RWFromFile(name, "rb");
    snd->sample = file ? Mix_LoadWAV_RW(file, 1) : nullptr;
    if (!snd->sample)
        fatal_error("Could not load sound: %s.", SDL_GetError());
    snd->usage = SOUND_USAGE_CLEARS;
    HASH_ADD_STR(sound_hash, name, snd);
    return snd;
}

void sound_free_unused()
{
    Sound *snd, *tmp;
    HASH_ITER(hh, sound_hash, snd, tmp) {
        if (--snd->usage > 0)
            continue;
        HASH_DEL(sound_hash, snd);
        log_msg("Deleting sound '%s'.", snd->name);
        // Freeing a playing sample silences its channel without calling the hook.
        SDL_LockAudio();
        for (int ch = 0; ch < num_channels; ch++)
            if (channels[ch].snd == snd)
                halt_channel(ch);
        SDL_UnlockAudio();
        Mix_FreeChunk(snd->sample);
        memset(snd, 0, sizeof *snd);
        mp_free(&mp_sound, snd);
    }
}

void audio_play(Sound* snd, void* group, int volume, int loops, int fade_in, uint32_t* sound_id,
                int* channel)
{
    ASSERT(have_audio);
    ASSERT(snd != nullptr && fade_in >= 0 && loops >= -1);
    ASSERT(sound_id != nullptr && channel != nullptr);
    uint32_t now = SDL_GetTicks();

    SDL_LockAudio();
    int ch = channel_choose(channels, num_channels, snd, now);
    if (ch < 0) {
        SDL_UnlockAudio();
        fatal_error("Out of audio channels. Please increase number of mixer channels in "
                    "configuration file.");
    }
    if (channels[ch].snd)
        halt_channel(ch);
    Mix_Volume(ch, volume);
    int started = fade_in > 0 ? Mix_FadeInChannelTimed(ch, snd->sample, loops, fade_in, -1)
                              : Mix_PlayChannelTimed(ch, snd->sample, loops, -1);
    if (started == -1) {
        SDL_UnlockAudio();
        fatal_error("Playing sound failed: %s.", Mix_GetError());
    }
    Channel& e = channels[ch];
    ASSERT(started == ch);
    ASSERT(!e.snd && !e.source && !e.listener && e.start_time == 0);
    sound_id_gen = sound_id_next(sound_id_gen);
    e.snd = snd;
    e.sound_id = sound_id_gen;
    e.group = reinterpret_cast<uintptr_t>(group);
    e.start_time = now;
    e.duration = sound_duration(snd->sample->alen, chunksize, frequency);
    e.callback_id = 0;
    e.forever = loops == -1;
    SDL_UnlockAudio();

    *sound_id = e.sound_id;
    *channel = ch;
}

// Under the audio lock, for an entry with a source.
static void update_bound_volume(int ch)
{
    const Channel& e = channels[ch];
    if (e.source->objtype != OBJTYPE_BODY || e.listener->objtype != OBJTYPE_BODY) {
        halt_channel(ch);
        return;
    }
    double dx = e.listener->pos.x - e.source->pos.x;
    double dy = e.listener->pos.y - e.source->pos.y;
    float distance = sqrtf(narrow_float(dx * dx + dy * dy));
    Mix_Volume(ch, bound_volume(distance, e.dist_maxvol, e.dist_silence));
}

static void check_sound(int channel, uint32_t sound_id)
{
    ASSERT(have_audio);
    ASSERT(channel >= 0 && channel < num_channels);
    ASSERT(sound_id > 0);
}

// Under the audio lock: the entry while it still plays that instance, else null.
static Channel* playing(int channel, uint32_t sound_id)
{
    Channel* e = &channels[channel];
    return e->snd && e->sound_id == sound_id ? e : nullptr;
}

void audio_bind_volume(int channel, uint32_t sound_id, Body* source, Body* listener,
                       float dist_maxvol, float dist_silence)
{
    check_sound(channel, sound_id);
    ASSERT(source != nullptr && listener != nullptr);
    ASSERT(dist_maxvol >= 0.0f && dist_silence > dist_maxvol);
    SDL_LockAudio();
    if (Channel* e = playing(channel, sound_id)) {
        e->source = source;
        e->listener = listener;
        e->dist_maxvol = dist_maxvol;
        e->dist_silence = dist_silence;
        update_bound_volume(channel);
    }
    SDL_UnlockAudio();
}

void audio_adjust_volume()
{
    if (!have_audio)
        return;
    SDL_LockAudio();
    for (int ch = 0; ch < num_channels; ch++)
        if (channels[ch].snd && channels[ch].source)
            update_bound_volume(ch);
    SDL_UnlockAudio();
}

// Under the audio lock. The mixer never ends a fade on a paused channel or one at volume 0,
// so such a sound (a paused world's, after the world is gone) would hold its channel for
// good: it is halted instead. The mixer divides by the fade length, hence at least 1 ms.
static void fade_channel(int channel, int ms)
{
    if (Mix_Paused(channel) || Mix_Volume(channel, -1) == 0)
        halt_channel(channel);
    else
        Mix_FadeOutChannel(channel, ms > 0 ? ms : 1);
}

void audio_set_volume(int channel, uint32_t sound_id, int volume)
{
    check_sound(channel, sound_id);
    ASSERT(volume >= 0 && volume <= MIX_MAX_VOLUME);
    SDL_LockAudio();
    if (playing(channel, sound_id))
        Mix_Volume(channel, volume);
    SDL_UnlockAudio();
}

void audio_fadeout(int channel, uint32_t sound_id, int ms)
{
    check_sound(channel, sound_id);
    ASSERT(ms >= 0);
    SDL_LockAudio();
    if (playing(channel, sound_id))
        fade_channel(channel, ms);
    SDL_UnlockAudio();
}

void audio_stop(int channel, uint32_t sound_id)
{
    check_sound(channel, sound_id);
    SDL_LockAudio();
    if (playing(channel, sound_id))
        halt_channel(channel);
    SDL_UnlockAudio();
}

// Runs `op` once with channel -1 for group 0, else on each channel playing a sound of `group`.
template <typename Op> static void group_apply(void* group, Op op)
{
    if (!group) {
        op(-1);
        return;
    }
    uintptr_t key = reinterpret_cast<uintptr_t>(group);
    SDL_LockAudio();
    for (int ch = 0; ch < num_channels; ch++)
        if (channels[ch].snd && channels[ch].group == key)
            op(ch);
    SDL_UnlockAudio();
}

void audio_pause_group(void* group)
{
    if (have_audio)
        group_apply(group, [](int ch) { Mix_Pause(ch); });
}

void audio_resume_group(void* group)
{
    if (have_audio)
        group_apply(group, [](int ch) { Mix_Resume(ch); });
}

void audio_set_group_volume(void* group, int volume)
{
    if (!have_audio)
        return;
    ASSERT(volume >= 0 && volume <= MIX_MAX_VOLUME);
    group_apply(group, [volume](int ch) { Mix_Volume(ch, volume); });
}

void audio_fadeout_group(void* group, int ms)
{
    if (!have_audio)
        return;
    ASSERT(ms >= 0);
    // Channel by channel even for group 0: each may need halting instead.
    SDL_LockAudio();
    uintptr_t key = reinterpret_cast<uintptr_t>(group);
    for (int ch = 0; ch < num_channels; ch++)
        if (channels[ch].snd && (!group || channels[ch].group == key))
            fade_channel(ch, ms);
    SDL_UnlockAudio();
}

void audio_stop_group(void* group)
{
    if (have_audio)
        group_apply(group, [](int ch) { Mix_HaltChannel(ch); });
}
