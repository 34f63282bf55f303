/*
 * Checks the free functions that work on plain float arrays: quaternions held as x, y, z, w,
 * matrices as sixteen floats with the translation in elements 12 to 14, and four-float vectors.
 * Expected quaternions are built independently by AxisAngle from half-angle formulas, and the
 * other expectations are worked out by hand. Many outputs are filled with a marker value first,
 * which shows the elements a function must leave alone. Several calls also pass the same array as
 * input and output, because callers may rely on that. Vectors are rows, so a matrix row is the
 * image of an axis.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths/float_matrix.h"
#include "foundation/maths/float_quat.h"
#include "foundation/maths/float_vector.h"
#include "foundation/maths/math_init.h"

namespace maths_float_array_test {

// Both arrays must hold at least count floats. A tolerance of 0 demands equality, which the tests
// use where a value is copied or the arithmetic is exact.
void ExpectFloatsNear(const float* got, const float* expected, int count, float tolerance) {
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(got[i], expected[i], tolerance) << "element " << i;
    }
}

// A rotation by a about the unit axis (x, y, z).
void AxisAngle(float x, float y, float z, float a, float* q) {
    // A quaternion stores the sine and cosine of half the angle, so a quarter turn about Z becomes
    // (0, 0, 0.7071, 0.7071). The axis must have length 1, or the result is not a unit quaternion.
    const float s = std::sin(0.5f * a);
    q[0] = x * s;
    q[1] = y * s;
    q[2] = z * s;
    q[3] = std::cos(0.5f * a);
}

TEST(FloatArrayQuat, MultiplyComposesAndMayWriteOverAnInput) {
    float a[4];
    float b[4];
    AxisAngle(0, 0, 1, 0.3f, a);
    AxisAngle(0, 0, 1, 0.5f, b);
    float expected[4];
    AxisAngle(0, 0, 1, 0.8f, expected);
    // The output is also the first input, so the product has to be complete before any element is
    // overwritten. Turns about one axis add up: 0.3 + 0.5 = 0.8.
    Quat_Multiply(a, b, a);
    ExpectFloatsNear(a, expected, 4, 1e-6f);

    // qX . qZ rotates by Z first.
    float qx[4];
    float qz[4];
    AxisAngle(1, 0, 0, 1.5707964f, qx);
    AxisAngle(0, 0, 1, 1.5707964f, qz);
    float q[4];
    Quat_Multiply(qx, qz, q);
    // Z first takes X to Y, then the X turn takes Y to Z, giving (0, 0, 1). In the other order the
    // X turn would leave the vector alone and the result would be (0, 1, 0).
    const float v[4] = {1, 0, 0, 7};
    float out[4];
    Quat_RotateVector4(q, v, out);
    const float rotated[4] = {0, 0, 1, 7};  // w carried through
    ExpectFloatsNear(out, rotated, 4, 1e-6f);
}

TEST(FloatArrayQuat, InvertDividesTheConjugateByTheSquaredNorm) {
    // The input is deliberately not of unit length: the squared norm is 4, so w becomes 2 / 4 =
    // 0.5, where a bare conjugate would leave 2.
    const float q[4] = {0, 0, 0, 2};
    float out[4];
    Quat_Invert(q, out);
    const float expected[4] = {0, 0, 0, 0.5f};
    ExpectFloatsNear(out, expected, 4, 0.0f);
    const float r[4] = {1, 2, 2, 4};  // squared norm 25
    Quat_Invert(r, out);
    // For example x is -1 / 25 = -0.04 and w is 4 / 25 = 0.16; the vector part changes sign and w
    // does not.
    const float expectedR[4] = {-0.04f, -0.08f, -0.08f, 0.16f};
    ExpectFloatsNear(out, expectedR, 4, 1e-7f);
}

TEST(FloatArrayQuat, ToMatrix34RotatesRowVectorsLikeRotateVector4) {
    float q[4];
    AxisAngle(0.26726124f, 0.5345225f, 0.8017837f, 1.1f, q);
    float m[16];
    for (float& e : m) {
        // The marker shows which elements get written. The fourth row must survive, so a caller
        // who wants a full 4x4 matrix has to fill elements 12 to 15 itself.
        e = 99.0f;
    }
    Quat_ToMatrix34(q, m);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
    for (int i = 12; i < 16; ++i) {
        EXPECT_EQ(m[i], 99.0f);
    }
    const float v[4] = {0.5f, -1.0f, 2.0f, 1.0f};
    float byMatrix[4] = {0, 0, 0, 5};
    vec4flt_mat44fltMultiply33(m, v, byMatrix);
    EXPECT_EQ(byMatrix[3], 5.0f);
    float byQuat[4];
    Quat_RotateVector4(q, v, byQuat);
    // Three elements are compared because the fourth differs by design: the matrix product leaves
    // byMatrix[3] at 5, while the quaternion version copies the 1 from v.
    ExpectFloatsNear(byMatrix, byQuat, 3, 1e-6f);
}

TEST(FloatArrayQuat, EulerBuildersAndExtraction) {
    float q[4];
    Quat_BuildFromEulerAnglesRPY(0.3f, 0.5f, 0.7f, q);
    float yaw = 0;
    float pitch = 0;
    float roll = 0;
    Quat_ExtractEulerAngles(q, &yaw, &pitch, &roll);
    EXPECT_NEAR(yaw, 0.3f, 1e-6f);
    EXPECT_NEAR(pitch, 0.5f, 1e-6f);
    EXPECT_NEAR(roll, 0.7f, 1e-6f);

    // RPY is qY(yaw) qX(pitch) qZ(roll); PYR is qZ(roll) qY(yaw) qX(pitch).
    float qy[4];
    float qx[4];
    float qz[4];
    AxisAngle(0, 1, 0, 0.3f, qy);
    AxisAngle(1, 0, 0, 0.5f, qx);
    AxisAngle(0, 0, 1, 0.7f, qz);
    float expected[4];
    Quat_Multiply(qy, qx, expected);
    // The running product is both input and output here, so this chain also depends on
    // Quat_Multiply allowing overlap.
    Quat_Multiply(expected, qz, expected);
    ExpectFloatsNear(q, expected, 4, 1e-6f);
    Quat_BuildFromEulerAnglesPYR(0.3f, 0.5f, 0.7f, q);
    Quat_Multiply(qz, qy, expected);
    Quat_Multiply(expected, qx, expected);
    ExpectFloatsNear(q, expected, 4, 1e-6f);
    Quat_ExtractEulerAngles(q, &yaw, &pitch, &roll);
    // Extraction assumes the RPY order. Given a quaternion built in the PYR order it returns other
    // angles, so the summed error must be clearly above zero.
    EXPECT_GT(std::fabs(yaw - 0.3f) + std::fabs(pitch - 0.5f) + std::fabs(roll - 0.7f), 0.01f);
}

TEST(FloatArrayQuat, SlerpTakesTheShorterArcAndBlendsNearbyQuaternionsLinearly) {
    // Dot -0.5: the rotations by 0 and by 4pi/3 about Z; the shorter arc ends at the negated second.
    const float a[4] = {0, 0, 0, 1};
    float b[4];
    // Half of 4pi/3 is 2pi/3, whose cosine is -0.5, hence the negative dot product with the
    // identity.
    AxisAngle(0, 0, 1, 4.1887902f, b);
    float out[4];
    Quat_Slerp(0.5f, a, b, out);
    float expected[4];
    // The short way round is 2pi - 4pi/3 = 2pi/3 in the opposite sense, so the midpoint is a turn
    // of pi/3 about -Z.
    AxisAngle(0, 0, -1, 0.5f * (6.2831853f - 4.1887902f), expected);
    ExpectFloatsNear(out, expected, 4, 1e-6f);

    // Dot 0.995: 1 - dot is below 0.01, so the blend is linear and not renormalised.
    const float c[4] = {0, 0, std::sqrt(1.0f - 0.995f * 0.995f), 0.995f};
    Quat_Slerp(0.5f, a, c, out);
    // With c[2] about 0.0999 the midpoint is (0, 0, 0.0499, 0.9975), whose length is about 0.9987.
    // A caller that needs a unit quaternion must normalise it.
    const float linear[4] = {0, 0, 0.5f * c[2], 0.5f + 0.5f * c[3]};
    ExpectFloatsNear(out, linear, 4, 0.0f);
}

TEST(FloatArrayMatrix, InvertNormalizedUndoesARigidTransform) {
    float q[4];
    AxisAngle(0.6f, 0.0f, 0.8f, 0.9f, q);
    float m[16];
    // Must come before Quat_ToMatrix34, which leaves elements 12 to 15 unwritten; element 15 would
    // otherwise be indeterminate.
    mat44flt_Identify44(m);
    Quat_ToMatrix34(q, m);
    m[12] = 4.0f;
    m[13] = -2.0f;
    m[14] = 7.0f;
    m[3] = 5.0f;  // a translation in the fourth column is ignored
    float inverse[16];
    mat44flt_InvertNormalized44(m, inverse);
    // The inverse ignores this element but the multiplication below does not: a 5 left here would
    // leak into the w of the product rows.
    m[3] = 0.0f;
    float product[16];
    // The four rows of the inverse go through m as a list of vectors, which makes a full matrix
    // product.
    vec4flt_mat44fltMultiplyList44(m, inverse, product, 4);
    float identity[16];
    mat44flt_Identify44(identity);
    ExpectFloatsNear(product, identity, 16, 1e-6f);

    mat44flt_InvertNormalized44(m, m);  // in place
    ExpectFloatsNear(m, inverse, 16, 0.0f);
}

TEST(FloatArrayMatrix, CopyTransposeAndListMultiply) {
    float src[16];
    for (int i = 0; i < 16; ++i) {
        // The values 1 to 16 are all different, so a swapped or skipped element cannot go
        // unnoticed.
        src[i] = static_cast<float>(i + 1);
    }
    float dest[16];
    mat44flt_Copy44(src, dest);
    ExpectFloatsNear(dest, src, 16, 0.0f);

    float t[16];
    for (float& e : t) {
        e = -1.0f;
    }
    mat44flt_Transpose33(src, t);
    const float transposed[16] = {1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1, -1, -1, -1, -1};
    ExpectFloatsNear(t, transposed, 16, 0.0f);

    // Two vectors through a matrix that scales and translates; the rest of dest stays.
    float m[16];
    mat44flt_Identify44(m);
    m[0] = 2.0f;
    m[12] = 10.0f;
    // The last component decides whether the translation counts: with w = 1, x becomes 2 * 1 + 10
    // = 12; with w = 0 it is just 2.
    const float vectors[8] = {1, 2, 3, 1, 1, 1, 1, 0};
    float out[12];
    for (float& e : out) {
        e = 42.0f;
    }
    vec4flt_mat44fltMultiplyList44(m, vectors, out, 2);
    const float expected[12] = {12, 2, 3, 1, 2, 1, 1, 0, 42, 42, 42, 42};
    ExpectFloatsNear(out, expected, 12, 0.0f);
}

TEST(FloatArrayVector, InterpolateAddScaleAndCross) {
    const float a[4] = {1, 2, 3, 4};
    const float b[4] = {3, 6, -1, 8};
    float out[4] = {0, 0, 0, 9};
    // Each component is a + 0.25 (b - a), so x is 1 + 0.25 * 2 = 1.5. The 9 in w must survive the
    // three-component versions.
    vec4flt_Interpolate3(a, b, 0.25f, out);
    const float interpolated[4] = {1.5f, 3, 2, 9};
    ExpectFloatsNear(out, interpolated, 4, 0.0f);
    vec4flt_AddScale3(a, b, 2.0f, out);
    const float scaled3[4] = {7, 14, 1, 9};
    ExpectFloatsNear(out, scaled3, 4, 0.0f);
    // The four-component form also writes w: 4 + 2 * 8 = 20.
    vec4flt_AddScale4(a, b, 2.0f, out);
    const float scaled4[4] = {7, 14, 1, 20};
    ExpectFloatsNear(out, scaled4, 4, 0.0f);
    float x[4] = {1, 0, 0, 5};
    const float y[4] = {0, 1, 0, 0};
    // The result overwrites the first operand, so its components must be read before they are
    // replaced; w stays 5.
    vec4flt_CrossProduct3(x, y, x);
    const float z[4] = {0, 0, 1, 5};
    ExpectFloatsNear(x, z, 4, 0.0f);
    Math_InitOnce();
}

}  // namespace maths_float_array_test
