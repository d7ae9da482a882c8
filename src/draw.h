// Drawing a camera's view of its world: tiles by depth, background and debug overlays.
#pragma once

struct Camera;
struct QTreeObject;

// The GL texture and blend mode that tile drawing last set; the texture cache and the
// framebuffer pass keep them true when they change either behind drawing's back.
extern unsigned int bound_texture;
extern unsigned int blend_func;

void draw(Camera* camera);
// Depth order of two gathered tiles: smaller depth first (a depth that is not a number
// after every number), then the smaller texture id, then the lower address.
bool tile_depth_less(const QTreeObject* a, const QTreeObject* b);
