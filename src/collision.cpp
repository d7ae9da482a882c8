// The collision pass of a world step.
//
// Every shape of a body taking part in the step looks around itself in the shape tree and
// records each pair whose groups have a handler, from both directions. The records are
// sorted by priority, then by shape addresses, so the copies of one ordered pair end up
// next to each other and only the first is dispatched. Handlers may move, create and
// destroy anything, even the world: a record is re-checked against the live shapes right
// before its call, and tested against the boxes as they are at that moment.
#include <algorithm>
#include <cstdint>

#include "callback.h"
#include "common.h"
#include "kelvara.h"
#include "log.h"
#include "mem.h"
#include "world.h"

constexpr unsigned int COLLISION_CANDIDATES_MAX = 500;
constexpr int COLLISION_SEARCH_MARGIN = 5;

struct Collision {
    unsigned int func_id;
    int priority;
    Shape* shape_A;
    Shape* shape_B;
    uint32_t group_A;
    uint32_t group_B;
};

// Grown on demand and kept: a pass never runs inside another one.
static Collision* records;
static unsigned int num_records, records_capacity;

static void add_record(const Handler& h, Shape* a, Shape* b)
{
    ASSERT(h.func_id != 0);
    if (num_records == records_capacity) {
        records_capacity = records_capacity ? records_capacity * 2 : 2000;
        mem_realloc(&records, records_capacity * sizeof(Collision), "Collision records");
    }
    records[num_records++] = {h.func_id, h.priority, a, b, a->group, b->group};
}

static void unset_intersect_flag(Body* body)
{
    for (Shape* s = body->shapes; s; s = s->next)
        s->flags &= ~SHAPE_FLAG_INTERSECT;
}

static void handle_shape_collisions(World* world, Shape* s)
{
    static QTreeObject* candidates[COLLISION_CANDIDATES_MAX];
    BB query = s->go.bb;
    query.l -= COLLISION_SEARCH_MARGIN;
    query.b -= COLLISION_SEARCH_MARGIN;
    query.r += COLLISION_SEARCH_MARGIN;
    query.t += COLLISION_SEARCH_MARGIN;
    unsigned int n = 0;
    if (qtree_lookup(&world->shape_tree, &query, candidates, COLLISION_CANDIDATES_MAX, &n))
        fatal_error("Too many shapes considered for collision.");
    unsigned int gs = s->group;
    for (unsigned int i = 0; i < n; i++) {
        Shape* c = static_cast<Shape*>(candidates[i]->ptr);
        ASSERT(c->objtype == OBJTYPE_SHAPE && c->group != 0);
        if (c->body == s->body)
            continue;
        unsigned int gc = c->group;
        if (world->collision_map[gs][gc].func_id)
            add_record(world->collision_map[gs][gc], s, c);
        if (world->collision_map[gc][gs].func_id)
            add_record(world->collision_map[gc][gs], c, s);
    }
}

// Higher priority first, then higher addresses: a strict weak order for any records.
static bool collision_priority_cmp(const Collision& x, const Collision& y)
{
    if (x.priority != y.priority)
        return x.priority > y.priority;
    uintptr_t xa = reinterpret_cast<uintptr_t>(x.shape_A), ya = reinterpret_cast<uintptr_t>(y.shape_A);
    if (xa != ya)
        return xa > ya;
    return reinterpret_cast<uintptr_t>(x.shape_B) > reinterpret_cast<uintptr_t>(y.shape_B);
}

static bool still_valid(const World* world, const Collision& c)
{
    return c.shape_A->objtype == OBJTYPE_SHAPE && c.shape_B->objtype == OBJTYPE_SHAPE &&
           c.shape_A->body->world == world && c.shape_B->body->world == world &&
           c.shape_A->group == c.group_A && c.shape_B->group == c.group_B;
}

static void invoke_collision_handler(World* world, lua_State* L, const Collision& c)
{
    BB resolve;
    if (!bb_intersect_resolve(&c.shape_B->go.bb, &c.shape_A->go.bb, &resolve))
        return;
    c.shape_A->flags |= SHAPE_FLAG_INTERSECT;
    c.shape_B->flags |= SHAPE_FLAG_INTERSECT;
    call_collision(L, static_cast<int>(c.func_id), world, c.shape_A, c.shape_B, resolve);
}

void resolve_collisions(World* world, lua_State* L)
{
    unsigned int num_bodies = 0;
    Body* const* bodies = world_iter_bodies(&num_bodies);

    unset_intersect_flag(&world->static_body);
    for (Camera* cam : cameras)
        if (cam && cam->body.world == world)
            unset_intersect_flag(&cam->body);
    for (Parallax* px : world->px_planes)
        if (px)
            unset_intersect_flag(&px->body);
    for (unsigned int i = 0; i < num_bodies; i++)
        if (bodies[i])
            unset_intersect_flag(bodies[i]);

    num_records = 0;
    for (unsigned int i = 0; i < num_bodies; i++)
        if (bodies[i])
            for (Shape* s = bodies[i]->shapes; s; s = s->next)
                handle_shape_collisions(world, s);
    std::sort(records, records + num_records, collision_priority_cmp);

    const Shape* prev_A = nullptr;
    const Shape* prev_B = nullptr;
    // Handlers cannot add records: the count is fixed once the search is done.
    for (unsigned int i = 0, n = num_records; i < n; i++) {
        const Collision c = records[i];
        if (c.shape_A == prev_A && c.shape_B == prev_B)
            continue;
        if (!still_valid(world, c))
            continue;
        prev_A = c.shape_A;
        prev_B = c.shape_B;
        invoke_collision_handler(world, L, c);
    }
}
