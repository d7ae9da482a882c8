// The frame loop's clock arithmetic: elapsed ticks, game speed, frame rate and letterbox.
#pragma once

#include <cstdint>

constexpr uint32_t FRAME_MS_MAX = 50;

// Milliseconds between two tick readings, allowing for one wrap of the 32-bit counter.
uint32_t clock_elapsed(uint32_t now, uint32_t before);

// The real time a frame accounts for: the elapsed time, at most FRAME_MS_MAX, so that a
// stall never advances the game by more than one slow frame.
uint32_t clock_frame_delta(uint32_t now, uint32_t before);

// Game milliseconds for `delta_ms` real ones (already clamped) at game speed `speed`:
// 0 real time, N > 0 N times faster, -N one game millisecond per N real ones, the rest
// carried in `remainder` to the next frame.
uint64_t clock_game_delta(int speed, uint32_t delta_ms, uint32_t* remainder);

struct FpsCounter {
    uint32_t fps_time;  // tick of the last measurement
    int fps_count;      // frames since then
};

// Counts one frame; once `interval` ms have passed, writes the rate to *fps and returns 1.
int clock_count_frame(FpsCounter* counter, uint32_t now, unsigned int interval, float* fps);

struct Letterbox {
    float t, b, l, r; // window fractions, 0 = left or bottom
};

// The largest rectangle of the window that shows the screen image at its own aspect ratio.
Letterbox clock_letterbox(unsigned int screen_w, unsigned int screen_h, unsigned int window_w,
                          unsigned int window_h);
