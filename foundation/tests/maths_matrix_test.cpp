/*
 * Checks cMatrix: its builders, products, point transforms, inverses, transpose and axis
 * accessors. Rows hold the axes and the translation, vectors are rows, and so the left operand of
 * a product acts first. The small helpers return finished matrices by value, which lets the tests
 * write expected products as expressions. The single-axis builders turn in the opposite sense to
 * BuildAxisAngle, and several tests depend on that sign.
 */
#include <gtest/gtest.h>

#include "foundation/maths/fast_trig.h"
#include "foundation/maths/matrix.h"
#include "foundation/tests/maths_expect.h"

namespace maths_matrix_test {

using maths_expect::ExpectMatrixNear;
using maths_expect::ExpectVectorNear;
using maths_expect::ExpectXyzNear;
using maths_expect::IdentityMatrix;
using qtrig::kHalfPi;

// The rows are assigned whole, w included, so the fourth column can be given any value, even one
// that no builder would produce.
cMatrix Rows(const cVector& x, const cVector& y, const cVector& z, const cVector& w) {
    cMatrix m;
    m.xa = x;
    m.ya = y;
    m.za = z;
    m.wa = w;
    return m;
}

// The builders fill an existing matrix; returning it by value lets the rotation stand inside a
// product.
cMatrix RotateX(float a) {
    cMatrix m;
    m.BuildRotateX(a);
    return m;
}
cMatrix RotateY(float a) {
    cMatrix m;
    m.BuildRotateY(a);
    return m;
}
cMatrix RotateZ(float a) {
    cMatrix m;
    m.BuildRotateZ(a);
    return m;
}

// A frame with perpendicular axes of lengths 2, 0.5 and 3 at (4, -2, 7).
cMatrix ScaledFrame() {
    cMatrix scale;
    scale.BuildScale(cVector(2.0f, 0.5f, 3.0f));
    cMatrix rotate;
    rotate.BuildRotate(cVector(0.3f, -1.1f, 2.0f));
    // Scaling comes first, along the original axes, so the rotated rows stay perpendicular. With
    // the order swapped, unequal factors would skew them, and Invert4x3 would not undo the frame.
    cMatrix frame = scale * rotate;
    frame.SetTrans(cVector(4.0f, -2.0f, 7.0f));
    return frame;
}

TEST(cMatrix, BuildersFillEveryElement) {
    // One matrix is reused throughout, so anything a builder failed to reset would show, for
    // example the (1, 2, 3) translation when the scale is built next.
    cMatrix m;
    m.BuildZero();
    ExpectMatrixNear(m, Rows(cVector(0, 0, 0, 0), cVector(0, 0, 0, 0), cVector(0, 0, 0, 0), cVector(0, 0, 0, 0)), 0.0f);
    m.BuildTranslation(cVector(1, 2, 3, 9));
    ExpectMatrixNear(m, Rows(cVector(1, 0, 0, 0), cVector(0, 1, 0, 0), cVector(0, 0, 1, 0), cVector(1, 2, 3, 1)), 0.0f);
    m.BuildScale(cVector(2, 3, 4, 9));
    ExpectMatrixNear(m, Rows(cVector(2, 0, 0, 0), cVector(0, 3, 0, 0), cVector(0, 0, 4, 0), cVector(0, 0, 0, 1)), 0.0f);
    m.BuildScale(5.0f);
    ExpectMatrixNear(m, Rows(cVector(5, 0, 0, 0), cVector(0, 5, 0, 0), cVector(0, 0, 5, 0), cVector(0, 0, 0, 1)), 0.0f);
}

TEST(cMatrix, SingleAxisRotationsTurnOppositeToAxisAngle) {
    const cVector p(0, 1, 0);
    ExpectXyzNear(RotateX(kHalfPi).Apply(p), 0, 0, -1, 1e-6f);
    cMatrix axisAngle;
    axisAngle.BuildAxisAngle(VectorXAxis, kHalfPi);
    ExpectXyzNear(axisAngle.Apply(p), 0, 0, 1, 1e-6f);
    // Negating the angle converts between the two conventions; mixing them up without that turns
    // things the wrong way.
    ExpectMatrixNear(axisAngle, RotateX(-kHalfPi), 1e-6f);
    axisAngle.BuildAxisAngle(VectorYAxis, 0.7f);
    ExpectMatrixNear(axisAngle, RotateY(-0.7f), 1e-6f);
    axisAngle.BuildAxisAngle(VectorZAxis, 0.7f);
    ExpectMatrixNear(axisAngle, RotateZ(-0.7f), 1e-6f);
    ExpectXyzNear(RotateY(kHalfPi).Apply(cVector(1, 0, 0)), 0, 0, 1, 1e-6f);
    ExpectXyzNear(RotateZ(kHalfPi).Apply(cVector(1, 0, 0)), 0, -1, 0, 1e-6f);
}

TEST(cMatrix, ProductAppliesTheLeftOperandFirst) {
    cMatrix translate;
    translate.BuildTranslation(cVector(1, 0, 0));
    const cMatrix rotate = RotateZ(kHalfPi);
    cMatrix m;
    m.Mul(translate, rotate);  // translate to (1, 0, 0), then rotate to (0, -1, 0)
    ExpectXyzNear(m.Apply(VectorZero), 0, -1, 0, 1e-6f);
    m.Mul(rotate, translate);  // rotation leaves the origin, then translate
    ExpectXyzNear(m.Apply(VectorZero), 1, 0, 0, 1e-6f);
    // The incoming w of 5 is ignored and comes out as 0. Points are nevertheless translated, as if
    // w were 1.
    EXPECT_EQ(m.Apply(cVector(0, 0, 0, 5)).w, 0.0f);

    // Either operand may be the target.
    cMatrix a = translate;
    // The target is also the left operand, so its rows must not be overwritten while they are
    // still needed. The next case does the same for the right operand.
    a.Mul(a, rotate);
    ExpectMatrixNear(a, translate * rotate, 0.0f);
    cMatrix b = rotate;
    b.Mul(translate, b);
    ExpectMatrixNear(b, translate * rotate, 0.0f);
}

TEST(cMatrix, BuildRotateEqualsTheProductOfTheThreeAxes) {
    // Angles beyond pi, such as 6.0 and -4.0, are included to cover more than one turn's worth of
    // reduced range.
    const float angles[][3] = {{0.3f, 0.5f, 0.7f}, {-2.0f, 1.2f, 3.0f}, {6.0f, -0.1f, -4.0f}};
    for (const auto& a : angles) {
        cMatrix m;
        m.BuildRotate(cVector(a[0], a[1], a[2]));
        ExpectMatrixNear(m, RotateX(a[0]) * RotateY(a[1]) * RotateZ(a[2]), 1e-5f);
    }
}

TEST(cMatrix, ApplyAxesIgnoresTranslation) {
    cMatrix m = RotateZ(kHalfPi);
    m.SetTrans(cVector(5, 5, 5));
    cVector out(9, 9, 9, 9);
    m.ApplyAxes(cVector(1, 0, 0, 3), out);
    ExpectVectorNear(out, cVector(0, -1, 0, 0), 1e-6f);
    m.Apply(cVector(1, 0, 0, 3), out);
    // The turned vector (0, -1, 0) plus the translation (5, 5, 5) gives (5, 4, 5).
    ExpectVectorNear(out, cVector(5, 4, 5, 0), 1e-6f);
}

TEST(cMatrix, Invert4x3UndoesAPerpendicularScaledFrame) {
    const cMatrix frame = ScaledFrame();
    const cMatrix inverse = frame.Invert4x3();
    // Both orders are checked because an error in the inverted translation can show up differently
    // on each side.
    ExpectMatrixNear(inverse * frame, IdentityMatrix(), 1e-5f);
    ExpectMatrixNear(frame * inverse, IdentityMatrix(), 1e-5f);

    // A zero-length axis gives a zero column without dividing by zero.
    cMatrix flat;
    flat.BuildScale(cVector(2.0f, 0.0f, 4.0f));
    flat.SetTrans(cVector(1, 1, 1));
    // Each axis is divided by its squared length: 2 / 4 = 0.5 and 4 / 16 = 0.25, with 0 for the
    // flat axis. The translation becomes (-0.5, 0, -0.25), so multiplying back cannot give the
    // identity.
    const cMatrix r = flat.Invert4x3();
    ExpectMatrixNear(
        r, Rows(cVector(0.5f, 0, 0, 0), cVector(0, 0, 0, 0), cVector(0, 0, 0.25f, 0), cVector(-0.5f, 0, -0.25f, 1)),
        0.0f);
}

TEST(cMatrix, Invert3x3OfARotationIsThatRotation) {
    cMatrix rotation;
    rotation.BuildRotate(cVector(0.4f, -0.9f, 2.5f));
    rotation.wa = cVector(1, 2, 3, 1);
    // The cofactor rows are not transposed, and for a rotation they equal the matrix itself.
    // Multiplying by this result therefore does not undo the turn; the translation row is kept as
    // it was.
    ExpectMatrixNear(rotation.Invert3x3(), rotation, 1.0f / 4096.0f);

    // The cofactor rows of a scale are the reciprocal scale; the axes' w is carried along.
    cMatrix scale;
    scale.BuildScale(cVector(2.0f, 4.0f, 8.0f));
    scale.xa.w = 7.0f;
    // The cofactors 32, 16 and 8 divided by the determinant 64 give 0.5, 0.25 and 0.125.
    const cMatrix r = scale.Invert3x3();
    ExpectMatrixNear(
        r, Rows(cVector(0.5f, 0, 0, 7), cVector(0, 0.25f, 0, 0), cVector(0, 0, 0.125f, 0), cVector(0, 0, 0, 1)),
        0.5f / 4096.0f);
}

TEST(cMatrix, Transpose3x3KeepsTheWColumnAndRow) {
    // Sixteen different values show that just the 3x3 part is mirrored, while 4, 8, 12 and the
    // bottom row stay in place.
    const cMatrix m = Rows(cVector(1, 2, 3, 4), cVector(5, 6, 7, 8), cVector(9, 10, 11, 12), cVector(13, 14, 15, 16));
    ExpectMatrixNear(m.Transpose3x3(),
                     Rows(cVector(1, 5, 9, 4), cVector(2, 6, 10, 8), cVector(3, 7, 11, 12), cVector(13, 14, 15, 16)),
                     0.0f);
}

TEST(cMatrix, NormaliseRebuildsAnOrthonormalFrameFromZAndY) {
    cMatrix m = Rows(cVector(5, 5, 5, 3), cVector(0, 2, 1, 3), cVector(0, 0, 4, 3), cVector(1, 2, 3, 1));
    // The old x row is discarded. Z is scaled to (0, 0, 1), x becomes y cross z, (2, 0, 0) before
    // scaling, and y is rebuilt as z cross x. The axes' w values turn to 0 and the translation
    // stays.
    m.Normalise();
    ExpectMatrixNear(m, Rows(cVector(1, 0, 0, 0), cVector(0, 1, 0, 0), cVector(0, 0, 1, 0), cVector(1, 2, 3, 1)),
                     1e-6f);
}

TEST(cMatrix, AxisAccessors) {
    cMatrix m = IdentityMatrix();
    // The setters take x, y and z alone: the 4 given here is dropped, and the w row keeps its 1
    // although 0 is passed.
    m.SetAxisX(cVector(1, 2, 3, 4));
    m.SetAxisW(cVector(7, 8, 9, 0));
    m.SetZaxisY(6.0f);
    // GetAxisY returns a reference, so assigning through it changes the matrix itself.
    m.GetAxisY().x = 5.0f;
    ExpectMatrixNear(m, Rows(cVector(1, 2, 3, 0), cVector(5, 1, 0, 0), cVector(0, 6, 1, 0), cVector(7, 8, 9, 1)), 0.0f);
}

}  // namespace maths_matrix_test
