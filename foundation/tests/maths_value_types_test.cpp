/*
 * Pins down the small maths value types with exact expected numbers: vectors, packed 8-bit
 * colours, tick times, float to integer conversion, bounding boxes and planes. Much of it concerns
 * the fourth component, w, which some vector operations clear, some leave alone and some compute.
 * The rest covers rounding and limits: truncation toward zero, saturation at the 32-bit range and
 * the loss in colour scaling. Each test builds its own values, so they share no state and run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "foundation/maths/bound.h"
#include "foundation/maths/colour8.h"
#include "foundation/maths/float_convert.h"
#include "foundation/maths/plane.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "foundation/tests/maths_expect.h"

namespace maths_value_types_test {

using maths_expect::ExpectVectorNear;

TEST(cVector, ConstructorsAndThreeComponentResultsClearW) {
    ExpectVectorNear(cVector(1, 2, 3), cVector(1, 2, 3, 0), 0.0f);
    // The operands carry w of 4 and 1, so a result that let w through would show 3 here instead of
    // 0.
    ExpectVectorNear(cVector(1, 2, 3, 4) - cVector(1, 1, 1, 1), cVector(0, 1, 2, 0), 0.0f);
    ExpectVectorNear(cVector(1, 2, 3, 4) + cVector(1, 1, 1, 1), cVector(2, 3, 4, 0), 0.0f);
    ExpectVectorNear(-cVector(1, 2, 3, 4), cVector(-1, -2, -3, 0), 0.0f);
    ExpectVectorNear(cVector(1, 2, 3, 4) * 2.0f, cVector(2, 4, 6, 0), 0.0f);
    ExpectVectorNear(2.0f * cVector(1, 2, 3, 4), cVector(2, 4, 6, 0), 0.0f);
    ExpectVectorNear(cVector(2, 4, 6, 4) / 2.0f, cVector(1, 2, 3, 0), 0.0f);
    // Between two vectors, * is the cross product (x cross y gives z) and % is the dot product: 4
    // + 10 + 18 = 32. The w of 9 on both sides would add 81 if it were counted.
    ExpectVectorNear(cVector(1, 0, 0) * cVector(0, 1, 0), cVector(0, 0, 1, 0), 0.0f);
    EXPECT_EQ(cVector(1, 2, 3, 9) % cVector(4, 5, 6, 9), 32.0f);
    EXPECT_EQ(cVector(1, 2, 3, 9).Dot(cVector(4, 5, 6, 9)), 32.0f);
}

TEST(cVector, InPlaceOperationsKeepOrSetWAsDocumented) {
    cVector v(1, 2, 3, 4);
    // Scaling in place touches only x, y and z, so w stays 4, unlike the binary operators, which
    // return w as 0.
    v *= 2.0f;
    ExpectVectorNear(v, cVector(2, 4, 6, 4), 0.0f);
    v /= 2.0f;
    ExpectVectorNear(v, cVector(1, 2, 3, 4), 0.0f);

    cVector c(9, 9, 9, 7);
    c.Cross(cVector(0, 1, 0), cVector(0, 0, 1));
    ExpectVectorNear(c, cVector(1, 0, 0, 7), 0.0f);
    // The target is also the left operand, so its components must be read before being
    // overwritten. Storing the new x of 0 first would make z come out as 0 * 1 = 0 instead of 1.
    c.Cross(c, cVector(0, 1, 0));  // aliasing an operand
    ExpectVectorNear(c, cVector(0, 0, 1, 7), 0.0f);

    cVector s(0, 0, 0, 5);
    // Add and Mul keep the target's own w of 5 and ignore the operands' 10, whereas Add4 and Mul4
    // below compute w too, such as 4 * 2 = 8.
    s.Add(cVector(1, 2, 3, 10), cVector(1, 1, 1, 10));
    ExpectVectorNear(s, cVector(2, 3, 4, 5), 0.0f);
    s.Mul(cVector(1, 2, 3, 10), cVector(2, 2, 2, 10));
    ExpectVectorNear(s, cVector(2, 4, 6, 5), 0.0f);
    s.Add4(cVector(1, 2, 3, 4), cVector(1, 1, 1, 1));
    ExpectVectorNear(s, cVector(2, 3, 4, 5), 0.0f);
    s.Mul4(cVector(1, 2, 3, 4), cVector(2, 2, 2, 2));
    ExpectVectorNear(s, cVector(2, 4, 6, 8), 0.0f);

    s.Set(7, 8, 9);
    ExpectVectorNear(s, cVector(7, 8, 9, 0), 0.0f);
    s.SetW(3);
    EXPECT_EQ(s.GetW(), 3.0f);
    s.Zero();
    ExpectVectorNear(s, VectorZero, 0.0f);
}

TEST(cVector, LengthAndNormalisation) {
    EXPECT_EQ(cVector(3, 4, 0, 9).Length(), 5.0f);
    EXPECT_EQ(cVector(3, 4, 0, 9).SquaredLength(), 25.0f);
    EXPECT_EQ(VectorZero.Length(), 0.0f);
    // A zero-length vector normalises to all zeros rather than dividing by zero, and its w of 5 is
    // dropped.
    ExpectVectorNear(Normalised(cVector(0, 0, 0, 5)), cVector(0, 0, 0, 0), 0.0f);
    maths_expect::ExpectXyzNear(Normalised(cVector(0, 3, 4, 5)), 0.0f, 0.6f, 0.8f, 1e-7f);
}

TEST(cVector, GlobalUnitVectors) {
    ExpectVectorNear(VectorZero, cVector(0, 0, 0, 0), 0.0f);
    ExpectVectorNear(VectorXAxis, cVector(1, 0, 0, 0), 0.0f);
    ExpectVectorNear(VectorYAxis, cVector(0, 1, 0, 0), 0.0f);
    ExpectVectorNear(VectorZAxis, cVector(0, 0, 1, 0), 0.0f);
    EXPECT_EQ(alignof(cVector), 16u);
}

TEST(cColour8, ScalingAndBlendingTruncateEachChannel) {
    struct Case {
        const char* what;
        cColour8 got;
        std::uint32_t expected;
    };
    const cColour8 white(0xFFFFFFFFu);
    const cColour8 black(0x00000000u);
    // The expected values fit a weight of trunc(255 * f) and a division by 256: 255 * 255 / 256
    // gives 254, so scaling by 1 still darkens. A blend at 0.5 weighs the ends 128 and 127 and
    // truncates each product separately, so white with white gives 127 + 126 = 253, or 0xFD.
    const Case cases[] = {
        {"white * 1", white * 1.0f, 0xFEFEFEFEu},
        {"white * 0.5", white * 0.5f, 0x7E7E7E7Eu},
        {"white * 0", white * 0.0f, 0u},
        {"channels alike", cColour8(0x80402001u) * 1.0f, 0x7F3F1F00u},
        {"black to white at 0", cColour8::Lerp(black, white, 0.0f), 0u},
        {"black to white at 1", cColour8::Lerp(black, white, 1.0f), 0xFEFEFEFEu},
        {"white to black at 0", cColour8::Lerp(white, black, 0.0f), 0xFEFEFEFEu},
        {"white to black at 1", cColour8::Lerp(white, black, 1.0f), 0u},
        {"white to white at 0.5", cColour8::Lerp(white, white, 0.5f), 0xFDFDFDFDu},
        {"per channel", cColour8::Lerp(cColour8(0x00FF0080u), cColour8(0xFF00FF00u), 0.5f), 0x7E7F7E40u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.m_RGBA, c.expected) << c.what;
    }
}

TEST(cTime, SecondsAndTruncation) {
    cTime t;
    t.SetTimeSeconds(0.5f);
    EXPECT_EQ(t.mTicks, 1500);
    // At 3000 ticks a second this is -1.2 ticks, which truncates to -1; rounding down would give
    // -2.
    t.SetTimeSeconds(-0.0004f);
    EXPECT_EQ(t.mTicks, -1);
    // Far beyond the 32-bit range the count saturates instead of being undefined.
    t.SetTimeSeconds(1e9f);
    EXPECT_EQ(t.mTicks, std::numeric_limits<std::int32_t>::max());
    t.SetTimeSeconds(-1e9f);
    EXPECT_EQ(t.mTicks, std::numeric_limits<std::int32_t>::min());
    const cTime copy = cTime(1500) + cTime(-1);
    EXPECT_EQ(copy.mTicks, 1499);
}

TEST(FloatConvert, TruncatesTowardZeroAndSaturates) {
    struct Case {
        float in;
        std::int32_t out;
    };
    // 2147483520 is the largest float below 2^31, so it converts exactly, while 2^31 itself no
    // longer fits and saturates. NaN has no nearest integer and is pinned to the minimum.
    const Case cases[] = {
        {1.9f, 1},
        {-1.9f, -1},
        {2147483520.0f, 2147483520},
        {2147483648.0f, std::numeric_limits<std::int32_t>::max()},
        {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
        {-3e10f, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToInt32(c.in), c.out) << c.in;
    }
}

TEST(cBound, CentreOfAValidBoxAndZeroForAnInvertedOne) {
    cBound b;
    b.min = cVector(0, 0, 0, 5);
    b.max = cVector(2, 4, 6, 5);
    ExpectVectorNear(b.center(), cVector(1, 2, 3, 0), 0.0f);
    // One inverted axis (3 > 2) is enough to make the whole centre zero, although y and z still
    // form a valid range.
    b.min.x = 3.0f;
    ExpectVectorNear(b.center(), VectorZero, 0.0f);
    b.min = b.max;  // a point is a valid box
    ExpectVectorNear(b.center(), cVector(2, 4, 6, 0), 0.0f);
}

TEST(cPlane, CopiesNormalAndOffset) {
    cPlane p;
    // The normal's w is set apart from the offset to show that a copy keeps both and derives
    // neither from the other.
    p.normal = cVector(0, 1, 0, 0.5f);
    p.offset = -2.0f;
    const cPlane q = p;
    ExpectVectorNear(q.normal, cVector(0, 1, 0, 0.5f), 0.0f);
    EXPECT_EQ(q.offset, -2.0f);
}

}  // namespace maths_value_types_test
