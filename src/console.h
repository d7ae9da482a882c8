// The ring of the last five lines scripts logged, for an on-screen console.
#pragma once

#include <cstdint>
#include <cstring>

constexpr unsigned CONSOLE_LINES = 5;
constexpr unsigned CONSOLE_MAX_LINE_SIZE = 80;

struct Console {
    char buffer[CONSOLE_LINES][CONSOLE_MAX_LINE_SIZE];
    uint64_t log_time[CONSOLE_LINES];
    unsigned int last_line;
};

extern Console console;

// The caller guarantees strlen(text) < CONSOLE_MAX_LINE_SIZE.
inline void console_append(Console* c, const char* text, uint64_t now)
{
    c->last_line = (c->last_line + 1) % CONSOLE_LINES;
    memcpy(c->buffer[c->last_line], text, strlen(text) + 1);
    c->log_time[c->last_line] = now;
}
