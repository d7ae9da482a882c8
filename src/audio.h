// Sound cache, mixer channels and distance-bound volume.
#pragma once

struct Sound {
    int objtype;
};

// Starts the mixer; 1 when sound works, 0 when the engine runs silent.
int audio_init();
void audio_close();
void audio_adjust_volume();
// Pauses or resumes every sound started with `group` as its group key.
void audio_pause_group(void* group);
void audio_resume_group(void* group);
// Fades out over `ms` every sound of `group`; group 0 means every playing sound.
void audio_fadeout_group(void* group, int ms);
