// Bodies, shapes and timers: the simulated objects of a world.
#pragma once

#include "geometry.h"

struct Timer {
    int objtype;
};

struct Body {
    int objtype;
};

struct Shape {
    int objtype;
};
