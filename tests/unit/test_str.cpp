/*
 * Checks the String contract: size counts the terminating zero, so "abc" has size 4, and an empty
 * value points at the shared str_empty_text instead of its own buffer. Operands may name the
 * target's own text. A size of 0 or above 1000 aborts with an assertion. Each test drives one
 * fixture String through str_init, the assign, append and sprintf calls, and a final str_setsz.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "str.h"

namespace {

// Each test owns one String and gives its buffer back, so the sanitizer build sees leaks.
class StrTest : public ::testing::Test {
protected:
    void SetUp() override { str_init(&s); }
    // Size 1 is the bare terminator, which sends data back to str_empty_text and so releases any
    // buffer the test grew.
    void TearDown() override { str_setsz(&s, 1); }
    String s;
};

TEST_F(StrTest, EmptyStringUsesSharedText)
{
    str_append_cstr(&s, "abc");
    EXPECT_EQ(s.size, 4u);
    EXPECT_STREQ(s.data, "abc");

    char* buffer = s.data;
    str_append_cstr(&s, "");
    EXPECT_EQ(s.size, 4u);
    // Appending nothing leaves the buffer where it was, with no reallocation.
    EXPECT_EQ(s.data, buffer);

    str_assign_cstr(&s, "");
    EXPECT_EQ(s.size, 1u);
    // Assigning "" gives up the buffer: size 1 holds only the terminator.
    EXPECT_EQ(s.data, str_empty_text);

    // Appending an empty String to the empty string must not write into the shared text.
    String empty;
    str_init(&empty);
    str_append(&s, &empty);
    str_assign(&s, &empty);
    EXPECT_EQ(s.data, str_empty_text);
}

TEST_F(StrTest, ResizeKeepsOrCutsText)
{
    str_assign_cstr(&s, "hello");
    ASSERT_EQ(s.size, 6u);
    // Size 3 keeps two characters plus the terminator, so "hello" becomes "he".
    str_setsz(&s, 3);
    EXPECT_EQ(s.size, 3u);
    EXPECT_STREQ(s.data, "he");

    str_setsz(&s, 10);
    EXPECT_EQ(s.size, 10u);
    EXPECT_EQ(std::string(s.data, 2), "he");
    // Growing keeps the old characters, and the last byte is a terminator; the bytes between are
    // not checked.
    EXPECT_EQ(s.data[9], '\0');

    str_setsz(&s, 1);
    EXPECT_EQ(s.data, str_empty_text);
}

TEST_F(StrTest, AssignAppendAndFormat)
{
    String other;
    str_init(&other);
    str_assign_cstr(&other, "world");

    str_assign_cstr(&s, "hello ");
    str_append(&s, &other);
    EXPECT_STREQ(s.data, "hello world");
    EXPECT_EQ(s.size, 12u);

    str_assign(&s, &other);
    EXPECT_STREQ(s.data, "world");
    // Assignment copies into the target's own buffer instead of sharing the source's.
    EXPECT_NE(s.data, other.data);

    str_sprintf(&s, "%s version: %i", "Demo", 3);
    EXPECT_STREQ(s.data, "Demo version: 3");
    // The 15 characters of "Demo version: 3" plus the terminator give 16.
    EXPECT_EQ(s.size, 16u);
    str_sprintf(&s, "%s", "");
    EXPECT_EQ(s.data, str_empty_text);

    // other is not the fixture's String, so its buffer is given back here.
    str_setsz(&other, 1);
}

// Texts that name the String's own buffer must survive the resize that moves it.
TEST_F(StrTest, OperandsMayAliasTheTarget)
{
    str_assign_cstr(&s, "ab");
    // The append reads from the very buffer it is growing: "ab" becomes "abab".
    str_append(&s, &s);
    EXPECT_STREQ(s.data, "abab");
    str_append_cstr(&s, s.data + 2);
    EXPECT_STREQ(s.data, "ababab");
    str_assign(&s, &s);
    EXPECT_STREQ(s.data, "ababab");
    str_assign_cstr(&s, s.data + 4);
    EXPECT_STREQ(s.data, "ab");
    EXPECT_EQ(s.size, 3u);
    str_sprintf(&s, "<%s>", s.data);
    EXPECT_STREQ(s.data, "<ab>");
}

TEST_F(StrTest, HoldsAtMost999Characters)
{
    const std::string longest(999, 'x');
    str_sprintf(&s, "%s", longest.c_str());
    // 999 characters plus the terminator is the largest size allowed, 1000.
    EXPECT_EQ(s.size, 1000u);
    EXPECT_EQ(std::string(s.data), longest);

    str_assign_cstr(&s, std::string(998, 'y').c_str());
    str_append_cstr(&s, "z");
    EXPECT_EQ(s.size, 1000u);
}

TEST_F(StrTest, RequestsBeyondTheLimitAbort)
{
    static const std::string too_long(1000, 'x');
    struct Case {
        const char* what;
        std::function<void(String*)> op;
    };
    const Case cases[] = {
        {"sprintf", [](String* t) { str_sprintf(t, "%s", too_long.c_str()); }},
        {"assign_cstr", [](String* t) { str_assign_cstr(t, too_long.c_str()); }},
        {"append_cstr",
         [](String* t) {
             str_assign_cstr(t, std::string(999, 'y').c_str());
             str_append_cstr(t, "z");
         }},
        {"append",
         [](String* t) {
             String tail;
             str_init(&tail);
             str_assign_cstr(&tail, std::string(500, 'y').c_str());
             // 500 + 500 characters would need size 1001, one past the limit.
             str_assign(t, &tail);
             str_append(t, &tail);
         }},
        {"setsz 1001", [](String* t) { str_setsz(t, 1001); }},
        {"setsz 0", [](String* t) { str_setsz(t, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pattern names str.cpp, so the abort must come from the String code's own assertion.
        EXPECT_DEATH(c.op(&s), "ERROR: Assertion .* failed in .*str\\.cpp");
    }
}

TEST_F(StrTest, InvalidStringAborts)
{
    // Size 0 is never valid (str_setsz to 0 aborts too), so the first use trips the assertion.
    String broken = {0, nullptr};
    EXPECT_DEATH(str_append_cstr(&broken, "x"), "ERROR: Assertion .* failed");
}

} // namespace
