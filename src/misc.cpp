// GL and image helpers: image files to padded textures, error reports, extensions, colours.
#include "misc.h"

#include <SDL.h>
#include <SDL_image.h>
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "common.h"
#include "kelvara.h"
#include "geometry.h"
#include "log.h"

// Loading fails fatally when the file cannot be read. The pixels are uploaded to whichever texture
// is bound to GL_TEXTURE_2D, because neither this function nor surface_to_texture binds tex->id,
// so the caller binds it first. The loaded surface can be freed once the call returns because the
// upload works from a converted copy.
void load_texture_from_file(Texture* tex, const char* filename)
{
    ASSERT(tex != nullptr && filename != nullptr);
    log_msg("Loading '%s' into texture memory (id=%i).", filename, static_cast<int>(tex->id));
    SDL_Surface* img = IMG_Load(filename);
    if (!img)
        fatal_error("[SDL_image] %s.", IMG_GetError());
    surface_to_texture(tex, img);
    SDL_FreeSurface(img);
}

void surface_to_texture(Texture* tex, SDL_Surface* img)
{
    ASSERT(tex != nullptr && img != nullptr);
    ASSERT((img->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWACCEL)) == 0);
    ASSERT(img->offset == 0);

    // Fixed channel masks make the bytes of every pixel R, G, B, A whatever the file held.
    SDL_Surface* conv = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, img->w, img->h, 32,
                                             0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    if (!conv)
        fatal_error("[SDL] Could not create surface for texture (%s)conversion: %s", tex->name,
                    SDL_GetError());
    // Without per-pixel alpha blending the blit copies the alpha channel instead of
    // blending the image onto the empty surface.
    SDL_SetAlpha(img, 0, SDL_ALPHA_OPAQUE);
    if (SDL_BlitSurface(img, nullptr, conv, nullptr) != 0)
        fatal_error("[SDL] Convert-blit of %s unsuccessful.", tex->name);

    // The texture keeps both sizes. For a 100×30 image, w and h stay 100 and 30, while the storage
    // becomes 128×32. Only the first 100×30 texels hold the image.
    tex->w = img->w;
    tex->h = img->h;
    tex->pow_w = static_cast<int>(nearest_pow2(static_cast<unsigned int>(img->w)));
    tex->pow_h = static_cast<int>(nearest_pow2(static_cast<unsigned int>(img->h)));

    // Passing nullptr allocates storage of the padded size without filling it, so the texels
    // outside w×h are left undefined. The sub-image upload that follows writes only the image
    // area.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->pow_w, tex->pow_h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Surfaces that need locking must be locked before their pixels are read, and unlocked after.
    if (SDL_MUSTLOCK(conv))
        SDL_LockSurface(conv);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->w, tex->h, GL_RGBA, GL_UNSIGNED_BYTE,
                    conv->pixels);
    if (SDL_MUSTLOCK(conv))
        SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
}

// Returns the smallest power of two that is at least n, and never less than 2. For example, 0 and
// 1 give 2, 5 gives 8, and 8 stays 8.
unsigned int nearest_pow2(unsigned int n)
{
    // Beyond 2^31 the doubling would wrap to 0 and never stop.
    ASSERT(n <= 0x80000000u);
    unsigned int p = 2;
    while (p < n)
        p *= 2;
    return p;
}

// Each call takes one error flag from GL and clears it. It returns nullptr once no error is left.
const char* GL_GetError()
{
    switch (glGetError()) {
    case GL_NO_ERROR: return nullptr;
    case GL_INVALID_ENUM: return "Unacceptable value for an enumerated argument.";
    case GL_INVALID_VALUE: return "Numeric argument out of range.";
    case GL_INVALID_OPERATION: return "Specified operation not allowed.";
    case GL_STACK_OVERFLOW: return "Command would cause stack overflow.";
    case GL_STACK_UNDERFLOW: return "Command would cause stack underflow.";
    case GL_OUT_OF_MEMORY: return "Not enough memory.";
    case GL_TABLE_TOO_LARGE: return "Table exceeds supported size.";
    default: return "Unknown error code.";
    }
}

void check_errors_GL()
{
    // GL can hold several error flags at once, so the loop logs each one until GL reports none.
    for (const char* e = GL_GetError(); e; e = GL_GetError())
        log_err("[OpenGL] %s", e);
}

void check_errors_SDL()
{
    const char* e = SDL_GetError();
    // An empty message counts as no error. Clearing the message after logging it keeps the same
    // error from being reported again on the next check.
    if (e && *e) {
        log_err("[SDL] %s", e);
        SDL_ClearError();
    }
}

void check_errors()
{
    check_errors_GL();
    check_errors_SDL();
}

int check_extension(const char* name)
{
    ASSERT(name != nullptr);
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) {
        log_err("glGetString(GL_EXTENSIONS) returned 0.");
        check_errors_GL();
        return 0;
    }
    return extension_in_list(list, name);
}

// Spaces, including leading or repeated ones, only separate words. For example, the name "GL_EXT"
// does not match the word "GL_EXT_abgr", because the lengths differ. An empty name never matches.
int extension_in_list(const char* list, const char* name)
{
    ASSERT(list != nullptr && name != nullptr);
    size_t len = strlen(name);
    if (len == 0)
        return 0;
    // Whole words only: a name that is a prefix of a longer extension must not match.
    for (const char* p = list; *p;) {
        while (*p == ' ')
            p++;
        const char* word = p;
        while (*p && *p != ' ')
            p++;
        if (static_cast<size_t>(p - word) == len && memcmp(word, name, len) == 0)
            return 1;
    }
    return 0;
}

// Colours from scripts can hold any number: out-of-range values saturate rather than being
// undefined, and NaN counts as 0.
static uint32_t color_byte(float c)
{
    // The value is scaled to a byte and truncated, not rounded, so 0.5 gives 127.
    return static_cast<uint32_t>(trunc_int(static_cast<double>(c) * 255.0));
}

uint32_t color_floatv_to_uint32(const float c[4])
{
    ASSERT(c != nullptr);
    // Red goes in the lowest byte and alpha in the highest. For example, {1, 0, 0, 1} gives
    // 0xFF0000FF.
    return color_byte(c[0]) | color_byte(c[1]) << 8 | color_byte(c[2]) << 16 |
           color_byte(c[3]) << 24;
}

void color_uint32_to_floatv(uint32_t u, float out[4])
{
    ASSERT(out != nullptr);
    // Byte i, taken from bit 8i, is divided by 255. A round trip is not exact: 0.5 packs to 127
    // and comes back as about 0.498.
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<float>(static_cast<double>((u >> (8 * i)) & 0xff) / 255.0);
}

void read_screen(unsigned int buffer, int w, int h, unsigned char* pixels)
{
    ASSERT(pixels != nullptr && w >= 0 && h >= 0);
    // The rows are read bottom row first, as GL does, so pixels needs w × h × 4 bytes.
    glReadBuffer(buffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void write_screen(unsigned int buffer, int w, int h, const unsigned char* pixels)
{
    ASSERT(pixels != nullptr && w >= 0 && h >= 0);
    glDrawBuffer(buffer);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// Any base to the power 0 is 1, so n = 1 counts as a power. For example, n = 12 with base 2
// reduces through 6 to 3 and gives 0.
int is_power(unsigned int n, unsigned int base)
{
    ASSERT(base != 0);
    if (n == 0)
        return 0;
    if (base == 1)
        return n == 1;
    while (n % base == 0)
        n /= base;
    return n == 1;
}

// Variadic floats arrive promoted to double, so every argument must be a floating value. With n =
// 0 the result is +infinity, and maxf likewise returns -infinity.
float minf(int n, ...)
{
    ASSERT(n >= 0);
    float m = INFINITY;
    va_list ap;
    va_start(ap, n);
    for (int i = 0; i < n; i++) {
        float v = static_cast<float>(va_arg(ap, double));
        if (v < m)
            m = v;
    }
    va_end(ap);
    return m;
}

float maxf(int n, ...)
{
    ASSERT(n >= 0);
    float m = -INFINITY;
    va_list ap;
    va_start(ap, n);
    for (int i = 0; i < n; i++) {
        float v = static_cast<float>(va_arg(ap, double));
        if (v > m)
            m = v;
    }
    va_end(ap);
    return m;
}

int float_eq(float a, float b, float epsilon)
{
    // The tolerance is relative, scaled by the larger of a and b but never by less than 1. For
    // example, 1000 and 1000.5 with epsilon 0.001 have a tolerance of 1 and compare equal. When
    // both values are negative, the scale falls back to 1.
    return std::fabs(a - b) < epsilon * std::fmax(1.0f, std::fmax(a, b));
}

// Three rounds of the C library's reentrant linear congruential step, 11 + 10 + 10 bits;
// unsigned arithmetic gives the wrap-around modulo 2^32.
uint32_t random_next(uint32_t* seed)
{
    uint32_t next = *seed * 1103515245u + 12345u;
    // Dividing by 65536 and taking the remainder modulo 2048 keeps bits 16 to 26 of the state. The
    // low bits of the state are never used.
    uint32_t result = (next / 65536u) % 2048u;
    next = next * 1103515245u + 12345u;
    result = (result << 10) ^ ((next / 65536u) % 1024u);
    next = next * 1103515245u + 12345u;
    result = (result << 10) ^ ((next / 65536u) % 1024u);
    *seed = next;
    return result;
}
