#include "audio.h"

int audio_init() { return 0; }

void audio_close() {}

void audio_adjust_volume() {}

void audio_pause_group(void*) {}

void audio_resume_group(void*) {}

void audio_fadeout_group(void*, int) {}
