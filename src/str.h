// String: a small owned text capped at 1000 bytes; the empty string needs no heap.
#pragma once

#include "log.h"

constexpr unsigned int STR_MAX_SIZE = 1000;

struct String {
    unsigned int size; // bytes in use, terminator included
    char* data;
};

extern const char str_empty_text[1];

inline void str_init(String* s)
{
    s->size = 1;
    s->data = const_cast<char*>(str_empty_text);
}

void str_setsz(String* s, unsigned int new_size);
void str_sprintf(String* s, const char* fmt, ...) KV_PRINTF(2, 3);
void str_assign(String* s, const String* other);
void str_assign_cstr(String* s, const char* text);
void str_append(String* s, const String* tail);
void str_append_cstr(String* s, const char* text);
