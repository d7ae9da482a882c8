#include "input.h"

#include <cstdlib>

#include <SDL.h>

void process_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            exit(0);
    }
}
