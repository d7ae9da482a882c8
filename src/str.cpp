// Strings keep one invariant: size 1 means data is the shared read-only empty text and no
// heap buffer exists; any other size means data is a heap buffer of exactly size bytes.
// Writing into the empty text would fault, so every path that could copy a lone terminator
// into it returns early instead.
#include "str.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common.h"
#include "mem.h"

const char str_empty_text[1] = {'\0'};

static bool str_valid(const String* s)
{
    return s != nullptr && s->data != nullptr && s->size > 0 && s->size <= STR_MAX_SIZE &&
           (s->size == 1) == (s->data == str_empty_text);
}

// True when p points into s's own heap buffer, which a resize may move or free.
static bool str_owns(const String* s, const char* p)
{
    if (s->size == 1)
        return false;
    uintptr_t a = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(s->data);
    return a >= start && a < start + s->size;
}

void str_setsz(String* s, unsigned int new_size)
{
    ASSERT(str_valid(s));
    ASSERT(new_size >= 1 && new_size <= STR_MAX_SIZE);
    if (new_size == s->size)
        return;
    if (new_size == 1) {
        mem_free(s->data);
        str_init(s);
        return;
    }
    if (s->size == 1)
        s->data = static_cast<char*>(mem_alloc(new_size, "String buffer"));
    else
        mem_realloc(&s->data, new_size, "String buffer");
    s->size = new_size;
    s->data[new_size - 1] = '\0';
}

void str_sprintf(String* s, const char* fmt, ...)
{
    ASSERT(str_valid(s) && fmt != nullptr);
    // Formatting into a local buffer first lets the arguments refer to s's own text.
    char buf[STR_MAX_SIZE];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ASSERT(n >= 0);
    str_setsz(s, static_cast<unsigned int>(n) + 1);
    if (n > 0)
        memcpy(s->data, buf, static_cast<size_t>(n));
}

void str_assign(String* s, const String* other)
{
    ASSERT(str_valid(other));
    if (s == other)
        return;
    str_setsz(s, 1);
    str_append(s, other);
}

void str_assign_cstr(String* s, const char* text)
{
    ASSERT(str_valid(s) && text != nullptr);
    if (str_owns(s, text)) {
        size_t len = strlen(text);
        memmove(s->data, text, len + 1);
        str_setsz(s, static_cast<unsigned int>(len) + 1);
        return;
    }
    str_setsz(s, 1);
    str_append_cstr(s, text);
}

void str_append(String* s, const String* tail)
{
    ASSERT(str_valid(s) && str_valid(tail));
    unsigned int old_size = s->size, tail_size = tail->size;
    if (tail_size == 1)
        return;
    ASSERT(tail_size - 1 <= STR_MAX_SIZE - old_size);
    str_setsz(s, old_size + tail_size - 1);
    // tail may be s itself, so read its (possibly moved) data only after the resize.
    memmove(s->data + old_size - 1, tail->data, tail_size);
    s->data[s->size - 1] = '\0';
}

void str_append_cstr(String* s, const char* text)
{
    ASSERT(str_valid(s) && text != nullptr);
    size_t len = strlen(text);
    if (len == 0)
        return;
    unsigned int old_size = s->size;
    ASSERT(len <= STR_MAX_SIZE - old_size);
    size_t offset = str_owns(s, text) ? static_cast<size_t>(text - s->data) : SIZE_MAX;
    str_setsz(s, old_size + static_cast<unsigned int>(len));
    const char* src = offset == SIZE_MAX ? text : s->data + offset;
    memmove(s->data + old_size - 1, src, len);
    s->data[s->size - 1] = '\0';
}
