// Input events and key bindings: every key, mouse button, joystick button and joystick axis
// direction folded into one code space, each code bound to a script function id.
#pragma once

#include <SDL.h>

struct lua_State;

// Codes beyond the keyboard's SDLK_LAST: mouse buttons, joystick buttons, axis directions.
constexpr int EXTRA_KEYBIND = 300;
constexpr int KEY_MOUSE_BASE = SDLK_LAST;       // + button (1 left .. 5 wheel down)
constexpr int KEY_JOYBUTTON_BASE = SDLK_LAST + 100; // + button
constexpr int KEY_JOYAXIS_BASE = SDLK_LAST + 200;   // + 2 * axis + direction (1 positive)
constexpr int JOY_AXES = 8;
constexpr int JOY_DEAD_ZONE = 3200; // |value| up to this is a stick at rest

// Drains SDL's event queue, running the binding of each press and release; a quit request
// ends the program here.
void process_events();
// Calls eapi.__ExecuteKeyBinding(id, code, pressed) when `code` is bound; `state` is
// SDL_KEYDOWN for a press and SDL_KEYUP for a release. Codes outside the table are ignored.
void exec_key_binding(lua_State* L, int code, int state);
void key_bindings_clear();
