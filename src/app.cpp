// Start-up in its fixed order, the endless frame loop with the game clock, and shutdown.
#include "app.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "audio.h"
#include "callback.h"
#include "common.h"
#include "config.h"
#include "draw.h"
#include "eapi.h"
#include "framebuffer.h"
#include "gameclock.h"
#include "input.h"
#include "kelvara.h"
#include "lua_util.h"
#include "mem.h"
#include "misc.h"
#include "world.h"

// Created in startup with the standard Lua libraries opened; the same state is handed to the API
// registration, the entry script and the world stepping.
lua_State* L;
// errfunc_index is the stack slot where startup leaves error_handler. Nothing in this file pops
// it, so it stays at the bottom of the Lua stack.
int errfunc_index, eapi_index, callfunc_index, keyfunc_index;
Camera* cameras[CAMERAS_MAX];
// Reset to 0 by app_main. Each frame it grows by clock_game_delta, which takes the frame's tick
// delta and config.gameSpeed and carries the leftover in the loop's remainder.
uint64_t game_time;
float frames_per_second;
unsigned int* key_bind;
SDL_Joystick* joystick[JOYSTICKS_MAX];
int drawShapes, drawTileTree, drawShapeTree, outsideView;

// Tools for tests and benchmarks: stop after a number of frames, and replace the real
// clock by a fixed frame time so that a run is the same on every machine.
static struct {
    long frames;            // 0: run until the game quits
    long frame_ms;          // < 0: real clock
    const char* screenshot; // PNG file for the last picture shown, or null
    bool profile;           // report where frame time went at exit
    bool pool_stats;        // log every pool's statistics once the game starts and at exit
} tools = {0, -1, nullptr, false, false};

// Time spent per part of the frame, for KELVARA_PROFILE.
static struct {
    long frames;
    double stepping, drawing; // seconds
} profile;

// A monotonic clock, so changes to the wall clock cannot skew the profile. It is read only when
// KELVARA_PROFILE is on.
static double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Registered with atexit only when profiling is on. With 100 frames, 0.5 s of stepping and 1.5 s
// of drawing it reports 5.000 ms, 15.000 ms and 50.0 frames per second.
static void report_profile()
{
    // No frames means nothing to average, and it avoids dividing by zero.
    if (profile.frames == 0)
        return;
    double n = static_cast<double>(profile.frames);
    double total = profile.stepping + profile.drawing;
    log_msg("Profile: %ld frames, stepping %.3f ms/frame, drawing %.3f ms/frame, %.1f frames per "
            "second of stepping and drawing (KELVARA_PROFILE).",
            profile.frames, 1000.0 * profile.stepping / n, 1000.0 * profile.drawing / n,
            total > 0 ? n / total : 0.0);
}

// An unset or empty variable gives `unset`. Any other text must be entirely a base-10 number
// within [min, max], or the game logs and exits with status 1. For example "12x" stops at 'x', and
// an overflow sets errno to ERANGE.
static long env_number(const char* var, long min, long max, long unset)
{
    const char* text = getenv(var);
    if (!text || !*text)
        return unset;
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno || *end || value < min || value > max) {
        log_err("%s must be a whole number from %ld to %ld, not '%s'.", var, min, max, text);
        exit(1);
    }
    return value;
}

static void read_tool_settings()
{
    // The minimum of 1 keeps 0 free to mean "never stop".
    tools.frames = env_number("KELVARA_FRAMES", 1, 2000000000L, 0);
    // 0 is allowed and adds nothing to the clock each frame; the -1 for an unset variable selects
    // the real clock.
    tools.frame_ms = env_number("KELVARA_FRAME_MS", 0, 1000, -1);
    const char* prof = getenv("KELVARA_PROFILE");
    // Any non-empty value other than "0" turns profiling on; KELVARA_POOL_STATS below follows the
    // same rule.
    tools.profile = prof && *prof && strcmp(prof, "0") != 0;
    const char* stats = getenv("KELVARA_POOL_STATS");
    tools.pool_stats = stats && *stats && strcmp(stats, "0") != 0;
    const char* shot = getenv("KELVARA_SCREENSHOT");
    tools.screenshot = shot && *shot ? shot : nullptr;
}

// A wrapper because atexit takes a function without arguments.
static void pool_stats_at_exit() { pools_log_stats("Exit"); }

// Runs at exit, before the devices close, however the game ends without aborting.
static void write_screenshot()
{
    // save_window_png reports success with 0. The picture is the one capture_window kept from the
    // last frame.
    if (save_window_png(tools.screenshot) == 0)
        log_msg("Saved the last picture to %s (KELVARA_SCREENSHOT).", tools.screenshot);
    else
        log_warn("Could not save the last picture to %s (KELVARA_SCREENSHOT).", tools.screenshot);
}

// A directory of STR_MAX_SIZE bytes or more is refused with exit status 1. The same -L value is
// set twice, once by the scan in startup and once by parse_cmd_opt.
static void set_location(const char* dir)
{
    if (strlen(dir) >= STR_MAX_SIZE) {
        log_err("The directory given with -L is too long (%zu characters; at most %u).",
                strlen(dir), STR_MAX_SIZE - 1);
        exit(1);
    }
    str_assign_cstr(&config.location, dir);
}

// Reached for an unknown option or for -L without an argument, because opterr is 0 and getopt then
// returns '?' without printing anything.
static void usage(const char* argv0)
{
    log_msg("Usage: %s [-f] [-w] [-L app_location]", argv0);
    log_msg("\t-w\tRun in windowed mode.");
    log_msg("\t-f\tRun in fullscreen mode.");
    log_msg("\t-L\tPath to application directory.");
    exit(1);
}

static void parse_cmd_opt(int argc, char* argv[])
{
    opterr = 0;
    // Restarts getopt at argv[1], whatever scanning came before.
    optind = 1;
    int c;
    // '+': stop at the first argument that is not an option, as POSIX does.
    while ((c = getopt(argc, argv, "+fwL:")) != -1) {
        switch (c) {
        // -f and -w override the configuration file, which was read earlier; when both are given,
        // the last one wins.
        case 'f': config.fullscreen = 1; break;
        case 'w': config.fullscreen = 0; break;
        case 'L': set_location(optarg); break;
        default: usage(argv[0]);
        }
    }
}

// Puts the letterbox of the virtual screen inside the actual window into config.w_t, w_b, w_l and
// w_r. It must run again whenever the window size changes.
void calculate_screen_dimensions()
{
    Letterbox lb = clock_letterbox(config.screen_width, config.screen_height, config.window_width,
                                   config.window_height);
    config.w_t = lb.t;
    config.w_b = lb.b;
    config.w_l = lb.l;
    config.w_r = lb.r;
}

void game_window()
{
    // SDL 1.2 applies GL attributes only when they are set before SDL_SetVideoMode. Swap control 1
    // asks for buffer swaps synced to the display.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);

    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    ASSERT(info != nullptr);
    // Uses the desktop's current resolution, which is queried before any mode is set.
    if (config.fullscreen && config.force_native) {
        config.window_width = static_cast<unsigned int>(info->current_w);
        config.window_height = static_cast<unsigned int>(info->current_h);
    }
    calculate_screen_dimensions();
    SDL_WM_SetCaption(config.name.data, config.name.data);

    Uint32 flags = SDL_HWSURFACE | SDL_OPENGL | SDL_DOUBLEBUF;
    if (config.fullscreen)
        flags |= SDL_FULLSCREEN;
    SDL_Surface* surface = SDL_SetVideoMode(static_cast<int>(config.window_width),
                                            static_cast<int>(config.window_height),
                                            static_cast<int>(config.screen_bpp), flags);
    if (!surface)
        fatal_error("SDL_SetVideoMode() failed: %s", SDL_GetError());
    // The depth actually obtained replaces the requested one.
    config.screen_bpp = surface->format->BitsPerPixel;
    // SDL takes a width or height of 0 as the desktop's: from here on the window is the one made.
    if (static_cast<unsigned int>(surface->w) != config.window_width ||
        static_cast<unsigned int>(surface->h) != config.window_height) {
        config.window_width = static_cast<unsigned int>(surface->w);
        config.window_height = static_cast<unsigned int>(surface->h);
        calculate_screen_dimensions();
    }

    int value = 0;
    // Read back after the mode is set, because the driver may not honour the request; a mismatch
    // only warns.
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &value);
    if (value != 1)
        log_warn("Double buffer attribute: %i", value);
    value = 0;
    SDL_GL_GetAttribute(SDL_GL_SWAP_CONTROL, &value);
    if (value != 1)
        log_warn("Swap control attribute: %i", value);

    log_msg("OpenGL platform: %s, %s, %s", glGetString(GL_RENDERER), glGetString(GL_VENDOR),
            glGetString(GL_VERSION));
    log_msg("Bits per pixel: %u", config.screen_bpp);

    // In fullscreen the hidden pointer is parked at the bottom-right pixel of the screen size.
    if (config.fullscreen)
        SDL_WarpMouse(static_cast<Uint16>(config.screen_width - 1),
                      static_cast<Uint16>(config.screen_height - 1));
    SDL_ShowCursor(SDL_DISABLE);
}

void cleanup()
{
    // Each slot is set to null after closing, so a later call finds nothing left to close.
    for (SDL_Joystick*& j : joystick) {
        if (j)
            SDL_JoystickClose(j);
        j = nullptr;
    }
    // Audio closes before SDL_Quit shuts the rest of SDL down.
    audio_close();
    SDL_Quit();
}

static void open_joysticks()
{
    int count = SDL_NumJoysticks();
    // At most JOYSTICKS_MAX devices are opened: with 10 attached, indices 0 to 7 are used and the
    // rest are ignored.
    for (int i = 0; i < count && i < JOYSTICKS_MAX; i++) {
        const char* name = SDL_JoystickName(i);
        printf("Using %s\n", name ? name : "(unnamed joystick)");
        fflush(stdout);
        SDL_JoystickEventState(SDL_ENABLE);
        joystick[i] = SDL_JoystickOpen(i);
    }
}

static void set_gl_state()
{
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Standard alpha blending: the result is src × alpha + dst × (1 − alpha).
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Byte alignment means rows carry no padding. A 5-pixel RGB row reads and writes as 15 bytes,
    // not 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The order matters. Location comes before the config file, the config before options, and SDL
// video before the window. The window must exist before any GL call, because the context comes
// from SDL_SetVideoMode. The API must be registered before the entry script runs.
static void startup(int argc, char* argv[])
{
    log_open(nullptr);
    read_tool_settings();
    str_init(&config.name);
    str_init(&config.version);
    str_init(&config.location);

    L = luaL_newstate();
    ASSERT(L != nullptr);
    luaL_openlibs(L);
    lua_pushcfunction(L, error_handler);
    errfunc_index = lua_gettop(L);

    // The directory must be known before the option parser runs, because the
    // configuration file it overrides is read from there.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-L") == 0) {
            // A trailing -L is left for getopt, which sends it to usage.
            if (i + 1 >= argc)
                break;
            set_location(argv[i + 1]);
        }
    }
    // After this, relative paths such as the config file and script/first.lua resolve inside the
    // -L directory.
    if (config.location.size > 1 && chdir(config.location.data) != 0)
        fatal_error("Could not change working directory to %s: %s", config.location.data,
                    strerror(errno));

    read_cfg_file();
    // Runs after the config file so that command-line options win.
    parse_cmd_opt(argc, argv);
    setup_memory();
    // atexit runs handlers in reverse order, and the tool handlers are registered later. So the
    // screenshot, profile and pool reports run before cleanup closes the devices.
    atexit(cleanup);

    cfg_get_str("name", &config.name);
    cfg_get_str("version", &config.version);
    log_msg("%s version: %s", config.name.data, config.version.data);
    const SDL_version* sdl = SDL_Linked_Version();
    log_msg("SDL version: %u.%u.%u", sdl->major, sdl->minor, sdl->patch);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        log_err("SDL_Init() failed: %s", SDL_GetError());
        exit(1);
    }
    // 0 means the game runs silent; the flag is passed on to eapi_register.
    int audio_enabled = audio_init();
    game_window();

    key_bind = static_cast<unsigned int*>(mem_alloc(KEY_CODES * sizeof(unsigned int), "Key bindings"));
    memset(key_bind, 0, KEY_CODES * sizeof(unsigned int));
    open_joysticks();

    for (const char* ext : {"GL_EXT_framebuffer_object", "GL_ARB_imaging", "GL_ARB_vertex_buffer_object"})
        if (!check_extension(ext))
            log_warn("%s not present.", ext);
    // Printed only when the configuration has the field and it is true.
    if (cfg_has_field("printExtensions") && cfg_get_bool("printExtensions"))
        log_msg("OpenGL extensions: %s", glGetString(GL_EXTENSIONS));
    set_gl_state();

    eapi_register(L, audio_enabled);
    eapi_fetch_callbacks(L);

    run_script_file(L, "script/first.lua");
    // The entry script must have made camera 0, although the frame loop draws any camera slot that
    // is set.
    if (!cameras[0])
        fatal_error("No camera!");

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (tools.screenshot)
        atexit(write_screenshot);
    if (tools.profile)
        atexit(report_profile);
    if (tools.pool_stats) {
        // The scene the entry script made is the level a game returns to when it leaks nothing.
        pools_log_stats("Start");
        atexit(pool_stats_at_exit);
    }
}

// Never returns. The game ends through exit, which runs the handlers registered in startup.
void app_main(int argc, char* argv[])
{
    startup(argc, argv);

    game_time = 0;
    // Carries the part of the scaled delta that clock_game_delta did not turn into game time, so
    // it is not lost between frames.
    uint32_t remainder = 0;
    FpsCounter fps = {SDL_GetTicks(), 0};
    uint32_t before = fps.fps_time;
    long frames = 0;

    for (;;) {
        // With a fixed frame time the clock advances exactly frame_ms per frame from the first
        // tick value. With KELVARA_FRAME_MS=16, ten frames advance 160 ms however long they really
        // take.
        uint32_t now = tools.frame_ms >= 0 ? before + static_cast<uint32_t>(tools.frame_ms)
                                           : SDL_GetTicks();
        uint32_t delta_time = clock_frame_delta(now, before);
        before = now;
        game_time += clock_game_delta(config.gameSpeed, delta_time, &remainder);
        clock_count_frame(&fps, now, config.FPSUpdateInterval, &frames_per_second);

        process_events();
        audio_adjust_volume();
        double t0 = tools.profile ? now_seconds() : 0;
        // process_events is handed to the stepping code so events can also be handled between
        // steps.
        worlds_step_frame(L, process_events);
        worlds_settle(L);

        double t1 = tools.profile ? now_seconds() : 0;
        // Cameras draw into the framebuffer, which draw_framebuffer then shows in the window.
        bind_framebuffer();
        for (Camera* cam : cameras)
            if (cam)
                draw(cam);
        draw_framebuffer();
        if (tools.profile) {
            glFinish(); // count the drawing itself, not just handing it to the driver
            double t2 = now_seconds();
            profile.stepping += t1 - t0;
            profile.drawing += t2 - t1;
            profile.frames++;
        }
        if (tools.screenshot)
            capture_window();
        SDL_GL_SwapBuffers();

        // With KELVARA_FRAMES=3 the game exits with status 0 right after the third frame's swap.
        if (tools.frames > 0 && ++frames >= tools.frames) {
            log_msg("Stopping after %ld frames (KELVARA_FRAMES).", frames);
            exit(0);
        }
    }
}
