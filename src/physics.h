// Bodies, shapes and timers: the simulated objects of a world.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "qtree.h"

struct lua_State;
struct World;
struct Tile;
struct Shape;

constexpr int BODY_TIMERS_MAX = 10;
constexpr int BODY_CHILDREN_MAX = 100;
constexpr unsigned int BODY_FLAG_STATIC = 1; // not in the world's list; stepped directly
constexpr unsigned int BODY_FLAG_SLEEP = 2;  // steps only near a camera of its world

// A one-shot timer slot of a body or a world; func_id 0 marks a free slot.
struct Timer {
    int objtype;
    double when;   // world time (s) from which it may fire
    int func_id;
    void* owner;   // the Body or World holding the slot
    int id;        // index of the slot in the owner's array
};

struct Body {
    int objtype;
    World* world;
    vect_f pos;
    int cPhys;            // 1: moves by integration, its step function is skipped
    vect_f vel;
    vect_f gravity;
    vect_f prevstep_pos;  // position at the start of the current world step
    vect_f prevframe_pos; // position at the start of the first step of this frame
    unsigned int flags;
    Tile* tiles;
    Shape* shapes;
    Body* parent;
    Body* children[BODY_CHILDREN_MAX];
    int step_func_id;
    int afterstep_func_id;
    Timer timers[BODY_TIMERS_MAX];
    Body* prev;
    Body* next;
};

void body_init(Body* body, World* world, vect_f pos, unsigned int flags);
Body* body_new(World* world, vect_f pos, unsigned int flags);
void body_destroy(Body* body);
void body_free(Body* body);
void body_step(Body* body, lua_State* L, void* script_ptr);
void body_afterstep(Body* body, lua_State* L, void* script_ptr);
void body_set_pos(Body* body, vect_f pos);
// Whole units moved since the start of the last step: rounded first, then subtracted, so
// 1.4 to 1.6 counts as one unit.
vect_i body_delta_pos(const Body* body);
Timer* body_add_timer(Body* body, double when, int func_id);
void body_run_timers(Body* body, lua_State* L);
// Makes `child` the child of `parent`, leaving any earlier parent; 0 when `parent` is full.
int body_link(Body* child, Body* parent);
void body_unlink(Body* child);

constexpr int SHAPE_CIRCLE = 1;
constexpr int SHAPE_RECTANGLE = 2;
constexpr unsigned int SHAPE_FLAG_INTERSECT = 1;

struct Shape {
    int objtype;
    Body* body;
    int shape_type;
    union {
        BB rect;
        Circle circle;
    } shape;              // relative to the body's position
    uint32_t color;
    unsigned int flags;
    unsigned int group;
    QTreeObject go;       // box in world coordinates, filed in the shape tree
    Shape* prev;
    Shape* next;
};

Shape* shape_new();
void shape_init(Shape* s);
void shape_destroy(Shape* s);
void shape_free(Shape* s);
// The world box of a shape on a body at the given position.
BB shape_box(const Shape* s, vect_f body_pos);
void shape_update_tree(Shape* s);

// The doubly linked lists of bodies, tiles and shapes: appended at the end, the head's
// prev pointing to the last element.
template <typename T> void list_append(T** head, T* item)
{
    item->next = nullptr;
    if (!*head) {
        item->prev = item;
        *head = item;
        return;
    }
    T* last = (*head)->prev;
    last->next = item;
    item->prev = last;
    (*head)->prev = item;
}

template <typename T> void list_remove(T** head, T* item)
{
    if (item == *head) {
        *head = item->next;
        if (*head)
            (*head)->prev = item->prev;
    } else {
        item->prev->next = item->next;
        if (item->next)
            item->next->prev = item->prev;
        else
            (*head)->prev = item->prev;
    }
    item->prev = item->next = nullptr;
}
