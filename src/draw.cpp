#include "draw.h"

void draw(Camera*) {}
