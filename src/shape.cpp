// Shapes: collision rectangles and circles on bodies, filed in their world's shape tree.
#include <cstdint>
#include <cstring>

#include "common.h"
#include "log.h"
#include "mem.h"
#include "physics.h"
#include "world.h"

// go.ptr points back at the shape, so a tree lookup leads from the record to its shape.
void shape_init(Shape* s)
{
    ASSERT(s != nullptr);
    memset(s, 0, sizeof *s);
    s->objtype = OBJTYPE_SHAPE;
    qtree_obj_init(&s->go, s);
}

Shape* shape_new()
{
    Shape* s = mp_new<Shape>(&mp_shape);
    shape_init(s);
    return s;
}

void shape_destroy(Shape* s)
{
    // Needs body and world to reach the tree.
    ASSERT(s->shape_type != 0 && s->body != nullptr && s->body->objtype == OBJTYPE_BODY);
    if (s->go.stored)
        qtree_remove(&s->body->world->shape_tree, &s->go);
    // List membership is judged by the link pointers being set.
    if (s->prev || s->next)
        list_remove(&s->body->shapes, s);
    memset(s, 0, sizeof *s);
}

void shape_free(Shape* s)
{
    shape_destroy(s);
    mp_free(&mp_shape, s);
}

// Boxes are built in 64 bits from the rounded body position and then clamped. For a circle of
// radius 3 at offset (1,1) on a body at (10,0), the corner is (8,-2) and the side is 6.
BB shape_box(const Shape* s, vect_f body_pos)
{
    int64_t px = round_coord(body_pos.x);
    int64_t py = round_coord(body_pos.y);
    switch (s->shape_type) {
    case SHAPE_RECTANGLE: {
        const BB& r = s->shape.rect;
        return bb_clamped(px + r.l, py + r.b, int64_t{r.r} - r.l, int64_t{r.t} - r.b);
    }
    case SHAPE_CIRCLE: {
        int64_t r = s->shape.circle.radius;
        return bb_clamped(px + s->shape.circle.offset.x - r, py + s->shape.circle.offset.y - r,
                        2 * r, 2 * r);
    }
    default:
        fatal_error("Invalid shape type (%i).", s->shape_type);
    }
}

// The shape must already be stored, since qtree_update asserts it.
void shape_update_tree(Shape* s)
{
    s->go.bb = shape_box(s, s->body->pos);
    qtree_update(&s->body->world->shape_tree, &s->go);
}
