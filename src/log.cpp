/*
 * Writes every log line to one stream: a file opened for appending, or stderr. Warnings and errors
 * get a prefix, every level except 0 ends with a newline, and each write is flushed. log_open must
 * run before any write, since write asserts that the stream is set; only assert_fail falls back to
 * stderr by itself.
 */
#include "log.h"

#include <cstdarg>
#include <cstdlib>

#include "common.h"
#include "console.h"

Console console;
static FILE* log_file;

void log_open(const char* filename)
{
    // A null name and a file that cannot be opened both leave the log on stderr.
    log_file = filename ? fopen(filename, "a") : stderr;
    if (!log_file)
        log_file = stderr;
}

FILE* log_stream() { return log_file; }

static void write(int level, const char* fmt, va_list ap)
{
    ASSERT(log_file != nullptr);
    switch (level) {
    case 0:
    case 1: break;
    case 2: fputs("WARNING: ", log_file); break;
    case 3: fputs("ERROR: ", log_file); break;
    default:
        // An unknown level is reported on its own line and stops the program.
        fprintf(log_file, "Invalid log level: %i.\n", level);
        fflush(log_file);
        abort();
    }
    vfprintf(log_file, fmt, ap);
    if (level != 0)
        fputc('\n', log_file);
    fflush(log_file);
}

#define LOG_AT(level)          \
    va_list ap;                \
    va_start(ap, fmt);         \
    write(level, fmt, ap);     \
    va_end(ap)

void log_write(const char* fmt, ...) { LOG_AT(0); }
void log_msg(const char* fmt, ...) { LOG_AT(1); }
void log_warn(const char* fmt, ...) { LOG_AT(2); }
void log_err(const char* fmt, ...) { LOG_AT(3); }

void log_level(int level, const char* fmt, ...) { LOG_AT(level); }

void fatal_error(const char* fmt, ...)
{
    LOG_AT(3);
    fflush(stdout); // keep what a script printed before the end
    abort();
}

void assert_fail(const char* cond, const char* file, int line, const char* func)
{
    FILE* out = log_file ? log_file : stderr;
    fprintf(out, "ERROR: Assertion (%s) failed in %s:%d, %s().\n", cond, file, line, func);
    fflush(out);
    abort();
}
