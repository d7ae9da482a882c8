/*
 * Turns SDL events into calls of bound script functions. process_events drains the queue and gives
 * every key, mouse button, joystick button and joystick axis direction one code in the shared
 * key_bind table. exec_key_binding looks that code up and calls the bound function with a pressed
 * flag. Each axis remembers its last direction in axis_dir, so a release reaches the same code as
 * the press.
 */
#include "input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "callback.h"
#include "eapi.h"
#include "log.h"
#include "lua_util.h"

// Keyboard codes plus the extra range must fill the binding table exactly, so every code below
// KEY_CODES has a slot.
static_assert(SDLK_LAST + EXTRA_KEYBIND == KEY_CODES);

static int axis_dir[JOY_AXES]; // last direction pressed per axis: a release reuses it
static bool axis_warned;

void exec_key_binding(lua_State* L, int code, int state)
{
    if (code < 0 || code >= KEY_CODES) // joystick buttons from 200 on have no code
        return;
    unsigned int func_id = key_bind[code];
    if (func_id != 0)
        call_key_binding(L, func_id, code, state == SDL_KEYDOWN);
}

void key_bindings_clear() { memset(key_bind, 0, KEY_CODES * sizeof *key_bind); }

static void joy_axis_motion(const SDL_JoyAxisEvent& e)
{
    if (e.axis >= JOY_AXES) {
        // Warns once per run, whichever unknown axis moved.
        if (!axis_warned) {
            axis_warned = true;
            printf("joy axis %i moved\n", e.axis);
            printf("please report to developers\n");
            fflush(stdout);
        }
        return;
    }
    int state = SDL_KEYUP;
    if (e.value > JOY_DEAD_ZONE || e.value < -JOY_DEAD_ZONE) {
        state = SDL_KEYDOWN;
        // Direction 1 is positive and 0 is negative. For example, axis 2 pushed to -20000 presses
        // KEY_JOYAXIS_BASE + 4, and falling back inside the dead zone releases that same code.
        axis_dir[e.axis] = e.value > 0 ? 1 : 0;
    }
    exec_key_binding(L, KEY_JOYAXIS_BASE + 2 * e.axis + axis_dir[e.axis], state);
}

void process_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: exec_key_binding(L, event.key.keysym.sym, event.type); break;
        case SDL_MOUSEBUTTONDOWN:
            exec_key_binding(L, KEY_MOUSE_BASE + event.button.button, SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONUP:
            exec_key_binding(L, KEY_MOUSE_BASE + event.button.button, SDL_KEYUP);
            break;
        case SDL_JOYBUTTONDOWN:
            exec_key_binding(L, KEY_JOYBUTTON_BASE + event.jbutton.button, SDL_KEYDOWN);
            break;
        case SDL_JOYBUTTONUP:
            exec_key_binding(L, KEY_JOYBUTTON_BASE + event.jbutton.button, SDL_KEYUP);
            break;
        case SDL_JOYAXISMOTION: joy_axis_motion(event.jaxis); break;
        case SDL_QUIT: exit(0);
        default: break;
        }
    }
}
