// The tools' clip encoders against the runtime's decoders: poses of every encoding decode back within the
// encoding's quantisation, and pass the registration check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/qrt_runtime/clip_expand.h"
#include "animation/qrt_runtime/clip_ska.h"
#include "animation/tests/frame_fixture.h"
#include "tools/formats/rcb_clip_encoders.h"

namespace {

using Tools::ClipEncoder;

// Three bones over 12 frames: turning about a different axis each, moving on x and y, one held still.
Tools::ClipPoses TestPoses() {
    // A pose is seven floats: the rotation as x, y, z, w, then the translation.
    Tools::ClipPoses poses;
    for (int f = 0; f < 12; ++f) {
        auto& frame = poses.emplace_back();
        for (int b = 0; b < 3; ++b) {
            // The half angle starts at -0.4 and for bone 1 reaches 0.13 * 22 - 0.4 = 2.46 at frame
            // 11, where the cosine is negative. The poses therefore include rotations whose w is
            // below 0.
            const float half = 0.13f * static_cast<float>(f * (b + 1)) - 0.4f;
            Tools::ClipPose p{
                0.0f, 0.0f, 0.0f, std::cos(half), 0.5f * static_cast<float>(f), -2.0f + 0.25f * static_cast<float>(b),
                3.0f};
            // The sine goes on axis b, beside the cosine already in w, which keeps the quaternion
            // at unit length.
            p[static_cast<std::size_t>(b)] = std::sin(half);
            // Bone 2 discards the turning pose for a constant one, so the encoders also meet a
            // bone that never changes.
            frame.push_back(b == 2 ? Tools::ClipPose{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f} : p);
        }
    }
    return poses;
}

TEST(ClipEncoderTest, EveryEncodingDecodesBackWithinItsQuantisation) {
    const Tools::ClipPoses poses = TestPoses();
    struct Case {
        ClipEncoder encoder;
        bool withoutScale;
        // The largest error allowed per component. Zero asks for exact equality, so a lossy
        // encoding of that part would fail its case.
        float rotation;
        float translation;
    };
    // SKA rotations are the only values given any slack. The 1.3e-4 is just over half a step of
    // 1/4096 (1.22e-4), the scale of the 16-bit quaternions in clip_ska_test.cpp.
    const Case cases[] = {{ClipEncoder::Uncompressed, false, 0.0f, 0.0f}, {ClipEncoder::Ska, false, 1.3e-4f, 0.0f},
                          {ClipEncoder::SkaOlder, false, 2e-4f, 0.0f},    {ClipEncoder::Diraze, false, 0.0f, 0.0f},
                          {ClipEncoder::Diraze, true, 0.0f, 0.0f},        {ClipEncoder::Quillmoor, false, 0.0f, 0.0f}};
    // Bits 0 to 2 are set, one for each of the three bones.
    std::uint32_t words[1] = {0x7};
    const QV::QRT::SkeletonFilter filter(words, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.encoder) * 2 + (c.withoutScale ? 1 : 0));
        std::vector<std::uint8_t> clip;
        std::string error;
        ASSERT_TRUE(Tools::EncodeClip(c.encoder, poses, c.withoutScale, clip, error)) << error;
        ChrCntl_Motion_s motion;
        motion.numFrames = 12;
        // The top bit says that the clip has no scale channels. It must agree with the flag given
        // to EncodeClip, or the decoder would walk ten channels a bone where seven were written,
        // or the reverse.
        motion.compression =
            static_cast<std::int32_t>(Tools::ClipEncodingCode(c.encoder) | (c.withoutScale ? 0x80000000u : 0u));
        // The motion points into the clip vector, so the vector has to outlive the decoding below.
        motion.compressedData = clip.data();
        motion.dataSize = static_cast<std::uint32_t>(clip.size());
        std::uint32_t badAt = 0;
        // Checked before any bone is expanded, with three bones and no blend shapes, so a clip
        // that cannot be read ends the test here with the offset and the reason.
        ASSERT_TRUE(QV::QRT::ChrCntl_CheckClip(motion, 3, 0, badAt, error)) << error << " at " << badAt;
        if (c.encoder == ClipEncoder::Uncompressed) {
            continue;  // decoded by frame construction; checked elsewhere
        }
        for (int f = 0; f < 12; ++f) {
            for (int b = 0; b < 3; ++b) {
                ChrCntl_PackedTransform t{};
                ASSERT_TRUE(QV::QRT::ExpandBone_Compressed(t, motion, filter, static_cast<float>(f), b));
                const Tools::ClipPose& p = poses[static_cast<std::size_t>(f)][static_cast<std::size_t>(b)];
                // q and -q are one rotation.
                const float sign =
                    t.rotation[3] * p[3] + t.rotation[0] * p[0] + t.rotation[1] * p[1] + t.rotation[2] * p[2] < 0.0f
                        ? -1.0f
                        : 1.0f;
                // A decoder may hand back the negated quaternion: bone 1 at frame 11 has w near
                // -0.78 and could return as +0.78 with the other components flipped too. The dot
                // product with the pose is then negative, and the one sign turns all four
                // components back.
                for (int i = 0; i < 4; ++i) {
                    EXPECT_NEAR(sign * t.rotation[i], p[static_cast<std::size_t>(i)], c.rotation) << f << " " << b;
                }
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(t.translation[i], p[static_cast<std::size_t>(4 + i)], c.translation) << f << " " << b;
                }
            }
        }
    }
}

TEST(ClipEncoderTest, ClipsTooLongForTheirFieldsAreRefused) {
    // 5000 frames do not fit the 12-bit count of a Diraze header, whose limit is 4095, but do fit
    // the 16-bit count of a Quillmoor one. The same poses are therefore refused by one encoder and
    // accepted by the other.
    const Tools::ClipPoses poses(5000, std::vector<Tools::ClipPose>(1, Tools::ClipPose{0, 0, 0, 1, 0, 0, 0}));
    std::vector<std::uint8_t> clip;
    std::string error;
    EXPECT_FALSE(Tools::EncodeClip(ClipEncoder::Diraze, poses, false, clip, error));
    EXPECT_NE(error.find("frame count of 5000"), std::string::npos) << error;
    EXPECT_TRUE(Tools::EncodeClip(ClipEncoder::Quillmoor, poses, false, clip, error)) << error;
    // Poses without a single frame are refused as well.
    EXPECT_FALSE(Tools::EncodeClip(ClipEncoder::Ska, {}, false, clip, error));
}

// Blend-shape records by hand: counts at 80 and 82, then after the quaternion block one type-3 record a
// shape in ascending hash order (the id little-endian, a byte a frame in 127ths) and big-endian offsets.
TEST(ClipEncoderTest, SkaBlendShapeRecordsAreLaidOutByHashAndDecodeBack) {
    const Tools::ClipPoses poses(3, std::vector<Tools::ClipPose>(1, Tools::ClipPose{0, 0, 0, 1, 0, 0, 0}));
    // Given with the higher hash first, so the order of the records below can only come from
    // sorting.
    const Tools::ClipShapes shapes = {{0x11223344u, {0.0f, 0.5f, 1.0f}}, {0x01020304u, {-1.0f, -0.25f, 2.0f}}};
    std::vector<std::uint8_t> clip;
    std::string error;
    ASSERT_TRUE(Tools::EncodeClip(ClipEncoder::Ska, poses, false, clip, error, shapes)) << error;
    EXPECT_EQ(clip[80] << 8 | clip[81], 2);
    // The size covers the records alone, 2 * (1 + 4 + 3 frames) = 16, and not the offsets after
    // them.
    EXPECT_EQ(clip[82] << 8 | clip[83], 16);
    // The closing offsets are one more than the shapes: 0 and 8 are where the records start and 16
    // is where the last one ends.
    const std::vector<std::uint8_t> tail = {
        3, 0x04, 0x03, 0x02, 0x01, 0x81, 0xE0, 0x7F,  // -127, -32 (rounded from -31.75), clamped to 127
        3, 0x44, 0x33, 0x22, 0x11, 0x00, 0x40, 0x7F,  // 0, 64 (63.5 rounded), 127
        0, 0,    0,    8,    0,    16};
    // Keeps the iterator arithmetic on the next line inside the clip.
    ASSERT_GE(clip.size(), tail.size());
    EXPECT_EQ(std::vector<std::uint8_t>(clip.end() - static_cast<std::ptrdiff_t>(tail.size()), clip.end()), tail);

    QV::QRT::SkeletonAnimationS anim;
    std::uint32_t badAt = 0;
    ASSERT_TRUE(QV::QRT::SKA_LoadFromMem(clip.data(), static_cast<std::uint32_t>(clip.size()), anim, badAt, error))
        << error;
    QV::QRT::AnimDataCursorS cursor;
    // Frame 1 is the one whose weights had to be rounded, so the values read back show the
    // quantisation.
    QV::QRT::SKA_InitCursor(cursor, anim, 1);
    ChrCntl_PackedTransform t{};
    QV::QRT::SKA_ExpandNextBone(cursor, t);
    float weight = 0.0f;
    std::uint32_t id = 0;
    QV::QRT::SKA_ExpandNextBlendShape(cursor, weight, id);
    EXPECT_EQ(id, 0x01020304u);
    // The weight comes back as the stored step, about -0.252, and not as the -0.25 that went in.
    EXPECT_FLOAT_EQ(weight, -32.0f / 127.0f);
    QV::QRT::SKA_ExpandNextBlendShape(cursor, weight, id);
    EXPECT_EQ(id, 0x11223344u);
    EXPECT_FLOAT_EQ(weight, 64.0f / 127.0f);
    EXPECT_FALSE(cursor.fault);
}

TEST(ClipEncoderTest, BlendShapesTheEncodingCannotCarryAreRefused) {
    const Tools::ClipPoses poses(2, std::vector<Tools::ClipPose>(1, Tools::ClipPose{0, 0, 0, 1, 0, 0, 0}));
    Tools::ClipShapes many;
    // The hashes are all different, so the list breaks the size limit and not the rule against
    // duplicates: 14000 * 7 = 98000 bytes, where 16 bits hold 65535.
    for (std::uint32_t h = 0; h < 14000; ++h) {
        many.push_back({h, {0, 0}});  // 7 bytes each: more than the 16-bit block size
    }
    struct Case {
        ClipEncoder encoder;
        Tools::ClipShapes shapes;
        const char* reason;
    };
    // Each case is matched with its own message, so a refusal for some other reason fails. Two
    // shapes with one hash are refused even when their weights differ.
    const Case cases[] = {
        {ClipEncoder::Quillmoor, {{1, {0, 0}}}, "need the ska or diraze encoding"},
        {ClipEncoder::Uncompressed, {{1, {0, 0}}}, "need the ska or diraze encoding"},
        {ClipEncoder::Diraze, {{1, {0}}}, "1 weights for 2 frames"},
        {ClipEncoder::Ska, {{1, {0}}}, "1 weights for 2 frames"},
        {ClipEncoder::Ska, {{1, {0, 0}}, {1, {0, 1}}}, "one name hash"},
        {ClipEncoder::Ska, many, "blend-shape block of 98000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::uint8_t> clip;
        std::string error;
        EXPECT_FALSE(Tools::EncodeClip(c.encoder, poses, false, clip, error, c.shapes));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A Diraze clip carries one channel a blend shape of its character after the bones, in the order given (the
// character's table): each a float curve, or one sample when it never changes. The check that registration
// runs reads them: a clip without them for a character with blend shapes reads past its end.
TEST(ClipEncoderTest, DirazeBlendShapeChannelsFollowTheBonesAndPassTheCheck) {
    const Tools::ClipPoses poses(3, std::vector<Tools::ClipPose>(1, Tools::ClipPose{0, 0, 0, 1, 0, 0, 0}));
    // The hashes are in descending order and the channels keep it, unlike the SKA records, which
    // are sorted.
    const Tools::ClipShapes shapes = {{0x22u, {0.0f, 0.5f, 1.0f}}, {0x11u, {0.0f, 0.0f, 0.0f}}};
    std::vector<std::uint8_t> bare;
    std::vector<std::uint8_t> clip;
    std::string error;
    // The clip without shapes gives the length of the bone part, so what follows it in the other
    // clip can be compared on its own.
    ASSERT_TRUE(Tools::EncodeClip(ClipEncoder::Diraze, poses, true, bare, error)) << error;
    ASSERT_TRUE(Tools::EncodeClip(ClipEncoder::Diraze, poses, true, clip, error, shapes)) << error;
    // Both are type-4 channels: 0x34 is a count of 3 and takes 2 + 12 bytes, 0x14 a count of 1 and
    // takes 2 + 4. The second shape is 0 in each frame and so shrinks to one sample.
    const std::vector<std::uint8_t> tail = {0x34, 0x00, 0,    0, 0, 0,    0,
                                            0,    0,    0x3F, 0, 0, 0x80, 0x3F,  // 3 samples: 0, 0.5, 1 (little-endian)
                                            0x14, 0x00, 0,    0, 0, 0};          // 1 sample: 0
    ASSERT_EQ(clip.size(), bare.size() + tail.size());
    EXPECT_EQ(std::vector<std::uint8_t>(clip.begin() + static_cast<std::ptrdiff_t>(bare.size()), clip.end()), tail);

    ChrCntl_Motion_s motion;
    motion.numFrames = 3;
    motion.compression = static_cast<std::int32_t>(Tools::ClipEncodingCode(ClipEncoder::Diraze) | 0x80000000u);
    std::uint32_t badAt = 0;
    // Both clips are checked as one bone and two blend shapes. The bare one ends after its bone,
    // so the check must refuse it.
    for (const auto& [data, passes] : {std::pair{&clip, true}, std::pair{&bare, false}}) {
        motion.compressedData = data->data();
        motion.dataSize = static_cast<std::uint32_t>(data->size());
        EXPECT_EQ(QV::QRT::ChrCntl_CheckClip(motion, 1, 2, badAt, error), passes) << error;
    }
}

}  // namespace
