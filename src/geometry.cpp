// Vector and box arithmetic on plain values; only the list cells come from a pool.
#include "geometry.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>

#include "common.h"
#include "mem.h"

const vect_f vect_f_zero = {0.0, 0.0};

vect_f vect_f_new(double x, double y) { return {x, y}; }
vect_f vect_f_add(vect_f a, vect_f b) { return {a.x + b.x, a.y + b.y}; }
vect_f vect_f_sub(vect_f a, vect_f b) { return {a.x - b.x, a.y - b.y}; }
vect_f vect_f_scale(vect_f a, double f) { return {a.x * f, a.y * f}; }
vect_f vect_f_neg(vect_f v) { return {-v.x, -v.y}; }
double vect_f_dot(vect_f a, vect_f b) { return a.x * b.x + a.y * b.y; }
int vect_f_equal(vect_f a, vect_f b) { return a.x == b.x && a.y == b.y; }
vect_f vect_f_round(vect_f v) { return {std::round(v.x), std::round(v.y)}; }

// Turns the vector counter-clockwise by theta radians when y grows upwards: (1, 0) by pi/2 gives
// about (0, 1).
vect_f vect_f_rotate(const vect_f* a, float theta)
{
    ASSERT(a != nullptr);
    // Sine and cosine at float precision, so rotated tiles land where they always have.
    double c = static_cast<float>(std::cos(static_cast<double>(theta)));
    double s = static_cast<float>(std::sin(static_cast<double>(theta)));
    return {c * a->x - s * a->y, s * a->x + c * a->y};
}

void bb_init(BB* bb, int l, int b, int r, int t)
{
    ASSERT(bb != nullptr);
    *bb = {l, b, r, t};
}

void bb_add_vect(BB* bb, int x, int y)
{
    ASSERT(bb != nullptr);
    bb->l += x;
    bb->r += x;
    bb->b += y;
    bb->t += y;
}

int bb_overlap(const BB* A, const BB* B)
{
    ASSERT(A != nullptr && B != nullptr);
    // Strict comparisons keep boxes that only share an edge apart, matching the half-open BB: [0,
    // 10) and [10, 20) do not overlap.
    return A->l < B->r && A->r > B->l && A->b < B->t && A->t > B->b;
}

int bb_overlap_area(const BB* a, const BB* b)
{
    ASSERT(a != nullptr && b != nullptr);
    ASSERT(bb_valid(*a) && bb_valid(*b));
    // For a = [0,10)x[0,10) and b = [5,20)x[0,10): wi = min(5, 20, 10, 15) = 5 and hi = 10, giving
    // 50. With b moved to [12,20), wi = -2 and the result is -20.
    int wi = min_i(4, a->r - b->l, b->r - a->l, a->r - a->l, b->r - b->l);
    int hi = min_i(4, a->t - b->b, b->t - a->b, a->t - a->b, b->t - b->b);
    if (wi >= 0 && hi >= 0)
        return wi * hi;
    // Disjoint boxes get a negative area that grows with their distance.
    return -std::abs(wi * hi);
}

int bb_intersect_resolve(const BB* a, const BB* b, BB* resolve)
{
    ASSERT(a != nullptr && b != nullptr && resolve != nullptr);
    ASSERT(bb_valid(*a) && bb_valid(*b));
    // For a = [0,10)x[0,10) and b = [8,18)x[5,15): t = 5 and r = 2, both within the summed extents
    // of 20, so b = 0 - 15 = -15, l = 0 - 18 = -18, and the result is 1.
    resolve->t = a->t - b->b;
    resolve->r = a->r - b->l;
    // Inclusive at both ends: boxes that only touch still report the moves that part them.
    if (resolve->t >= 0 && resolve->t <= (a->t - a->b) + (b->t - b->b) && resolve->r >= 0 &&
        resolve->r <= (a->r - a->l) + (b->r - b->l)) {
        resolve->b = a->b - b->t;
        resolve->l = a->l - b->r;
        return 1;
    }
    *resolve = {0, 0, 0, 0};
    return 0;
}

// With n = 0 the result is INT_MAX. Every argument is read with va_arg as an int, so callers must
// pass ints.
int min_i(int n, ...)
{
    ASSERT(n >= 0);
    int m = INT_MAX;
    va_list ap;
    va_start(ap, n);
    for (int i = 0; i < n; i++) {
        int v = va_arg(ap, int);
        if (v < m)
            m = v;
    }
    va_end(ap);
    return m;
}

vect_f_list* listvect_new(vect_f v)
{
    vect_f_list* cell = mp_new<vect_f_list>(&mp_listvect);
    cell->v = v;
    return cell;
}

void listvect_free(vect_f_list* cell)
{
    ASSERT(cell != nullptr);
    mp_free(&mp_listvect, cell);
}

int trunc_int(double v)
{
    // v != v holds only for NaN. 3e9 saturates to INT_MAX, and -2.7 truncates to -2.
    if (v != v)
        return 0;
    if (v >= INT_MAX)
        return INT_MAX;
    if (v <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int round_int(double v) { return trunc_int(round(v)); }

uint32_t low32(double v)
{
    if (!std::isfinite(v))
        return 0;
    // fmod is exact, so this holds for every double.
    double r = std::fmod(std::trunc(v), 4294967296.0);
    if (r < 0)
        r += 4294967296.0;
    return static_cast<uint32_t>(r);
}

float narrow_float(double v)
{
    if (v > FLT_MAX)
        return INFINITY;
    if (v < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(v);
}

static int clamp_coord(double v)
{
    if (v != v)
        return -COORD_LIMIT;
    if (v >= COORD_LIMIT)
        return COORD_LIMIT;
    if (v <= -COORD_LIMIT)
        return -COORD_LIMIT;
    return static_cast<int>(v);
}

int round_coord(double v) { return clamp_coord(round(v)); }

int trunc_coord(double v) { return clamp_coord(v); }

static int clamp_wide(int64_t v)
{
    return static_cast<int>(v < -COORD_LIMIT ? -COORD_LIMIT : v > COORD_LIMIT ? COORD_LIMIT : v);
}

BB bb_clamped(int64_t l, int64_t b, int64_t w, int64_t h)
{
    // Corners are clamped to plus or minus 2^30 and extents capped at 2^29, so r and t reach at
    // most 1.5 * 2^30, which stays inside int.
    constexpr int64_t EXTENT_LIMIT = COORD_LIMIT / 2;
    BB bb;
    bb.l = clamp_wide(l);
    bb.b = clamp_wide(b);
    bb.r = bb.l + static_cast<int>(w < EXTENT_LIMIT ? w : EXTENT_LIMIT);
    bb.t = bb.b + static_cast<int>(h < EXTENT_LIMIT ? h : EXTENT_LIMIT);
    return bb;
}
