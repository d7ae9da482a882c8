// Column-major 4x4 matrices, laid out so they load straight into OpenGL.
#include "matrix.h"

#include <cmath>

#include "common.h"

const Matrix identity_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void m_identity(Matrix* m)
{
    ASSERT(m != nullptr);
    *m = identity_matrix;
}

void m_set_translate(Matrix* m, const float v[3])
{
    ASSERT(m != nullptr && v != nullptr);
    *m = identity_matrix;
    // The translation sits in the fourth column, at elements 12 to 14 in column-major order.
    m->val[12] = v[0];
    m->val[13] = v[1];
    m->val[14] = v[2];
}

void m_set_rotZ(Matrix* m, float angle)
{
    ASSERT(m != nullptr);
    float c = std::cos(angle), s = std::sin(angle);
    *m = identity_matrix;
    // Counter-clockwise rotation about z: column 0 is (c, s) and column 1 is (-s, c).
    m->val[0] = c;
    m->val[1] = s;
    m->val[4] = -s;
    m->val[5] = c;
}

void m_mult(Matrix* a, const Matrix* b)
{
    ASSERT(a != nullptr && b != nullptr);
    // The product is written into a row by row, which would read b's rows half overwritten.
    ASSERT(a != b);
    float* A = a->val;
    const float* B = b->val;
    for (int i = 0; i < 4; i++) {
        // Row i of a is saved first because its elements are overwritten as each column j of the
        // product is written. a becomes a times b, so b acts on a vector first.
        float row[4] = {A[i], A[i + 4], A[i + 8], A[i + 12]};
        for (int j = 0; j < 4; j++)
            A[i + 4 * j] = row[0] * B[4 * j] + row[1] * B[4 * j + 1] + row[2] * B[4 * j + 2] +
                           row[3] * B[4 * j + 3];
    }
}

void m_translate(Matrix* m, const float v[3])
{
    Matrix t;
    m_set_translate(&t, v);
    m_mult(m, &t);
}

void m_rotZ(Matrix* m, float angle)
{
    Matrix r;
    m_set_rotZ(&r, angle);
    m_mult(m, &r);
}

void m_rotZ_at(Matrix* m, float angle, const float c[4])
{
    ASSERT(c != nullptr);
    const float back[3] = {-c[0], -c[1], -c[2]};
    // Translates to c, rotates, then translates back, so points turn about c while c stays put.
    // Only the first three entries of c are read.
    m_translate(m, c);
    m_rotZ(m, angle);
    m_translate(m, back);
}

void m_multf(Matrix* m, float f)
{
    ASSERT(m != nullptr);
    for (float& v : m->val)
        v *= f;
}
