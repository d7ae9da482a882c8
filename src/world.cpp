// Worlds and their fixed step: timers, step functions, collisions, after-step functions.
//
// A step works on an iteration list of the bodies taking part, built at its start: awake
// bodies, and sleeping bodies near one of the world's cameras. Bodies created during the
// step are not in it; a body destroyed during the step is blanked in it (world_remove_body),
// so the rest of the step skips it. The list is one global array, grown as needed: steps
// never nest, because scripts cannot step a world.
#include "world.h"

#include <cstdlib>
#include <cstring>

#include "app.h"
#include "callback.h"
#include "kelvara.h"
#include "log.h"
#include "mem.h"

// Slots for every world the frame loop runs; worlds_step_frame and worlds_settle skip null slots,
// and worlds_settle nulls a slot once it frees that slot's dying world.
World* worlds[WORLDS_MAX];
// Size of the iteration list when build_iteration_list last finished. Blanking entries later in
// the step does not lower it, because blanked entries stay in the list as nulls.
unsigned int iter_body_count;

// The iteration list. Its capacity only grows, and num_iter_bodies counts the current step's
// entries, blanked ones included.
static Body** iter_bodies;
static unsigned int iter_capacity;
static unsigned int num_iter_bodies;

// Zeroes the whole World first, so every list, timer slot, group table, parallax slot and
// collision handler starts empty. The first step is due at once, because next_step_time is the
// current game_time.
static void world_init(World* world, const char* name, unsigned int step_ms, unsigned int tree_depth)
{
    ASSERT(strlen(name) < WORLD_NAME_LENGTH);
    ASSERT(step_ms > 0 && step_ms < 1000);
    ASSERT(tree_depth >= 1 && tree_depth <= QTREE_LEVELS_MAX);
    memset(world, 0, sizeof *world);
    world->objtype = OBJTYPE_WORLD;
    strcpy(world->name, name);
    world->next_step_time = game_time;
    world->step_ms = step_ms;
    // For example, step_ms 20 gives 0.02 s, and world_time multiplies this by the number of steps
    // taken.
    world->step_sec = step_ms / 1000.0;
    world->virgin = 1;
    // Ids start at 1, so world_get_group never hands out 0.
    world->next_group_id = 1;
    qtree_init(&world->tile_tree, tree_depth);
    qtree_init(&world->shape_tree, tree_depth);
    // world_add_body and world_remove_body ignore static bodies, so this body never joins
    // world->bodies and is stepped on its own in every pass.
    body_init(&world->static_body, world, vect_f_zero, BODY_FLAG_STATIC);
}

World* world_new(const char* name, unsigned int step_ms, unsigned int tree_depth)
{
    World* world = mp_new<World>(&mp_world);
    log_msg("Create world '%s' (%p).", name, static_cast<void*>(world));
    world_init(world, name, step_ms, tree_depth);
    return world;
}

// Empties the world but leaves it usable: the static body and both trees stay, and group ids start
// again at 1.
void world_clear(World* world)
{
    for (Parallax*& px : world->px_planes) {
        if (px) {
            parallax_free(px);
            px = nullptr;
        }
    }
    // Frees the head until the list is empty, so the loop ends only because body_free takes the
    // body off world->bodies; the same holds for the tile and shape loops below.
    while (world->bodies)
        body_free(world->bodies);
    while (world->static_body.tiles)
        tile_free(world->static_body.tiles);
    while (world->static_body.shapes)
        shape_free(world->static_body.shapes);
    // A func_id of 0 marks a free timer slot, so this frees all five.
    memset(world->timers, 0, sizeof world->timers);
    for (Camera*& cam : cameras) {
        if (cam && cam->body.world == world) {
            // Also clears the camera's global slot, so later passes over cameras do not reach the
            // freed camera.
            cam_free(cam);
            cam = nullptr;
        }
    }
    Group *g, *tmp;
    HASH_ITER(hh, world->groups, g, tmp) {
        HASH_DEL(world->groups, g);
        mp_free(&mp_group, g);
    }
    world->next_group_id = 1;
    // A zero func_id in collision_map means no handler for that pair of group ids.
    memset(world->collision_map, 0, sizeof world->collision_map);
}

// Clears the world, destroys its static body and trees, zeroes the memory and returns it to the
// pool; the pointer is dead afterwards.
void world_free(World* world)
{
    log_msg("Destroy world '%s' (%p).", world->name, static_cast<void*>(world));
    world->killme = 1;
    world_clear(world);
    body_destroy(&world->static_body);
    qtree_destroy(&world->tile_tree);
    qtree_destroy(&world->shape_tree);
    memset(world, 0, sizeof *world);
    mp_free(&mp_world, world);
}

void world_add_body(World* world, Body* body)
{
    if (!(body->flags & BODY_FLAG_STATIC))
        list_append(&world->bodies, body);
}

void world_remove_body(World* world, Body* body)
{
    if (body->flags & BODY_FLAG_STATIC)
        return;
    ASSERT(world->bodies != nullptr);
    list_remove(&world->bodies, body);
    // Scans the whole list, so every copy of the body is blanked, at a cost linear in the list
    // size.
    for (unsigned int i = 0; i < num_iter_bodies; i++)
        if (iter_bodies[i] == body)
            iter_bodies[i] = nullptr;
}

// Takes the lowest slot whose func_id is 0. `when` is compared in run_timers against world_time,
// in seconds. When all WORLD_TIMERS_MAX slots are busy, the assertion fires and null is returned.
Timer* world_add_timer(World* world, double when, unsigned int func_id)
{
    ASSERT(when >= 0 && func_id > 0);
    for (int i = 0; i < WORLD_TIMERS_MAX; i++) {
        Timer* t = &world->timers[i];
        if (t->func_id == 0) {
            *t = Timer{OBJTYPE_TIMER, when, static_cast<int>(func_id), world, i};
            return t;
        }
    }
    ASSERT(!"a free world timer slot");
    return nullptr;
}

Group* world_get_group(World* world, const char* name, GroupStatus* status)
{
    Group* g = nullptr;
    *status = GROUP_OK;
    // A name of WORLD_GROUPNAME_LENGTH characters or more fails before the lookup, because it
    // would not fit in Group::name.
    if (strlen(name) >= WORLD_GROUPNAME_LENGTH) {
        *status = GROUP_NAME_TOO_LONG;
        return nullptr;
    }
    HASH_FIND_STR(world->groups, name, g);
    if (g)
        return g;
    // next_group_id starts at 1 and must stay below 200, so ids run from 1 to 199 and the 200th
    // new name fails; a name that already exists is still found.
    if (world->next_group_id >= WORLD_HANDLERS_MAX) {
        *status = GROUP_TOO_MANY;
        return nullptr;
    }
    g = mp_new<Group>(&mp_group);
    strcpy(g->name, name);
    g->id = world->next_group_id++;
    HASH_ADD_STR(world->groups, name, g);
    return g;
}

Body* const* world_iter_bodies(unsigned int* count)
{
    *count = num_iter_bodies;
    // The pointer stays valid only until the next growth in iter_append, which may move the array.
    return iter_bodies;
}

// A camera's position with half-extents 1.5 times its size; sleeping bodies inside this box join
// the step.
struct CameraRange {
    vect_f pos;
    int rx, ry;
};

static void iter_append(Body* body)
{
    if (num_iter_bodies == iter_capacity) {
        // The first growth allocates 1000 entries, and each later growth doubles: 1000, 2000,
        // 4000.
        iter_capacity = iter_capacity ? iter_capacity * 2 : 1000;
        mem_realloc(&iter_bodies, iter_capacity * sizeof(Body*), "Body iteration list");
    }
    iter_bodies[num_iter_bodies++] = body;
}

// Awake bodies always join. A sleeping body joins when it lies strictly inside any camera range of
// this world. For an 800x480 camera at (0,0) the ranges are 1200 and 720, so a sleeper at
// (1199,719) joins but one at (1200,0) does not. Entries keep the order of world->bodies.
static void build_iteration_list(World* world)
{
    CameraRange ranges[CAMERAS_MAX];
    int num_ranges = 0;
    for (Camera* cam : cameras) {
        if (cam && cam->body.world == world)
            ranges[num_ranges++] = {cam->body.pos, trunc_coord(cam->size.x * 1.5),
                                    trunc_coord(cam->size.y * 1.5)};
    }
    num_iter_bodies = 0;
    for (Body* b = world->bodies; b; b = b->next) {
        bool take = !(b->flags & BODY_FLAG_SLEEP);
        for (int i = 0; i < num_ranges && !take; i++) {
            int dx = trunc_coord(b->pos.x - ranges[i].pos.x);
            int dy = trunc_coord(b->pos.y - ranges[i].pos.y);
            take = abs(dx) < ranges[i].rx && abs(dy) < ranges[i].ry;
        }
        if (take)
            iter_append(b);
    }
    iter_body_count = num_iter_bodies;
}

// prevframe_pos is taken only on a frame's first step, so it keeps the position at the start of
// the frame; prevstep_pos is taken on every step.
static void save_prev_pos(Body* b, int first_step)
{
    if (first_step)
        b->prevframe_pos = b->pos;
    b->prevstep_pos = b->pos;
}

static void save_prev_body_positions(World* world, int first_step)
{
    // The static body is not saved here; the assertion checks that it has not moved since its
    // prevstep_pos.
    ASSERT(vect_f_equal(world->static_body.prevstep_pos, world->static_body.pos));
    for (unsigned int i = 0; i < num_iter_bodies; i++) {
        // No script has run yet in this step, so no entry can have been blanked.
        ASSERT(iter_bodies[i] != nullptr);
        save_prev_pos(iter_bodies[i], first_step);
    }
    for (Camera* cam : cameras)
        if (cam && cam->body.world == world)
            save_prev_pos(&cam->body, first_step);
    for (Parallax* px : world->px_planes)
        if (px)
            save_prev_pos(&px->body, first_step);
}

// Runs world timers first, then body timers in this order: static body, listed bodies, parallax
// planes, cameras.
static void run_timers(World* world, lua_State* L)
{
    double now = world_time(world);
    for (Timer& t : world->timers) {
        if (t.func_id != 0 && t.when <= now) {
            int func_id = t.func_id;
            // Frees the slot before the call, so the script can reuse it without the timer firing
            // twice. The loop then goes on to later slots, so a timer that the script adds already
            // due in a later slot fires in this same pass.
            t.func_id = 0;
            call_world_timer(L, func_id);
        }
    }
    body_run_timers(&world->static_body, L);
    for (unsigned int i = 0; i < num_iter_bodies; i++)
        if (iter_bodies[i])
            body_run_timers(iter_bodies[i], L);
    for (Parallax* px : world->px_planes)
        if (px)
            body_run_timers(&px->body, L);
    for (Camera* cam : cameras)
        if (cam && cam->body.world == world)
            body_run_timers(&cam->body, L);
}

// Steps 5 and 7 of a world step: the same bodies in the same order, with the object
// each call hands to the script.
static void step_bodies(World* world, lua_State* L, bool after)
{
    // Static body first; each call gets the object that owns the body (the parallax plane or
    // camera, not its inner body).
    void (*fn)(Body*, lua_State*, void*) = after ? body_afterstep : body_step;
    fn(&world->static_body, L, &world->static_body);
    for (unsigned int i = 0; i < num_iter_bodies; i++)
        if (iter_bodies[i])
            fn(iter_bodies[i], L, iter_bodies[i]);
    for (Parallax* px : world->px_planes)
        if (px)
            fn(&px->body, L, px);
    for (Camera* cam : cameras)
        if (cam && cam->body.world == world)
            fn(&cam->body, L, cam);
}

// The list is built before positions are saved, so exactly the stepped bodies get saved positions.
// step rises last, so world_time reads the step's start time throughout.
void world_step(World* world, lua_State* L, int first_step)
{
    ASSERT(!world->killme);
    build_iteration_list(world);
    save_prev_body_positions(world, first_step);
    run_timers(world, L);
    step_bodies(world, L, false);
    resolve_collisions(world, L);
    step_bodies(world, L, true);
    world->step++;
}

// Catches up one step per due step_ms. With step_ms 20, next_step_time 0 and game_time 50, steps
// run at 0, 20 and 40, and next_step_time ends at 60.
void worlds_step_frame(lua_State* L, void (*between_steps)())
{
    for (World* world : worlds) {
        if (!world || world->killme)
            continue;
        int steps_per_frame = 0;
        while (world->next_step_time <= game_time) {
            world->next_step_time += world->step_ms;
            if (world->paused)
                continue; // keeps its schedule in step with the game clock
            // Only the first step taken in this frame saves prevframe_pos.
            world_step(world, L, steps_per_frame == 0);
            steps_per_frame++;
            world->virgin = 0;
            between_steps();
            // A world killed by a script takes no more steps this frame; worlds_settle frees it.
            if (world->killme)
                break;
        }
    }
}

// The settling step leaves next_step_time alone. A world that was paused since it was created
// still gets this single step.
void worlds_settle(lua_State* L)
{
    for (World*& world : worlds) {
        if (!world)
            continue;
        if (world->killme) {
            world_free(world);
            world = nullptr;
        } else if (world->virgin) {
            world_step(world, L, 1);
            world->virgin = 0;
        }
    }
}

