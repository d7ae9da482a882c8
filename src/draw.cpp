// Drawing one camera: viewport and projection, background, the visible tiles sorted by
// depth as textured quads, and the debug overlays.
//
// Tile quads go out in as few GL_QUADS blocks as the depth order allows: a block ends only
// when the texture or the blend mode changes. bound_texture and blend_func remember what
// drawing last set, so the texture cache and the framebuffer pass, which change either
// behind drawing's back, keep them true.
#include "draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app.h"
#include "common.h"
#include "config.h"
#include "kelvara.h"
#include "log.h"
#include "matrix.h"
#include "mem.h"
#include "world.h"

// Starting at all ones, the first tile whose texture id differs binds its texture and resets the
// mode.
unsigned int bound_texture = 0xFFFFFFFF;
// Holds the TILE_FLAG_MULTIPLY bit last applied; 0 stands for the alpha blend set in draw_sprite.
unsigned int blend_func = 0;

constexpr unsigned int VISIBLE_TILES_MAX = 50000;
constexpr unsigned int VISIBLE_SHAPES_MAX = 5000;

// The tile tree's lookup fills the first 50000 entries; camera and parallax tiles may go
// beyond, so the list grows.
static QTreeObject** visible_tiles;
static unsigned int visible_capacity;
static unsigned int num_visible;

static void visible_append(QTreeObject* go)
{
    if (num_visible == visible_capacity) {
        // The first growth gives 50000 slots, and each later one doubles the capacity.
        visible_capacity = visible_capacity ? visible_capacity * 2 : VISIBLE_TILES_MAX;
        mem_realloc(&visible_tiles, visible_capacity * sizeof(QTreeObject*), "Visible tiles");
    }
    visible_tiles[num_visible++] = go;
}

static inline Tile* tile_of(const QTreeObject* go) { return static_cast<Tile*>(go->ptr); }

// The NaN test comes first because NaN compares false both ways. With x NaN and y at depth 3, xn
// is true and yn false, so the function returns false and x sorts after y. Two NaN depths fall
// through to the texture and address tests, which keeps the order strict.
bool tile_depth_less(const QTreeObject* a, const QTreeObject* b)
{
    const Tile* x = tile_of(a);
    const Tile* y = tile_of(b);
    bool xn = std::isnan(x->depth), yn = std::isnan(y->depth);
    if (xn != yn)
        return yn; // every number before every depth that is not one
    if (!xn && x->depth != y->depth)
        return x->depth < y->depth;
    // At equal depth, tiles sharing a texture end up next to each other, so fewer blocks break.
    unsigned int xt = x->sprite_list->tex->id, yt = y->sprite_list->tex->id;
    if (xt != yt)
        return xt < yt;
    return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y);
}

static inline float rounded(double v) { return static_cast<float>(round_coord(v)); }

static void set_packed_color(uint32_t c)
{
    // The colour is packed with red in the low byte and alpha in the high byte: 0x80FF0000 gives
    // red 0, green 0, blue 255 and alpha 128.
    glColor4ub(static_cast<GLubyte>(c), static_cast<GLubyte>(c >> 8), static_cast<GLubyte>(c >> 16),
               static_cast<GLubyte>(c >> 24));
}

static void draw_sprite(const Camera* cam, const Tile* tile)
{
    const SpriteList* sl = tile->sprite_list;
    ASSERT(sl->num_frames > 0 && tile->frame_index >= 0 && tile->frame_index < sl->num_frames);
    ASSERT((tile->size.x > 0 && tile->size.y > 0) || (tile->size.x < 0 && tile->size.y < 0));

    unsigned int multiply = tile->flags & TILE_FLAG_MULTIPLY;
    // A texture bind or a blend change is not allowed between glBegin and glEnd, so the open block
    // is closed, the state is changed, and a new block is begun.
    if (sl->tex->id != bound_texture || multiply != blend_func) {
        glEnd();
        if (sl->tex->id != bound_texture) {
            glBindTexture(GL_TEXTURE_2D, sl->tex->id);
            // Modulate lets the colour set by draw_tile tint the texture and scale its alpha.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            bound_texture = sl->tex->id;
        }
        if (multiply != blend_func) {
            // The multiply mode scales the framebuffer by the tile's colour and ignores its alpha.
            if (multiply)
                glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            blend_func = multiply;
        }
        glBegin(GL_QUADS);
    }

    const TexFrag& f = sl->frames[tile->frame_index];
    ASSERT(f.r > f.l && f.b > f.t);
    // A negative size, which the check requires on both axes, means the frame's own pixel size.
    vect_i size = tile->size.x < 0 ? frame_pixel_size(sl->tex, &f) : tile->size;
    // Tile and camera positions are each rounded before the difference, so both snap to whole
    // pixels alike. The modelview is the identity here, so the offset stands in for the view
    // matrix.
    float ox = rounded(tile->body->pos.x) - rounded(cam->body.pos.x);
    float oy = rounded(tile->body->pos.y) - rounded(cam->body.pos.y);

    float px = static_cast<float>(tile->pos.x), py = static_cast<float>(tile->pos.y);
    float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    float xs[4] = {px, px + w, px + w, px};
    float ys[4] = {py, py, py + h, py + h};
    // Corners are rotated about the body's origin, so the tile's own offset turns with the tile.
    if (tile->angle != 0) {
        float c = cosf(tile->angle), s = sinf(tile->angle);
        for (int i = 0; i < 4; i++) {
            float x = xs[i], y = ys[i];
            xs[i] = c * x - s * y;
            ys[i] = s * x + c * y;
        }
    }
    // Flips swap texture coordinates, not corners, so the quad stays where it is and only the
    // image mirrors.
    float l = f.l, r = f.r, b = f.b, t = f.t;
    if (tile->flags & TILE_FLAG_FLIP_X)
        std::swap(l, r);
    if (tile->flags & TILE_FLAG_FLIP_Y)
        std::swap(b, t);
    // Corner i gets (us[i], vs[i]): b goes with the py edge and t with the py + h edge.
    const float us[4] = {l, r, r, l};
    const float vs[4] = {b, b, t, t};
    for (int i = 0; i < 4; i++) {
        glTexCoord2f(us[i], vs[i]);
        glVertex2f(xs[i] + ox, ys[i] + oy);
    }
}

static void draw_tile(const Camera* cam, Tile* tile)
{
    // The frame index is brought up to date before the hidden check, so a hidden tile's frame is
    // updated too.
    tile_update_frameindex(tile);
    if (tile->hidden)
        return;
    set_packed_color(tile->color);
    draw_sprite(cam, tile);
}

static void draw_quad(const Camera* cam, const BB& box, const float color[4])
{
    int cx = round_coord(cam->body.pos.x), cy = round_coord(cam->body.pos.y);
    // The background is flat colour, so texturing is off for it and turned back on afterwards.
    glDisable(GL_TEXTURE_2D);
    glColor4f(color[0], color[1], color[2], color[3]);
    glBegin(GL_QUADS);
    glVertex2i(box.l - cx, box.b - cy);
    glVertex2i(box.r - cx, box.b - cy);
    glVertex2i(box.r - cx, box.t - cy);
    glVertex2i(box.l - cx, box.t - cy);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// Tiles drawn need frames; a camera tile given no sprite list has nothing to show yet.
static void append_body_tiles(Body* body)
{
    for (Tile* t = body->tiles; t; t = t->next)
        if (t->sprite_list && t->sprite_list->num_frames > 0)
            visible_append(&t->go);
}

static void draw_visible_tiles(Camera* cam, World* world, const BB* visible_area)
{
    num_visible = 0;
    if (visible_area) {
        // The lookup writes up to 50000 entries from index 0 and sets num_visible, so the list
        // must hold that many before the call.
        if (visible_capacity < VISIBLE_TILES_MAX) {
            visible_capacity = VISIBLE_TILES_MAX;
            mem_realloc(&visible_tiles, visible_capacity * sizeof(QTreeObject*), "Visible tiles");
        }
        if (qtree_lookup(&world->tile_tree, visible_area, visible_tiles, VISIBLE_TILES_MAX, &num_visible))
            fatal_error("Too many visible tiles.");
    }
    // Camera and parallax tiles are added whatever the visible area, and parallax_update places
    // each plane for this camera before its tiles are gathered.
    append_body_tiles(&cam->body);
    for (Parallax* px : world->px_planes) {
        if (px) {
            parallax_update(px, cam);
            append_body_tiles(&px->body);
        }
    }
    std::sort(visible_tiles, visible_tiles + num_visible, tile_depth_less);
    // Opens the first block; draw_sprite closes and reopens it whenever texture or blend mode
    // changes, and the last one is closed below.
    glBegin(GL_QUADS);
    for (unsigned int i = 0; i < num_visible; i++)
        draw_tile(cam, tile_of(visible_tiles[i]));
    glEnd();
}

static void draw_shape(const Shape* s)
{
    glPushMatrix();
    glTranslatef(rounded(s->body->pos.x), rounded(s->body->pos.y), 0.0f);
    // Shapes flagged in the last collision pass show half-transparent red instead of their own
    // colour.
    if (s->flags & SHAPE_FLAG_INTERSECT)
        glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
    else
        set_packed_color(s->color);
    glBegin(GL_LINE_LOOP);
    switch (s->shape_type) {
    case SHAPE_CIRCLE: {
        const Circle& c = s->shape.circle;
        // The vertex count grows with the logarithm of the radius: radius 20 gives 5 × ln 20 ≈
        // 14.98, so 14 segments, and a radius of 1 gives 0, raised to 3. The loop runs to i == n,
        // repeating the first vertex.
        int n = static_cast<int>(5.0 * log(static_cast<double>(c.radius)));
        if (n < 3)
            n = 3;
        for (int i = 0; i <= n; i++) {
            double a = 2 * M_PI * i / n;
            glVertex2d(cos(a) * c.radius + c.offset.x, sin(a) * c.radius + c.offset.y);
        }
        break;
    }
    case SHAPE_RECTANGLE: {
        const BB& r = s->shape.rect;
        // Rectangle corners are relative to the body, whose rounded position the translation above
        // adds.
        glVertex2i(r.l, r.t);
        glVertex2i(r.l, r.b);
        glVertex2i(r.r, r.b);
        glVertex2i(r.r, r.t);
        break;
    }
    default:
        fatal_error("Unknown shape type (%i).", s->shape_type);
    }
    glEnd();
    glPopMatrix();
}

static void draw_visible_shapes(World* world, const BB* visible_area)
{
    static QTreeObject* shapes[VISIBLE_SHAPES_MAX];
    unsigned int n = 0;
    // A nonzero return means more than 5000 shapes matched.
    if (qtree_lookup(&world->shape_tree, visible_area, shapes, VISIBLE_SHAPES_MAX, &n))
        fatal_error("Too many visible shapes.");
    glLineWidth(2.0f);
    for (unsigned int i = 0; i < n; i++)
        draw_shape(static_cast<Shape*>(shapes[i]->ptr));
}

static void draw_point(vect_f p)
{
    glPointSize(5.0f);
    glColor3f(1.0f, 0.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex2d(p.x, p.y);
    glEnd();
}

static void draw_qtree_node(const QTreeNode* node)
{
    glBegin(GL_LINE_LOOP);
    glVertex2i(node->bb.l, node->bb.t);
    glVertex2i(node->bb.l, node->bb.b);
    glVertex2i(node->bb.r, node->bb.b);
    glVertex2i(node->bb.r, node->bb.t);
    glEnd();
    for (const QTreeNode* kid : node->kids)
        if (kid)
            draw_qtree_node(kid);
}

static void draw_qtree(const QTree* tree)
{
    ASSERT(tree->root != nullptr);
    glColor3f(0.8f, 0.6f, 0.4f);
    glLineWidth(2.0f);
    draw_qtree_node(tree->root);
}

static void draw_axes()
{
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glColor3f(0.3f, 0.0f, 0.0f);
    // Each axis spans ±100 units around the origin, with ticks at ±50: dark red for x, dark green
    // for y.
    glVertex2i(-100, 0), glVertex2i(100, 0);
    glVertex2i(-50, -5), glVertex2i(-50, 5);
    glVertex2i(50, -5), glVertex2i(50, 5);
    glColor3f(0.0f, 0.3f, 0.0f);
    glVertex2i(0, -100), glVertex2i(0, 100);
    glVertex2i(-5, -50), glVertex2i(5, -50);
    glVertex2i(-5, 50), glVertex2i(5, 50);
    glEnd();
}

static void draw_debug(Camera* cam, World* world, const BB* visible_area)
{
    // With no overlay on, the view matrix is never loaded and texturing stays on.
    if (!drawShapes && !drawTileTree && !drawShapeTree)
        return;
    Matrix view;
    cam_view(cam, &view);
    // Overlays use the camera's view matrix, with the camera's position left unrounded, unlike the
    // per-vertex offset that tiles use.
    glLoadMatrixf(view.val);
    glDisable(GL_TEXTURE_2D);
    if (drawShapes) {
        draw_axes();
        if (visible_area)
            draw_visible_shapes(world, visible_area);
        for (Body* b = world->bodies; b; b = b->next)
            draw_point(b->pos);
        draw_point(world->static_body.pos);
    }
    if (drawTileTree)
        draw_qtree(&world->tile_tree);
    if (drawShapeTree)
        draw_qtree(&world->shape_tree);
    glEnable(GL_TEXTURE_2D);
}

void draw(Camera* cam)
{
    World* world = cam->body.world;
    ASSERT(world != nullptr);
    const BB& vp = cam->viewport;
    // The viewport's t is its top edge counted from the top of the screen, as for the
    // mouse position; GL counts from the bottom.
    glViewport(vp.l, static_cast<GLint>(config.screen_height) - vp.b, vp.r - vp.l, vp.b - vp.t);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    vect_i vis = cam_visible_size(cam);
    // The halves are integer divisions: a visible width of 801 gives hw 400, so the area is one
    // pixel narrower than the view.
    int hw = vis.x / 2, hh = vis.y / 2;
    // The projection then spans twice the visible size, so what lies just outside the camera's
    // view shows around it.
    if (outsideView)
        glOrtho(-vis.x, vis.x, -vis.y, vis.y, 0, 1);
    else
        glOrtho(-hw, hw, -hh, hh, 0, 1);
    glMatrixMode(GL_MODELVIEW);

    int cx = round_coord(cam->body.pos.x), cy = round_coord(cam->body.pos.y);
    BB area = {cx - hw, cy - hh, cx + hw, cy + hh};
    // A view narrower than two pixels sees nothing of the world; its own tiles still draw.
    const BB* visible_area = bb_valid(area) ? &area : nullptr;

    // A background with zero alpha is skipped.
    if (world->bg_color[3] > 0)
        draw_quad(cam, area, world->bg_color);
    draw_visible_tiles(cam, world, visible_area);
    draw_debug(cam, world, visible_area);
    // Resets the modelview, which the debug overlays may have set to the view matrix.
    glLoadIdentity();
}
