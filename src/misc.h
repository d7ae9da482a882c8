// GL and image helpers: textures from image files, error reporting, extensions, colours.
#pragma once

#include <cstdint>

struct SDL_Surface;
struct Texture;

void load_texture_from_file(Texture* tex, const char* filename);
void surface_to_texture(Texture* tex, SDL_Surface* img);
unsigned int nearest_pow2(unsigned int n);
const char* GL_GetError();
void check_errors_GL();
void check_errors_SDL();
void check_errors();
int check_extension(const char* name);
// The word search of check_extension over a given extension list.
int extension_in_list(const char* list, const char* name);

uint32_t color_floatv_to_uint32(const float c[4]);
void color_uint32_to_floatv(uint32_t u, float out[4]);

void read_screen(unsigned int buffer, int w, int h, unsigned char* pixels);
void write_screen(unsigned int buffer, int w, int h, const unsigned char* pixels);
int is_power(unsigned int n, unsigned int base);
float minf(int n, ...);
float maxf(int n, ...);
int float_eq(float a, float b, float epsilon);

// The script random generator: one 31-bit number from the state, which it advances.
uint32_t random_next(uint32_t* seed);
