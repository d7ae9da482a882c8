/*
 * Writes config.lua into a new temporary directory, makes that the working directory, runs
 * read_cfg_file and checks the fields of the global config: defaults for absent keys, conversions,
 * lookups through a metatable and the clamping of numbers beyond the int range. read closes any
 * Lua state left by an earlier read before it writes the new file. TearDown closes the last state,
 * deletes the file and returns to the old directory before it removes the scratch one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config.h"

namespace {

// Runs read_cfg_file on a config.lua with the given text, in a scratch directory.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kelvara-cfg.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        config = Config{};
        // config is reset by value, so its three strings are initialised again before
        // read_cfg_file fills them.
        str_init(&config.name);
        str_init(&config.version);
        str_init(&config.location);
    }
    void TearDown() override
    {
        if (cfg_L)
            cfg_close();
        unlink("config.lua");
        ASSERT_EQ(chdir(old_cwd), 0);
        rmdir(dir.c_str());
    }
    void read(const std::string& text)
    {
        if (cfg_L)
            cfg_close();
        FILE* f = fopen("config.lua", "w");
        fputs(text.c_str(), f);
        fclose(f);
        read_cfg_file();
    }
    std::string dir;
    char old_cwd[4096];
};

// Every case begins its Cfg table with these keys.
const char* const REQUIRED = "fullscreen = true, forceNative = false, gameSpeed = -3, "
                             "windowWidth = 640, windowHeight = 400, screenBPP = 16";

TEST_F(ConfigTest, DefaultsApplyWhereKeysAreAbsent)
{
    read(std::string("Cfg = { ") + REQUIRED + " }");
    EXPECT_EQ(config.FPSUpdateInterval, 500u);
    EXPECT_EQ(config.fullscreen, 1);
    EXPECT_EQ(config.force_native, 0);
    EXPECT_EQ(config.gameSpeed, -3);
    EXPECT_EQ(config.defaultShapeColor, 0xff66cc00u);
    EXPECT_EQ(config.screen_width, 800u);
    EXPECT_EQ(config.screen_height, 480u);
    EXPECT_EQ(config.window_width, 640u);
    EXPECT_EQ(config.window_height, 400u);
    EXPECT_EQ(config.screen_bpp, 16u);
}

TEST_F(ConfigTest, ValuesAreConvertedAsTheirGettersSay)
{
    read(std::string("Cfg = { ") + REQUIRED +
         ", FPSUpdateInterval = '250', gameSpeed = 2.9, screenWidth = -7.9, screenHeight = 300,"
         " defaultShapeColor = { r = 1 } }");
    EXPECT_EQ(config.FPSUpdateInterval, 250u);
    // Numbers are truncated toward zero: 2.9 reads 2 and -7.9 reads -7. The -7 lands in the
    // unsigned screen_width and is checked through an int cast. The string '250' is converted to a
    // number.
    EXPECT_EQ(config.gameSpeed, 2);
    EXPECT_EQ(static_cast<int>(config.screen_width), -7);
    EXPECT_EQ(config.screen_height, 300u);
    EXPECT_EQ(config.defaultShapeColor, 0xff0000ffu); // missing g, b read 0, missing a reads 1
}

TEST_F(ConfigTest, IndexedLookupsHonourMetamethodsAndRawOnesDoNot)
{
    read(std::string("Cfg = setmetatable({ ") + REQUIRED +
         " }, { __index = { screenWidth = 1024, name = 'from meta' } })\n"
         "Cfg.version = 3");
    EXPECT_EQ(config.screen_width, 1024u);
    EXPECT_EQ(cfg_has_field("name"), 1);
    String v;
    str_init(&v);
    cfg_get_str("version", &v);
    EXPECT_STREQ(v.data, "3");
    str_assign_cstr(&v, "");
}

TEST_F(ConfigTest, HugeAndNotANumberIntegersStayInRange)
{
    read(std::string("Cfg = { ") + REQUIRED + ", gameSpeed = 1e300, windowWidth = -1e300 }");
    // Values past the int range saturate: 1e300 gives INT_MAX and -1e300 gives INT_MIN, while NaN
    // reads 0.
    EXPECT_EQ(config.gameSpeed, 2147483647);
    EXPECT_EQ(static_cast<int>(config.window_width), -2147483647 - 1);
    read(std::string("Cfg = { ") + REQUIRED + ", gameSpeed = 0/0 }");
    EXPECT_EQ(config.gameSpeed, 0);
}

} // namespace
