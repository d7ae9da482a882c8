// The two off-screen framebuffers cameras draw into, shown letterboxed in the window, and
// the screen transitions between them.
#pragma once

enum ScreenEffect : int {
    JUST_DISPLAY = 0,
    CROSSFADE = 1,
    SLIDE_LEFT = 2,
    SLIDE_RIGHT = 3,
    ZOOM_IN = 4,
    ZOOM_OUT = 5,
};

void bind_framebuffer();
void draw_framebuffer();
// Freezes the picture on screen: drawing goes on into the other buffer.
void switch_framebuffer();
// Starts a half-second transition from the shown buffer to the one drawn into.
void fade_to_other_framebuffer(int effect);
// The ease curve of the transitions: 0 to 1, slow at both ends, 0.5 at x = 0.5.
float gain(float x, float q);
// Keeps a copy of the picture just put into the window (after the framebuffer pass), and
// writes the last copy kept to a PNG file: 0 on success, -1 when none was kept or the
// file could not be written.
void capture_window();
int save_window_png(const char* path);
