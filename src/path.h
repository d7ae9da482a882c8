// Paths: point lists that bodies can follow, and the rule that turns a parameter into a position.
#pragma once

#include <cstddef>
#include <type_traits>

#include "geometry.h"

constexpr int PATH_INTERP_LINEAR = 10;

// What t does beyond the ends of the path.
constexpr int PATH_OUTSIDE_WRAP = 20;     // start over from the first point
constexpr int PATH_OUTSIDE_STOP = 21;     // stay at the end it ran past
constexpr int PATH_OUTSIDE_PINGPONG = 22; // run back, then forward again

// What t measures.
constexpr int PATH_MOTION_WHOLE = 30;    // 0..1 covers the whole path
constexpr int PATH_MOTION_SEGMENTS = 31; // one unit per segment
constexpr int PATH_MOTION_RESERVED = 32; // accepted by path_init, refused by path_interp

struct Path {
    int objtype;
    int refcount;             // must be 0 when the path is destroyed
    vect_f_list* points;      // first cell; its prev is the last cell
    int num_points;
    int last_index;           // access cursor of path_get
    vect_f_list* last_point;  // the cell at last_index; null while the path is empty
    int interp;
    int closed;               // non-zero: the last point joins back to the first
    int outside;
    int motion;
};
static_assert(std::is_standard_layout_v<Path> && offsetof(Path, objtype) == 0);

Path* path_new(int interp, int closed, int outside, int motion);
void path_init(Path* path, int interp, int closed, int outside, int motion);
void path_add(Path* path, vect_f point);
vect_f path_get(Path* path, int index);

// Writes the position for t into *out and returns 0; with fewer than two points returns 1 and
// leaves *out alone. N segments: num_points on a closed path, num_points - 1 on an open one.
// No t ever indexes past the points:
// - wrap: t is taken modulo N, floored, so negative t runs backward from the start; an open
//   path runs from the first point to the last, then jumps back to the first;
// - stop: t is clamped into [0, N], so negative t gives the first point and a closed path
//   reaches its closing segment back to the first point;
// - back and forth: negative t is reflected (t and -t give the same position);
// - NaN gives the first point; infinities clamp in stop mode and give the first point otherwise.
int path_interp(Path* path, float t, vect_f* out);

// Frees the point list and zeroes the record; refcount must be 0.
void path_destroy(Path* path);
// path_destroy, then the record goes back to its pool.
void path_free(Path* path);
