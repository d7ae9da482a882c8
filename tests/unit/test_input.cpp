// Events pushed into SDL's queue reach the key bindings with the right code and state.
// Joysticks cannot be plugged into the test machine, so their events are made up here.
#include <gtest/gtest.h>

#include <string>

#include "app.h"
#include "eapi.h"
#include "input.h"
#include "lua_util.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    // Once for all: an X server without -noreset resets when its last client leaves, and
    // a test opening the display right then would find none.
    static void SetUpTestSuite()
    {
        // A failed start is kept as the error text, so each test skips instead of failing on a
        // machine without a display.
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            video_error = SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override
    {
        if (!video_error.empty())
            GTEST_SKIP() << "no SDL video: " << video_error;
        // The () zero-fills the table, so every code starts unbound. key_bind is the table
        // process_events looks codes up in.
        table = new unsigned int[KEY_CODES](); // heap, so the sanitizer sees any stray index
        key_bind = table;
        L = luaL_newstate();
        luaL_openlibs(L);
        // The error handler must sit at stack index 1 and the eapi table at index 2, as
        // errfunc_index and eapi_index say, so the pushes must keep this order.
        lua_pushcfunction(L, error_handler);
        errfunc_index = 1;
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "eapi");
        eapi_index = 2;
        const char* recorder =
            "calls = {}\n"
            "eapi.__CallFunc = function() end\n"
            "eapi.__ExecuteKeyBinding = function(id, code, pressed)\n"
            "  calls[#calls + 1] = id .. ':' .. code .. (pressed and '+' or '-')\n"
            "end";
        ASSERT_EQ(luaL_dostring(L, recorder), 0);
        // This runs after the script, so the callbacks it fetches are the recording ones.
        eapi_fetch_callbacks(L);
    }

    void TearDown() override
    {
        // A skipped SetUp returns before creating L, so there is nothing to free.
        if (!L)
            return;
        lua_close(L);
        L = nullptr;
        key_bind = nullptr;
        delete[] table;
    }

    // Pushes the events, processes them, and returns the calls made: "id:code+" for a
    // press, "id:code-" for a release.
    std::string run(std::initializer_list<SDL_Event> events)
    {
        // All events are queued first, and one process_events call handles them in order.
        for (SDL_Event e : events)
            EXPECT_EQ(SDL_PushEvent(&e), 0);
        process_events();
        EXPECT_EQ(luaL_dostring(L, "text = table.concat(calls, ' ') calls = {}"), 0);
        lua_getglobal(L, "text");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }

    static SDL_Event axis(int which, int axis, int value)
    {
        SDL_Event e{};
        e.type = SDL_JOYAXISMOTION;
        e.jaxis.which = static_cast<Uint8>(which);
        e.jaxis.axis = static_cast<Uint8>(axis);
        e.jaxis.value = static_cast<Sint16>(value);
        return e;
    }

    static SDL_Event joybutton(Uint8 type, int which, int button)
    {
        SDL_Event e{};
        e.type = type;
        e.jbutton.which = static_cast<Uint8>(which);
        e.jbutton.button = static_cast<Uint8>(button);
        return e;
    }

    unsigned int* table = nullptr;
    static inline std::string video_error;
};

TEST_F(InputTest, EveryDeviceMapsToItsCode)
{
    SDL_Event key{}, mouse{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    mouse.type = SDL_MOUSEBUTTONUP;
    mouse.button.button = SDL_BUTTON_RIGHT;
    // Keys map to their SDL key code (SDLK_a is 97) and the right mouse button to 326. Joystick
    // button n maps to 423 + n, so buttons 0, 5 and 199 give 423, 428 and 622.
    struct {
        SDL_Event event;
        int code;
        const char* calls;
    } cases[] = {
        {key, 97, "1:97+"},
        {mouse, 326, "1:326-"},
        {joybutton(SDL_JOYBUTTONDOWN, 0, 0), 423, "1:423+"},
        {joybutton(SDL_JOYBUTTONUP, 0, 5), 428, "1:428-"},
        {joybutton(SDL_JOYBUTTONDOWN, 0, 199), 622, "1:622+"},
    };
    for (const auto& c : cases) {
        key_bind[c.code] = 1;
        EXPECT_EQ(run({c.event}), c.calls) << "code " << c.code;
        key_bind[c.code] = 0;
        // A binding of 0 means unbound, so no call is made.
        EXPECT_EQ(run({c.event}), "") << "unbound code " << c.code;
    }
}

TEST_F(InputTest, StickDirectionsPressAndRelease)
{
    // Axis a maps to 523 + 2a when negative and 524 + 2a when positive, so axis 7 positive is 538.
    key_bind[523] = 10; // axis 0 negative
    key_bind[524] = 11; // axis 0 positive
    key_bind[538] = 12; // axis 7 positive
    EXPECT_EQ(run({axis(0, 0, 20000), axis(0, 0, 100)}), "11:524+ 11:524-");
    // -3200 is still inside the dead zone and counts as a release, while -3201 is outside it.
    EXPECT_EQ(run({axis(0, 0, -20000), axis(0, 0, -3200)}), "10:523+ 10:523-");
    EXPECT_EQ(run({axis(0, 0, -3201), axis(0, 0, 3201)}), "10:523+ 11:524+")
        << "a jump across the dead zone releases nothing";
    EXPECT_EQ(run({axis(0, 0, 0), axis(0, 0, 0)}), "11:524- 11:524-")
        << "every motion in the dead zone is a release of the last direction";
    EXPECT_EQ(run({axis(0, 7, 32767), axis(0, 0, -32768)}), "12:538+ 10:523+");
    EXPECT_EQ(run({axis(0, 7, 0)}), "12:538-") << "each axis keeps its own direction";
}

TEST_F(InputTest, JoysticksShareCodes)
{
    key_bind[426] = 5;
    key_bind[525] = 6;
    // Button 3 on both joysticks gives 426 twice. Axis 1 negative on joystick 1 gives 525 = 523 +
    // 2, and axis 1 positive on joystick 0 gives 526, which is unbound.
    EXPECT_EQ(run({joybutton(SDL_JOYBUTTONDOWN, 0, 3), joybutton(SDL_JOYBUTTONDOWN, 1, 3),
                   axis(1, 1, -9000), axis(0, 1, 9000)}),
              "5:426+ 5:426+ 6:525+");
}

TEST_F(InputTest, CodesBeyondTheTableAreDropped)
{
    // Every joystick code is bound, so only codes past KEY_CODES can give no call.
    for (int code = KEY_JOYBUTTON_BASE; code < KEY_CODES; code++)
        key_bind[code] = 9;
    EXPECT_EQ(run({joybutton(SDL_JOYBUTTONDOWN, 0, 200), joybutton(SDL_JOYBUTTONUP, 0, 255)}), "");
    // Buttons from 100 on land in the axis codes.
    EXPECT_EQ(run({joybutton(SDL_JOYBUTTONDOWN, 0, 100)}), "9:523+");

    testing::internal::CaptureStdout();
    // Axes 8 and 255 give no call but print a notice on standard output.
    EXPECT_EQ(run({axis(0, 8, 20000), axis(0, 255, 20000)}), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "joy axis 8 moved\nplease report to developers\n")
        << "the message appears once per run";
}

TEST_F(InputTest, QuitRequestExits)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // EXPECT_EXIT runs the block in a child process, where a quit event makes process_events end
    // the program with status 0.
    EXPECT_EXIT(
        {
            SDL_PushEvent(&quit);
            process_events();
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
