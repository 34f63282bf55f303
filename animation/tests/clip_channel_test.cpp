// Diraze and Quillmoor channels, byte by byte: values, lengths, and the stop on what cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/qrt_runtime/clip_diraze.h"
#include "animation/qrt_runtime/clip_quillmoor.h"
#include "animation/tests/clip_bytes.h"

namespace {

using clip_test::Bytes;
using QV::QRT::ClipReader;

// The reader gets a raw pointer into the vector, so callers pass a named Bytes that stays alive
// and is not added to while they read.
ClipReader ReaderOver(const Bytes& bytes) {
    return ClipReader(bytes.b.data(), static_cast<std::uint32_t>(bytes.b.size()));
}

// A Diraze type-1 channel a t + b over n frames.
Bytes DirazeLine(int n, float a, float b) {
    // The type sits in the low four bits and the frame count is split over both bytes: its low
    // four bits above the type, the rest in the second byte. For n = 35 (0x23) that gives 0x31
    // 0x02. Two bytes leave 12 bits, so n must not pass 4095. Packed drops a float's lowest byte,
    // so a and b should be values that survive that, such as small whole numbers.
    return Bytes{}.U8({1 | (n & 0xF) << 4, n >> 4}).Packed(a).Packed(b);
}

TEST(DirazeChannelTest, ValuesAndLengthsByType) {
    struct Case {
        std::string name;
        Bytes channel;
        float t;
        float value;
        std::uint32_t length;
    };
    // Header 0x44 0x00 is type 4 with a count of 4, then four floats: 2 + 16 = 18 bytes. Frame
    // 2.25 lies a quarter of the way from 20 to 40, hence 25, while 2.005 is close enough to frame
    // 2 to give 20 itself instead of the blended 20.1.
    const Bytes samples = Bytes{}.U8({0x44, 0x00}).LeF32(0.0f).LeF32(10.0f).LeF32(20.0f).LeF32(40.0f);
    // Type 5 holding two lines of 8 bytes each. A sub-curve of 11 frames spans times 0 to 10, so
    // the second one starts at 10: time 15 is its local time 5, and 100 + 5 = 105. The second
    // spans 20 more, so time 40 is past both and reads 0.
    const Bytes subCurves =
        Bytes{}.U8({0x25, 0x00}).Append(DirazeLine(11, 1.0f, 0.0f)).Append(DirazeLine(21, 1.0f, 100.0f));
    // Coefficients come highest power first, so the quadratic gives 1 * 3 * 3 = 9 and the cubic's
    // last one is its constant. The 8-bit and 16-bit samples follow a minimum and a step: halfway
    // between raw 2 and 4 is 3, and 1.0 + 0.5 * 3 = 2.5.
    const Case cases[] = {
        {"header 0x31 0x02: a line over 35 frames", Bytes{}.U8({0x31, 0x02}).Packed(2.0f).Packed(-1.0f), 3.0f, 5.0f, 8},
        {"line between frames", DirazeLine(35, 2.0f, -1.0f), 3.5f, 6.0f, 8},
        {"packed 00 80 3F is 1.0", Bytes{}.U8({0x00, 0x00, 0x00, 0x80, 0x3F}), 7.0f, 1.0f, 5},
        {"quadratic", Bytes{}.U8({0x02, 0x00}).Packed(1.0f).Packed(0.0f).Packed(0.0f), 3.0f, 9.0f, 11},
        {"cubic", Bytes{}.U8({0x03, 0x00}).Packed(0.0f).Packed(0.0f).Packed(0.0f).Packed(7.0f), 3.0f, 7.0f, 14},
        {"samples within 0.01 of a frame", samples, 2.005f, 20.0f, 18},
        {"samples between frames", samples, 2.25f, 25.0f, 18},
        {"samples past the last hold it", samples, 3.5f, 40.0f, 18},
        {"samples far past the last", samples, 70.0f, 40.0f, 18},
        {"negative frames read the first", samples, -2.5f, 0.0f, 18},
        {"8-bit samples", Bytes{}.U8({0x36, 0x00}).Packed(1.0f).Packed(0.5f).U8({0, 2, 4}), 1.5f, 2.5f, 11},
        {"16-bit samples", Bytes{}.U8({0x27, 0x00}).Packed(0.0f).Packed(1.0f).LeU16(100).LeU16(300), 0.5f, 200.0f, 12},
        {"sub-curves: the second at local time 5", subCurves, 15.0f, 105.0f, 18},
        {"sub-curves: the first", subCurves, 3.0f, 3.0f, 18},
        {"sub-curves: past every one", subCurves, 40.0f, 0.0f, 18},
        {"type 10", Bytes{}.U8({0x0A, 0x00}), 1.0f, 0.0f, 2},
        {"type 12", Bytes{}.U8({0x0C, 0x00}), 1.0f, 0.0f, 2},
        {"type 13", Bytes{}.U8({0x0D, 0x00}), 1.0f, 1.0f, 2},
        {"type 8 passes its two bytes", Bytes{}.U8({0x08, 0x00, 0x55, 0x55}), 1.0f, 0.0f, 4},
        {"type 9 passes its byte", Bytes{}.U8({0x09, 0x00, 0x55}), 1.0f, 0.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipReader decode = ReaderOver(c.channel);
        EXPECT_FLOAT_EQ(QV::QRT::TrickyDecode(decode, c.t), c.value);
        // A reader that has stopped makes the offset below meaningless, so the test ends here.
        ASSERT_TRUE(decode.Ok());
        EXPECT_EQ(decode.Offset(), c.length);
        // Stepping over gets a reader of its own because decoding has already moved the first.
        // Both must end on the same byte, where the next channel of a bone would start; otherwise
        // the channels after a skipped one would be read from the wrong place.
        ClipReader skip = ReaderOver(c.channel);
        EXPECT_TRUE(QV::QRT::TrickySkipChannel(skip));
        EXPECT_EQ(skip.Offset(), c.length);
    }
}

// A sampled channel of no samples reads nothing past its header and minimum (each channel in a buffer of
// its own length, so a read past it is caught).
TEST(DirazeChannelTest, SampledChannelsWithNoSamplesReadNothingPastThemselves) {
    // With a count of 0 there is no last sample to hold, so the quantised kinds fall back to their
    // minimum (1.5 and -2.0) and plain floats, which store no minimum, to 0.
    const struct {
        const char* name;
        Bytes channel;
        float value;
    } cases[] = {
        {"floats", Bytes{}.U8({0x04, 0x00}), 0.0f},
        {"8-bit", Bytes{}.U8({0x06, 0x00}).Packed(1.5f).Packed(0.5f), 1.5f},
        {"16-bit", Bytes{}.U8({0x07, 0x00}).Packed(-2.0f).Packed(1.0f), -2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On a frame, between two frames and past the end: the times that would otherwise pick one
        // sample, blend two or hold the last.
        for (const float t : {0.0f, 0.5f, 3.0f}) {
            // The Bytes vector grew by push_back and may have spare capacity behind its contents,
            // where a stray read would go unnoticed. The copy is built at its final size.
            const std::vector<std::uint8_t> exact(c.channel.b.begin(), c.channel.b.end());
            ClipReader decode(exact.data(), static_cast<std::uint32_t>(exact.size()));
            EXPECT_FLOAT_EQ(QV::QRT::TrickyDecode(decode, t), c.value);
            EXPECT_TRUE(decode.Ok());
            EXPECT_EQ(decode.Offset(), exact.size());
        }
    }
}

// Invalid types, nests deeper than eight and channels cut short stop the reader, decoded or stepped over.
TEST(DirazeChannelTest, WhatCannotBeReadStopsTheReader) {
    // Nine type-5 headers (0x15 is type 5, count 1), each holding the next, around a type-13
    // channel that reads 1.0.
    Bytes nest9;
    for (int i = 0; i < 9; ++i) {
        nest9.U8({0x15, 0x00});
    }
    nest9.U8({0x1D, 0x00});
    // One level fewer is the deepest nest still accepted, so the pair pins the limit from both
    // sides.
    Bytes nest8;
    for (int i = 0; i < 8; ++i) {
        nest8.U8({0x15, 0x00});
    }
    nest8.U8({0x1D, 0x00});
    ClipReader deep = ReaderOver(nest8);
    EXPECT_FLOAT_EQ(QV::QRT::TrickyDecode(deep, 0.0f), 1.0f);
    EXPECT_TRUE(deep.Ok());
    // In order: the two invalid types 14 and 15, the nest one level too deep, four samples
    // promised but one present, a line with one of its six coefficient bytes, and a header cut in
    // half.
    for (const Bytes& bad :
         {Bytes{}.U8({0x0E, 0x00}), Bytes{}.U8({0x0F, 0x00}), nest9, Bytes{}.U8({0x44, 0x00}).LeF32(1.0f),
          Bytes{}.U8({0x01, 0x00, 0x00}), Bytes{}.U8({0x00})}) {
        ClipReader decode = ReaderOver(bad);
        // A failed decode returns 0, which type 12 also gives as a proper value, so callers have
        // to ask Ok() to tell the two apart.
        EXPECT_EQ(QV::QRT::TrickyDecode(decode, 0.0f), 0.0f);
        EXPECT_FALSE(decode.Ok());
        ClipReader skip = ReaderOver(bad);
        EXPECT_FALSE(QV::QRT::TrickySkipChannel(skip));
        EXPECT_FALSE(skip.Ok());
    }
}

TEST(DirazeChannelTest, ABoneIsSevenChannelsAndThreeOfScale) {
    Bytes bone;
    // Ten constants with the values 1 to 10, each 2 header bytes and a 3-byte float, so a
    // component's value names the channel it came from.
    for (int i = 1; i <= 10; ++i) {
        bone.U8({0x00, 0x00}).Packed(static_cast<float>(i));
    }
    // The 9 marks the fourth translation component, which no channel feeds; it must still be there
    // after decoding.
    ChrCntl_PackedTransform t{{}, {0.0f, 0.0f, 0.0f, 9.0f}};
    ClipReader decode = ReaderOver(bone);
    QV::QRT::TrickyDecodeNextBone(t, decode, 0.0f);
    // The three scale channels are read past even though the transform checked here takes only
    // seven values: 10 * 5 = 50.
    EXPECT_EQ(decode.Offset(), 50u);
    EXPECT_EQ(t.rotation[0], 1.0f);
    EXPECT_EQ(t.rotation[3], 4.0f);
    EXPECT_EQ(t.translation[2], 7.0f);
    EXPECT_EQ(t.translation[3], 9.0f);
    ClipReader skip = ReaderOver(bone);
    EXPECT_TRUE(QV::QRT::TrickySkipNextBone(skip));
    EXPECT_EQ(skip.Offset(), 50u);
    ClipReader noScale = ReaderOver(bone);
    QV::QRT::TrickyDecodeNextBoneWithoutScale(t, noScale, 0.0f);
    // Seven channels of 5 bytes. In a clip without scale the next bone starts right here, so
    // reading the scale channels as well would swallow part of it.
    EXPECT_EQ(noScale.Offset(), 35u);
    ClipReader skipNoScale = ReaderOver(bone);
    EXPECT_TRUE(QV::QRT::TrickySkipNextBoneWithoutScale(skipNoScale));
    EXPECT_EQ(skipNoScale.Offset(), 35u);
}

// Unlike the packed Diraze header, a whole byte of type is followed by a 16-bit little-endian
// count: type 6 with 10 frames is 06 0A 00.
Bytes QHeader(int type, int n) {
    return Bytes{}.U8({type}).LeU16(n);
}
// The count is left at 0, so this suits only types whose value does not depend on it, such as the
// vector constant and the vector polynomials.
Bytes QVector(int type, std::initializer_list<float> values) {
    Bytes b = QHeader(type, 0);
    for (const float v : values) {
        b.LeF32(v);
    }
    return b;
}

TEST(QuillmoorChannelTest, ValuesAndLengthsByType) {
    struct Case {
        std::string name;
        Bytes channel;
        float t;
        std::vector<float> written;
        std::uint32_t length;
    };
    // Minimum 0 and step 1 make sample i read as i, and past the end the value is held at sample
    // 9. The length is 3 + 3 + 3 + 10 = 19.
    Bytes bytes10 = QHeader(6, 10).Packed(0.0f).Packed(1.0f);
    for (int i = 0; i < 10; ++i) {
        bytes10.U8({i});
    }
    const Bytes line = QHeader(1, 10).Packed(1.0f).Packed(0.0f);
    const Bytes vectors = QHeader(18, 2).LeF32(0.0f).LeF32(0.0f).LeF32(0.0f).LeF32(2.0f).LeF32(4.0f).LeF32(6.0f);
    // A minimum and a step for each axis, then three bytes a frame. Frame 1 is raw 2 on each axis:
    // 1 + 2 * 1 = 3, 1 + 2 * 0.5 = 2, 1 + 2 * 2 = 5.
    const Bytes bytesVec =
        QHeader(20, 2).LeF32(1.0f).LeF32(1.0f).LeF32(1.0f).LeF32(1.0f).LeF32(0.5f).LeF32(2.0f).U8({0, 0, 0, 2, 2, 2});
    // The line covers times 0 to 10, so time 12 falls in the vector constant. The sub-curve that
    // is picked decides how many floats are written: three here, though the first would write one.
    const Bytes sub = QHeader(5, 2)
                          .Append(QHeader(1, 11).Packed(1.0f).Packed(0.0f))
                          .Append(QHeader(14, 5).LeF32(1.0f).LeF32(2.0f).LeF32(3.0f));
    // The vector polynomials store whole vectors, highest power first: the cubic at time 2 is (1,
    // 0, 0) * 2 + (5, 6, 7) = (7, 6, 7). Quaternion components are 16-bit with 32767 as 1.
    const Case cases[] = {
        {"header 06 0A 00: 8-bit samples, 10 of them", bytes10, 3.5f, {3.5f}, 19},
        {"8-bit samples held at the last", bytes10, 12.0f, {9.0f}, 19},
        {"a line held at its last frame", line, 12.0f, {9.0f}, 9},
        {"a line between its last frames", line, 9.5f, {9.5f}, 9},
        {"a constant", QHeader(0, 0).U8({0x00, 0x80, 0x3F}), 4.0f, {1.0f}, 6},
        {"vector linear, not held", QVector(15, {1, 0, 0, 0, 2, 0}), 3.0f, {3.0f, 2.0f, 0.0f}, 27},
        {"vector cubic", QVector(17, {0, 0, 0, 0, 0, 0, 1, 0, 0, 5, 6, 7}), 2.0f, {7.0f, 6.0f, 7.0f}, 51},
        {"vector samples", vectors, 0.5f, {1.0f, 2.0f, 3.0f}, 27},
        {"vector samples held at the last", vectors, 5.0f, {2.0f, 4.0f, 6.0f}, 27},
        {"8-bit vector samples", bytesVec, 1.0f, {3.0f, 2.0f, 5.0f}, 33},
        {"sub-curves: the vector at local time 2", sub, 12.0f, {1.0f, 2.0f, 3.0f}, 3 + 9 + 15},
        {"type 22 writes three zeros", QHeader(22, 0), 0.0f, {0.0f, 0.0f, 0.0f}, 3},
        {"type 31 writes nothing", QHeader(31, 0), 0.0f, {}, 3},
        {"type 13", QHeader(13, 0), 0.0f, {1.0f}, 3},
        {"quaternion constant", QHeader(23, 0).LeU16(0).LeU16(0).LeU16(0).LeU16(32767), 0.0f, {0, 0, 0, 1}, 11},
        {"quaternion samples, 8 bytes apart",
         QHeader(27, 2).LeU16(0).LeU16(0).LeU16(0).LeU16(32767).LeU16(32767).LeU16(0).LeU16(0).LeU16(0),
         1.0f,
         {1, 0, 0, 0},
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -9, so a component that is counted as written but was left alone shows
        // up.
        float out[4] = {-9.0f, -9.0f, -9.0f, -9.0f};
        ClipReader decode = ReaderOver(c.channel);
        const int written = QV::QRT::Quillmoor::Decode(decode, c.t, out, true);
        ASSERT_TRUE(decode.Ok());
        // The number of floats depends on the type, and the loop below relies on it to compare
        // only what was written.
        ASSERT_EQ(written, static_cast<int>(c.written.size()));
        for (std::size_t i = 0; i < c.written.size(); ++i) {
            EXPECT_FLOAT_EQ(out[i], c.written[i]) << i;
        }
        EXPECT_EQ(decode.Offset(), c.length);
        ClipReader skip = ReaderOver(c.channel);
        EXPECT_TRUE(QV::QRT::Quillmoor::SkipChannel(skip));
        EXPECT_EQ(skip.Offset(), c.length);
    }
}

// The types whose meaning is open move the reader alike whether decoded or stepped over; the invalid ones
// stop it.
TEST(QuillmoorChannelTest, OpenTypesMoveAlikeAndInvalidOnesStop) {
    struct Case {
        int type;
        std::uint32_t payload;
    };
    // With a count of 3 the payloads show which types grow with it: 8, 9 and 24 to 26 have a fixed
    // size, 27 takes 8 bytes a frame, and 29 and 30 add 4 or 8 bytes a frame to a fixed 16.
    for (const Case c : {Case{8, 2}, Case{9, 1}, Case{24, 16}, Case{25, 24}, Case{26, 32}, Case{27, 8 * 3},
                         Case{29, 16 + 4 * 3}, Case{30, 16 + 8 * 3}}) {
        SCOPED_TRACE(c.type);
        // The channel ends exactly where its payload does, leaving no room for a longer step.
        Bytes channel = QHeader(c.type, 3).PadTo(3 + c.payload);
        float out[4];
        ClipReader decode = ReaderOver(channel);
        static_cast<void>(QV::QRT::Quillmoor::Decode(decode, 1.0f, out, false));
        ClipReader skip = ReaderOver(channel);
        EXPECT_TRUE(QV::QRT::Quillmoor::SkipChannel(skip));
        EXPECT_EQ(decode.Offset(), 3 + c.payload);
        EXPECT_EQ(skip.Offset(), 3 + c.payload);
    }
    // The padding leaves plenty to read, so it is the type that stops the reader and not the end
    // of the data.
    for (const int type : {19, 28, 32, 255}) {
        SCOPED_TRACE(type);
        const Bytes channel = QHeader(type, 0).PadTo(64);
        // Starting from 5 shows that the 0 was written by Decode, which reports one float even for
        // a type it rejects.
        float out[4] = {5.0f};
        ClipReader decode = ReaderOver(channel);
        EXPECT_EQ(QV::QRT::Quillmoor::Decode(decode, 1.0f, out, false), 1);
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_FALSE(decode.Ok());
        ClipReader skip = ReaderOver(channel);
        EXPECT_FALSE(QV::QRT::Quillmoor::SkipChannel(skip));
    }
    // A count of 2 calls for 24 bytes of vectors and only 4 are there.
    const Bytes cutShort = QHeader(18, 2).LeF32(1.0f);
    ClipReader cut = ReaderOver(cutShort);
    EXPECT_FALSE(QV::QRT::Quillmoor::SkipChannel(cut));
}

TEST(QuillmoorChannelTest, ABoneIsAVectorAScalarAndAVector) {
    // The first vector and the scalar make up the rotation, the second vector the translation: 15
    // + 3 + 15 = 33 bytes.
    const Bytes bone = QVector(14, {1, 2, 3}).Append(QHeader(13, 0)).Append(QVector(14, {4, 5, 6}));
    ChrCntl_PackedTransform t{{}, {0.0f, 0.0f, 0.0f, 9.0f}};
    ClipReader decode = ReaderOver(bone);
    QV::QRT::QuillmoorDecodeNextBone(t, decode, 0.0f);
    EXPECT_EQ(decode.Offset(), 33u);
    const float expected[8] = {1, 2, 3, 1, 4, 5, 6, 9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.rotation[i], expected[i]);
        EXPECT_EQ(t.translation[i], expected[4 + i]);
    }
    ClipReader skip = ReaderOver(bone);
    EXPECT_TRUE(QV::QRT::QuillmoorSkipNextBone(skip));
    EXPECT_EQ(skip.Offset(), 33u);
}

}  // namespace
