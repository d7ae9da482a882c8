// Input events and key bindings.
#pragma once

// Drains SDL's event queue; a quit request ends the program here.
void process_events();
