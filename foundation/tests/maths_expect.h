// Shared comparisons for the maths tests.
#pragma once
#include <gtest/gtest.h>

#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"

namespace maths_expect {

// Leaves w unchecked. The tolerance is an absolute difference for each component, and 0 demands
// equal values.
inline void ExpectXyzNear(const cVector& v, float x, float y, float z, float tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

inline void ExpectVectorNear(const cVector& v, const cVector& expected, float tolerance) {
    ExpectXyzNear(v, expected.x, expected.y, expected.z, tolerance);
    EXPECT_NEAR(v.w, expected.w, tolerance);
}

// Failures are reported at the lines of these helpers, so a test that calls them repeatedly needs
// SCOPED_TRACE to show which call failed.
inline void ExpectMatrixNear(const cMatrix& m, const cMatrix& expected, float tolerance) {
    ExpectVectorNear(m.xa, expected.xa, tolerance);
    ExpectVectorNear(m.ya, expected.ya, tolerance);
    ExpectVectorNear(m.za, expected.za, tolerance);
    ExpectVectorNear(m.wa, expected.wa, tolerance);
}

// Compares by component, so q and -q count as different although they stand for the same rotation.
inline void ExpectQuatNear(const cQuat& q, float x, float y, float z, float w, float tolerance) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

// Returns the matrix by value, so it can be used directly inside an expression.
inline cMatrix IdentityMatrix() {
    cMatrix m;
    m.BuildIdentity();
    return m;
}

}  // namespace maths_expect
