/*
 * Checks the logger by sending it to a scratch file and comparing the text, checks that a bad
 * level and fatal_error end the process with their message, and checks the console's five-slot
 * ring of recent lines.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "console.h"
#include "log.h"

namespace {

// Logs into a scratch file, then hands the log back to standard error.
std::string logged(void (*write_some)())
{
    char path[] = "/tmp/kelvara-log.XXXXXX";
    int fd = mkstemp(path);
    // Only the unique path is kept; the descriptor is closed so that the logger opens the file by
    // name.
    close(fd);
    log_open(path);
    write_some();
    log_open(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    remove(path);
    return text.str();
}

TEST(Log, LevelsWritePrefixesAndNewlines)
{
    std::string text = logged([] {
        log_warn("%s", "abc");
        log_write("a");
        log_msg("b");
        log_err("%d errors", 2);
        log_level(1, "%s", "100% literal");
    });
    // log_write adds no newline but log_msg does, so "a" and "b" join into one line; level 1
    // writes with no prefix.
    EXPECT_EQ(text, "WARNING: abc\nab\nERROR: 2 errors\n100% literal\n");
}

TEST(LogDeathTest, InvalidLevelAndFatalErrorAbort)
{
    EXPECT_DEATH(log_level(4, "x"), "Invalid log level: 4\\.");
    EXPECT_DEATH(fatal_error("out of %s", "luck"), "ERROR: out of luck");
}

TEST(Console, RingKeepsTheLastFiveLines)
{
    Console c{};
    const char* lines[] = {"1", "2", "3", "4", "5", "6"};
    uint64_t now = 100;
    for (const char* line : lines)
        console_append(&c, line, now++);
    // The first append lands in slot 1, so "5" wraps to slot 0 and "6" overwrites "1" in slot 1;
    // log_time follows the same slots, giving 105 for "6" and 101 for "2".
    EXPECT_EQ(c.last_line, 1u);
    const char* expected[] = {"5", "6", "2", "3", "4"};
    for (unsigned i = 0; i < CONSOLE_LINES; i++)
        EXPECT_STREQ(c.buffer[i], expected[i]) << "slot " << i;
    EXPECT_EQ(c.log_time[1], 105u);
    EXPECT_EQ(c.log_time[2], 101u);
}

} // namespace
