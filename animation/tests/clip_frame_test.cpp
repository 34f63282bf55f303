// Frames and single bones of compressed clips through frame construction, and the check that keeps a clip
// the decoders would read past from being bound.
#include <gtest/gtest.h>

#include <string>

#include "animation/qrt_runtime/clip_expand.h"
#include "animation/qrt_runtime/frame_construct.h"
#include "animation/tests/clip_bytes.h"
#include "animation/tests/frame_fixture.h"

namespace {

using clip_test::Bytes;
using frame_test::OwnedFilter;

// Frame construction passes the top bit on to the flags of the frame it builds.
constexpr std::int32_t kDirazeNoScale = static_cast<std::int32_t>(0x80000001u);  // Diraze, no scale channels

// Three bones without scale channels: bone b rests at (b, t, 0) at time t.
Bytes DirazeClip() {
    // Each bone takes 8 + 5 + 8 + 2 = 23 bytes. The tests below find bone 1 at a third of the
    // clip, so the bones must stay equal in size.
    Bytes clip;
    for (int b = 0; b < 3; ++b) {
        // Three zeros (type 12) and a one (type 13) make the identity rotation in 8 bytes.
        clip.U8({0x0C, 0x00, 0x0C, 0x00, 0x0C, 0x00, 0x0D, 0x00});
        clip.U8({0x00, 0x00}).Packed(static_cast<float>(b));
        // 0xE1 0x01 is type 1 with a count of 0xE + 16 = 30. Slope 1 and offset 0 make y equal to
        // the time, so a result shows which time was decoded.
        clip.U8({0xE1, 0x01}).Packed(1.0f).Packed(0.0f);  // a line over 30 frames
        clip.U8({0x0C, 0x00});
    }
    return clip;
}

Bytes QuillmoorClip() {
    Bytes clip;
    for (int b = 0; b < 3; ++b) {
        // Type 22 writes three zeros and type 13 a one: the identity rotation.
        clip.U8({22, 0, 0, 13, 0, 0});
        // The slope (0, 1, 0) comes first, then the offset (b, 0, 0), giving the same motion as
        // the Diraze clip. A bone is 6 + 27 = 33 bytes.
        clip.U8({15, 0, 0}).LeF32(0.0f).LeF32(1.0f).LeF32(0.0f).LeF32(static_cast<float>(b)).LeF32(0.0f).LeF32(0.0f);
    }
    return clip;
}

// Sets up a three-bone character, a view of it and a filter that lets the three bones through, so
// that a test needs only a clip and its encoding.
class ClipFrameTest : public frame_test::FrameRuntime {
protected:
    void SetUp() override {
        // The base fixture is set up before the character is made.
        FrameRuntime::SetUp();
        mCharacter = frame_test::MakeCharacter(3);
        mView.character = &mCharacter;
    }
    // Makes a 30-frame motion and then replaces its encoding. The tests keep the clip in a local
    // for as long as they use the motion.
    ChrCntl_MotionRef_s Motion(const Bytes& clip, std::int32_t id, std::int32_t compression) {
        ChrCntl_MotionRef_s ref = frame_test::MakeMotion(clip.b, id, 30, false);
        ref.motion.compression = compression;
        return ref;
    }
    ChrCntl_AnimFrameRef* Construct(const ChrCntl_MotionRef_s& motion, float frame) {
        return ChrCntl_AnimFrame_ConstructFrame(&mView, &motion, &mFilterRef, &mCharacter.skeletons[0], frame,
                                                nullptr);
    }

    ChrCntl_ChrInfo_s mCharacter;
    ChrCntl_AnimViewInfo_s mView;
    OwnedFilter mFilter{3, {0, 1, 2}};
    // Refers to mFilter just above, as mView refers to mCharacter, so each pair has to live
    // together in the fixture.
    QV::QRT::SkeletonFilterRef mFilterRef{1, &mFilter.filter};
};

TEST_F(ClipFrameTest, CurveClipsGiveFramesAndSingleBonesBetweenDataFrames) {
    const Bytes diraze = DirazeClip();
    const Bytes quillmoor = QuillmoorClip();
    struct Case {
        const char* name;
        ChrCntl_MotionRef_s motion;
    };
    const Case cases[] = {{"Diraze", Motion(diraze, 41, kDirazeNoScale)},
                          {"Quillmoor", Motion(quillmoor, 42, QV::QRT::kClipQuillmoor)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChrCntl_AnimFrameRef* frame = Construct(c.motion, 4.5f);
        ASSERT_NE(frame, nullptr);
        for (int b = 0; b < 3; ++b) {
            const ChrCntl_Transform& t = frame->frame.transform[b];
            EXPECT_EQ(t.rotation.w, 1.0f);
            EXPECT_EQ(t.translation.x, static_cast<float>(b));
            EXPECT_EQ(t.translation.y, 4.5f);
        }
        // Only the compression's top bit is expected in the flags: set for the Diraze motion,
        // which has no scale channels.
        EXPECT_EQ(frame->frame.flags, 0x80000000u & static_cast<std::uint32_t>(c.motion.motion.compression));
        // Each constructed frame is released before the next case builds its own.
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        ChrCntl_Transform bone;
        // A single bone is decoded without building a frame; success is shown by the return of the
        // very pointer passed in.
        ASSERT_EQ(ChrCntl_AnimFrame_ConstructBoneTransform(&bone, &mView, &c.motion, &mFilterRef, 7.25f, 2), &bone);
        EXPECT_EQ(bone.translation.x, 2.0f);
        EXPECT_EQ(bone.translation.y, 7.25f);
        EXPECT_EQ(bone.translation.w, 1.0f);
        // Negative frames read frame 0.
        ASSERT_NE(ChrCntl_AnimFrame_ConstructBoneTransform(&bone, &mView, &c.motion, &mFilterRef, -3.0f, 1), nullptr);
        EXPECT_EQ(bone.translation.y, 0.0f);
    }
}

// An invalid channel stops the walk: the bone it is in and every later bone rest at the identity.
TEST_F(ClipFrameTest, AnInvalidChannelLeavesTheRestAtTheIdentity) {
    Bytes clip = DirazeClip();
    const std::size_t bone1 = clip.b.size() / 3;
    // The rotation fills the bone's first 8 bytes, so this is the header of the constant for x, at
    // 23 + 8 = 31. It turns into type 14, which is invalid.
    clip.b[bone1 + 8] = 0x0E;  // bone 1's translation x
    const ChrCntl_MotionRef_s motion = Motion(clip, 43, kDirazeNoScale);
    ChrCntl_AnimFrameRef* frame = Construct(motion, 2.0f);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame.transform[0].translation.y, 2.0f);
    // Had they been decoded, x would be 1 and 2 and y would be 2.
    for (int b = 1; b < 3; ++b) {
        EXPECT_EQ(frame->frame.transform[b].translation.x, 0.0f);
        EXPECT_EQ(frame->frame.transform[b].translation.y, 0.0f);
        EXPECT_EQ(frame->frame.transform[b].rotation.w, 1.0f);
    }
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    ChrCntl_Transform bone;
    // Bone 2's own bytes are intact, but they are reached by walking through bone 1, so asking for
    // it alone ends at the identity too.
    ASSERT_NE(ChrCntl_AnimFrame_ConstructBoneTransform(&bone, &mView, &motion, &mFilterRef, 2.0f, 2), nullptr);
    EXPECT_EQ(bone.translation.y, 0.0f);
}

TEST(ClipCheckTest, ClipsTheDecodersWouldReadPastAreNamed) {
    const Bytes diraze = DirazeClip();
    const Bytes quillmoor = QuillmoorClip();
    Bytes dirazeCut = diraze;
    // The lost byte belongs to the last channel of bone 2, so a check of two bones still passes
    // while a check of three fails.
    dirazeCut.b.resize(diraze.b.size() - 1);
    Bytes quillmoorInvalid = quillmoor;
    // The first byte of bone 1, at 99 / 3 = 33, which is the offset the check must report.
    quillmoorInvalid.b[quillmoor.b.size() / 3] = 28;
    const Bytes skaShort = Bytes{}.U8({0, 0, 0, 1}).PadTo(100);
    const Bytes recordsShort = Bytes{}.U8({0, 0, 0, 0, 0, 3}).PadTo(100);
    struct Case {
        const char* name;
        const Bytes* clip;
        std::int32_t compression;
        std::int32_t bones;
        bool ok;
        std::uint32_t badAt;
    };
    // Read with scale channels, three bones need 30 channels, but the Diraze clip has 21 and so
    // runs out.
    const Case cases[] = {
        {"whole Diraze", &diraze, kDirazeNoScale, 3, true, 0},
        {"Diraze with scale channels it lacks", &diraze, QV::QRT::kClipDiraze, 3, false, 0},
        {"Diraze cut short", &dirazeCut, kDirazeNoScale, 3, false, 0},
        {"Diraze asked for fewer bones", &dirazeCut, kDirazeNoScale, 2, true, 0},
        {"whole Quillmoor", &quillmoor, QV::QRT::kClipQuillmoor, 3, true, 0},
        {"Quillmoor with an invalid type", &quillmoorInvalid, QV::QRT::kClipQuillmoor, 3, false, 33},
        {"SKA header cut short", &skaShort, QV::QRT::kClipSKA, 1, false, 0},
        {"uncompressed records cut short", &recordsShort, QV::QRT::kClipUncompressed, 1, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChrCntl_Motion_s motion;
        motion.numFrames = 30;
        motion.compression = c.compression;
        motion.compressedData = c.clip->b.data();
        motion.dataSize = static_cast<std::uint32_t>(c.clip->b.size());
        std::uint32_t badAt = 0;
        std::string why;
        EXPECT_EQ(QV::QRT::ChrCntl_CheckClip(motion, c.bones, 0, badAt, why), c.ok) << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty());
            // A 0 in the table of a failing case means that its offset is not compared; only the
            // refusal and a reason are required.
            if (c.badAt != 0) {
                EXPECT_EQ(badAt, c.badAt) << why;
            }
        }
    }
}

}  // namespace
