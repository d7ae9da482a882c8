/*
 * Checks the 4x4 matrix helpers by applying the results to points in the column-major layout
 * OpenGL uses, comparing within 1e-5. The tests cover translation, counter-clockwise Z rotation,
 * the order in which products apply their factors, general multiplication, rotation about a point,
 * element-wise scaling, and the abort when a matrix is multiplied by itself.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "matrix.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

struct Point {
    float x, y, z;
};

// m applied to the point (x, y, z, 1), reading m the way OpenGL does.
Point apply(const Matrix& m, Point p)
{
    // Element (row r, column c) is v[4c + r], so v[12..14] add the translation; the w row is not
    // computed.
    const float* v = m.val;
    return {v[0] * p.x + v[4] * p.y + v[8] * p.z + v[12],
            v[1] * p.x + v[5] * p.y + v[9] * p.z + v[13],
            v[2] * p.x + v[6] * p.y + v[10] * p.z + v[14]};
}

void expect_point(Point got, Point want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
    EXPECT_NEAR(got.z, want.z, 1e-5);
}

TEST(Matrix, TranslationLivesInTheLastColumn)
{
    Matrix m;
    const float v[3] = {3, 4, 5};
    m_set_translate(&m, v);
    EXPECT_EQ(m.val[12], 3);
    EXPECT_EQ(m.val[13], 4);
    EXPECT_EQ(m.val[14], 5);
    expect_point(apply(m, {1, 1, 1}), {4, 5, 6});

    m_identity(&m);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m.val[i], identity_matrix.val[i]) << i;
}

TEST(Matrix, RotationIsCounterClockwise)
{
    Matrix m;
    m_set_rotZ(&m, PI / 2);
    expect_point(apply(m, {1, 0, 0}), {0, 1, 0});
    expect_point(apply(m, {0, 1, 7}), {-1, 0, 7});
}

// The later factor acts on the point first: translate-then-rotate rotates the point, then moves it.
TEST(Matrix, ProductsApplyTheRightFactorFirst)
{
    Matrix m;
    const float t[3] = {3, 4, 0};
    m_set_translate(&m, t);
    m_rotZ(&m, PI / 2);
    // (1, 0, 0) rotates to (0, 1, 0) and then moves by (3, 4, 0) to (3, 5, 0); in the other order
    // it first moves to (4, 4, 0) and then rotates to (-4, 4, 0).
    expect_point(apply(m, {1, 0, 0}), {3, 5, 0});

    m_set_rotZ(&m, PI / 2);
    m_translate(&m, t);
    expect_point(apply(m, {1, 0, 0}), {-4, 4, 0});
}

TEST(Matrix, MultiplyInPlaceWithGeneralMatrices)
{
    Matrix a, b;
    for (int i = 0; i < 16; i++) {
        a.val[i] = static_cast<float>(i + 1);
        b.val[i] = static_cast<float>(i % 3 - 1);
    }
    // Column j of a*b is a applied to column j of b: check it on the first column of b,
    // (-1, 0, 1, -1).
    Matrix p = a;
    m_mult(&p, &b);
    for (int r = 0; r < 4; r++) {
        // With that column, result row r is -a(r,0) + a(r,2) - a(r,3), taken from columns 0, 2 and
        // 3 of a.
        float want = -a.val[r] + a.val[8 + r] - a.val[12 + r];
        EXPECT_EQ(p.val[r], want) << r;
    }

    Matrix left = identity_matrix, right = a;
    m_mult(&left, &a);
    m_mult(&right, &identity_matrix);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(left.val[i], a.val[i]) << i;
        EXPECT_EQ(right.val[i], a.val[i]) << i;
    }
}

TEST(Matrix, RotateAboutAPoint)
{
    const float c[4] = {1, 1, 0, 0};
    const struct {
        float angle;
        Point want;
    } cases[] = {
        {PI / 2, {1, 2, 0}},
        {PI, {0, 1, 0}},
        {0, {2, 1, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.angle);
        Matrix m = identity_matrix;
        m_rotZ_at(&m, k.angle, c);
        // The point (2, 1) is one unit right of the centre (1, 1), so a quarter turn puts it one
        // unit above and a half turn one unit left; the centre itself never moves.
        expect_point(apply(m, {2, 1, 0}), k.want);
        expect_point(apply(m, {1, 1, 0}), {1, 1, 0});
    }
}

TEST(Matrix, ScaleEveryElement)
{
    Matrix m;
    const float t[3] = {1, -2, 3};
    m_set_translate(&m, t);
    m_multf(&m, 2);
    // Scaling also reaches the bottom row, so the w entry becomes 2 as well.
    const Matrix want = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, -4, 6, 2}};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m.val[i], want.val[i]) << i;
}

TEST(Matrix, MultiplyByItselfAborts)
{
    Matrix m = identity_matrix;
    EXPECT_DEATH(m_mult(&m, &m), "ERROR: Assertion \\(a != b\\) failed");
}

} // namespace
