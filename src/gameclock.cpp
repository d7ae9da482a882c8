/*
 * Pure arithmetic for the frame loop, with no state of its own. clock_frame_delta turns two tick
 * readings into a capped frame time through clock_elapsed. clock_game_delta scales that time by
 * the game speed; for slowed speeds it keeps the leftover in storage the caller owns.
 * clock_count_frame turns a frame count into a rate once per interval, and clock_letterbox places
 * the screen image inside the window.
 */
#include "gameclock.h"

uint32_t clock_elapsed(uint32_t now, uint32_t before)
{
    if (now >= before)
        return now - before;
    return (UINT32_MAX - before) + now;
}

uint32_t clock_frame_delta(uint32_t now, uint32_t before)
{
    uint32_t delta = clock_elapsed(now, before);
    return delta > FRAME_MS_MAX ? FRAME_MS_MAX : delta;
}

// For speed -3, a delta of 5 with remainder 1 makes total 6, giving 2 game ms and remainder 0; a
// delta of 4 with remainder 0 gives 1 and remainder 1. Only negative speeds read or write
// *remainder.
uint64_t clock_game_delta(int speed, uint32_t delta_ms, uint32_t* remainder)
{
    if (speed == 0)
        return delta_ms;
    if (speed > 0)
        return static_cast<uint64_t>(speed) * delta_ms;
    // Negating in unsigned arithmetic keeps INT_MIN well defined.
    uint32_t n = 0u - static_cast<uint32_t>(speed);
    uint64_t total = static_cast<uint64_t>(*remainder) + delta_ms;
    *remainder = static_cast<uint32_t>(total % n);
    return total / n;
}

int clock_count_frame(FpsCounter* counter, uint32_t now, unsigned int interval, float* fps)
{
    counter->fps_count++;
    // Unsigned subtraction stays correct across a wrap of the tick counter. For example, 30 frames
    // over 500 ms give 60 fps.
    uint32_t since = now - counter->fps_time;
    // A zero interval would divide by zero when two frames share a tick: wait for one.
    if (since < interval || since == 0)
        return 0;
    *fps = static_cast<float>(1000.0 * counter->fps_count / since);
    counter->fps_time = now;
    counter->fps_count = 0;
    return 1;
}

Letterbox clock_letterbox(unsigned int screen_w, unsigned int screen_h, unsigned int window_w,
                          unsigned int window_h)
{
    float screen_aspect = static_cast<float>(screen_w) / static_cast<float>(screen_h);
    float window_aspect = static_cast<float>(window_w) / static_cast<float>(window_h);
    Letterbox lb;
    // A 4:3 screen in a 16:9 window takes the else branch: the aspect ratio is 0.75, so the offset
    // is 0.125 and the image spans l 0.125 to r 0.875.
    if (screen_aspect > window_aspect) {
        float offset = (1.0f - window_aspect / screen_aspect) * 0.5f;
        lb.b = offset;
        lb.t = 1.0f - offset;
        lb.l = 0.0f;
        lb.r = 1.0f;
    } else {
        float offset = (1.0f - screen_aspect / window_aspect) * 0.5f;
        lb.b = 0.0f;
        lb.t = 1.0f;
        lb.l = offset;
        lb.r = 1.0f - offset;
    }
    return lb;
}
