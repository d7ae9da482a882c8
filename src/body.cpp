// Bodies: position, velocity and gravity, their tiles, shapes, timers and step functions.
#include <cmath>
#include <cstring>

#include "callback.h"
#include "common.h"
#include "kelvara.h"
#include "mem.h"
#include "physics.h"
#include "world.h"

// The memset zeroes every field not set here: no parent, children, tiles, shapes, timers or step
// functions. Both previous positions equal pos, so body_delta_pos returns (0, 0) until the body
// moves.
void body_init(Body* body, World* world, vect_f pos, unsigned int flags)
{
    ASSERT(body != nullptr && world != nullptr);
    memset(body, 0, sizeof *body);
    body->objtype = OBJTYPE_BODY;
    body->world = world;
    body->pos = pos;
    body->prevstep_pos = pos;
    body->prevframe_pos = pos;
    body->flags = flags;
    world_add_body(world, body);
}

Body* body_new(World* world, vect_f pos, unsigned int flags)
{
    Body* body = mp_new<Body>(&mp_body);
    body_init(body, world, pos, flags);
    return body;
}

// Empties the parent's slot for the child, leaving a gap that a later body_link can reuse. A body
// without a parent is left as it is.
void body_unlink(Body* child)
{
    Body* parent = child->parent;
    if (!parent)
        return;
    for (Body*& c : parent->children) {
        if (c == child) {
            c = nullptr;
            break;
        }
    }
    child->parent = nullptr;
}

// Returns 1 when the child is linked, including when it is already linked to this parent. Returns
// 0 when the parent has no empty slot, and the child's old link then stays.
int body_link(Body* child, Body* parent)
{
    if (child->parent == parent)
        return 1;
    Body** free_entry = nullptr;
    for (Body*& c : parent->children) {
        if (!c) {
            free_entry = &c;
            break;
        }
        ASSERT(c != child);
    }
    if (!free_entry)
        return 0;
    // A child has one parent: relinking leaves the old parent's list first.
    body_unlink(child);
    *free_entry = child;
    child->parent = parent;
    return 1;
}

// Order: leave the parent, orphan the children, free tiles and shapes, then leave the world. The
// loops end only because each free takes the head off the body's list.
void body_destroy(Body* body)
{
    ASSERT(body != nullptr && body->world != nullptr);
    body_unlink(body);
    for (Body* child : body->children)
        if (child)
            child->parent = nullptr;
    while (body->tiles)
        tile_free(body->tiles);
    while (body->shapes)
        shape_free(body->shapes);
    world_remove_body(body->world, body);
    // The zeroed memory is what body_free returns to the pool.
    memset(body, 0, sizeof *body);
}

void body_free(Body* body)
{
    body_destroy(body);
    mp_free(&mp_body, body);
}

// Bodies with cPhys integrate semi-implicitly: first the velocity, then the position with the new
// velocity. With gravity (0, -10), dt 0.1 and zero velocity, the velocity becomes (0, -1) and the
// body moves by (0, -0.1). Other bodies run their step function, where id 0 means none.
void body_step(Body* body, lua_State* L, void* script_ptr)
{
    if (body->cPhys) {
        double dt = body->world->step_sec;
        body->vel = vect_f_add(body->vel, vect_f_scale(body->gravity, dt));
        body_set_pos(body, vect_f_add(body->pos, vect_f_scale(body->vel, dt)));
        return;
    }
    ASSERT(body->step_func_id >= 0);
    if (body->step_func_id)
        call_step_func(L, body->step_func_id, body->world, script_ptr);
}

void body_afterstep(Body* body, lua_State* L, void* script_ptr)
{
    ASSERT(body->afterstep_func_id >= 0);
    if (body->afterstep_func_id)
        call_step_func(L, body->afterstep_func_id, body->world, script_ptr);
}

void body_set_pos(Body* body, vect_f pos)
{
    // Skipping an unchanged position saves every tree update.
    if (body->pos.x == pos.x && body->pos.y == pos.y)
        return;
    body->pos = pos;
    for (Tile* t = body->tiles; t; t = t->next)
        if (t->go.stored && t->sprite_list && t->sprite_list->num_frames > 0)
            tile_update_tree(t);
    for (Shape* s = body->shapes; s; s = s->next)
        shape_update_tree(s);
}

// Each position is rounded before subtracting, so the result counts whole pixels. An x going from
// 1.4 to 1.6 gives 2 − 1 = 1.
vect_i body_delta_pos(const Body* body)
{
    return {round_int(round(body->pos.x) - round(body->prevstep_pos.x)),
            round_int(round(body->pos.y) - round(body->prevstep_pos.y))};
}

// Takes the first slot whose func_id is 0 and records its index in the timer.
Timer* body_add_timer(Body* body, double when, int func_id)
{
    ASSERT(when >= 0 && func_id > 0);
    for (int i = 0; i < BODY_TIMERS_MAX; i++) {
        Timer* t = &body->timers[i];
        if (t->func_id == 0) {
            *t = Timer{OBJTYPE_TIMER, when, func_id, body, i};
            return t;
        }
    }
    ASSERT(!"a free body timer slot");
    return nullptr;
}

void body_run_timers(Body* body, lua_State* L)
{
    double now = world_time(body->world);
    // Collect first: a timer armed by one of these calls fires at a later step at the earliest.
    int due[BODY_TIMERS_MAX];
    int num_due = 0;
    for (Timer& t : body->timers) {
        if (t.func_id != 0 && t.when <= now) {
            due[num_due++] = t.func_id;
            // The slot is freed before any call runs, so a call may re-arm it.
            memset(&t, 0, sizeof t);
        }
    }
    for (int i = 0; i < num_due; i++)
        call_body_timer(L, due[i]);
}
