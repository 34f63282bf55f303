// The game's core, maths and text services of the cut-scene runtime.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "world/corvel_igc/corvel_cli.h"
#include "world/corvel_igc/corvel_runtime_services.h"

namespace {

TEST(CorvelCoreTest, ServicesAnswerAsTheRuntimeExpects) {
    NQCorvelCore core;
    // The allocator answers null for a non-zero size as well as for zero, so a null from it does
    // not tell a caller which size was asked for.
    EXPECT_EQ(core.CorvelMalloc(16), nullptr);
    EXPECT_EQ(core.CorvelMalloc(0), nullptr);
    // Both searches answer with fixed text, not with a pointer into the searched string: 'z' does
    // not occur in "abc" and still gives "test".
    EXPECT_STREQ(core.CorvelStrStr("abc", "b"), "test");
    EXPECT_STREQ(core.CorvelStrChr("abc", 'z'), "test");
    EXPECT_EQ(core.CorvelStringLength("Actor_01"), 8u) << "callers test names with it";
    EXPECT_EQ(core.CorvelStringLength(""), 0u);
    EXPECT_EQ(core.CorvelStringICompare("Door", "dOOR"), 0);
    EXPECT_LT(core.CorvelStringCompare("A", "B"), 0);
    // Equal strings give -1 here, so unlike the two comparisons above, this result cannot be read
    // as a test for equality.
    EXPECT_EQ(core.CorvelStringNCompare("a", "a", 1), -1);
    EXPECT_EQ(core.CorvelSprintf(nullptr, "%d", 1), -1);
    // The two aspect values are separate: this one is 16/9, the horizontal one 16/10.
    EXPECT_FLOAT_EQ(core.CorvelGetAspectRatio(), 1.7777778f);
    EXPECT_FLOAT_EQ(core.CorvelGetHorizontalAspect(), 1.6f);
    const std::string longText(5000, 'x');
    core.CorvelAssertF("%s", longText.c_str());  // cut to its buffer, shown nowhere
    char overlap[] = "abcdef";
    // Source bytes 0 to 3 and target bytes 1 to 4 overlap. A plain forward byte copy would smear
    // the first letter into "aaaaaf"; the right answer keeps "abcd" whole and leaves the 'f'
    // alone.
    core.CorvelMemMove(overlap + 1, overlap, 4);
    EXPECT_STREQ(overlap, "aabcdf");
}

TEST(CorvelMathTest, VectorsAndIdentityRows) {
    NQCorvelMath math;
    float v[4] = {0.0f, 0.0f, 0.0f, 5.0f};
    // Source and target are the same array, and x, y and z have length zero. The vector must come
    // back unchanged instead of being divided by zero; w is not part of the length.
    math.Vec4flt_Normalize3(v, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 5.0f}));
    const float a[4] = {3.0f, 0.0f, 4.0f, 9.0f};
    // The length is sqrt(9 + 16) = 5, so x becomes 3/5, while w is carried over unscaled.
    math.Vec4flt_Normalize3(a, v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[3], 9.0f);

    float m[16];
    // Filling with 7 first shows which elements a call writes and which it leaves.
    std::fill(m, m + 16, 7.0f);
    math.Mat44flt_SetIdentity34(m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[1], 0.0f);
    EXPECT_FLOAT_EQ(m[12], 7.0f) << "the fourth row is left as it was";
    std::fill(m, m + 16, 7.0f);
    const float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    math.Quat_ToMatrix34(q, m);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 7.0f);

    const float point[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    float moved[4];
    // Translation sits in the fourth row, elements 12 to 14, so x is 1 + 10 = 11. The result's w
    // is 0 even though the point's w is 1.
    float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    math.Vec4flt_Mat44fltMultiply44(point, translate, moved);
    EXPECT_EQ(std::vector<float>(moved, moved + 4), (std::vector<float>{11.0f, 22.0f, 33.0f, 0.0f}));
    math.Vec4flt_Mat44fltMultiply33(point, translate, moved);
    EXPECT_EQ(std::vector<float>(moved, moved + 4), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.0f}));
}

TEST(CorvelMathTest, QuaternionFromMatrixTakesEveryBranch) {
    NQCorvelMath math;
    // Rotations with a positive trace and with each diagonal element the largest. The trace method on the
    // row layout gives the runtime's quaternion, the conjugate of the one cQuat builds the matrix from.
    const cVector axes[] = {cVector(1, 0, 0), cVector(0, 1, 0), cVector(0, 0, 1), cVector(1, 1, 0)};
    // At 3.1 radians the trace is 1 + 2cos(3.1), about -0.998, which rules out the trace branch.
    // The y and z axes then make their own diagonal element the largest, and (1, 1, 0) leaves x
    // and y equal.
    const float angles[] = {0.3f, 3.1f, 3.1f, 3.1f};
    for (int i = 0; i < 4; ++i) {
        cQuat built;
        built.Build(axes[i], angles[i]);
        cMatrix rotation;
        built.ToMatrix(rotation);
        const cQuat expected(-built.x, -built.y, -built.z, built.w);
        float q[4];
        math.Quat_FromMatrix44(&rotation.xa.x, q);
        // A quaternion and its negation are the same rotation, so the sign of their dot product is
        // used to bring both onto one side before comparing.
        const float sign = (q[3] * expected.w + q[0] * expected.x + q[1] * expected.y + q[2] * expected.z) < 0 ? -1 : 1;
        EXPECT_NEAR(sign * q[0], expected.x, 1e-5f) << i;
        EXPECT_NEAR(sign * q[1], expected.y, 1e-5f) << i;
        EXPECT_NEAR(sign * q[2], expected.z, 1e-5f) << i;
        EXPECT_NEAR(sign * q[3], expected.w, 1e-5f) << i;
    }
}

TEST(CorvelMathTest, TangentAndArcTangentFollowTheLibraryOverARange) {
    NQCorvelMath math;
    for (float a = -20.0f; a <= 20.0f; a += 0.37f) {
        EXPECT_NEAR(math.Trig_Atan(a), std::atan(a), 2e-4f) << a;
    }
    EXPECT_NEAR(math.Trig_Atan(1.0f), (1.0f + 0.43157974f) / (1.0f + 0.76443946f + 0.05831938f), 1e-6f)
        << "1 takes the first branch";
    // Above 1 the reciprocal is used: atan(2) = pi/2 - atan(1/2).
    EXPECT_NEAR(math.Trig_Atan(2.0f), 1.5707963f - math.Trig_Atan(0.5f), 1e-6f);
    // The range stops short of pi/2, where the tangent has no bound. The tolerance grows with the
    // value: at 1.4 the tangent is about 5.8, which allows about 6.8e-4.
    for (float a = -1.4f; a <= 1.4f; a += 0.05f) {
        EXPECT_NEAR(math.Trig_Tan(a), std::tan(a), 1e-4f * (1.0f + std::fabs(std::tan(a)))) << a;
    }
    EXPECT_NEAR(math.Trig_Tan(0.5f + 6.2831853f), std::tan(0.5f), 1e-4f) << "whole turns are taken off";
}

TEST(CorvelTextTest, ExtractDataValueSplitsInPlace) {
    const struct {
        const char* text;
        char separator;
        const char* value;
        const char* rest;
    } cases[] = {
        {"Door/OFFSET=1", '/', "Door", "OFFSET=1"},
        {"Door", '/', "Door", ""},
        {"/x", '/', "", "x"},
        {"", '/', "", ""},
        {"a,b,c", ',', "a", "b,c"},
        {"a,", ',', "a", ""},
    };
    for (const auto& c : cases) {
        // The split needs writable text, so each literal is copied together with its terminator.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        char* value = nullptr;
        char* rest = nullptr;
        NQCorvelScriptedEvents::ExtractDataValue(text.data(), c.separator, value, rest);
        EXPECT_STREQ(value, c.value) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
        // Without a separator, rest must be the terminator itself: for "Door" that is offset 4 in
        // a buffer of 5.
        EXPECT_LE(rest, text.data() + text.size() - 1) << "rest never passes the terminator";
    }
}

TEST(CorvelCLITest, TheConsoleModuleMakesNoCommands) {
    EXPECT_STREQ(gCorvelCLI.GetpModuleName(), "CorvelCLI");
    // Set beforehand so that the false below proves Init cleared it.
    gCorvelCLI.mCreatedCLICommand = true;
    EXPECT_EQ(gCorvelCLI.Init(), eCALL_SUCCESS);
    EXPECT_FALSE(gCorvelCLI.mCreatedCLICommand);
}

}  // namespace
