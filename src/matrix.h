// 4x4 single-precision matrices in OpenGL's column-major layout.
#pragma once

struct Matrix {
    float val[16]; // row r, column c at val[4 * c + r]
};

extern const Matrix identity_matrix;

void m_identity(Matrix* m);
void m_set_translate(Matrix* m, const float v[3]);
void m_set_rotZ(Matrix* m, float angle);
void m_mult(Matrix* a, const Matrix* b);
void m_translate(Matrix* m, const float v[3]);
void m_rotZ(Matrix* m, float angle);
void m_rotZ_at(Matrix* m, float angle, const float c[4]);
void m_multf(Matrix* m, float f);
