// The game's settings: "config.lua" run in a script state of its own, and the record read from it.
#pragma once

#include <cstdint>

#include "str.h"

struct lua_State;

struct Config {
    int fullscreen;
    unsigned int FPSUpdateInterval;
    int gameSpeed;
    uint32_t defaultShapeColor;
    String name;
    String version;
    String location;
    unsigned int screen_width, screen_height;
    unsigned int window_width, window_height;
    float w_t, w_b, w_l, w_r;
    unsigned int screen_bpp;
    int force_native;
};

extern Config config;
extern lua_State* cfg_L;
extern int cfg_index;

void cfg_read(const char* filename);
int cfg_has_field(const char* key);
int cfg_get_int(const char* key);
int cfg_get_bool(const char* key);
void cfg_get_str(const char* key, String* out);
void cfg_get_color(const char* key, float out[4]);
double cfg_get_double(const char* key);
void cfg_close();

void read_cfg_file();
