// The texture cache, keyed by texture specification, and the sprite lists of each texture.
//
// A texture lives from its first lookup until the third __Clear after its last one; its
// sprite lists die with it. Within one texture no two sprite lists have the same frame
// bytes, so building the same frames again hands out the same sprite list.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "common.h"
#include "draw.h"
#include "geometry.h"
#include "kelvara.h"
#include "log.h"
#include "mem.h"
#include "misc.h"

// uthash head keyed by each texture's full name string; null when the cache is empty.
static Texture* texture_hash;

// Every lookup resets usage to this. Each texture_free_unused call takes one off, so a texture
// with no lookup in between is freed on the third call.
constexpr int TEXTURE_USAGE_CLEARS = 3;
// A name starting with this prefix gets linear filtering, and the rest of the name is the file.
// The whole name stays the key, so one file with and without the prefix makes two textures.
static const char LINEAR_PREFIX[] = "f=1;";

Texture* texture_lookup_or_create(const char* name)
{
    // strcpy into the fixed name field needs room for the terminator.
    ASSERT(name != nullptr && strlen(name) < TEXTURE_NAME_SIZE);
    Texture* tex = nullptr;
    HASH_FIND_STR(texture_hash, name, tex);
    if (tex) {
        tex->usage = TEXTURE_USAGE_CLEARS;
        return tex;
    }
    tex = mp_new<Texture>(&mp_texture);
    strcpy(tex->name, name);
    tex->sprites = nullptr;
    // sizeof minus one leaves out the prefix's terminator.
    bool linear = strncmp(name, LINEAR_PREFIX, sizeof LINEAR_PREFIX - 1) == 0;
    const char* file = linear ? name + sizeof LINEAR_PREFIX - 1 : name;
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;

    glGenTextures(1, &tex->id);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    // Keeps the drawing cache's idea of the bound texture current.
    bound_texture = tex->id;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    load_texture_from_file(tex, file);

    tex->usage = TEXTURE_USAGE_CLEARS;
    // Keyed on the name field inside the record, so the name must not change while the texture is
    // in the hash.
    HASH_ADD_STR(texture_hash, name, tex);
    return tex;
}

// Frees the frames buffer, which served as the hash key, so the list must already be out of the
// hash.
static void spritelist_free(SpriteList* s)
{
    mem_free(s->frames);
    memset(s, 0, sizeof *s);
    mp_free(&mp_sprite, s);
}

static void texture_destroy(Texture* tex)
{
    log_msg("Deleting texture '%s' (id=%i).", tex->name, static_cast<int>(tex->id));
    glDeleteTextures(1, &tex->id);
    // GL may hand the same name to the next texture: the drawing cache must not match it.
    if (bound_texture == tex->id)
        bound_texture = 0xFFFFFFFF;
    memset(tex, 0, sizeof *tex);
    strcpy(tex->name, "Unused texture");
}

// HASH_ITER's tmp lets the current sprite list be deleted while iterating; the lists go before the
// texture they point to.
static void texture_free(Texture* tex)
{
    SpriteList *s, *tmp;
    HASH_ITER(hh, tex->sprites, s, tmp) {
        HASH_DEL(tex->sprites, s);
        spritelist_free(s);
    }
    texture_destroy(tex);
    mp_free(&mp_texture, tex);
}

void texture_free_unused()
{
    Texture *tex, *tmp;
    HASH_ITER(hh, texture_hash, tex, tmp) {
        if (--tex->usage <= 0) {
            HASH_DEL(texture_hash, tex);
            texture_free(tex);
        }
    }
}

// The key is the raw frame bytes: frames equal in value but not in bytes (0.0 and -0.0) make
// separate lists, and a shorter frame array never matches a longer one. The returned list is
// shared and owned by the texture.
SpriteList* spritelist_new(Texture* tex, const TexFrag* frames, int num_frames)
{
    ASSERT(tex != nullptr && frames != nullptr && num_frames > 0);
    size_t bytes = sizeof(TexFrag) * static_cast<size_t>(num_frames);
    SpriteList* s = nullptr;
    HASH_FIND(hh, tex->sprites, frames, bytes, s);
    if (s)
        return s;
    s = mp_new<SpriteList>(&mp_sprite);
    s->objtype = OBJTYPE_SPRITELIST;
    s->tex = tex;
    s->num_frames = num_frames;
    s->frames = static_cast<TexFrag*>(mem_alloc(bytes, "Sprites"));
    memcpy(s->frames, frames, bytes);
    // The key points at the list's own copy, not the caller's array.
    HASH_ADD_KEYPTR(hh, tex->sprites, s->frames, bytes, s);
    return s;
}

// Pixel edges are divided by the padded power-of-two size: l = 16 in a 64-wide texture gives 0.25.
TexFrag frame_from_edges(const Texture* tex, float l, float r, float b, float t)
{
    float pw = static_cast<float>(tex->pow_w), ph = static_cast<float>(tex->pow_h);
    return TexFrag{l / pw, b / ph, r / pw, t / ph};
}

// t is the top pixel row, so the fragment's b is (t+h)/ph: s=0, t=8, w=16, h=8 on 64 by 64 gives
// {0, 0.25, 0.25, 0.125}.
TexFrag frame_from_rect(const Texture* tex, double s, double t, double w, double h)
{
    double pw = tex->pow_w, ph = tex->pow_h;
    return TexFrag{narrow_float(s / pw), narrow_float((t + h) / ph), narrow_float((s + w) / pw),
                   narrow_float(t / ph)};
}

// Cells run row by row over the real size w by h, so a partial cell at the edge is dropped: w=100
// and cw=32 give 3 columns. At most max cells are written, but the full count is returned so a
// caller can see truncation.
int frame_grid(const Texture* tex, int cw, int ch, TexFrag* out, int max)
{
    ASSERT(cw > 0 && ch > 0);
    int cols = tex->w / cw, rows = tex->h / ch;
    float pw = static_cast<float>(tex->pow_w), ph = static_cast<float>(tex->pow_h);
    int n = 0;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++, n++) {
            if (n >= max)
                continue;
            out[n] = TexFrag{static_cast<float>(c * cw) / pw, static_cast<float>((r + 1) * ch) / ph,
                             static_cast<float>((c + 1) * cw) / pw, static_cast<float>(r * ch) / ph};
        }
    }
    return cols * rows;
}

vect_i frame_pixel_size(const Texture* tex, const TexFrag* f)
{
    float w = static_cast<float>(tex->pow_w) * (f->r - f->l);
    // b minus t, because b holds the larger coordinate.
    float h = static_cast<float>(tex->pow_h) * (f->b - f->t);
    return {round_int(w), round_int(h)};
}

// Widest and tallest taken separately, so the result may match no single frame.
vect_i spritelist_max_size(const SpriteList* s)
{
    vect_i size = {0, 0};
    for (int i = 0; i < s->num_frames; i++) {
        vect_i fs = frame_pixel_size(s->tex, &s->frames[i]);
        if (fs.x > size.x)
            size.x = fs.x;
        if (fs.y > size.y)
            size.y = fs.y;
    }
    return size;
}
