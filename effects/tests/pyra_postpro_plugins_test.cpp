// The nine post-processing plug-ins tested directly: their records' first values and defaults, their
// interpolation, their stored sizes and materials; the camera shake's decay and the tint's overlay; and the
// member interpolation they build on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/particle_handles.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_plugins.h"
#include "effects/pyra_runtime/pyra_member_lerp.h"
#include "foundation/memory/global_allocator.h"
#include "render/framework/camera_man.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"

namespace {

using namespace Pyra::PostPro;

// A record of the plug-in's size, zeroed, in host memory: the plug-ins read and write it in place.
std::vector<std::uint8_t> Record(const cPyraPostProPlugin& p) {
    // The 16 spare bytes lie past the plug-in's own size, so a FASTTINT record of 8 bytes gets a
    // 24-byte buffer. The zero fill matters: the tests compare what BehaviourInit or
    // BehaviourSetDefaults writes against fields that begin at 0.
    return std::vector<std::uint8_t>(p.GetBehaviourSize() + 16, 0);
}
template <class T>
T& As(std::vector<std::uint8_t>& bytes) {
    // Gives a view into the vector's own storage, not a copy, so a write through it is what the
    // plug-in reads next. Nothing checks that T is the record type of the plug-in that sized the
    // vector, and the reference dies if the vector reallocates.
    return *reinterpret_cast<T*>(bytes.data());
}

TEST(PostProPlugIns, NamesSizesStoredSizesAndMixing) {
    // Here size is the record's length in bytes and stored is what serialising it takes. In this
    // table stored is size rounded up to a multiple of 16: 44 becomes 48, 20 becomes 32, 8 becomes
    // 16, while 96 and 400 are multiples already.
    struct Case {
        const cPyraPostProPlugin* plugin;
        const char* name;
        std::uint32_t size, stored;
        bool mixable;
    };
    const Case cases[] = {
        {&gPyraPostProPluginBloom, "BLOOM", 96, 96, true},
        {&gPyraPostProPluginBulge, "BULGE", 44, 48, false},
        {&gPyraPostProPluginCameraShake, "CAMERASHAKE", 400, 400, true},
        {&gPyraPostProPluginFastTint, "FASTTINT", 8, 16, true},
        {&gPyraPostProPluginFlexibleTint, "FLEXIBLETINT", 20, 32, false},
        {&gPyraPostProPluginGloom, "GLOOM", 96, 96, true},
        {&gPyraPostProPluginLens, "LENS", 28, 32, false},
        {&gPyraPostProPluginMotionBlur, "MOTIONBLUR", 8, 16, true},
        {&gPyraPostProPluginTextureTint, "TEXTURETINT", 40, 48, true},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.plugin->GetpName(), c.name);
        EXPECT_EQ(c.plugin->GetBehaviourSize(), c.size) << c.name;
        EXPECT_EQ(c.plugin->IsMixable(), c.mixable) << c.name;
        EXPECT_NE(c.plugin->GetpTokenTable(), nullptr) << c.name;
        // The same variable goes by reference through both calls and is checked once at the end.
        // Whatever the call with a null record does to it, the call with a real record must still
        // finish at the expected figure.
        std::uint32_t stored = 0;
        c.plugin->GetSerialiseSize(nullptr, stored);
        std::vector<std::uint8_t> record = Record(*c.plugin);
        c.plugin->GetSerialiseSize(record.data(), stored);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
}

TEST(PostProPlugIns, KeyframesTakeTheDefaultsAndTheScratchRecordTheFirstValues) {
    KRELL::GlobalAllocator* heap = KRELL::GlobalAllocator::GetSingleton();
    heap->InitAlloc();
    // The singleton outlives this test, so the allocator is set before the first BehaviourCreate
    // and cleared again on the last line. Otherwise later tests in the process would find this
    // heap still attached.
    cPyraPostProPluginManager::mSingleton.mpAllocator = heap;
    // A row names one float by its byte offset, so records of different types can share one loop.
    // The value first is what BehaviourInit leaves in a zeroed record, and defaults is what a
    // record from BehaviourCreate holds.
    struct Case {
        const cPyraPostProPlugin* plugin;
        std::uint32_t offset;  // of a float that differs, or of a word that does not
        float first, defaults;
    };
    // Gloom is read through Bloom's struct, so the two records must keep mLuminance at the same
    // offset. The + 8 on mRotBase steps over two 4-byte floats to the third, z, whose default of
    // 0.2 the camera shake test relies on again. The last two rows have equal values on both
    // sides: they show that a field is the same whichever way the record is made.
    const Case cases[] = {
        {&gPyraPostProPluginBloom, offsetof(cPyraPostProBehaviourBloom, mLuminance), 0.0f, 1.0f},
        {&gPyraPostProPluginGloom, offsetof(cPyraPostProBehaviourBloom, mLuminance), 0.0f, 0.5f},
        {&gPyraPostProPluginBulge, offsetof(cPyraPostProBehaviourBulge, mFreq), 0.0f, 1.0f},
        {&gPyraPostProPluginBulge, offsetof(cPyraPostProBehaviourBulge, mClampMin), 0.0f, -1.0f},
        {&gPyraPostProPluginCameraShake, offsetof(cPyraPostProBehaviourCameraShake, mDecayRadiusMax), 0.0f, 25.0f},
        {&gPyraPostProPluginCameraShake, offsetof(cPyraPostProBehaviourCameraShake, mRotBase) + 8, 0.0f, 0.2f},
        {&gPyraPostProPluginMotionBlur, offsetof(cPyraPostProBehaviourMotionBlur, mBlurriness), 0.0f, 0.5f},
        {&gPyraPostProPluginTextureTint, offsetof(cPyraPostProBehaviourTextureTint, mOuterRadius), 2.0f, 2.0f},
        {&gPyraPostProPluginLens, offsetof(cPyraPostProBehaviourLens, mZoom), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto* keyframe = static_cast<std::uint8_t*>(c.plugin->BehaviourCreate());
        ASSERT_NE(keyframe, nullptr) << c.plugin->GetpName();
        // The scratch record goes through BehaviourInit alone, while the keyframe came from
        // BehaviourCreate. Comparing the two at the same offset shows that the defaults are a
        // separate step from the first values.
        std::vector<std::uint8_t> scratch = Record(*c.plugin);
        c.plugin->BehaviourInit(scratch.data());
        c.plugin->BehaviourInit(nullptr);  // ignored
        // Records hold big-endian floats, so the bytes are read through BeF32 and not as a host
        // float. The comparison is exact because the expected values are stored constants, not
        // results of arithmetic.
        EXPECT_EQ(reinterpret_cast<const Pyra::Bin::BeF32*>(scratch.data() + c.offset)->Get(), c.first)
            << c.plugin->GetpName();
        EXPECT_EQ(reinterpret_cast<const Pyra::Bin::BeF32*>(keyframe + c.offset)->Get(), c.defaults)
            << c.plugin->GetpName();
        c.plugin->BehaviourDestroy(keyframe);
    }
    // These are integer words, which the float table above can't express, so they are checked on a
    // record of their own. Blend mode 24 comes back in the material test, where Render turns it
    // into an alpha mode of 25.
    std::vector<std::uint8_t> tint = Record(gPyraPostProPluginTextureTint);
    gPyraPostProPluginTextureTint.BehaviourSetDefaults(tint.data());
    const auto& t = As<cPyraPostProBehaviourTextureTint>(tint);
    EXPECT_EQ(t.mRGBA.Get(), 0x80808080u);
    EXPECT_EQ(t.mBlendMode.Get(), 24u);
    EXPECT_EQ(t.mTexRepeat.Get(), 1u);
    std::vector<std::uint8_t> shake = Record(gPyraPostProPluginCameraShake);
    gPyraPostProPluginCameraShake.BehaviourInit(shake.data());
    EXPECT_EQ(As<cPyraPostProBehaviourCameraShake>(shake).mWaveForms[5].mType.Get(), 6u);
    EXPECT_EQ(As<cPyraPostProBehaviourCameraShake>(shake).mWaveForms[5].mClampMax.Get(), 1.0f);
    cPyraPostProPluginManager::mSingleton.mpAllocator = nullptr;
}

TEST(PostProPlugIns, InterpolationsBlendCopyOrSwitchAsEachPlugInSays) {
    const cPyraPostProPlugin& bulge = gPyraPostProPluginBulge;
    // All three records have the same size, and out starts zeroed, so a field that Lerp failed to
    // write would read as 0 and not as a value left over from a or b.
    std::vector<std::uint8_t> a = Record(bulge), b = Record(bulge), out = Record(bulge);
    bulge.BehaviourSetDefaults(a.data());
    bulge.BehaviourSetDefaults(b.data());
    As<cPyraPostProBehaviourBulge>(b).mArcSteps.Set(32);
    As<cPyraPostProBehaviourBulge>(b).mFreq.Set(3.0f);
    As<cPyraPostProBehaviourBulge>(b).mAmp.Set(1.5f);
    // At t = 0 a blend would give a's default frequency of 1, so 3 proves that mFreq is taken from
    // b outright. The checks after the loop see the last pass, t = 0.25.
    for (const float t : {0.0f, 0.25f}) {
        bulge.Lerp(out.data(), a.data(), b.data(), t);
        EXPECT_EQ(As<cPyraPostProBehaviourBulge>(out).mFreq.Get(), 3.0f) << "b's at every t";
    }
    // The defaults give a 16 steps and b was set to 32, so 16 + 0.25 x 16 = 20. The amplitude
    // blends the same way, from a default of 0.5 towards 1.5: 0.5 + 0.25 x 1 = 0.75.
    EXPECT_EQ(As<cPyraPostProBehaviourBulge>(out).mArcSteps.Get(), 20);
    EXPECT_FLOAT_EQ(As<cPyraPostProBehaviourBulge>(out).mAmp.Get(), 0.75f);
    // A null second record is legal for the bulge, and a then serves as both ends. The step count
    // comes out as a's 16 at t = 0.5, replacing the 20 that out held from the call before.
    bulge.Lerp(out.data(), a.data(), nullptr, 0.5f);
    EXPECT_EQ(As<cPyraPostProBehaviourBulge>(out).mArcSteps.Get(), 16) << "no b: a with itself";

    const cPyraPostProPlugin& tint = gPyraPostProPluginTextureTint;
    std::vector<std::uint8_t> ta = Record(tint), tb = Record(tint), to = Record(tint);
    // BehaviourInit alone gives both records blend mode 24, tint type 0 and 4 divisions. Only b is
    // changed below, so any other value in the result must have come from b.
    tint.BehaviourInit(ta.data());
    tint.BehaviourInit(tb.data());
    As<cPyraPostProBehaviourTextureTint>(tb).mBlendMode.Set(6);
    As<cPyraPostProBehaviourTextureTint>(tb).mTintType.Set(2);
    As<cPyraPostProBehaviourTextureTint>(tb).mDivisions.Set(9);
    struct Switch {
        float t;
        std::uint32_t blend, type, divisions;
    };
    // Blend mode and tint type can't be mixed, so they jump from a's to b's value at t = 0.5: 0.49
    // still gives 24 and 0, 0.5 gives 6 and 2. Divisions follow another rule: they are still a's 4
    // at 0.5, where a blend would lie between 4 and 9, and b's 9 at 1.
    for (const Switch s : {Switch{0.49f, 24, 0, 4}, Switch{0.5f, 6, 2, 4}, Switch{1.0f, 6, 2, 9}}) {
        tint.Lerp(to.data(), ta.data(), tb.data(), s.t);
        EXPECT_EQ(As<cPyraPostProBehaviourTextureTint>(to).mBlendMode.Get(), s.blend) << s.t;
        EXPECT_EQ(As<cPyraPostProBehaviourTextureTint>(to).mTintType.Get(), s.type) << s.t;
        EXPECT_EQ(As<cPyraPostProBehaviourTextureTint>(to).mDivisions.Get(), s.divisions) << s.t;
    }

    const cPyraPostProPlugin& blur = gPyraPostProPluginMotionBlur;
    std::vector<std::uint8_t> ba = Record(blur), bb = Record(blur), bo = Record(blur);
    As<cPyraPostProBehaviourMotionBlur>(ba).mBlurriness.Set(0.2f);
    As<cPyraPostProBehaviourMotionBlur>(bb).mBlurriness.Set(0.6f);
    // A plain linear blend: 0.2 + 0.25 x (0.6 - 0.2) = 0.3.
    blur.Lerp(bo.data(), ba.data(), bb.data(), 0.25f);
    EXPECT_FLOAT_EQ(As<cPyraPostProBehaviourMotionBlur>(bo).mBlurriness.Get(), 0.3f);

    // The camera shake blends its keyworded members, then takes b's wave types and flags.
    const cPyraPostProPlugin& shake = gPyraPostProPluginCameraShake;
    std::vector<std::uint8_t> sa = Record(shake), sb = Record(shake), so = Record(shake);
    shake.BehaviourSetDefaults(sa.data());
    shake.BehaviourSetDefaults(sb.data());
    As<cPyraPostProBehaviourCameraShake>(sb).mDecayRadiusMax.Set(35.0f);
    As<cPyraPostProBehaviourCameraShake>(sb).mWaveForms[2].mType.Set(4);
    As<cPyraPostProBehaviourCameraShake>(sb).mFlags.Set(1);
    // The radius blends from the default 25 towards 35, giving 25 + 0.25 x 10 = 27.5. The wave
    // type and the flags are already b's at t = 0.25, so they don't wait for a halfway point as
    // the tint's blend mode does.
    shake.Lerp(so.data(), sa.data(), sb.data(), 0.25f);
    EXPECT_FLOAT_EQ(As<cPyraPostProBehaviourCameraShake>(so).mDecayRadiusMax.Get(), 27.5f);
    EXPECT_EQ(As<cPyraPostProBehaviourCameraShake>(so).mWaveForms[2].mType.Get(), 4u);
    EXPECT_EQ(As<cPyraPostProBehaviourCameraShake>(so).mFlags.Get(), 1u);
}

TEST(PostProPlugIns, MembersInterpolateByTheirType) {
    // One member for each type that the table below describes. The pad byte keeps s16 at an even
    // offset. The tokens find the members through offsetof, so fields may move but must not change
    // type without their token.
    struct Members {
        std::uint8_t u8;
        std::uint8_t pad;
        Image::BeU16 s16;
        Pyra::Bin::BeU32 rgba;
        Pyra::Bin::BeF32 f;
        Pyra::Bin::Vec v;
        Pyra::Bin::BeU32 flags;
    };
    // Builds a token with just the two fields that interpolation is given here, the member's type
    // and its byte offset in the record. The other fields keep the values of a default token.
    const auto tok = [](ePyraMember type, std::uint32_t offset) {
        sPyraMemberToken t;
        t.mType = type;
        t.mOffset = offset;
        return t;
    };
    Members a{}, b{}, out{};
    a.u8 = 100;
    b.u8 = 200;
    // A negative start shows that the 16 bits are treated as signed. Halfway from -10 to 20 is 5,
    // whereas reading the same bits as 65526 would put the middle at 32773.
    a.s16.Set(static_cast<std::uint16_t>(-10));
    b.s16.Set(20);
    a.rgba.Set(0x000000FFu);  // bytes 00 00 00 FF
    b.rgba.Set(0xFFFFFFFFu);
    a.f.Set(1.0f);
    b.f.Set(3.0f);
    a.v.Set(0.0f, 0.0f, 0.0f, 0.0f);
    b.v.Set(2.0f, 4.0f, 6.0f, 8.0f);
    // The ends have w at 0 and 8, so a blend would write 4. Putting 5 there first makes it visible
    // that TableLerp leaves w alone.
    out.v.w.Set(5.0f);
    // The two words share no bits, so the result tells the cases apart: 0x5 is a copy of a, 0xA a
    // copy of b, and 0xF would be both joined.
    a.flags.Set(0x5);
    b.flags.Set(0xA);
    // The table is given no count, so the default-constructed token after the last member closes
    // the list. New members go in front of it.
    sPyraMemberToken tokens[] = {tok(ePyraMember::U8, offsetof(Members, u8)),
                                 tok(ePyraMember::S16, offsetof(Members, s16)),
                                 tok(ePyraMember::Rgba, offsetof(Members, rgba)),
                                 tok(ePyraMember::FP32, offsetof(Members, f)),
                                 tok(ePyraMember::Vector, offsetof(Members, v)),
                                 tok(ePyraMember::Flag, offsetof(Members, flags)),
                                 sPyraMemberToken{}};
    const cPyraTokenTable table{tokens};
    Pyra::TableLerp(table, &a, &b, 0.5f, &out);
    EXPECT_EQ(out.u8, 150);
    EXPECT_EQ(static_cast<std::int16_t>(out.s16.Get()), 5);
    // Colours blend one byte at a time and truncate: halfway from 0 to 255 is 127.5, stored as 127
    // (0x7F). The last byte is 255 at both ends and so stays 0xFF.
    EXPECT_EQ(out.rgba.Get(), 0x7F7F7FFFu) << "(127, 127, 127, 255)";
    EXPECT_EQ(out.f.Get(), 2.0f);
    EXPECT_EQ(out.v.z.Get(), 3.0f);
    EXPECT_EQ(out.v.w.Get(), 5.0f) << "w is not written";
    EXPECT_EQ(out.flags.Get(), 0x5u) << "copied from a";
    // Without a second record TableLerp must write nothing, unlike the bulge's Lerp, which falls
    // back on a. Comparing the whole struct also catches a write to a member that the checks above
    // don't name.
    Members untouched = out;
    Pyra::TableLerp(table, &a, nullptr, 0.5f, &out);
    EXPECT_EQ(std::memcmp(&untouched, &out, sizeof out), 0);
}

TEST(PostProPlugIns, MembersTakeMinimaMaximaSumsDifferencesScalesAndErrors) {
    // The colour is a plain byte array here and not a big-endian word, so the expected bytes can
    // be compared in memory order without thinking about byte order.
    struct Words {
        Image::BeU16 s16;
        std::uint8_t rgba[4];
        Pyra::Bin::Vec v;
        Pyra::Bin::BeU32 flags;
    };
    // For a flag member, mValue holds the mask of the bits that the token stands for. The other
    // types here leave it at 0.
    const auto tok = [](ePyraMember type, std::uint32_t offset, std::uint32_t mask = 0) {
        sPyraMemberToken t;
        t.mType = type;
        t.mOffset = offset;
        t.mValue = mask;
        return t;
    };
    const sPyraMemberToken s16 = tok(ePyraMember::S16, offsetof(Words, s16));
    const sPyraMemberToken rgba = tok(ePyraMember::Rgba, offsetof(Words, rgba));
    const sPyraMemberToken vec = tok(ePyraMember::Vector, offsetof(Words, v));
    const sPyraMemberToken flag = tok(ePyraMember::Flag, offsetof(Words, flags), 0x4);
    Words a{}, b{}, out{};
    a.s16.Set(static_cast<std::uint16_t>(-3));
    b.s16.Set(7);
    // The explicit length of 4 is needed because the colour contains a zero byte, where a string
    // copy would stop.
    std::memcpy(a.rgba, "\x10\xF0\x00\x80", 4);
    std::memcpy(b.rgba, "\x20\x20\x20\x90", 4);
    a.v.Set(1.0f, 5.0f, -1.0f, 2.0f);
    b.v.Set(3.0f, 2.0f, -4.0f, 8.0f);
    a.flags.Set(0x4 | 0x1);
    b.flags.Set(0x2);
    // Reads the result back as a signed number at the moment of the call, since the lambda
    // captures out by reference. Call it again after each operation.
    const auto s = [&] { return static_cast<std::int16_t>(out.s16.Get()); };

    Pyra::MemberMin(s16, &a, &b, &out);
    EXPECT_EQ(s(), -3);
    Pyra::MemberMax(rgba, &a, &b, &out);
    EXPECT_EQ(std::memcmp(out.rgba, "\x20\xF0\x20\x90", 4), 0) << "per byte";
    // The 9 is neither a's w (2) nor b's (8), so finding it again after MemberMin proves that w
    // was not written.
    out.v.w.Set(9.0f);
    Pyra::MemberMin(vec, &a, &b, &out);
    EXPECT_EQ(out.v.x.Get(), 1.0f);
    EXPECT_EQ(out.v.y.Get(), 2.0f);
    EXPECT_EQ(out.v.w.Get(), 9.0f) << "minima leave w";
    // Flags are compared by their masked bit, but the whole word is taken from the winner. Under
    // mask 0x4, a has 4 and b has 0, so the maximum is a's complete 0x5 and the minimum is b's
    // complete 0x2, unmasked bits included.
    Pyra::MemberMax(flag, &a, &b, &out);
    EXPECT_EQ(out.flags.Get(), 0x5u) << "a's word: its masked bit is larger";
    Pyra::MemberMin(flag, &a, &b, &out);
    EXPECT_EQ(out.flags.Get(), 0x2u);

    Pyra::MemberAdd(s16, &a, &b, &out);
    EXPECT_EQ(s(), 4);
    Pyra::MemberSub(s16, &a, &b, &out);
    EXPECT_EQ(s(), -10);
    // Here w is summed, 2 + 8 = 10, and replaces the 9 that the minimum above had left in place.
    // Sums and minima thus differ in how many components they write.
    Pyra::MemberAdd(vec, &a, &b, &out);
    EXPECT_EQ(out.v.w.Get(), 10.0f) << "sums take w too";
    Pyra::MemberAdd(flag, &a, &b, &out);
    EXPECT_EQ(out.flags.Get(), 0x5u) << "a flag word is copied";
    Pyra::MemberMul(s16, &b, &out, 0.5f);
    EXPECT_EQ(s(), 3) << "7 x 0.5, truncated";
    // Each byte is scaled separately: 0x10 gives 0x08, 0xF0 gives 0x78, 0 stays 0 and 0x80 gives
    // 0x40.
    Pyra::MemberMul(rgba, &a, &out, 0.5f);
    EXPECT_EQ(std::memcmp(out.rgba, "\x08\x78\x00\x40", 4), 0);

    // Errors: |(c - d) / (b - a)|, x and y only for vectors.
    Words c{}, d{};
    c.s16.Set(5);
    d.s16.Set(0);
    // The gap between c and d is 5 and the span from a to b is 7 - (-3) = 10, so the error is 0.5.
    // With a passed for both ends the span is 0, and the gap is returned undivided, which avoids a
    // division by zero.
    EXPECT_FLOAT_EQ(Pyra::MemberGetError(s16, &a, &b, &c, &d), 0.5f);
    EXPECT_FLOAT_EQ(Pyra::MemberGetError(s16, &a, &a, &c, &d), 5.0f) << "no span: the gap itself";
    // The errors of x and y are added: 1 / (3 - 1) = 0.5 and 1 / |2 - 5| = 1/3. The values of 100
    // in z and w would swamp that sum if they were counted.
    c.v.Set(1.0f, 1.0f, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(Pyra::MemberGetError(vec, &a, &b, &c, &d), 0.5f + 1.0f / 3.0f);
    EXPECT_EQ(Pyra::MemberGetError(flag, &a, &b, &c, &d), 0.0f);
}

TEST(PostProPlugIns, TheCameraShakeFadesWithDistanceAndReachesTheShakeVectors) {
    cParticleRender::AppInit(&gParticleRenderSC);
    // With the camera at the origin, the z translation given to the locator below is exactly the
    // distance that the decay works on.
    gParticleRenderSC.SetView(nullptr);  // the camera at the origin
    std::vector<std::uint8_t> bytes = Record(gPyraPostProPluginCameraShake);
    gPyraPostProPluginCameraShake.BehaviourSetDefaults(bytes.data());
    auto& shake = As<cPyraPostProBehaviourCameraShake>(bytes);
    // Flat waves take time out of the result, so the shake vectors come out as the base amplitudes
    // times the decay strength and nothing else.
    for (auto& w : shake.mWaveForms) {
        w.mType.Set(0);  // flat: every wave is 1
    }
    shake.mFlags.Set(cPyraPostProBehaviourCameraShake::kFlagDecay);
    shake.mDecayRadiusMin.Set(5.0f);
    shake.mDecayRadiusMax.Set(25.0f);
    cParticleLocator locator;
    locator.Reset();
    cPyraBindings bindings;
    bindings.mpLocator = &locator;
    Pyra::Bin::cPyraPostProDescriptor descriptor{};
    // Strength is 1 up to the smaller radius, 0 from the larger one on, and linear between them:
    // at 15 it is (25 - 15) / (25 - 5) = 0.5. Both radii and a point beyond are included to pin
    // down the edges.
    struct Case {
        float distance, strength;
    };
    // Time moves on by 3000 ticks for each case, so no two updates carry the same time. The
    // locator's update and the manager's mTime get the same tick and have to be kept in step.
    std::int32_t tick = 3000;
    for (const Case c : {Case{0.0f, 1.0f}, Case{5.0f, 1.0f}, Case{15.0f, 0.5f}, Case{25.0f, 0.0f}, Case{30.0f, 0.0f}}) {
        cMatrix at;
        at.BuildTranslation(cVector(0.0f, 0.0f, c.distance, 0.0f));
        locator.Reset();
        locator.Update(at, cTime{tick});
        cParticleLocatorManager::mTime = cTime{tick};
        tick += 3000;
        // Render has no return value to check: its effect is seen in CameraMan's static shake
        // vectors. At full strength the defaults give 0.1 for position y and 0.2 for rotation z.
        gPyraPostProPluginCameraShake.Render(bytes.data(), descriptor, bindings, 0.0f);
        EXPECT_FLOAT_EQ(CameraMan::mCameraShakePos.y, 0.1f * c.strength) << c.distance;
        EXPECT_FLOAT_EQ(CameraMan::mCameraShakeRot.z, 0.2f * c.strength) << c.distance;
    }
    // Equal radii: full inside, gone one unit beyond.
    shake.mDecayRadiusMax.Set(5.0f);
    // With both radii at 5 the range would have no width, so the fall takes one unit instead. At
    // 5.5 half of it is gone, which leaves 0.1 x 0.5 = 0.05.
    cMatrix at;
    at.BuildTranslation(cVector(0.0f, 0.0f, 5.5f, 0.0f));
    locator.Reset();
    locator.Update(at, cTime{tick});
    cParticleLocatorManager::mTime = cTime{tick};
    gPyraPostProPluginCameraShake.Render(bytes.data(), descriptor, bindings, 0.0f);
    EXPECT_FLOAT_EQ(CameraMan::mCameraShakePos.y, 0.05f);
    // Without a locator the bases times the waves.
    bindings.mpLocator = nullptr;
    // The decay flag is still set, but without a locator there is no distance to measure, so the
    // full base of 0.1 comes through.
    gPyraPostProPluginCameraShake.Render(bytes.data(), descriptor, bindings, 0.0f);
    EXPECT_FLOAT_EQ(CameraMan::mCameraShakePos.y, 0.1f);
    // The shake vectors are static and would carry over into later tests in the same process, so
    // they go back to zero.
    CameraMan::mCameraShakePos = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    CameraMan::mCameraShakeRot = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    cParticleRender::AppDeInit();
}

TEST(PostProPlugIns, TintOverlaysCoverTheRegionMirrorQuadrantsAndRingTheCentre) {
    std::vector<std::uint8_t> bytes = Record(gPyraPostProPluginTextureTint);
    gPyraPostProPluginTextureTint.BehaviourInit(bytes.data());
    auto& tint = As<cPyraPostProBehaviourTextureTint>(bytes);
    // Vertices fills the caller's buffer and returns how many it wrote. The buffer must hold
    // kMaxVertices, because the procedural ring's count depends on the record.
    PRIM_VERTEX v[cPyraPostProPluginTextureTint::kMaxVertices];

    // The record's word is reordered for the vertex: 0x10 moves to the top byte and 0x30 to the
    // third. The alpha of 0x40 is doubled to 0x80 and lands in the lowest byte.
    tint.mRGBA.Set(0x40302010u);  // alpha 64, blue 0x30, green 0x20, red 0x10
    ASSERT_EQ(cPyraPostProPluginTextureTint::Vertices(tint, 640, 480, v), 4u);
    EXPECT_EQ(v[0].pos.xyz32[0], 0.0f);
    EXPECT_EQ(v[0].pos.xyz32[1], 0.0f);
    EXPECT_EQ(v[0].pos.xyz32[2], -1.0f);
    EXPECT_EQ(v[2].pos.xyz32[0], 640.0f);
    EXPECT_EQ(v[2].pos.xyz32[1], 480.0f);
    EXPECT_EQ(v[2].uv[0].uv16s.u, 4096);
    EXPECT_EQ(v[0].colour.rgba32, 0x10203080u) << "red high, alpha doubled";
    // An alpha of 0xC8 is 200, and doubling gives 400, which doesn't fit a byte. It must stop at
    // 255: wrapping would leave 144 and make a strong tint weaker.
    tint.mRGBA.Set(0xC8FFFFFFu);
    (void)cPyraPostProPluginTextureTint::Vertices(tint, 640, 480, v);
    EXPECT_EQ(v[0].colour.rgba32 & 0xFFu, 255u);

    // The region is split at its centre, 320 across and 240 down. Texture coordinates are 0 on
    // those centre lines and 4096 at the outer edge, so the quadrants show the texture mirrored
    // about the middle.
    tint.mTintType.Set(cPyraPostProBehaviourTextureTint::kQuadrant);
    ASSERT_EQ(cPyraPostProPluginTextureTint::Vertices(tint, 640, 480, v), 12u);
    EXPECT_EQ(v[2].pos.xyz32[0], 320.0f);
    EXPECT_EQ(v[2].uv[0].uv16s.u, 0) << "the texture's corner at the centre";
    EXPECT_EQ(v[3].pos.xyz32[1], 240.0f);
    EXPECT_EQ(v[3].uv[0].uv16s.v, 0);
    EXPECT_EQ(v[11].pos.xyz32[0], 640.0f);
    EXPECT_EQ(v[11].uv[0].uv16s.v, 4096);

    tint.mTintType.Set(cPyraPostProBehaviourTextureTint::kProcedural);
    struct Ring {
        std::uint32_t divisions, vertices;
    };
    // The counts fit 8 x divisions + 10: there are 4 x (divisions + 1) segments, one more vertex
    // pair than segments to close the ring, and 2 vertices to a pair. So 3 gives 34 and 32 gives
    // 266. A setting of 1000 gives 266 as well, so divisions stop at 32, which also bounds what is
    // written to the buffer.
    for (const Ring r : {Ring{0, 10}, Ring{3, 34}, Ring{32, 266}, Ring{1000, 266}}) {
        tint.mDivisions.Set(r.divisions);
        EXPECT_EQ(cPyraPostProPluginTextureTint::Vertices(tint, 640, 480, v), r.vertices) << r.divisions;
    }
    // No divisions means four segments, a quarter turn apart, with even vertices on the inner ring
    // and odd ones on the outer. Radii scale by half the region's size on each axis: the first
    // outer radius of 2 gives 2 x 240 = 480 down and 2 x 320 = 640 across.
    tint.mDivisions.Set(0);
    (void)cPyraPostProPluginTextureTint::Vertices(tint, 640, 480, v);
    EXPECT_NEAR(v[0].pos.xyz32[1], 240.0f + 120.0f, 1e-3f) << "inner ring at angle 0";
    EXPECT_NEAR(v[1].pos.xyz32[1], 240.0f + 480.0f, 1e-3f) << "outer ring";
    EXPECT_NEAR(v[2].pos.xyz32[0], 320.0f + 160.0f, 1e-3f) << "a quarter turn on, inner";
    EXPECT_NEAR(v[3].pos.xyz32[0], 320.0f + 640.0f, 1e-3f);
    EXPECT_EQ(v[0].uv[0].uv16s.u, 4096);
    EXPECT_EQ(v[2].uv[0].uv16s.u, 0);
    // Vertex 8 begins the fifth pair, which repeats the first. The tolerance is there because the
    // positions come from angles, and a full turn need not land on exactly the same float.
    EXPECT_NEAR(v[8].pos.xyz32[0], v[0].pos.xyz32[0], 1e-3f) << "the ring closes";
}

TEST(PostProPlugIns, RecordsHoldASharedMaterialFromRenderInitToRenderDeInit) {
    LayerManager::Init();
    Pyra::Bin::cPyraPostProDescriptor descriptor{};
    descriptor.mRenderGroup.Set(7);
    std::vector<std::uint8_t> first = Record(gPyraPostProPluginTextureTint), second = first;
    // Both records are registered through the same descriptor, so they must end up with one
    // material counted twice. The count of 2 is what keeps it in use when the first record lets
    // go.
    gPyraPostProPluginTextureTint.RenderInit(first.data(), descriptor);
    gPyraPostProPluginTextureTint.RenderInit(second.data(), descriptor);
    const cPyraPostProPluginMaterialSC* m = gPyraPostProPluginTextureTint.RenderMaterial(first.data());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(gPyraPostProPluginTextureTint.RenderMaterial(second.data()), m);
    EXPECT_EQ(m->mRefCount, 2u);
    EXPECT_EQ(m->mRenderGroup, 7);
    // Letting go clears the record's own material word, yet RenderMaterial still finds the
    // material for that record, so the lookup doesn't depend on that word. Code that needs to know
    // whether a record holds a reference must look at mpMaterial.
    gPyraPostProPluginTextureTint.RenderDeInit(first.data(), descriptor);
    EXPECT_EQ(As<cPyraPostProBehaviourTextureTint>(first).mpMaterial.Get(), 0u);
    EXPECT_EQ(gPyraPostProPluginTextureTint.RenderMaterial(first.data()), m) << "the render material stays";
    EXPECT_EQ(m->mRefCount, 1u);
    gPyraPostProPluginTextureTint.RenderDeInit(second.data(), descriptor);
    EXPECT_EQ(m->mRefCount, 0u);
    // The three plug-ins without materials hold none.
    std::vector<std::uint8_t> blur = Record(gPyraPostProPluginMotionBlur);
    gPyraPostProPluginMotionBlur.RenderInit(blur.data(), descriptor);
    EXPECT_EQ(As<cPyraPostProBehaviourMotionBlur>(blur).mBlurriness.Get(), 0.0f);
}

// A given-back material waits for the frame's end on the garbage list, with no reference left.
bool Released(std::int16_t material) {
    // Called right after RenderDeInit, with no frame end between, so a given-back material may
    // still be found. Both outcomes count as released: no entry at all, or an entry with no
    // references.
    const EngineMaterial* const m = EngineMaterialManager::Find(material);
    return m == nullptr || m->refcount == 0;
}

// With the shader core up, the bulge and the texture tint each make their material (and the bulge its
// texture to be bound) on their render group's layer, set up to draw over the picture, and give everything
// back when the last record lets go; the tint then draws its overlay with it.
TEST(PostProPlugIns, TheBulgeAndTintMaterialsHoldShaderCoreResourcesWhileInUse) {
    // The order matters: the heap, then the scene, then the layers have to be up before
    // RenderInit, which makes a material in the shader core and puts it on a layer.
    KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
    texture_test::TextureTestMemory memory;
    ASSERT_TRUE(scene_test::OpenScene(memory));
    LayerManager::Init();
    Pyra::Bin::cPyraPostProDescriptor descriptor{};
    descriptor.mRenderGroup.Set(7);

    std::vector<std::uint8_t> bulge = Record(gPyraPostProPluginBulge);
    gPyraPostProPluginBulge.RenderInit(bulge.data(), descriptor);
    // RenderMaterial returns the common base type, so the cast to the bulge's own type rests on
    // asking the bulge plug-in and no other. The same holds for the tint further down.
    const auto* lens =
        static_cast<const cPyraPostProBulgeMaterials*>(gPyraPostProPluginBulge.RenderMaterial(bulge.data()));
    ASSERT_NE(lens, nullptr);
    ASSERT_GT(lens->mMaterial, 0);
    const EngineTexture* copy = EngineTextureManager::Find(lens->mTexture);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bind_state, 0u) << "bound only to a copy of the picture";
    const EngineMaterial* m = EngineMaterialManager::Find(lens->mMaterial);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rstate.alpha_mode, static_cast<std::uint32_t>(BLENDMODE_COPYRGB));
    // The depth test passes everywhere and depth writes are off, so the effect covers the whole
    // picture and leaves the depth buffer as it was.
    EXPECT_EQ(m->rstate.zdepthtest_method, static_cast<std::uint32_t>(ZDEPTHTEST_ALWAYS));
    EXPECT_EQ(m->rstate.zwrite_enable, 0u);
    EXPECT_EQ(m->rstate.frame_mask, 0xFF000000u) << "alpha is left as it is";
    EXPECT_NE(LayerManager::MaterialLayer(lens->mMaterial), LayerManager::kInvalidLayer);
    // The ids are copied out before RenderDeInit because the material object gives them up there:
    // the tint's mMaterial reads -1 afterwards, and the old id could no longer be looked up.
    const std::int16_t bulgeMaterial = lens->mMaterial;
    const std::int32_t bulgeTexture = lens->mTexture;
    gPyraPostProPluginBulge.RenderDeInit(bulge.data(), descriptor);
    EXPECT_TRUE(Released(bulgeMaterial));
    EXPECT_EQ(EngineTextureManager::Find(bulgeTexture), nullptr);
    EXPECT_EQ(LayerManager::MaterialLayer(bulgeMaterial), LayerManager::kInvalidLayer);

    std::vector<std::uint8_t> tint = Record(gPyraPostProPluginTextureTint);
    gPyraPostProPluginTextureTint.BehaviourSetDefaults(tint.data());
    gPyraPostProPluginTextureTint.RenderInit(tint.data(), descriptor);
    const auto* overlay =
        static_cast<const cPyraPostProTextureTintMaterial*>(gPyraPostProPluginTextureTint.RenderMaterial(tint.data()));
    ASSERT_NE(overlay, nullptr);
    ASSERT_GT(overlay->mMaterial, 0);
    EXPECT_EQ(overlay->mTexture, EngineTextureManager::NOTEXTURE_HANDLE) << "the descriptor names no texture";
    m = EngineMaterialManager::Find(overlay->mMaterial);
    ASSERT_NE(m, nullptr);
    // This is the mode that RenderInit leaves. Render replaces it with the record's own blend
    // mode, so this check has to come before the frame.
    EXPECT_EQ(m->rstate.alpha_mode, static_cast<std::uint32_t>(BLENDMODE_DESTMINUSSRC));
    EXPECT_EQ(m->rstate.zdepthtest_enable, 0u);
    EXPECT_EQ(m->rstate.zwrite_enable, 0u);
    EXPECT_EQ(m->rstate.frame_mask, 0u);

    long region = -1;
    // The overlay can be queued only inside an open region frame, so Render sits between this call
    // and Scene::End.
    ASSERT_TRUE(scene_test::BeginRegionFrame("tint", 64, 48, region));
    cPyraBindings bindings{};
    gPyraPostProPluginTextureTint.Render(tint.data(), descriptor, bindings, 0.0f);
    // The default blend mode is 24, so the material's alpha mode becomes 25: the record's
    // numbering runs one below the shader core's.
    EXPECT_EQ(m->rstate.alpha_mode, As<cPyraPostProBehaviourTextureTint>(tint).mBlendMode.Get() + 1)
        << "the tint's own blend mode";
    EXPECT_NE(RenderRegionManager::RenderRegionList_MaterialMask[overlay->mMaterial], 0u) << "the overlay is queued";
    Scene::End(true);

    const std::int16_t tintMaterial = overlay->mMaterial;
    // The material is given back while the shader core is still up, and the scene is closed last.
    gPyraPostProPluginTextureTint.RenderDeInit(tint.data(), descriptor);
    EXPECT_TRUE(Released(tintMaterial));
    EXPECT_EQ(overlay->mMaterial, -1);
    scene_test::CloseScene();
}

}  // namespace
