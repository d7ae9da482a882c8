// Start-up, the frame loop and shutdown of the engine.
#pragma once

#include <cstdint>

#include <SDL.h>

extern uint64_t game_time;
extern float frames_per_second;
extern unsigned int* key_bind;
extern SDL_Joystick* joystick[8];
extern int drawShapes, drawTileTree, drawShapeTree, outsideView;

constexpr int KEY_CODES = 623;
constexpr int JOYSTICKS_MAX = 8;

// Brings the engine up and runs the frame loop; never returns.
[[noreturn]] void app_main(int argc, char* argv[]);

void calculate_screen_dimensions();
void game_window();
void cleanup();
