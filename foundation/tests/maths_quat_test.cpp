#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/tests/maths_expect.h"

namespace maths_quat_test {

using maths_expect::ExpectQuatNear;
using maths_expect::ExpectXyzNear;

cQuat AboutZ(float a) {
    cQuat q;
    q.Build(VectorZAxis, a);
    return q;
}

TEST(cQuat, BuildNormalisesTheAxis) {
    cQuat q;
    q.Build(cVector(0, 0, 2), 1.0f);
    ExpectQuatNear(q, 0, 0, std::sin(0.5f), std::cos(0.5f), 1e-6f);
    q.Build(VectorZero, 1.0f);
    ExpectQuatNear(q, 0, 0, 0, 1, 1e-7f);
    q.Build(VectorZero, 4.0f);  // cos 2 < 0
    ExpectQuatNear(q, 0, 0, 0, -1, 1e-7f);
}

TEST(cQuat, ProductComposesRotations) {
    cQuat q;
    q.Mul(AboutZ(0.3f), AboutZ(0.5f));
    const cQuat expected = AboutZ(0.8f);
    ExpectQuatNear(q, expected.x, expected.y, expected.z, expected.w, 1e-6f);

    // a.b rotates by b first: a quarter turn about X after one about Z takes x to z.
    cQuat x;
    x.Build(VectorXAxis, 1.5707964f);
    q.Mul(x, AboutZ(1.5707964f));
    ExpectXyzNear(q.Apply(VectorXAxis), 0, 0, 1, 1e-6f);
    q.Mul(q, q);  // operands are copies, so the target may be one of them; x -> z -> -y
    ExpectXyzNear(q.Apply(VectorXAxis), 0, -1, 0, 1e-6f);
}

TEST(cQuat, ApplyIsTheColumnProductOfToMatrixAndMatrixApplyIsTheInverse) {
    cQuat q;
    q.Build(cVector(1, 2, 3), 0.9f);
    cMatrix m;
    q.ToMatrix(m);
    const cVector v(0.5f, -1.0f, 2.0f);
    const cVector rotated = q.Apply(v);
    ExpectXyzNear(rotated, m.xa.x * v.x + m.xa.y * v.y + m.xa.z * v.z, m.ya.x * v.x + m.ya.y * v.y + m.ya.z * v.z,
                  m.za.x * v.x + m.za.y * v.y + m.za.z * v.z, 1e-6f);
    ExpectXyzNear(m.Apply(rotated), v.x, v.y, v.z, 1e-5f);
    EXPECT_EQ(m.wa.w, 1.0f);
    EXPECT_EQ(m.xa.w, 0.0f);

    // About Z by a quarter turn: the quaternion takes x to y, the matrix as a row transform takes x to -y.
    const cQuat z = AboutZ(1.5707964f);
    z.ToMatrix(m);
    ExpectXyzNear(z.Apply(VectorXAxis), 0, 1, 0, 1e-6f);
    ExpectXyzNear(m.Apply(VectorXAxis), 0, -1, 0, 1e-6f);
}

TEST(cQuat, FromMatrixInvertsToMatrixWithTheLargestComponentPositive) {
    cQuat q;
    q.FromMatrix(maths_expect::IdentityMatrix());
    ExpectQuatNear(q, 0, 0, 0, 1, 0.0f);

    struct Case {
        cVector axis;
        float angle;
    };
    // Each case makes a different candidate the largest: W, X, Y, Z.
    const Case cases[] = {
        {cVector(1, 2, 3), 0.5f},
        {cVector(1, 0.1f, 0.2f), 3.0f},
        {cVector(0.1f, 1, -0.2f), 3.0f},
        {cVector(-0.2f, 0.1f, 1), 3.0f},
    };
    for (const Case& c : cases) {
        cQuat source;
        source.Build(c.axis, c.angle);
        const cQuat negated(-source.x, -source.y, -source.z, -source.w);
        cMatrix m;
        negated.ToMatrix(m);
        q.FromMatrix(m);
        ExpectQuatNear(q, source.x, source.y, source.z, source.w, 1e-6f);
    }
}

TEST(cQuat, SlerpFollowsTheShorterArcAndExtrapolates) {
    const cQuat a = AboutZ(0.0f);
    const cQuat b = AboutZ(1.0f);
    const cQuat negatedB(-b.x, -b.y, -b.z, -b.w);
    for (const float t : {0.25f, 1.5f, -0.5f}) {
        const cQuat expected = AboutZ(t);
        cQuat q;
        q.Slerp(a, b, t);
        ExpectQuatNear(q, expected.x, expected.y, expected.z, expected.w, 2e-6f);
        q.Slerp(a, negatedB, t);
        ExpectQuatNear(q, expected.x, expected.y, expected.z, expected.w, 2e-6f);
    }
}

TEST(cQuat, SlerpOfNearlyEqualRotationsBlendsLinearlyWithoutRenormalising) {
    // a.b = cos(0.001) = 0.9999995, above the linear threshold.
    const cQuat a(0, 0, 0, 1);
    const cQuat b(0, 0, std::sin(0.001f), std::cos(0.001f));
    cQuat q;
    q.Slerp(a, b, 0.5f);
    ExpectQuatNear(q, 0, 0, 0.5f * b.z, 0.5f + 0.5f * b.w, 0.0f);
    EXPECT_LT(q.z * q.z + q.w * q.w, 1.0f);
}

}  // namespace maths_quat_test
