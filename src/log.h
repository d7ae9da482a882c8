// The engine log: one stream, four levels, flushed after every write.
#pragma once

#include <cstdio>

#define KV_PRINTF(a, b) __attribute__((format(printf, a, b)))

void log_open(const char* filename);
FILE* log_stream();
void log_write(const char* fmt, ...) KV_PRINTF(1, 2);
void log_msg(const char* fmt, ...) KV_PRINTF(1, 2);
void log_warn(const char* fmt, ...) KV_PRINTF(1, 2);
void log_err(const char* fmt, ...) KV_PRINTF(1, 2);
[[noreturn]] void fatal_error(const char* fmt, ...) KV_PRINTF(1, 2);

// Writes at an explicit level (0 plain, 1 message, 2 warning, 3 error).
void log_level(int level, const char* fmt, ...) KV_PRINTF(2, 3);
