// Cameras: a position, a size, a zoom and a viewport, in two global slots.
#include <cmath>
#include <cstring>

#include "common.h"
#include "kelvara.h"
#include "matrix.h"
#include "mem.h"
#include "world.h"

void cam_init(Camera* cam, World* world, vect_i size, BB viewport)
{
    ASSERT(cam != nullptr && world != nullptr);
    ASSERT(size.x > 0 && size.y > 0);
    ASSERT(viewport.r - viewport.l > 0 && viewport.b - viewport.t > 0);
    memset(cam, 0, sizeof *cam);
    cam->objtype = OBJTYPE_CAMERA;
    body_init(&cam->body, world, vect_f_zero, BODY_FLAG_STATIC);
    cam->size = size;
    cam->zoom = 1.0f;
    cam->viewport = viewport;
}

Camera* cam_new(World* world, vect_i size, BB viewport)
{
    Camera* cam = mp_new<Camera>(&mp_camera);
    cam_init(cam, world, size, viewport);
    return cam;
}

void cam_destroy(Camera* cam)
{
    body_destroy(&cam->body);
    memset(cam, 0, sizeof *cam);
}

void cam_free(Camera* cam)
{
    cam_destroy(cam);
    mp_free(&mp_camera, cam);
}

vect_f cam_half_extent(const Camera* cam)
{
    return {cam->size.x / (cam->zoom * 2.0f), cam->size.y / (cam->zoom * 2.0f)};
}

// A large camera at a small zoom can see more than an int holds; such views saturate.
static int round_extent(float v)
{
    return v >= 2147483520.0f ? 2147483520 : static_cast<int>(roundf(v));
}

vect_i cam_visible_size(const Camera* cam)
{
    return {round_extent(cam->size.x / cam->zoom), round_extent(cam->size.y / cam->zoom)};
}

// Holds one axis of the view inside [lo, hi]; the low edge wins when the box is narrower.
static double clamp_axis(double v, int lo, int hi, float half)
{
    float x = static_cast<float>(v);
    if (lo > x - half)
        return lo + half;
    if (x + half > hi)
        return hi - half;
    return v;
}

void cam_set_pos(Camera* cam, vect_f pos)
{
    cam->body.pos = pos;
    const BB& box = cam->box;
    if (box.l >= box.r || box.b >= box.t)
        return;
    float hw = cam->size.x / (cam->zoom * 2.0f);
    float hh = cam->size.y / (cam->zoom * 2.0f);
    cam->body.pos.x = clamp_axis(pos.x, box.l, box.r, hw);
    cam->body.pos.y = clamp_axis(pos.y, box.b, box.t, hh);
}

void cam_view(const Camera* cam, Matrix* m)
{
    float v[3] = {-static_cast<float>(cam->body.pos.x), -static_cast<float>(cam->body.pos.y), 0.0f};
    m_set_translate(m, v);
}

Camera* cam_next(const Camera* cam)
{
    int start = 0;
    if (cam) {
        for (int i = 0; i < CAMERAS_MAX; i++)
            if (cameras[i] == cam)
                start = i + 1;
    }
    for (int k = 0; k < CAMERAS_MAX; k++) {
        Camera* c = cameras[(start + k) % CAMERAS_MAX];
        if (c)
            return c;
    }
    return nullptr;
}
