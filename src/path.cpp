// Paths: the point list, its access cursor and linear interpolation along it.
//
// The list is open forward and closed backward: the last cell's next is null and the first cell's
// prev is the last cell, so appending needs no walk and removing from the front must hand that
// link on. While the list holds a point, last_point is the cell at position last_index; path_get
// walks from there, so reading a path in order costs one step per call.
#include "path.h"

#include <cmath>
#include <cstdint>

#include "common.h"
#include "log.h"
#include "mem.h"

Path* path_new(int interp, int closed, int outside, int motion)
{
    Path* path = mp_new<Path>(&mp_path);
    path_init(path, interp, closed, outside, motion);
    return path;
}

void path_init(Path* path, int interp, int closed, int outside, int motion)
{
    ASSERT(path != nullptr);
    ASSERT(interp == PATH_INTERP_LINEAR);
    ASSERT(outside == PATH_OUTSIDE_WRAP || outside == PATH_OUTSIDE_STOP ||
           outside == PATH_OUTSIDE_PINGPONG);
    ASSERT(motion == PATH_MOTION_WHOLE || motion == PATH_MOTION_SEGMENTS ||
           motion == PATH_MOTION_RESERVED);
    path->objtype = OBJTYPE_PATH;
    path->refcount = 0;
    path->points = nullptr;
    path->num_points = 0;
    path->last_index = 0;
    path->last_point = nullptr;
    path->interp = interp;
    path->closed = closed;
    path->outside = outside;
    path->motion = motion;
}

void path_add(Path* path, vect_f point)
{
    ASSERT(path != nullptr);
    vect_f_list* cell = listvect_new(point);
    cell->next = nullptr;
    if (path->points) {
        vect_f_list* last = path->points->prev;
        last->next = cell;
        cell->prev = last;
        path->points->prev = cell;
    } else {
        cell->prev = cell;
        path->points = cell;
    }
    path->num_points++;
    if (!path->last_point) {
        path->last_point = path->points;
        path->last_index = 0;
    }
}

vect_f path_get(Path* path, int index)
{
    ASSERT(path != nullptr && path->num_points > 0);
    ASSERT(index >= 0 && index < path->num_points);
    ASSERT(path->last_point != nullptr && path->last_index >= 0 &&
           path->last_index < path->num_points);
    vect_f_list* cell = path->last_point;
    int at = path->last_index;
    for (; at > index; at--)
        cell = cell->prev;
    for (; at < index; at++)
        cell = cell->next;
    path->last_point = cell;
    path->last_index = at;
    return cell->v;
}

// Floored remainder: [0, period) for any finite t.
static double wrap(double t, double period)
{
    double r = fmod(t, period);
    if (r < 0)
        r += period;
    return r < period ? r : 0; // a tiny negative remainder rounds up to the period
}

// Index of the point at step k of the reduced parameter. Only two steps can fall outside the
// list: the way back of back-and-forth, and N on a closed path, which is the first point again.
static int point_index(const Path* path, int64_t k, int64_t segments)
{
    int n = path->num_points;
    if (path->outside == PATH_OUTSIDE_PINGPONG && k >= n)
        k = (2 * segments - k) % n;
    return k == n ? 0 : static_cast<int>(k);
}

int path_interp(Path* path, float t, vect_f* out)
{
    ASSERT(path != nullptr);
    if (path->num_points < 2)
        return 1;
    if (path->interp != PATH_INTERP_LINEAR)
        fatal_error("Interpolation type (%i) unsupported.", path->interp);

    int64_t segments = path->closed ? path->num_points : path->num_points - 1;
    if (path->motion == PATH_MOTION_WHOLE)
        t *= static_cast<float>(segments);
    else if (path->motion != PATH_MOTION_SEGMENTS)
        fatal_error("Unsupported motion type: %i.", path->motion);

    // s: t brought into [0, N] (stop) or [0, period) (wrap, back and forth), so every
    // conversion below stays within the point count.
    double s = 0;
    if (path->outside == PATH_OUTSIDE_STOP) {
        double end = static_cast<double>(segments);
        if (t > 0) // NaN fails the comparison and stays at the start
            s = t < end ? t : end;
    } else if (std::isfinite(t)) {
        if (path->outside == PATH_OUTSIDE_WRAP)
            s = wrap(t, static_cast<double>(segments));
        else {
            ASSERT(path->outside == PATH_OUTSIDE_PINGPONG);
            s = wrap(fabs(t), 2.0 * static_cast<double>(segments));
        }
    }

    double lo = floor(s);
    float f = static_cast<float>(s - lo);
    vect_f a = path_get(path, point_index(path, static_cast<int64_t>(lo), segments));
    vect_f b = path_get(path, point_index(path, static_cast<int64_t>(ceil(s)), segments));
    *out = vect_f_add(vect_f_scale(a, 1.0f - f), vect_f_scale(b, f));
    return 0;
}

void path_destroy(Path* path)
{
    ASSERT(path != nullptr);
    ASSERT(path->refcount == 0);
    while (path->points) {
        vect_f_list* cell = path->points;
        path->points = cell->next;
        if (path->points)
            path->points->prev = cell->prev;
        listvect_free(cell);
    }
    *path = Path{};
}

void path_free(Path* path)
{
    path_destroy(path);
    mp_free(&mp_path, path);
}
