// 2D value types of the engine: vectors, integer boxes, circles and vector list cells.
#pragma once

#include <cstdint>

struct vect_f {
    double x, y;
};

struct vect_i {
    int x, y;
};

// Half-open box: x in [l, r), y in [b, t); y grows upwards.
struct BB {
    int l, b, r, t;
};

struct Circle {
    unsigned int radius;
    vect_i offset;
};

struct vect_f_list {
    vect_f v;
    vect_f_list* prev;
    vect_f_list* next;
};

extern const vect_f vect_f_zero;

vect_f vect_f_new(double x, double y);
vect_f vect_f_add(vect_f a, vect_f b);
vect_f vect_f_sub(vect_f a, vect_f b);
vect_f vect_f_scale(vect_f a, double f);
vect_f vect_f_neg(vect_f v);
double vect_f_dot(vect_f a, vect_f b);
int vect_f_equal(vect_f a, vect_f b);
vect_f vect_f_round(vect_f v);
vect_f vect_f_rotate(const vect_f* a, float theta);

inline bool bb_valid(const BB& bb) { return bb.l < bb.r && bb.b < bb.t; }

void bb_init(BB* bb, int l, int b, int r, int t);
void bb_add_vect(BB* bb, int x, int y);
int bb_overlap(const BB* A, const BB* B);
int bb_overlap_area(const BB* a, const BB* b);
int bb_intersect_resolve(const BB* a, const BB* b, BB* resolve);

// Variadic minimum of n ints, starting from INT_MAX.
int min_i(int n, ...);

vect_f_list* listvect_new(vect_f v);
void listvect_free(vect_f_list* cell);

// Double to int for positions a script may have made anything of: rounded (halves away
// from zero) or truncated, saturating well inside int so that adding a box extent cannot
// overflow; NaN lands far outside every world.
constexpr int COORD_LIMIT = 1 << 30;

// Whole-int conversions for any double a script or file can hold: truncated toward zero
// or rounded (halves away from zero), saturating at the int limits, NaN reading as 0.
int trunc_int(double v);
int round_int(double v);
// Double to float without the undefined behaviour of values beyond float's range: those
// become the infinity an IEEE conversion gives.
float narrow_float(double v);
// The low 32 bits of a number truncated toward zero (its value modulo 2^32), for flags,
// ids and seeds; NaN and the infinities, which have no integer part, give 0.
uint32_t low32(double v);

int round_coord(double v);
int trunc_coord(double v);

// The box at (l, b) of size w x h, computed wide: corners beyond COORD_LIMIT are clamped and
// the extent capped, so a script-given form far outside any world still gives a valid box
// that the quad tree refuses with its message, never an overflow.
BB bb_clamped(int64_t l, int64_t b, int64_t w, int64_t h);
