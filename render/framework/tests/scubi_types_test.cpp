/*
 * Checks how values of each type are blended, printed and converted, and how the type registry
 * counts references. The interpolators are called directly on raw memory with a size in bytes,
 * which limits what they may touch, so the tests pass short sizes and oversized counts as well as
 * ordinary values. The last test goes through the registry, where a type may be referred to by
 * name before it is described and is later filled in under the same pointer.
 */
#include <cstring>
#include <string>
#include <vector>

#include "foundation/maths/quat.h"
#include "render/framework/scubi/rfw_types.h"
#include "render/framework/scubi/scubi_default_types.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

// Blends one value and returns it. It passes a null type, so it suits only interpolators that need
// no member description; the default one, which walks the members, is called by hand further down.
template <typename V>
V Lerp(const iScubiInterpolator& interpolator, V a, V b, float t) {
    V out{};
    interpolator.Lerp(nullptr, &a, &b, t, &out, sizeof(V));
    return out;
}

TEST(ScubiInterpolators, IntegersBlendTheWidenedDifferenceAndTruncate) {
    EXPECT_EQ(Lerp<std::uint8_t>(gScubiType_U8, 10, 250, 0.5f), 130);
    // The difference is -240, which does not fit in 8 bits. Wrapped it would be 16, and 250 + 8 =
    // 258 would store as 2 instead of 130.
    EXPECT_EQ(Lerp<std::uint8_t>(gScubiType_U8, 250, 10, 0.5f), 130);
    EXPECT_EQ(Lerp<std::int8_t>(gScubiType_S8, -100, 100, 0.75f), 50);
    EXPECT_EQ(Lerp<std::uint16_t>(gScubiType_U16, 0, 60000, 0.5f), 30000);
    EXPECT_EQ(Lerp<std::int16_t>(gScubiType_S16, 1000, -1000, 0.25f), 500);
    EXPECT_EQ(Lerp<std::int32_t>(gScubiType_S32, 0, 7, 0.99f), 6);
    // -7 * 0.99 is -6.93 and becomes -6, so the fraction is dropped towards zero and not rounded
    // down to -7.
    EXPECT_EQ(Lerp<std::int32_t>(gScubiType_S32, 0, -7, 0.99f), -6);
    EXPECT_EQ(Lerp<std::uint32_t>(gScubiType_U32, 4, 8, 1.0f), 8u);
    // A value shorter than the type is left alone.
    std::uint8_t a[2] = {1, 1}, b[2] = {9, 9}, out[2] = {0, 0};
    gScubiType_U16.Lerp(nullptr, a, b, 1.0f, out, 1);
    EXPECT_EQ(out[0], 0);
}

TEST(ScubiInterpolators, FloatsVectorsQuaternionsAndMatrices) {
    const float fa[3] = {0, 10, -2}, fb[3] = {4, 20, 2};
    float fo[3] = {};
    // The 12 bytes hold three floats, each moved a quarter of the way: 0 + 1, 10 + 2.5 and -2 + 1.
    gScubiType_FP32.Lerp(nullptr, fa, fb, 0.25f, fo, sizeof fo);  // an FP32 array blends every float
    EXPECT_EQ(std::vector<float>(fo, fo + 3), (std::vector<float>{1.0f, 12.5f, -1.0f}));

    // Blending w as well would give 7; the result has 0 there whatever the inputs hold.
    const cVector v = Lerp(gScubiType_cVector, cVector(0, 0, 0, 5), cVector(2, 4, 6, 9), 0.5f);
    EXPECT_EQ(std::vector<float>({v.x, v.y, v.z, v.w}), (std::vector<float>{1, 2, 3, 0}));

    const cQuat q = Lerp(gScubiType_cQuat, cQuat(0, 0, 0, 1), cQuat(0, 0, 0, 1), 0.3f);
    EXPECT_FLOAT_EQ(q.w, 1.0f);

    cMatrix a, b;
    // Both matrices hold 1 to 16 and the factor is 0, so any change comes from the interpolator
    // itself. It fixes the last element of each row: 4, 8 and 12 become 0, and 16 becomes 1.
    float raw[16];
    for (int i = 0; i < 16; ++i) {
        raw[i] = static_cast<float>(i + 1);
    }
    std::memcpy(&a, raw, sizeof raw);
    std::memcpy(&b, raw, sizeof raw);
    const cMatrix m = Lerp(gScubiType_cMatrix, a, b, 0.0f);
    float got[16];
    std::memcpy(got, &m, sizeof got);
    EXPECT_EQ(std::vector<float>(got, got + 16),
              (std::vector<float>{1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15, 1}));
}

// Copies each text into its own string, so the list does not depend on how long the dumper's
// buffer lives.
struct Captured final : iScubiDumper {
    void Dump(const char* text) override { mTexts.emplace_back(text); }
    std::vector<std::string> mTexts;
};

TEST(ScubiDumpers, IntegersSignExtendAndNullPrintsNothing) {
    Captured out;
    std::int8_t s8 = -3;
    std::uint16_t u16 = 65535;
    float f = 1.5f;
    // Read without its sign, the byte of -3 would print as 253. The 65535 after it checks the
    // opposite case, where an unsigned value must not turn into -1.
    gScubiTypeDumper_S8.Dump(nullptr, &s8, &out);
    gScubiTypeDumper_U16.Dump(nullptr, &u16, &out);
    gScubiTypeDumper_FP32.Dump(nullptr, &f, &out);
    // Adds no entry, which is why three texts are expected from four calls.
    gScubiTypeDumper_U32.Dump(nullptr, nullptr, &out);
    EXPECT_EQ(out.mTexts, (std::vector<std::string>{"-3", "65535", "1.500000"}));
}

TEST(ScubiRenderTypes, BonesBlendShapesCameraAndTheOriginConverter) {
    static cSkinBones a, b, out;  // too large for the stack of a test
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    std::memset(&out, 0, sizeof out);
    a.mCount = 2;
    b.mCount = 100;
    a.mOrigin.BuildTranslation(cVector(1, 2, 3));
    a.mBones[1].BuildTranslation(cVector(0, 0, 0));
    b.mBones[1].BuildTranslation(cVector(8, 8, 8));
    b.mBones[2].BuildTranslation(cVector(9, 9, 9));
    nRenderFrameWorkTypes::mSkinBonesInterpolator.Lerp(nullptr, &a, &b, 0.5f, &out, sizeof out);
    // The count comes from a. Bone 1 is blended from 0 to 8, giving 4, while bone 2 has a value in
    // b only and so is never written to the zeroed output.
    EXPECT_EQ(out.mCount, 2u);
    // The origin of b is all zeros, so a blend would give 1.5. The full 3 shows that the origin is
    // taken from a as it stands.
    EXPECT_FLOAT_EQ(out.mOrigin.GetAxisW().z, 3.0f);
    EXPECT_FLOAT_EQ(out.mBones[1].GetAxisW().x, 4.0f);
    EXPECT_EQ(out.mBones[1].GetAxisW().w, 0.0f) << "w of every row is 0";
    EXPECT_EQ(out.mBones[2].GetAxisW().x, 0.0f) << "only a's count of bones";

    // A count beyond the palette, or beyond a shorter variable, stops at the end.
    a.mCount = 0xFFFFFFFF;
    nRenderFrameWorkTypes::mSkinBonesInterpolator.Lerp(nullptr, &a, &b, 0.5f, &out, sizeof out);
    // 128 + 64 bytes leave room for one bone, so the size given has to stop the loop long before
    // the count does.
    nRenderFrameWorkTypes::mSkinBonesInterpolator.Lerp(nullptr, &a, &b, 0.5f, &out, 128 + 64);

    cSkinBlendShapes sa{}, sb{};
    sa.mCount = 1000;
    sa.mWeights[63] = 1.0f;
    const cSkinBlendShapes so = Lerp(nRenderFrameWorkTypes::mSkinBlendShapesInterpolator, sa, sb, 0.5f);
    EXPECT_FLOAT_EQ(so.mWeights[63], 0.5f);

    sCameraUpdate ca, cb;
    ca.Pos = cVector(0, 0, 0, 7);
    cb.Pos = cVector(2, 2, 2, 7);
    ca.FovV = 40.0f;
    cb.FovV = 60.0f;
    ca.Index = 3;
    cb.Index = 4;
    ca.CutFlag = true;
    ca.ProjectionType = ORTHOGRAPHIC;
    sCameraUpdate co;
    // Zeroed first, so that each field checked below has a known start. The blend covers position
    // and angle; Index and ProjectionType are those of a, and the cut flag set in a does not reach
    // the output.
    std::memset(static_cast<void*>(&co), 0, sizeof co);
    nRenderFrameWorkTypes::mCameraUpdateInterpolator.Lerp(nullptr, &ca, &cb, 0.5f, &co, sizeof co);
    EXPECT_FLOAT_EQ(co.Pos.x, 1.0f);
    EXPECT_EQ(co.Pos.w, 0.0f);
    EXPECT_FLOAT_EQ(co.FovV, 50.0f);
    EXPECT_EQ(co.Index, 3u);
    EXPECT_EQ(co.ProjectionType, ORTHOGRAPHIC);
    EXPECT_FALSE(co.CutFlag);

    cMatrix origin;
    // Returns 1 and gives the origin's matrix, although the count in a is still 0xFFFFFFFF: the
    // conversion does not depend on the bones. A null source returns 0.
    EXPECT_EQ(nRenderFrameWorkTypes::mSkinBonesMatrixConverter.Convert(&a, &origin, sizeof a), 1u);
    EXPECT_FLOAT_EQ(origin.GetAxisW().y, 2.0f);
    EXPECT_EQ(nRenderFrameWorkTypes::mSkinBonesMatrixConverter.Convert(nullptr, &origin, sizeof a), 0u);
}

TEST_F(ScubiTest, RegistryCountsReferencesAndNamesTypesBeforeTheyExist) {
    cScubiType* u32 = SCUBI::TypeRegister("U32");
    const std::int32_t refs = u32->mRefCount;
    EXPECT_EQ(SCUBI::TypeRegister("u32"), u32) << "names hash without case";
    EXPECT_EQ(u32->mRefCount, refs + 1);
    // Undoes both registrations above, which leaves the built-in type with the references it had
    // before this test.
    SCUBI::TypeUnRegister(u32);
    SCUBI::TypeUnRegister(u32);

    // Naming an unknown type makes an empty entry without size or interpolator. TypeCreate later
    // fills that same entry, so pointers taken early stay good.
    cScubiType* later = SCUBI::TypeRegister("Later");
    EXPECT_EQ(later->mSize, 0u);
    EXPECT_EQ(later->mpInterpolator, nullptr);
    // Each row gives type, name, byte offset and element count, and a row of nulls ends the list.
    // B has two vectors, at bytes 16 and 32, so the whole is 48 bytes. It counts as one member,
    // which makes the child count 2.
    const sScubiMember members[] = {{"FP32", "A", 0, 1}, {"cVector", "B", 16, 2}, {nullptr, nullptr, 0, 0}};
    EXPECT_EQ(SCUBI::TypeCreate("Later", members, 48, nullptr, nullptr), later);
    EXPECT_EQ(later->mpInterpolator, &SCUBI::mInterpolator);
    EXPECT_EQ(later->mChildCount, 2u);

    // The default interpolator walks the members, array elements included.
    float a[12] = {}, b[12] = {}, out[12] = {};
    a[0] = 0.0f;
    b[0] = 4.0f;
    b[4] = 8.0f;
    b[8] = 16.0f;
    later->mpInterpolator->Lerp(later, a, b, 0.5f, out, sizeof out);
    // Bytes 0, 16 and 32 are floats 0, 4 and 8, and each is halfway from 0 to its end value: 2, 4
    // and 8.
    EXPECT_EQ(std::vector<float>({out[0], out[4], out[8]}), (std::vector<float>{2.0f, 4.0f, 8.0f}));
    // Members past the value's size are left alone.
    float shortOut[12] = {};
    // 32 bytes cover A and the first vector of B. The second vector starts at byte 32 and is
    // skipped, although the member it belongs to starts inside.
    later->mpInterpolator->Lerp(later, a, b, 0.5f, shortOut, 32);
    EXPECT_EQ(shortOut[8], 0.0f);

    SCUBI::TypeUnRegister(later);  // created again: one reference each from register and create
    SCUBI::TypeUnRegister(later);
}

}  // namespace
