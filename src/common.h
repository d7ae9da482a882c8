// Engine-wide tags, limits and the assertion macro every module uses.
#pragma once

#include <cstdint>

enum ObjType : int {
    OBJTYPE_TILE = 1567,
    OBJTYPE_BODY,
    OBJTYPE_SHAPE,
    OBJTYPE_SPRITELIST,
    OBJTYPE_PARALLAX,
    OBJTYPE_CAMERA,
    OBJTYPE_WORLD,
    OBJTYPE_TIMER,
    OBJTYPE_PATH,
    OBJTYPE_USER
};
static_assert(OBJTYPE_PATH == 1575 && OBJTYPE_USER == 1576);

constexpr int WORLDS_MAX = 4;
constexpr int CAMERAS_MAX = 2;

[[noreturn]] void assert_fail(const char* cond, const char* file, int line, const char* func);

// Broken internal invariants stop the program in every build type.
#define ASSERT(cond) \
    ((cond) ? (void)0 : assert_fail(#cond, __FILE__, __LINE__, __func__))
