// Sound cache, mixer channels and distance-bound volume.
#pragma once

#include <cstdint>

#include <uthash.h>

struct Mix_Chunk;
struct Body;

constexpr int SOUND_NAME_SIZE = 100; // names of at most 99 bytes
constexpr int CHANNELS_MAX = 16;

// One cached sound file; never handed to scripts.
struct Sound {
    Mix_Chunk* sample;
    char name[SOUND_NAME_SIZE];
    int usage; // clears left before the cache frees it
    UT_hash_handle hh;
};

// What one mixer channel plays; all zero when free.
struct Channel {
    Sound* snd;
    uintptr_t group; // a world's address, or 0
    uint32_t sound_id;
    uint32_t callback_id;
    int forever;
    uint32_t start_time;
    uint32_t duration;
    Body* source;
    Body* listener;
    float dist_maxvol;
    float dist_silence;
};

// Starts the mixer; 1 when sound works, 0 when the engine runs silent.
int audio_init();
void audio_close();
int audio_channel_count();
// A copy of a channel's entry, taken under the audio lock.
Channel audio_channel_entry(int channel);

Sound* sound_lookup_or_create(const char* name);
// Ages every cached sound; the third call after its last use frees it.
void sound_free_unused();

void audio_play(Sound* snd, void* group, int volume, int loops, int fade_in, uint32_t* sound_id,
                int* channel);
void audio_bind_volume(int channel, uint32_t sound_id, Body* source, Body* listener,
                       float dist_maxvol, float dist_silence);
void audio_adjust_volume();
void audio_set_volume(int channel, uint32_t sound_id, int volume);
void audio_fadeout(int channel, uint32_t sound_id, int ms);
void audio_stop(int channel, uint32_t sound_id);

// Group operations act on the sounds started with `group` that play now; a null group
// means every channel. Without audio they do nothing.
void audio_pause_group(void* group);
void audio_resume_group(void* group);
void audio_set_group_volume(void* group, int volume);
void audio_fadeout_group(void* group, int ms);
void audio_stop_group(void* group);

// The rules behind audio_play and the bound volume, free of mixer state.
// The channel to start `snd` on, among `n` entries at time `now`: the lowest free one, else
// the instance of `snd` with the least time left, else the lowest one that does not loop
// forever; -1 when every channel loops forever. A busy channel chosen must be halted first.
int channel_choose(const Channel* entries, int n, const Sound* snd, uint32_t now);
// The id after `last`, skipping 0.
uint32_t sound_id_next(uint32_t last);
// Length estimate in ms of a sample of `alen` bytes, in 32-bit arithmetic.
uint32_t sound_duration(uint32_t alen, int chunksize, int frequency);
// Mixer volume (0..128) at `distance` from the source.
int bound_volume(float distance, float dist_maxvol, float dist_silence);
