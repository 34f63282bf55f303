// SKA clips of both layouts written byte by byte at the offsets of their headers: bit codes, each bone
// kind, blend-shape channels, offset tables, and a cursor that moves alike whether a bone is expanded or
// stepped over.
#include <gtest/gtest.h>

#include <tuple>

#include "animation/qrt_runtime/clip_expand.h"
#include "animation/qrt_runtime/clip_ska.h"
#include "animation/qrt_runtime/clip_ska_old.h"
#include "animation/tests/clip_bytes.h"
#include "animation/tests/frame_fixture.h"

namespace {

using clip_test::Bytes;
using QV::QRT::AnimDataCursorS;
using QV::QRT::SkeletonAnimationS;
using QV::QRT::TAnimDataCursorS;
using QV::QRT::TSkeletonAnimationS;

TEST(SkaBitCodeTest, PrefixesFromBitSeven) {
    struct Case {
        Bytes bits;
        std::uint32_t value;
        std::uint32_t byte;
        std::uint8_t bitPos;
    };
    const Case cases[] = {
        {Bytes{}.U8({0b11000000}), 0, 0, 5},
        {Bytes{}.U8({0b10010100}), 5, 0, 1},
        {Bytes{}.U8({0b01000000, 0b01000000}), 1, 1, 5},
        {Bytes{}.U8({0b00100000, 0b00000000}), 2048, 1, 1},
    };
    for (const Case& c : cases) {
        QV::QRT::SkaBitStream bits{c.bits.b.data(), static_cast<std::uint32_t>(c.bits.b.size()), 0, 7, false};
        EXPECT_EQ(QV::QRT::SKA_ReadCode(bits), c.value);
        EXPECT_EQ(bits.byte, c.byte);
        EXPECT_EQ(bits.bitPos, c.bitPos);
        EXPECT_FALSE(bits.fault);
    }
    const Bytes cut = Bytes{}.U8({0b00100000});
    QV::QRT::SkaBitStream bits{cut.b.data(), 1, 0, 7, false};
    static_cast<void>(QV::QRT::SKA_ReadCode(bits));
    EXPECT_TRUE(bits.fault);
}

std::array<float, 4> Angles(float yaw, float pitch, float roll) {
    std::array<float, 4> q{};
    QV::QRT::SKA_AnglesToQuat(yaw, pitch, roll, q.data());
    return q;
}

void ExpectRotation(const ChrCntl_PackedTransform& t, std::array<float, 4> q) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t.rotation[i], q[static_cast<std::size_t>(i)], 1e-6f) << i;
    }
}
void ExpectTranslation(const ChrCntl_PackedTransform& t, float x, float y, float z) {
    EXPECT_FLOAT_EQ(t.translation[0], x);
    EXPECT_FLOAT_EQ(t.translation[1], y);
    EXPECT_FLOAT_EQ(t.translation[2], z);
    EXPECT_EQ(t.translation[3], 1.0f);
}

auto Streams(const AnimDataCursorS& c) {
    return std::tuple{c.iBitPos, c.pBitRotationCurrAngles, c.p16BitRotationBaseAngles, c.i16BitRotationIndex,
                      c.pStaticRotationCurrAngles, c.iStaticRotationIndex, c.p8BitTranslationDeltaOffsets,
                      c.p8BitTranslationBaseOffsets, c.i8BitTranslationIndex, c.p16BitTranslationDeltaOffsets,
                      c.p16BitTranslationBaseOffsets, c.i16BitTranslationIndex, c.pFloatTranslationCurrOffsets,
                      c.iFloatTranslationIndex, c.pStaticTranslationCurrOffsets, c.iStaticTranslationIndex,
                      c.p16BitScaleDeltaOffsets, c.p16BitScaleBaseOffsets, c.i16BitScaleIndex, c.pBitScaleCurrDeltas,
                      c.iScaleBitPos, c.pStaticScale, c.pBoneAnimInfo, c.iBoneIndex, c.pQuatRotations};
}

// Three bones over 13 frames: bone 0 bit-coded angles (mask 2, roll) with an 8-bit translation on y;
// bone 1 a bit-coded quaternion (mask 5, x and z) with a static translation; bone 2 no rotation and no
// translation. Two blend-shape channels: keys (id 0x100) and per-frame samples (id 0x200).
Bytes BitCodedClip() {
    constexpr int kFrames = 13;
    Bytes clip;
    clip.PutBeU32(0, 1);                 // flags: the newer layout
    clip.PutBeU32(12, 12);               // static translations
    clip.PutBeU32(24, 14);               // rotation bases
    clip.PutBeU16(28, 3);                // bones
    clip.PutBeU16(30, 6);                // flag table bytes
    clip.PutBeU16(34, 12);               // 8-bit translation bases
    clip.PutBeU16(38, kFrames);          // 8-bit translation deltas
    clip.PutBeU16(40, kFrames);
    clip.PutBeU16(42, 2 * kFrames);      // rotation offset table
    clip.PutBeU16(44, 7);                // rotation bit stream words
    clip.PutBeU16(46, 2);                // animated rotations
    clip.PutBeU16(56, 1);                // 8-bit translations
    clip.PutBeU16(60, 1);                // 8-bit pitch
    clip.PutBeU16(80, 2);                // blend shapes
    clip.PutBeU16(82, 26);
    clip.PadTo(208);
    clip.LeU16(0x0012).LeU16(0x0400).LeU16(0x0020);
    clip.PadTo(224);
    clip.BeU32(0x52).BeU32(0);           // rotation modes: 2, then 5
    clip.BeU32(0x2).BeU32(0);            // 8-bit axis: y
    clip.BeU16(1000).BeU16(2000).BeU16(3000);
    clip.BeU16(0).BeU16(0).BeU16(0).BeU16(4096);
    for (int f = 0; f < kFrames; ++f) {
        clip.U8({64 + 8 * f});
    }
    clip.BeF32(7.0f).BeF32(8.0f).BeF32(9.0f);  // static translation
    clip.BeF32(1.0f).BeF32(2.0f).BeF32(3.0f);  // 8-bit base
    for (int f = 0; f < kFrames; ++f) {
        clip.BeU16(2 * f);
    }
    // Frame 0: 101010 (10), 11 (0), 100001 (1); later frames: three zeros.
    clip.U8({0b10101011, 0b10000100});
    for (int f = 1; f < kFrames; ++f) {
        clip.U8({0b11111100, 0});
    }
    clip.PadTo(clip.b.size() + 2);
    clip.U8({2, 0x00, 0x01, 0x00, 0x00, 0, 10, 127});
    clip.U8({3, 0x00, 0x02, 0x00, 0x00, 0x81});
    for (int f = 1; f < kFrames; ++f) {
        clip.U8({127});
    }
    clip.BeU16(0).BeU16(8).BeU16(26);
    return clip;
}

class SkaNewerTest : public ::testing::Test {
protected:
    void Load(const Bytes& clip) {
        mClip = clip;
        std::uint32_t badAt = 0;
        std::string why;
        ASSERT_TRUE(QV::QRT::SKA_LoadFromMem(mClip.b.data(), static_cast<std::uint32_t>(mClip.b.size()), mAnim,
                                             badAt, why))
            << why << " at " << badAt;
    }
    // Every bone of frame f expanded, and the cursor after them equal to one that stepped over each.
    std::vector<ChrCntl_PackedTransform> Frame(std::int32_t f, std::int32_t bones) {
        AnimDataCursorS expanded;
        AnimDataCursorS skipped;
        QV::QRT::SKA_InitCursor(expanded, mAnim, f);
        QV::QRT::SKA_InitCursor(skipped, mAnim, f);
        std::vector<ChrCntl_PackedTransform> out(static_cast<std::size_t>(bones),
                                                 ChrCntl_PackedTransform{{}, {-1.0f, -2.0f, -3.0f, 0.0f}});
        for (auto& t : out) {
            QV::QRT::SKA_ExpandNextBone(expanded, t);
            QV::QRT::SKA_SkipNextBone(skipped);
            EXPECT_EQ(Streams(expanded), Streams(skipped));
        }
        EXPECT_FALSE(expanded.fault);
        mCursor = expanded;
        return out;
    }

    Bytes mClip;
    SkeletonAnimationS mAnim;
    AnimDataCursorS mCursor;
};

TEST_F(SkaNewerTest, BitCodedBonesAndTheirTranslations) {
    Load(BitCodedClip());
    std::vector<ChrCntl_PackedTransform> frame = Frame(0, 3);
    ExpectRotation(frame[0], Angles(1000.0f, 2000.0f, 2840.0f));
    ExpectTranslation(frame[0], 1.0f, 2.0f + 64.0f / 1024.0f, 3.0f);
    ExpectRotation(frame[1], {0.0f, 0.0f, 1.0f / 512.0f, 1.0f});
    ExpectTranslation(frame[1], 7.0f, 8.0f, 9.0f);
    ExpectRotation(frame[2], {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectTranslation(frame[2], -1.0f, -2.0f, -3.0f);  // left as the frame held it
    frame = Frame(5, 3);
    ExpectRotation(frame[0], Angles(1000.0f, 2000.0f, 3000.0f));
    ExpectTranslation(frame[0], 1.0f, 2.0f + 104.0f / 1024.0f, 3.0f);
    // Negative frames read frame 0.
    frame = Frame(-4, 3);
    ExpectRotation(frame[0], Angles(1000.0f, 2000.0f, 2840.0f));
}

TEST_F(SkaNewerTest, BlendShapeChannelsByFrame) {
    Load(BitCodedClip());
    struct Case {
        std::int32_t frame;
        float keys;
        float samples;
    };
    for (const Case c : {Case{0, 0.0f, -1.0f}, Case{5, 0.5f, 1.0f}, Case{12, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.frame);
        static_cast<void>(Frame(c.frame, 3));
        float weight = 0.0f;
        std::uint32_t id = 0;
        QV::QRT::SKA_ExpandNextBlendShape(mCursor, weight, id);
        EXPECT_EQ(id, 0x100u);
        EXPECT_FLOAT_EQ(weight, c.keys);
        QV::QRT::SKA_ExpandNextBlendShape(mCursor, weight, id);
        EXPECT_EQ(id, 0x200u);
        EXPECT_FLOAT_EQ(weight, c.samples);
        QV::QRT::SKA_ExpandNextBlendShape(mCursor, weight, id);
        EXPECT_EQ(id, 0xFFFFFFFFu);
        EXPECT_EQ(weight, 0.0f);
    }
}

// The frame's weights follow the character's table by hash: a hash the clip lacks weighs 0.
TEST_F(SkaNewerTest, FrameWeightsMatchTheCharactersHashes) {
    Load(BitCodedClip());
    ChrCntl_ChrInfo_s character;
    character.version = 26;
    character.mNumBlendShapes = 3;
    character.mBlendShapeHashes = {0x100, 0x150, 0x200};
    ChrCntl_AnimViewInfo_s view;
    view.character = &character;
    ChrCntl_Motion_s motion;
    motion.numFrames = 13;
    motion.compressedData = mClip.b.data();
    motion.dataSize = static_cast<std::uint32_t>(mClip.b.size());
    std::vector<std::uint8_t> bytes(ChrCntl_PackedFrameBytes(2));
    const ChrCntl_PackedFrame packed = ChrCntl_PackedFrameAt(bytes.data(), 2);
    const std::uint8_t flags[3] = {3, 1, 3};  // bone 1 stepped over
    QV::QRT::ExpandFrame_SKA(packed, &view, motion, flags, 5.75f, 3, 3);
    EXPECT_FLOAT_EQ(packed.header->blendShapeWeight[0], 0.5f);
    EXPECT_EQ(packed.header->blendShapeWeight[1], 0.0f);
    EXPECT_FLOAT_EQ(packed.header->blendShapeWeight[2], 1.0f);
    ExpectRotation(packed.transform[0], Angles(1000.0f, 2000.0f, 3000.0f));
    ExpectRotation(packed.transform[1], {0.0f, 0.0f, 0.0f, 1.0f});
}

// A texture-coordinate view decodes none of a frame's bones but, while it asks for texture coordinates,
// still reads the clip's blend shapes; an ordinary view of the same clip decodes its bones too.
class SkaFrameTest : public frame_test::FrameRuntime {};

TEST_F(SkaFrameTest, ATextureCoordinateViewDecodesNoBones) {
    const Bytes clip = BitCodedClip();
    ChrCntl_ChrInfo_s character = frame_test::MakeCharacter(3);
    character.version = 26;
    character.mNumBlendShapes = 3;
    character.mBlendShapeHashes = {0x100, 0x150, 0x200};
    ChrCntl_MotionRef_s motion = frame_test::MakeMotion(clip.b, 1, 13, false);
    motion.motion.compression = 0;  // SKA
    const frame_test::OwnedFilter all(3, {0, 1, 2});
    const QV::QRT::SkeletonFilterRef filter{0, const_cast<QV::QRT::SkeletonFilter*>(&all.filter)};
    const struct {
        bool uvView;
        std::int32_t uvs;
        bool bones;
        bool weights;
    } cases[] = {{true, 1, false, true}, {true, 0, false, false}, {false, 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uvView << " " << c.uvs);
        ChrCntl_AnimViewInfo_s view;
        view.character = &character;
        view.modelIndex = 0;
        view.numBlendShapes = 3;
        view.flags = c.uvView ? QV::QRT::kViewAnimatedUV : 0u;
        view.m_NumAnimatedUVs = c.uvs;
        ChrCntl_AnimFrameRef* frame =
            ChrCntl_AnimFrame_ConstructFrame(&view, &motion, &filter, &character.skeletons[0], 5.75f, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frame.transform[0].rotation.w != 1.0f, c.bones) << "bone 0 turns when decoded";
        if (c.weights) {
            EXPECT_FLOAT_EQ(frame->frame.blendShapeWeight[0], 0.5f);
            EXPECT_EQ(frame->frame.blendShapeWeight[1], 0.0f);
            EXPECT_FLOAT_EQ(frame->frame.blendShapeWeight[2], 1.0f);
        }
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
}

// Four bones over two frames: a static quaternion with a float translation; a base quaternion with 16-bit
// deltas on x and w and 16-bit translation deltas on every axis; a whole quaternion per frame with a static
// translation and 16-bit scale; a base quaternion whose mask is 0, no translation.
Bytes QuaternionClip() {
    Bytes clip;
    clip.PutBeU32(0, 1);
    clip.PutBeU32(4, 8);     // static rotations
    clip.PutBeU32(8, 24);    // float translations
    clip.PutBeU32(12, 12);   // static translations
    clip.PutBeU16(20, 12);   // quaternion pitch
    clip.PutBeU32(24, 16);   // rotation bases
    clip.PutBeU16(28, 4);
    clip.PutBeU16(30, 8);
    clip.PutBeU16(32, 12);   // 16-bit translation bases
    clip.PutBeU16(36, 12);   // 16-bit translation deltas
    clip.PutBeU16(40, 2);
    clip.PutBeU16(46, 3);
    clip.PutBeU16(48, 1);
    clip.PutBeU16(50, 24);   // quaternion block
    clip.PutBeU16(52, 1);
    clip.PutBeU16(54, 1);
    clip.PutBeU16(58, 3);    // 16-bit values a frame
    clip.PutBeU16(62, 2);    // scale delta bytes a frame
    clip.PutBeU16(64, 1);
    clip.PutBeU16(66, 6);
    clip.PutBeU16(68, 4);
    clip.PadTo(208);
    clip.LeU16(0x0080 | 0x0004).LeU16(0x0100 | 0x0008).LeU16(0x0040 | 0x0200).LeU16(0x0100 | 0x0020);
    clip.PadTo(224);
    clip.BeU32(0x9).BeU32(0);  // rotation modes 9, -, 0
    clip.BeU32(0).BeU32(0);    // 16-bit translation axis: all three
    clip.BeU32(0x1).BeU32(0);  // scale axis: x alone
    clip.BeU16(0).BeU16(4096).BeU16(0).BeU16(0);
    clip.BeU16(0).BeU16(0).BeU16(0).BeU16(2048).BeU16(1024).BeU16(0).BeU16(0).BeU16(0);
    clip.BeF32(1.0f).BeF32(2.0f).BeF32(3.0f).BeF32(4.0f).BeF32(5.0f).BeF32(6.0f);
    clip.BeU16(1024).BeU16(2048).BeU16(0).BeU16(0).BeU16(0).BeU16(0);
    clip.BeF32(7.0f).BeF32(8.0f).BeF32(9.0f);
    clip.BeF32(10.0f).BeF32(20.0f).BeF32(30.0f);
    clip.BeU16(4096).BeU16(2048).BeU16(0).BeU16(0).BeU16(4096).BeU16(0);
    clip.BeU16(0).BeU16(0).BeU16(0).BeU16(0).BeU16(0).BeU16(4096);
    clip.PadTo(clip.b.size() + 6 + 4);  // scale bases and deltas
    return clip;
}

TEST_F(SkaNewerTest, QuaternionBonesAndTheirTranslations) {
    Load(QuaternionClip());
    const std::vector<ChrCntl_PackedTransform> frame = Frame(0, 4);
    ExpectRotation(frame[0], {0.0f, 1.0f, 0.0f, 0.0f});
    ExpectTranslation(frame[0], 1.0f, 2.0f, 3.0f);
    ExpectRotation(frame[1], {1.0f, 0.0f, 0.0f, 1.0f});
    ExpectTranslation(frame[1], 11.0f, 22.0f, 30.0f);
    ExpectRotation(frame[2], {0.0f, 0.0f, 1.0f, 0.0f});
    ExpectTranslation(frame[2], 7.0f, 8.0f, 9.0f);
    ExpectRotation(frame[3], {0.25f, 0.0f, 0.0f, 0.0f});  // a mask of 0 adds no delta
    ExpectTranslation(frame[3], -1.0f, -2.0f, -3.0f);
    EXPECT_EQ(mCursor.i16BitScaleIndex, 1);
    const std::vector<ChrCntl_PackedTransform> next = Frame(1, 4);
    ExpectTranslation(next[0], 4.0f, 5.0f, 6.0f);
    ExpectRotation(next[2], {0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(SkaNewerTest, OffsetTablesAndBlockSizes) {
    Bytes clip;
    clip.PutBeU32(0, 1);
    clip.PutBeU16(40, 4);
    clip.PutBeU16(42, 8);
    clip.PutBeU16(44, 100);
    clip.PutBeU16(46, 9);  // nine animated rotations: a mask of 16 bytes
    clip.PadTo(208 + 16);  // no flag table: the mask follows the header
    clip.BeU16(120).BeU16(0).BeU16(0).BeU16(0xFFF8);  // an average of 120, frame 3 eight bytes short
    clip.PadTo(clip.b.size() + 400);
    Load(clip);
    EXPECT_EQ(mAnim.bone16BitRotationMask, 208u);
    EXPECT_EQ(mAnim.pRotBitsOffsets, 224u);
    EXPECT_EQ(mAnim.pRotBits, 232u);
    EXPECT_EQ(mAnim.boneAnimInfo, QV::QRT::kSkaNoBlock);
    AnimDataCursorS cursor;
    QV::QRT::SKA_InitCursor(cursor, mAnim, 3);
    EXPECT_EQ(cursor.pBitRotationCurrAngles, 232u + 352u);
    EXPECT_EQ(cursor.i8BitTranslationIndex, -1);
    EXPECT_EQ(cursor.p8BitTranslationDeltaOffsets, QV::QRT::kSkaNoBlock);
    mClip.PutBeU16(224, 0);  // plain byte offsets
    mClip.PutBeU16(230, 44);
    QV::QRT::SKA_InitCursor(cursor, mAnim, 3);
    EXPECT_EQ(cursor.pBitRotationCurrAngles, 232u + 44u);
}

TEST(SkaNewerLoadTest, HeadersAndBlocksThatLeaveTheClipAreRefused) {
    const Bytes good = QuaternionClip();
    struct Case {
        std::size_t at;
        int value;
        std::uint32_t badAt;
    };
    for (const Case c : {Case{46, 0xFFFF, 46}, Case{84, 0xFFFF, 84}, Case{50, 0x4000, 332}, Case{30, 0xFFF0, 0}}) {
        SCOPED_TRACE(c.at);
        Bytes bad = good;
        bad.PutBeU16(c.at, c.value);
        SkeletonAnimationS anim;
        std::uint32_t badAt = 0;
        std::string why;
        EXPECT_FALSE(QV::QRT::SKA_LoadFromMem(bad.b.data(), static_cast<std::uint32_t>(bad.b.size()), anim, badAt,
                                              why));
        EXPECT_FALSE(why.empty());
        if (c.badAt != 0) {
            EXPECT_EQ(badAt, c.badAt) << why;
        }
    }
    SkeletonAnimationS anim;
    std::uint32_t badAt = 0;
    std::string why;
    EXPECT_FALSE(QV::QRT::SKA_LoadFromMem(good.b.data(), 200, anim, badAt, why));
}

// Four bones of the older layout: 8-bit pitch delta; 16-bit angles of code 0 and 4; an animated rotation
// without axes, with 16-bit translation on y and a dropped 16-bit scale.
Bytes OlderClip() {
    Bytes clip;
    clip.PutBeU32(4, 1);      // 8-bit rotation deltas
    clip.PutBeU16(10, 2);     // 16-bit rotations
    clip.PutBeU16(12, 1);     // frames
    clip.PutBeU32(28, 4);     // bones
    clip.PutBeU32(36, 32);    // bone info bytes
    clip.PutBeU16(46, 1);     // 8-bit rotations
    clip.PutBeU32(48, 12);    // 16-bit rotation values
    clip.PutBeU32(52, 6);     // 8-bit rotation bases
    clip.PutBeU32(64, 12);    // float translations
    clip.PutBeU32(68, 12);    // static translations
    clip.PutBeU16(88, 6);
    clip.PutBeU16(90, 1);
    clip.PutBeU32(92, 12);    // 16-bit rotation bases
    clip.PutBeU32(96, 12);    // 16-bit translation bases
    clip.PutBeU32(100, 12);   // 8-bit translation bases
    clip.PutBeU32(104, 2);    // 16-bit translation deltas
    clip.PutBeU32(108, 3);    // 8-bit translation deltas
    clip.PutBeU16(114, 1);
    clip.PutBeU16(116, 1);
    clip.PutBeU16(118, 1);
    clip.PutBeU16(120, 1);
    clip.PutBeU16(122, 3);
    clip.PadTo(138);
    clip.b[137] = 3;          // scale values a frame
    clip.PutBeU16(138, 1);
    clip.PutBeU16(140, 1);
    clip.PutBeU16(142, 1);
    clip.PadTo(240);
    clip.BeU32(0x0220).BeU16(1).BeU16(0);
    clip.BeU32(0x0020 | 0x0040).BeU16(3).BeU16(0);
    clip.BeU32(0x0020 | 0x0100).BeU16(3).BeU16(0);
    clip.BeU32(0x0020 | 0x0080 | 0x0800).BeU16(0).BeU16(0);
    clip.BeU32(0x40).BeU32(0);  // 16-bit codes 0 and 4
    clip.BeU32(0x3).BeU32(0);   // 8-bit code 3: pitch
    clip.BeU32(0x2).BeU32(0);   // 16-bit translation on y
    clip.BeU32(0).BeU32(0);     // 8-bit translation on all three
    clip.BeU32(0).BeU32(0);     // scale on all three
    clip.BeU16(0).BeU16(4096).BeU16(0);
    clip.BeU16(1).BeU16(1).BeU16(1).BeU16(2).BeU16(2).BeU16(2);
    clip.BeU16(100).BeU16(200).BeU16(300).BeU16(400).BeU16(500).BeU16(600);
    clip.U8({16});
    clip.BeF32(1.0f).BeF32(2.0f).BeF32(3.0f);
    clip.BeU16(1024);
    clip.U8({4, 8, 12});
    clip.BeF32(7.0f).BeF32(8.0f).BeF32(9.0f);
    clip.BeF32(10.0f).BeF32(20.0f).BeF32(30.0f);
    clip.BeF32(40.0f).BeF32(50.0f).BeF32(60.0f);
    clip.PadTo(clip.b.size() + 16 + 12);
    return clip;
}

auto OldStreams(const TAnimDataCursorS& c) {
    return std::tuple{c.p8BitRotationDeltaAngles, c.p8BitRotationBaseAngles, c.i8BitRotationIndex,
                      c.p16BitRotationCurrAngles, c.p16BitRotationBaseAngles, c.i16BitRotationIndex,
                      c.pStaticRotationCurrAngles, c.p8BitTranslationDeltaOffsets, c.i8BitTranslationIndex,
                      c.p16BitTranslationDeltaOffsets, c.i16BitTranslationIndex, c.pFloatTranslationCurrOffsets,
                      c.pStaticTranslationCurrOffsets, c.p16BitScaleDeltaOffsets, c.p16BitScaleBaseOffsets,
                      c.i16BitScaleIndex, c.pBoneAnimInfo};
}

TEST(SkaOlderTest, EveryKindOfBone) {
    const Bytes clip = OlderClip();
    TSkeletonAnimationS anim;
    std::uint32_t badAt = 0;
    std::string why;
    ASSERT_TRUE(QV::QRT::SKA_LoadFromMemOld(clip.b.data(), static_cast<std::uint32_t>(clip.b.size()), anim, badAt,
                                            why))
        << why << " at " << badAt;
    TAnimDataCursorS expanded;
    TAnimDataCursorS skipped;
    QV::QRT::SKA_InitCursorOld(expanded, anim, 0);
    QV::QRT::SKA_InitCursorOld(skipped, anim, 0);
    ChrCntl_PackedTransform bones[4];
    std::vector<decltype(OldStreams(expanded))> before;
    for (ChrCntl_PackedTransform& t : bones) {
        before.push_back(OldStreams(expanded));
        QV::QRT::SKA_ExpandNextBoneOld(expanded, t);
        QV::QRT::SKA_SkipNextBoneOld(skipped);
        EXPECT_EQ(OldStreams(expanded), OldStreams(skipped));
    }
    EXPECT_FALSE(expanded.fault);
    ExpectRotation(bones[0], Angles(0.0f, 3840.0f, 0.0f));
    ExpectTranslation(bones[0], 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(std::get<0>(before[1]) - std::get<0>(before[0]), 1u);  // one delta byte
    ExpectRotation(bones[1], Angles(100.0f, 200.0f, 300.0f));
    ExpectTranslation(bones[1], 1.0f, 2.0f, 3.0f);
    ExpectRotation(bones[2], Angles(400.0f, 500.0f, 600.0f));
    ExpectTranslation(bones[2], 40.0f + 4.0f / 1024.0f, 50.0f + 8.0f / 1024.0f, 60.0f + 12.0f / 1024.0f);
    ExpectRotation(bones[3], {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectTranslation(bones[3], 10.0f, 21.0f, 30.0f);
    // The rotation streams stay where the third bone left them; the scale streams move on.
    EXPECT_EQ(std::get<3>(before[3]), expanded.p16BitRotationCurrAngles);
    EXPECT_EQ(expanded.i16BitScaleIndex, 1);
    EXPECT_EQ(expanded.p16BitScaleDeltaOffsets - std::get<13>(before[3]), 6u);
}

}  // namespace
