// The off-screen framebuffers cameras draw into, shown letterboxed in the window.
#pragma once

void bind_framebuffer();
void draw_framebuffer();
