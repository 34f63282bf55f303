#include <gtest/gtest.h>

#include "animation/qrt_runtime/anim_frame.h"
#include "animation/qrt_runtime/frame_util.h"
#include "animation/tests/frame_fixture.h"

namespace {

using frame_test::FrameRuntime;
using frame_test::MakeCharacter;
using frame_test::OwnedFilter;

using BlendStackTest = FrameRuntime;

TEST_F(BlendStackTest, HandsOutRecordsInRingOrderAndCountsEachReleaseOnce) {
    ChrCntl_AnimFrameRef* first = ChrCntl_AnimFrame_AllocateFrame();
    ChrCntl_AnimFrameRef* second = ChrCntl_AnimFrame_AllocateFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(second->id, 1);
    ChrCntl_AnimFrame_ReleaseFrame(first);
    ChrCntl_AnimFrame_ReleaseFrame(first);    // a second release changes nothing
    ChrCntl_AnimFrame_ReleaseFrame(nullptr);  // ignored
    EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 1);
    EXPECT_EQ(ChrCntl_AnimFrame_AllocateFrame()->id, 2);  // the next in the ring, not the one just given back

    // Fill the ring: the search wraps past the busy records to the free record 0.
    for (int id = 3; id < 12; ++id) {
        ASSERT_EQ(ChrCntl_AnimFrame_AllocateFrame()->id, id);
    }
    EXPECT_EQ(ChrCntl_AnimFrame_AllocateFrame()->id, 0);
    EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 12);
    // Twelve in use: nothing more is handed out, rather than a record someone holds.
    EXPECT_EQ(ChrCntl_AnimFrame_AllocateFrame(), nullptr);
    EXPECT_EQ(gpAnimFrameBlendStack->m_MaxAnimFrameCount, 12);

    ChrCntl_AnimFrame_ReleaseFrame(&gpAnimFrameBlendStack->m_frames[7]);
    EXPECT_EQ(ChrCntl_AnimFrame_AllocateFrame()->id, 7);

    ChrCntl_AnimFrame_ResetBlendStack();
    EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 0);
    EXPECT_EQ(ChrCntl_AnimFrame_AllocateFrame()->id, 0);
}

TEST(SkeletonFilterTest, EqualityNeedsEqualBitCountsAndWords) {
    OwnedFilter a(40, {1, 33});
    OwnedFilter b(40, {1, 33});
    OwnedFilter c(41, {1, 33});
    OwnedFilter d(40, {1});
    EXPECT_TRUE(a.filter == b.filter);
    EXPECT_FALSE(a.filter == c.filter);
    EXPECT_FALSE(a.filter == d.filter);
    a.filter.Set(40);  // beyond the count: ignored
    EXPECT_FALSE(a.filter.Has(40));
    a.filter.DisconnectAll();
    EXPECT_EQ(a.words[0] | a.words[1], 0u);
}

// Four bones; bone j sits in slot mapping[j]. Slot 5 is carried by the motion but no bone maps to it.
struct CombineCase {
    const char* name;
    std::int32_t bindType2;  // bind type of bone 2
    bool secondaryLacks3;    // a secondary filter without slot 3
    std::uint8_t flags[6];
    std::uint32_t selected;  // bits of the target filter
    std::int32_t numEvaluated;
    std::int32_t numExtracted;
};

TEST(FrameUtilTest, CombineSkeletonFiltersMarksCarriedAndWantedChannels) {
    const CombineCase cases[] = {
        // numEvaluated follows the last selected bone in skeleton order (bone 2, slot 1), not the highest slot.
        {"all animated", 1, false, {3, 3, 0, 3, 0, 1}, 0b01011u, 2, 3},
        {"bound bone is carried only", 2, false, {3, 1, 0, 3, 0, 1}, 0b01001u, 4, 2},
        {"missing from a secondary filter", 1, true, {3, 3, 0, 1, 0, 1}, 0b00011u, 2, 2},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChrCntl_ChrInfo_s character = MakeCharacter(4);
        auto& skeleton = character.skeletons[0];
        skeleton.mappingTables[0] = {0, 3, 1, 2, 4};  // bone 1 in slot 3, bone 2 in slot 1, bone 3 in slot 2
        skeleton.bones[2].bindType = c.bindType2;
        ChrCntl_AnimViewInfo_s view;
        view.character = &character;
        OwnedFilter primary(8, {0, 1, 3, 5});  // slot 2 not in the motion
        OwnedFilter secondary(8, {0, 1, 2});
        if (!c.secondaryLacks3) {
            secondary.filter.Set(3);
        }
        const QV::QRT::SkeletonFilter* secondaries[] = {&secondary.filter};
        OwnedFilter target(8, {6, 7});  // cleared first
        std::uint8_t flags[kChrCntlFrameSlots];
        std::memset(flags, 0xEE, sizeof(flags));  // what an earlier motion left
        std::int32_t evaluated = -1;
        std::int32_t extracted = -1;
        QV::QRT::FrameUtil_CombineSkeletonFilters(evaluated, extracted, flags, &target.filter, &skeleton,
                                                  &primary.filter, secondaries, 1, &view);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(flags[p], c.flags[p]) << "slot " << p;
        }
        EXPECT_EQ(flags[7], 0);        // inside the primary filter's count, not carried: zeroed
        EXPECT_EQ(flags[8], 0xEE);     // beyond it: left
        EXPECT_EQ(target.words[0], c.selected);
        EXPECT_EQ(evaluated, c.numEvaluated);
        EXPECT_EQ(extracted, c.numExtracted);
    }
}

TEST(FrameUtilTest, CombineConsidersOnlyBonesEveryFilterCovers) {
    ChrCntl_ChrInfo_s character = MakeCharacter(6);
    ChrCntl_AnimViewInfo_s view;
    view.character = &character;
    OwnedFilter primary(6, {0, 1, 2, 3, 4, 5});
    OwnedFilter shortSecondary(3, {0, 1, 2});
    const QV::QRT::SkeletonFilter* secondaries[] = {&shortSecondary.filter};
    OwnedFilter target(6);
    std::uint8_t flags[kChrCntlFrameSlots] = {};
    std::int32_t evaluated = 0;
    std::int32_t extracted = 0;
    QV::QRT::FrameUtil_CombineSkeletonFilters(evaluated, extracted, flags, &target.filter, &character.skeletons[0],
                                              &primary.filter, secondaries, 1, &view);
    EXPECT_EQ(evaluated, 3);
    EXPECT_EQ(extracted, 3);
    EXPECT_EQ(flags[4], 1);  // carried, beyond the bones considered

    // A mapping entry outside the frame is never written through.
    character.skeletons[0].mappingTables[0] = {0, 1, 2, 500, -3, 5, 6};
    QV::QRT::FrameUtil_CombineSkeletonFilters(evaluated, extracted, flags, &target.filter, &character.skeletons[0],
                                              &primary.filter, nullptr, 0, &view);
    EXPECT_EQ(evaluated, 6);
    EXPECT_EQ(extracted, 4);
}

TEST(FrameUtilTest, AssembleSpreadsPackedTransformsOverTheFilteredSlots) {
    std::vector<std::uint8_t> bytes(ChrCntl_PackedFrameBytes(3));
    ChrCntl_PackedFrame packed = ChrCntl_PackedFrameAt(bytes.data(), 3);
    for (int k = 0; k < 3; ++k) {
        packed.transform[k] = ChrCntl_PackedTransform{{0.0f, 0.0f, 0.0f, 1.0f}, {float(k + 1), 0.0f, 0.0f, 1.0f}};
    }
    packed.header->flags = 0x00050000;
    packed.header->blendShapeWeight[0] = 0.25f;
    packed.header->blendShapeWeight[1] = 0.5f;

    OwnedFilter filter(8, {1, 2, 6});  // slot 6 lies beyond the evaluated bones
    ChrCntl_AnimFrame frame{};
    frame.blendShapeWeight[1] = 9.0f;
    for (auto& t : frame.transform) {
        t = frame_test::Translation(7.0f, 7.0f, 7.0f);
    }
    QV::QRT::FrameUtil_AssembleAnimationFrame(&frame, &packed, &filter.filter, 4, 1);
    const float expectedX[8] = {0, 1, 2, 0, 0, 0, 0, 0};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(frame.transform[slot].translation.x, expectedX[slot]) << slot;
        EXPECT_EQ(frame.transform[slot].translation.w, 1.0f) << slot;
        EXPECT_EQ(frame.transform[slot].rotation.w, 1.0f) << slot;
    }
    EXPECT_EQ(frame.transform[8].translation.x, 7.0f);  // beyond the filter: untouched
    EXPECT_EQ(frame.flags, 0x00050000u);
    EXPECT_EQ(frame.blendShapeWeight[0], 0.25f);
    EXPECT_EQ(frame.blendShapeWeight[1], 9.0f);  // only the first numBlendShapes
}

}  // namespace
