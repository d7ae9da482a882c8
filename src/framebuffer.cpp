// Cameras draw into one of two off-screen framebuffers at the game's resolution; each frame
// one of them is copied into the window's letterbox rectangle. Freezing one buffer while
// drawing goes on in the other gives the screen transitions.
#include "framebuffer.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "config.h"
#include "draw.h"
#include "log.h"
#include "mem.h"
#include "misc.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

// One framebuffer object and one colour texture per buffer; index i of both arrays belongs to the
// same buffer.
static GLuint fbo_id[2], texture_id[2];
// The part of each texture that the screen fills, as texture coordinates: the screen width over
// the texture width, so 640 pixels in a 1024-wide texture give 0.625.
static float fb_texture_s, fb_texture_t;
// Indices 0 or 1. Cameras draw into fb_to_draw_into while the window shows fb_to_display; the two
// differ from switch_framebuffer until a transition completes.
static int fb_to_draw_into, fb_to_display;
// The running ScreenEffect. JUST_DISPLAY, which is also the zero start value, means no transition
// is running.
static int effect_num;
// The SDL tick at which the running transition started.
static uint64_t timer;
// Set once the buffers exist; bind_framebuffer creates them on first use.
static bool made;

// Fetched by make_framebuffers and null until then, so draw_framebuffer, which calls bind_fbo
// without checking, needs bind_framebuffer to have run first.
static PFNGLGENFRAMEBUFFERSEXTPROC gen_framebuffers;
static PFNGLBINDFRAMEBUFFEREXTPROC bind_fbo;
static PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebuffer_texture_2d;

// A missing entry point ends the program in fatal_error, so later calls never go through a null
// pointer.
template <typename T> static void load_proc(T* fn, const char* name)
{
    *fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    if (!*fn)
        fatal_error("[OpenGL] %s is missing: framebuffer objects are required.", name);
}

static void make_framebuffers()
{
    load_proc(&gen_framebuffers, "glGenFramebuffersEXT");
    load_proc(&bind_fbo, "glBindFramebufferEXT");
    load_proc(&framebuffer_texture_2d, "glFramebufferTexture2DEXT");

    // A screen larger than a texture can be would hand the driver sizes it is not made for.
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (max_size <= 0 || config.screen_width > static_cast<unsigned int>(max_size) ||
        config.screen_height > static_cast<unsigned int>(max_size))
        fatal_error("[OpenGL] A screen of %ux%u pixels does not fit in a texture (at most %i "
                    "pixels a side here): make screenWidth and screenHeight smaller.",
                    config.screen_width, config.screen_height, static_cast<int>(max_size));
    // The textures get nearest_pow2 sizes and the screen occupies their corner at texture
    // coordinate (0, 0); fb_texture_s and fb_texture_t record how much of each texture that is.
    unsigned int tw = nearest_pow2(config.screen_width), th = nearest_pow2(config.screen_height);
    fb_texture_s = static_cast<float>(config.screen_width) / static_cast<float>(tw);
    fb_texture_t = static_cast<float>(config.screen_height) / static_cast<float>(th);
    for (int i = 0; i < 2; i++) {
        glGenTextures(1, &texture_id[i]);
        glBindTexture(GL_TEXTURE_2D, texture_id[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        // Passing nullptr allocates the texture storage without filling it; the clear below makes
        // each buffer opaque black, which is what a transition shows before anything has been
        // drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(tw), static_cast<GLsizei>(th), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);

        gen_framebuffers(1, &fbo_id[i]);
        bind_fbo(GL_FRAMEBUFFER_EXT, fbo_id[i]);
        framebuffer_texture_2d(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                               texture_id[i], 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        bind_fbo(GL_FRAMEBUFFER_EXT, 0);
    }
    // The texture binding above went behind tile drawing's back.
    bound_texture = 0xFFFFFFFF;
    made = true;
}

// Must run before cameras draw each frame: it creates the buffers on the first call and sends
// drawing into the draw buffer.
void bind_framebuffer()
{
    if (!made)
        make_framebuffers();
    bind_fbo(GL_FRAMEBUFFER_EXT, fbo_id[fb_to_draw_into]);
}

void switch_framebuffer()
{
    // Keeps the two indices opposite: from (0, 0) this gives draw 1 and display 0.
    fb_to_draw_into = 1 - fb_to_draw_into;
    fb_to_display = 1 - fb_to_draw_into;
}

// Only records the effect and its start tick; the buffer indices change when draw_transition
// reaches p >= 1.
void fade_to_other_framebuffer(int effect)
{
    effect_num = effect;
    timer = SDL_GetTicks();
}

// With q = 4, gain(0.25) = 0.5 * 0.5^4 = 0.03125 and gain(0.75) = (2 - 0.0625) * 0.5 = 0.96875; q
// = 1 leaves x unchanged.
float gain(float x, float q)
{
    if (x < 0.5f)
        return 0.5f * powf(2.0f * x, q);
    return (2.0f - powf(2.0f - 2.0f * x, q)) * 0.5f;
}

// Covers the letterbox rectangle (config.w_l to w_r, w_b to w_t) shifted by (x, y) window
// fractions, tinted by alpha. The texture coordinates stop at fb_texture_s and fb_texture_t, so
// only the screen's part of the texture appears.
static void picture_quad(int buffer, float x, float y, float alpha)
{
    glBindTexture(GL_TEXTURE_2D, texture_id[buffer]);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(config.w_l + x, config.w_b + y);
    glTexCoord2f(0, fb_texture_t);
    glVertex2f(config.w_l + x, config.w_t + y);
    glTexCoord2f(fb_texture_s, fb_texture_t);
    glVertex2f(config.w_r + x, config.w_t + y);
    glTexCoord2f(fb_texture_s, 0);
    glVertex2f(config.w_r + x, config.w_b + y);
    glEnd();
}

// Centred on the window's middle at q times the letterbox's half-sizes. Because the letterbox is
// centred, q = 1 matches it exactly, and q = 0 shrinks the picture to a point.
static void scaled_picture_quad(int buffer, float q)
{
    float hw = (config.w_r - config.w_l) * 0.5f, hh = (config.w_t - config.w_b) * 0.5f;
    glBindTexture(GL_TEXTURE_2D, texture_id[buffer]);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0.5f - q * hw, 0.5f - q * hh);
    glTexCoord2f(0, fb_texture_t);
    glVertex2f(0.5f - q * hw, 0.5f + q * hh);
    glTexCoord2f(fb_texture_s, fb_texture_t);
    glVertex2f(0.5f + q * hw, 0.5f + q * hh);
    glTexCoord2f(fb_texture_s, 0);
    glVertex2f(0.5f + q * hw, 0.5f - q * hh);
    glEnd();
}

static void draw_transition()
{
    // The fraction of the half second that has passed: 250 ms gives 0.5.
    float p = static_cast<float>(SDL_GetTicks() - timer) / (1000.0f * 0.5f);
    // At the end the buffer being drawn into becomes the one shown, so later frames take the
    // JUST_DISPLAY path.
    if (p >= 1.0f) {
        effect_num = JUST_DISPLAY;
        fb_to_display = fb_to_draw_into;
        picture_quad(fb_to_display, 0, 0, 1);
        return;
    }
    int old_fb = fb_to_display, new_fb = fb_to_draw_into;
    float width = config.w_r - config.w_l;
    switch (effect_num) {
    case SLIDE_LEFT:
    case SLIDE_RIGHT: {
        float g = gain(p, 4);
        float dir = effect_num == SLIDE_LEFT ? -1.0f : 1.0f;
        picture_quad(old_fb, 0, 0, 1);
        // Offset by width * dir * (1 - g): a full letterbox width to the side at p = 0 and in
        // place at p = 1. SLIDE_LEFT brings the picture in from the left.
        picture_quad(new_fb, width * dir * static_cast<float>(1.0 - static_cast<double>(g)), 0, 1);
        break;
    }
    case ZOOM_IN:
        picture_quad(old_fb, 0, 0, 1);
        scaled_picture_quad(new_fb, p);
        break;
    case ZOOM_OUT:
        picture_quad(new_fb, 0, 0, 1);
        scaled_picture_quad(old_fb, 1.0f - p);
        break;
    // Handles CROSSFADE and any other value. The old picture is laid over the new one with alpha 1
    // - p, which needs the alpha blend set here, because draw_framebuffer starts with GL_ONE,
    // GL_ZERO.
    default:
        picture_quad(new_fb, 0, 0, 1);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        picture_quad(old_fb, 0, 0, 1.0f - p);
        break;
    }
}

// Binding framebuffer 0 and using a unit orthographic projection make the letterbox fractions
// window coordinates.
void draw_framebuffer()
{
    bind_fbo(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, static_cast<GLsizei>(config.window_width), static_cast<GLsizei>(config.window_height));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Overwrites the window, so the buffers' own alpha does not mix with the cleared background;
    // only the crossfade switches to alpha blending.
    glBlendFunc(GL_ONE, GL_ZERO);
    if (effect_num == JUST_DISPLAY)
        picture_quad(fb_to_display, 0, 0, 1);
    else
        draw_transition();
    glBindTexture(GL_TEXTURE_2D, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The cached texture and blend values are reset after the GL calls above changed both states.
    bound_texture = 0;
    blend_func = 0;
}

static unsigned char* shot;

// Reads GL_BACK, so this must run after draw_framebuffer has filled the back buffer and before the
// buffers are swapped. The array is allocated once, at the window size of the first call.
void capture_window()
{
    int w = static_cast<int>(config.window_width), h = static_cast<int>(config.window_height);
    if (!shot)
        shot = static_cast<unsigned char*>(mem_alloc(static_cast<size_t>(w) * h * 3, "Screenshot"));
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, shot);
}

// Returns -1 without writing anything when capture_window has never run.
int save_window_png(const char* path)
{
    if (!shot)
        return -1;
    int w = static_cast<int>(config.window_width), h = static_cast<int>(config.window_height);
    // GL's rows run bottom-up; the file's run top-down.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path, w, h, 3, shot, w * 3) ? 0 : -1;
}
