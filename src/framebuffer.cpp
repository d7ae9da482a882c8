#include "framebuffer.h"

#include <GL/gl.h>

void bind_framebuffer()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void draw_framebuffer() {}
