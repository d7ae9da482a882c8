// Graphics records: textures, sprite lists, tiles, cameras and parallax planes.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "str.h"

struct TexFrag {
    float l, b, r, t;
};

struct Texture {
    unsigned int id;   // OpenGL texture name
    char name[256];    // the texture specification it was loaded from
    int w, h;          // image size in pixels
    int pow_w, pow_h;  // padded power-of-two texture size
};

struct SpriteList {
    int objtype;
};

struct Tile {
    int objtype;
};

struct Parallax {
    int objtype;
};

struct World;

struct Camera {
    int objtype;
    World* world;
};

extern Camera* cameras[2];
