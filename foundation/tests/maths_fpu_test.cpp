/*
 * Exercises the zt::math::fpu templates with float, from scalar helpers and masks up to vectors,
 * matrices, quaternions and conversions between them, and ends with a bounding box copy. Rotations
 * start as quaternions from AxisAngleQuat, become matrices, and are then applied to points or
 * converted back, so a mix-up of sign or order shows. Matrices store their axes as rows and act on
 * row vectors, which makes the left operand of a product act first. The tests also fix the results
 * for awkward input such as NaN, zero length, equal operands and half turns, which callers have to
 * allow for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/maths/fpu/aabbox.h"
#include "foundation/maths/fpu/mask.h"
#include "foundation/maths/fpu/matrix33.h"
#include "foundation/maths/fpu/matrix44.h"
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/quaternion.h"
#include "foundation/maths/fpu/rotation.h"
#include "foundation/maths/fpu/scalar.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/maths/fpu/vector4.h"

namespace maths_fpu_test {

namespace fpu = zt::math::fpu;
using Vec3 = fpu::Vector3Template<float>;
using Vec4 = fpu::Vector4Template<float>;
using Mat33 = fpu::Matrix33Template<float>;
using Affine = fpu::Matrix44AffineTemplate<float>;
using Mat44 = fpu::Matrix44Template<float>;
using Quat = fpu::QuaternionTemplate<float>;
using Mask = fpu::MaskScalarTemplate<float>;

// Expected values come as separate floats so that calls can spell them out. A NaN component fails
// whatever the tolerance is, because its comparison is false.
void ExpectVec3Near(const Vec3& v, float x, float y, float z, float tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Compares the three axes and the translation row, twelve components in all.
void ExpectAffineNear(const Affine& m, const Affine& expected, float tolerance) {
    ExpectVec3Near(m.xAxis, expected.xAxis.x, expected.xAxis.y, expected.xAxis.z, tolerance);
    ExpectVec3Near(m.yAxis, expected.yAxis.x, expected.yAxis.y, expected.yAxis.z, tolerance);
    ExpectVec3Near(m.zAxis, expected.zAxis.x, expected.zAxis.y, expected.zAxis.z, tolerance);
    ExpectVec3Near(m.wAxis, expected.wAxis.x, expected.wAxis.y, expected.wAxis.z, tolerance);
}

// Expects a unit axis and an angle in radians. For angles between 0 and pi, w is positive, which
// fixes the sign when results are compared, as q and -q describe the same rotation.
Quat AxisAngleQuat(const Vec3& unitAxis, float a) {
    const float s = std::sin(0.5f * a);
    return Quat(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(0.5f * a));
}

TEST(FpuScalar, RootsFloorsAndSigns) {
    // A negative argument gives 0 here, not the NaN that std::sqrt returns.
    EXPECT_EQ(fpu::Sqrt(-4.0f), 0.0f);
    // Zero needs its own check: a root formed as x times 1/sqrt(x) would be 0 times infinity,
    // which is NaN.
    EXPECT_EQ(fpu::Sqrt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(fpu::Sqrt(2.0f), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(fpu::InvSqrt(4.0f), 0.5f);
    EXPECT_NEAR(fpu::InvSqrtFast(3.0f), 1.0f / std::sqrt(3.0f), 1e-6f);
    EXPECT_EQ(fpu::detail::Sqrt(16.0f), 4.0f);

    struct FloorCase {
        float in;
        float out;
    };
    // Truncation alone would turn -1.5 into -1 and -0.25 into 0, while whole negative numbers must
    // not drop by one. The last two inputs are too large to have a fraction, and -1e20 would not
    // fit a 32-bit integer.
    const FloorCase floors[] = {{-1.5f, -2.0f}, {2.0f, 2.0f}, {2.75f, 2.0f}, {-2.0f, -2.0f},
                                {-0.25f, -1.0f}, {0.0f, 0.0f}, {8388609.0f, 8388609.0f}, {-1e20f, -1e20f}};
    for (const FloorCase& c : floors) {
        EXPECT_EQ(fpu::Floor(c.in), c.out) << c.in;
    }

    EXPECT_EQ(fpu::SgnNonZero(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it counts as positive too; a test of the sign bit
    // would give -1.
    EXPECT_EQ(fpu::SgnNonZero(-0.0f), 1.0f);
    EXPECT_EQ(fpu::SgnNonZero(-3.0f), -1.0f);
    EXPECT_EQ(fpu::Min(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(fpu::Max(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(fpu::Min(3.0f, -1.0f, 2.0f), -1.0f);
    EXPECT_EQ(fpu::Max(3.0f, -1.0f, 4.0f), 4.0f);
    EXPECT_EQ(fpu::Reciprocal(4.0f), 0.25f);
    EXPECT_EQ(fpu::Abs(-4.0f), 4.0f);
    EXPECT_EQ(fpu::GetVecFloat_One(), 1.0f);
    EXPECT_EQ(fpu::GetVecFloat_Zero(), 0.0f);
    // The selection takes the second operand when the difference is NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(fpu::Max(nan, 2.0f), 2.0f);
    // With NaN as first argument Max returns its second argument and Min its first, so one drops
    // the NaN and the other passes it on.
    EXPECT_TRUE(std::isnan(fpu::Min(nan, 2.0f)));
}

TEST(FpuMask, ComparisonsAndSelectionsBySign) {
    // A mask holds a number whose sign is the answer: zero or above means true. This one is the
    // difference 2 - 2 = 0, so equality passes.
    EXPECT_EQ(fpu::CompLessEqual(2.0f, 2.0f).mS, 0.0f);
    EXPECT_TRUE(fpu::CompLessEqual(2.0f, 2.0f).GetBool());
    EXPECT_FALSE(fpu::CompLessEqual(3.0f, 2.0f).GetBool());
    EXPECT_EQ(fpu::CompGreaterEqual(5.0f, 2.0f).mS, 3.0f);
    // A strict comparison cannot hand back the plain difference: for equal operands that would be
    // 0, which reads as true. It gives -1 instead.
    EXPECT_EQ(fpu::CompLessThan(2.0f, 2.0f).mS, -1.0f);
    EXPECT_EQ(fpu::CompLessThan(1.0f, 2.0f).mS, 1.0f);
    EXPECT_EQ(fpu::CompGreaterThan(3.0f, 2.0f).mS, 1.0f);
    EXPECT_EQ(fpu::CompGreaterThan(2.0f, 2.0f).mS, -1.0f);

    EXPECT_EQ(Mask(true).mS, 1.0f);
    EXPECT_EQ(Mask(false).mS, -1.0f);
    // The results match the smaller of the two values, min(1, 0.5) = 0.5 and min(-1, 1) = -1,
    // which is zero or above exactly when both masks are true.
    EXPECT_EQ(fpu::And(Mask(true), Mask::FromValue(0.5f)).mS, 0.5f);
    EXPECT_EQ(fpu::And(Mask(false), Mask(true)).mS, -1.0f);
    const fpu::Mask3Template<float> m3(true, false, true);
    EXPECT_EQ(m3.mX, 1.0f);
    EXPECT_EQ(m3.mY, -1.0f);
    EXPECT_EQ(m3.mZ, 1.0f);

    // Selection compares with zero and does not look at the sign bit, so -0.0 still picks the
    // first value.
    EXPECT_EQ(fpu::Select(Mask::FromValue(-0.0f), 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(fpu::Select(Mask(false), 1.0f, 2.0f), 2.0f);
    ExpectVec3Near(fpu::Select(Mask(true), Vec3(1, 2, 3), Vec3(4, 5, 6)), 1, 2, 3, 0.0f);
    ExpectVec3Near(fpu::Select(Mask(false), Vec3(1, 2, 3), Vec3(4, 5, 6)), 4, 5, 6, 0.0f);
    // NaN >= 0 is false, so a NaN condition picks the last argument. The Min and Max results for
    // NaN follow from this rule.
    EXPECT_EQ(fpu::detail::GenericFSel(std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f), 2.0f);
}

TEST(FpuVector, Arithmetic) {
    const Vec3 a(1, 2, 3);
    const Vec3 b(4, -5, 6);
    ExpectVec3Near(a + b, 5, -3, 9, 0.0f);
    ExpectVec3Near(a - b, -3, 7, -3, 0.0f);
    ExpectVec3Near(a + 1.0f, 2, 3, 4, 0.0f);
    ExpectVec3Near(a - 1.0f, 0, 1, 2, 0.0f);
    ExpectVec3Near(-a, -1, -2, -3, 0.0f);
    ExpectVec3Near(a * 2.0f, 2, 4, 6, 0.0f);
    ExpectVec3Near(2.0f * a, 2, 4, 6, 0.0f);
    ExpectVec3Near(a * b, 4, -10, 18, 0.0f);
    ExpectVec3Near(fpu::Mult(a, b), 4, -10, 18, 0.0f);
    ExpectVec3Near(a / 4.0f, 0.25f, 0.5f, 0.75f, 0.0f);
    // Runs through every compound operator in turn: (5, -3, 9), (4, -4, 8), (8, -8, 16), (2, -2,
    // 4), (2.5, -1.5, 4.5) and finally (1.5, -3.5, 1.5). Each step is exact in binary, hence the
    // zero tolerance.
    Vec3 c = a;
    c += b;
    c -= 1.0f;
    c *= 2.0f;
    c /= 4.0f;
    c += 0.5f;
    c -= a;
    ExpectVec3Near(c, 1.5f, -3.5f, 1.5f, 0.0f);
    EXPECT_EQ(fpu::Dot(a, b), 12.0f);
    ExpectVec3Near(fpu::Cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), 0, 0, 1, 0.0f);
    Vec3 out = Vec3(0, 1, 0);
    // The first operand is also the target, so writing x early would spoil the other components. Y
    // cross Z is X.
    fpu::Cross(out, Vec3(0, 0, 1), out);
    ExpectVec3Near(out, 1, 0, 0, 0.0f);
    ExpectVec3Near(fpu::Min(a, b), 1, -5, 3, 0.0f);
    ExpectVec3Near(fpu::Max(a, b), 4, 2, 6, 0.0f);
    ExpectVec3Near(fpu::Abs(b), 4, 5, 6, 0.0f);
    ExpectVec3Near(fpu::Reciprocal(Vec3(2, 4, -8)), 0.5f, 0.25f, -0.125f, 0.0f);
    ExpectVec3Near(fpu::Floor(Vec3(1.5f, -1.5f, 3.0f)), 1, -2, 3, 0.0f);
    // Three packed floats with no padding; code that lays vectors out in memory by size depends on
    // this.
    EXPECT_EQ(sizeof(Vec3), 12u);

    // The sum is (2, 3, 4, 2). Doubling gives x = 4 and w = 4, and the last addition raises w
    // alone to 5.
    const Vec4 v4 = fpu::Add(Vec4(a, 1.0f), Vec4(1, 1, 1, 1));
    Vec4 sum = v4 * 2.0f;
    sum += Vec4(0, 0, 0, 1);
    EXPECT_EQ(sum.x, 4.0f);
    EXPECT_EQ(sum.w, 5.0f);
}

TEST(FpuVector, LengthsNormalisationAndChecks) {
    const Vec3 v(3, 4, 0);
    EXPECT_EQ(fpu::MagnitudeSquared(v), 25.0f);
    EXPECT_FLOAT_EQ(fpu::Magnitude(v), 5.0f);
    ExpectVec3Near(fpu::Normalize(v), 0.6f, 0.8f, 0.0f, 1e-7f);
    ExpectVec3Near(fpu::NormalizeFast(v), 0.6f, 0.8f, 0.0f, 1e-7f);
    const Vec3 zero(0, 0, 0);
    // Neither version guards against zero length: the result is not finite, so a caller must rule
    // out a zero vector first.
    EXPECT_FALSE(std::isfinite(fpu::Normalize(zero).x));
    EXPECT_FALSE(std::isfinite(fpu::NormalizeFast(zero).x));

    EXPECT_TRUE(fpu::IsValid(v));
    EXPECT_FALSE(fpu::IsValid(Vec3(0, 0, std::numeric_limits<float>::quiet_NaN())));
    // The check rejects NaN but lets infinity through, so passing it does not mean that a vector
    // is finite.
    EXPECT_TRUE(fpu::IsValid(Vec3(0, std::numeric_limits<float>::infinity(), 0)));
    // The tolerance applies to each component by itself. These points lie about 0.17 apart, yet no
    // single component differs by more than roughly 0.1.
    EXPECT_TRUE(fpu::IsSimilar(v, Vec3(3.1f, 3.9f, -0.1f), 0.1f + 1e-6f));
    EXPECT_FALSE(fpu::IsSimilar(v, Vec3(3.0f, 4.0f, 0.2f), 0.1f));
}

TEST(FpuMatrix, ProductsApplyTheLeftOperandFirst) {
    const Affine translate = fpu::Matrix44AffineFromTranslation(Vec3(1, 0, 0));
    const Affine quarterZ = fpu::Matrix44AffineFromQuaternionTranslation(
        AxisAngleQuat(Vec3(0, 0, 1), 1.5707964f), Vec3(0, 0, 0));
    // Translate to (1, 0, 0), then turn about Z by a quarter: (0, 1, 0).
    ExpectVec3Near(fpu::TransformPoint(Vec3(0, 0, 0), fpu::Mult(translate, quarterZ)), 0, 1, 0, 1e-6f);
    ExpectVec3Near(fpu::TransformPoint(Vec3(0, 0, 0), translate * quarterZ), 0, 1, 0, 1e-6f);
    // In the opposite order the turn leaves the origin where it is, and the translation then moves
    // it to (1, 0, 0).
    ExpectVec3Near(fpu::TransformPoint(Vec3(0, 0, 0), fpu::Mult(quarterZ, translate)), 1, 0, 0, 1e-6f);
    // A direction has no position, so the translation row is left out.
    ExpectVec3Near(fpu::TransformVector(Vec3(1, 0, 0), translate), 1, 0, 0, 0.0f);

    const Affine identity = fpu::GetMatrix44Affine_IdentityTemplate<float>();
    ExpectAffineNear(identity, Affine(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, 0, 0)), 0.0f);
    Affine frame = quarterZ;
    // Pos() returns a writable reference to the translation row, so the rotation axes stay as they
    // were.
    frame.Pos() = Vec3(4, -2, 7);
    ExpectAffineNear(fpu::Mult(frame, fpu::InverseOfMatrixWithOrthonormal3x3(frame)), identity, 1e-6f);
    Affine set;
    // The twelve numbers fill the rows in order: x axis, y axis, z axis, translation. Up()
    // therefore reads the second row.
    set.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    ExpectVec3Near(set.Up(), 4, 5, 6, 0.0f);
    ExpectVec3Near(set.Pos(), 10, 11, 12, 0.0f);

    const Mat33 m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // A row vector of ones adds up the columns: 1 + 4 + 7 = 12, 2 + 5 + 8 = 15, 3 + 6 + 10 = 19.
    ExpectVec3Near(fpu::Mult(Vec3(1, 1, 1), m), 12, 15, 19, 0.0f);
    const Mat33 mt = fpu::Transpose(m);
    ExpectVec3Near(mt.xAxis, 1, 4, 7, 0.0f);
    // This inverse is just the transpose: m is not orthonormal, and its third column (3, 6, 10)
    // comes back. It undoes a matrix only if the axes are perpendicular and of unit length.
    ExpectVec3Near(fpu::InverseOrthonormal(m).zAxis, 3, 6, 10, 0.0f);
    const Mat33 product = fpu::Mult(m, mt);
    // Entries are dot products of the rows of m, for example 1 * 4 + 2 * 5 + 3 * 6 = 32.
    ExpectVec3Near(product.xAxis, 14, 32, 53, 0.0f);

    const Mat44 full(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 5, 6, 7, 2);
    const Vec4 p = fpu::Mult(Vec4(1, 1, 1, 1), full);
    EXPECT_EQ(p.x, 6.0f);
    EXPECT_EQ(p.w, 2.0f);
    // The full product has w = 2, so dividing would give (3, 4, 5); a caller with a projective
    // matrix has to divide for itself.
    ExpectVec3Near(fpu::TransformPoint(Vec3(1, 1, 1), full), 6, 8, 10, 0.0f);  // no division by w
    const Mat44 squared = fpu::Mult(full, full);
    // The bottom row goes through the matrix again: 5 * 1 + 2 * 5 = 15, and w is 2 * 2 = 4.
    EXPECT_EQ(squared.wAxis.x, 15.0f);
    EXPECT_EQ(squared.wAxis.w, 4.0f);
    EXPECT_EQ(fpu::Transpose(full).xAxis.w, 5.0f);
}

TEST(FpuRotation, QuaternionMatrixRoundTripAndDirection) {
    // Rotating (1, 0, 0) about Z by one radian as a row vector.
    const Quat q(0, 0, std::sin(0.5f), std::cos(0.5f));
    const Mat33 r = fpu::Matrix33FromQuaternion(q);
    // X turns towards Y. A transposed matrix would give -sin(1) for y, so this fixes the direction
    // of rotation.
    ExpectVec3Near(fpu::Mult(Vec3(1, 0, 0), r), std::cos(1.0f), std::sin(1.0f), 0, 1e-6f);

    const Quat identity = fpu::QuaternionFromMatrix33(Mat33(1, 0, 0, 0, 1, 0, 0, 0, 1), 0.0f);
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(identity.y, 0.0f);
    EXPECT_EQ(identity.z, 0.0f);
    EXPECT_EQ(identity.w, 1.0f);

    // Each row picks a different branch: trace, then the largest diagonal element x, y and z.
    const Vec3 axes[] = {Vec3(0.26726124f, 0.5345225f, 0.8017837f), Vec3(0.9805807f, 0.0980581f, 0.1961161f),
                         Vec3(0.0980581f, 0.9805807f, -0.1961161f), Vec3(-0.1961161f, 0.0980581f, 0.9805807f)};
    // The trace is 1 + 2 cos(a). At 0.5 it is about 2.76, at 3.0 about -0.98, which rules out the
    // trace branch and leaves the choice to the diagonal.
    const float angles[] = {0.5f, 3.0f, 3.0f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        const Quat source = AxisAngleQuat(axes[i], angles[i]);
        const Affine m = fpu::Matrix44AffineFromQuaternionTranslation(source, Vec3(1, 2, 3));
        const Quat back = fpu::QuaternionFromMatrix44Affine(m, 0.0f);
        // Components are compared directly, although -q would be the same rotation. This works
        // because w and the dominant axis component are positive in every source.
        EXPECT_NEAR(back.x, source.x, 1e-6f) << i;
        EXPECT_NEAR(back.y, source.y, 1e-6f) << i;
        EXPECT_NEAR(back.z, source.z, 1e-6f) << i;
        EXPECT_NEAR(back.w, source.w, 1e-6f) << i;
        const fpu::QuatPosTemplate<float> qp = fpu::QuatPosFromMatrix44Affine(m);
        EXPECT_NEAR(qp.GetQuaternion().w, source.w, 1e-6f);
        ExpectVec3Near(qp.pos, 1, 2, 3, 0.0f);
        // Closes the loop from matrix to quaternion and position and back, so both halves of the
        // pair must survive.
        ExpectAffineNear(fpu::Matrix44AffineFromQuatPos(qp), m, 1e-6f);
    }
}

TEST(FpuRotation, QueryRotateGivesAxisAndAngle) {
    Vec3 axis(9, 9, 9);
    float angle = 0.0f;
    const Vec3 unit(0.26726124f, 0.5345225f, 0.8017837f);
    // The skew part of the matrix that rotates row vectors by q is 4w (x, y, z): the axis comes back as n.
    fpu::QueryRotate(fpu::Matrix33FromQuaternion(AxisAngleQuat(unit, 1.2f)), axis, angle);
    EXPECT_NEAR(angle, 1.2f, 1e-6f);
    ExpectVec3Near(axis, unit.x, unit.y, unit.z, 1e-6f);

    // A half-turn matrix with the axis that should be found for it.
    struct HalfTurn {
        Mat33 m;
        Vec3 axis;
    };
    // These matrices are symmetric, so differences such as m01 - m10 vanish and cannot supply the
    // axis. It has to come from the diagonal, where the entry for the axis is 1 and the others are
    // -1.
    const HalfTurn halfTurns[] = {
        {Mat33(1, 0, 0, 0, -1, 0, 0, 0, -1), Vec3(1, 0, 0)},
        {Mat33(-1, 0, 0, 0, 1, 0, 0, 0, -1), Vec3(0, 1, 0)},
        {Mat33(-1, 0, 0, 0, -1, 0, 0, 0, 1), Vec3(0, 0, 1)},
    };
    for (const HalfTurn& h : halfTurns) {
        fpu::QueryRotate(h.m, axis, angle);
        EXPECT_FLOAT_EQ(angle, 3.14159265f);
        ExpectVec3Near(axis, h.axis.x, h.axis.y, h.axis.z, 1e-7f);
    }

    fpu::QueryRotate(Mat33(1, 0, 0, 0, 1, 0, 0, 0, 1), axis, angle);  // no rotation: no axis
    EXPECT_EQ(angle, 0.0f);
    // The axis is overwritten with zeros, so a caller must look at the angle before using it as a
    // unit vector.
    ExpectVec3Near(axis, 0, 0, 0, 0.0f);

    // A half turn about a diagonal axis: with m11 the largest (ties go on), (m01 + m10, (1 + m11)^2, m12 + m21)
    // = (2, 1, 0) normalised. The diagonal term enters squared, so this is not the true axis, deliberately.
    const Vec3 d = fpu::QueryRotateDegenerateUnitAxis(Mat33(0, 1, 0, 1, 0, 0, 0, 0, -1));
    // Dividing (2, 1, 0) by the square root of 5 gives these numbers; the true axis would have two
    // equal components of 0.7071.
    ExpectVec3Near(d, 0.89442719f, 0.44721360f, 0.0f, 1e-6f);
}

TEST(FpuQuaternion, HamiltonProductAndConjugate) {
    // The sine and cosine of 45 degrees, so (0, 0, h, h) is a quarter turn.
    const float h = std::sqrt(0.5f);
    const Quat quarterZ(0, 0, h, h);
    const Quat half = fpu::Mult(quarterZ, quarterZ);  // two quarter turns about z
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    const Quat q(0.1f, 0.7f, -0.1f, 0.7f);
    // A quaternion times its conjugate leaves the squared norm in w and zero elsewhere. The norm
    // comes to 1 here, so the conjugate is also the inverse.
    const Quat unit = fpu::Mult(q, fpu::Conjugate(q));
    const float norm = 0.01f + 0.49f + 0.01f + 0.49f;
    EXPECT_NEAR(unit.w, norm, 1e-6f);
    EXPECT_NEAR(unit.x, 0.0f, 1e-7f);
    // Not commutative: a quarter turn about x then about y differs from the other order.
    const Quat x(h, 0, 0, h);
    const Quat y(0, h, 0, h);
    // The z term is x1 * y2 - y1 * x2 plus products that are zero here: h * h = 0.5 one way and
    // -0.5 the other.
    EXPECT_NEAR(fpu::Mult(x, y).z, 0.5f, 1e-6f);
    EXPECT_NEAR(fpu::Mult(y, x).z, -0.5f, 1e-6f);
}

TEST(FpuBox, CopiesBothCorners) {
    using Box = zt::collision::AABBoxTemplate<Affine, Vec3, zt::collision::AABBoxMemoryDumpPolicy>;
    const Box box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    // All six corner values differ, so a copy that missed or swapped a corner would be caught.
    const Box copy = box;
    ExpectVec3Near(copy.m_min, -1, -2, -3, 0.0f);
    ExpectVec3Near(copy.m_max, 1, 2, 3, 0.0f);
}

}  // namespace maths_fpu_test
