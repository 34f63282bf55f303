/*
 * Checks that the byte-order field types read and write in their declared order, whatever the
 * order of the machine. One test lays a record over known bytes, one inspects the bytes behind
 * written values, and one compares the alignment that RecordAlignment gives to records of
 * different sizes.
 */
#include "foundation/image/byte_order.h"
#include "foundation/image/ptr32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Image;

// A record overlaid on the bytes 01 02 03 ...: every field reads the order it declares.
struct Pattern {
    BeU16 be16;    // 0x00
    LeU16 le16;    // 0x02
    BeU32 be32;    // 0x04
    LeU32 le32;    // 0x08
    BeI32 bei32;   // 0x0C
    Ptr32<int> p;  // 0x10
};
// An alignment of 1 and the exact size rule out padding, so each field lies over the bytes its
// offset names.
static_assert(sizeof(Pattern) == 0x14 && alignof(Pattern) == 1);
static_assert(offsetof(Pattern, p) == 0x10);

TEST(ByteOrder, FieldsReadTheirOwnOrderFromAPattern) {
    std::uint8_t bytes[sizeof(Pattern)];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    // Replaces 0x0D, so the field covers FF 0E 0F 10 and its top bit is set.
    bytes[0x0C] = 0xFF;  // make the signed field negative
    Pattern pattern;
    std::memcpy(&pattern, bytes, sizeof bytes);

    EXPECT_EQ(pattern.be16.Get(), 0x0102);
    EXPECT_EQ(pattern.le16.Get(), 0x0403);
    EXPECT_EQ(pattern.be32.Get(), 0x05060708u);
    EXPECT_EQ(pattern.le32.Get(), 0x0C0B0A09u);
    EXPECT_EQ(pattern.bei32.Get(), static_cast<std::int32_t>(0xFF0E0F10u));
    EXPECT_EQ(pattern.p.Address(), 0x11121314u);
}

TEST(ByteOrder, WritesRoundTripInTheDeclaredOrder) {
    BeU32 be(0xA1B2C3D4u);
    LeU32 le(0xA1B2C3D4u);
    EXPECT_EQ(be.Bytes()[0], 0xA1);
    EXPECT_EQ(le.Bytes()[0], 0xD4);
    // The stored bytes run in opposite directions, yet both read back as the same number.
    EXPECT_EQ(be.Get(), le.Get());

    BeF32 f(1.5f);  // 0x3FC00000
    EXPECT_EQ(f.Bytes()[0], 0x3F);
    EXPECT_EQ(f.Bytes()[1], 0xC0);
    EXPECT_EQ(f.Get(), 1.5f);

    // As 16 bits, -2 is 0xFFFE, stored high byte first.
    BeI16 s(-2);
    EXPECT_EQ(s.Bytes()[0], 0xFF);
    EXPECT_EQ(s.Bytes()[1], 0xFE);
    EXPECT_EQ(static_cast<std::int16_t>(s), -2);
}

struct Odd {
    std::uint8_t b[3];
};
struct Declared {
    // Overrides the 4 that the record's size alone would give.
    static constexpr std::uint32_t kAlignment = 16;
    BeU32 a;
};

TEST(ByteOrder, RecordAlignmentFollowsSizeUnlessDeclared) {
    EXPECT_EQ(RecordAlignment<BeU16>(), 2u);
    EXPECT_EQ(RecordAlignment<BeU32>(), 4u);
    EXPECT_EQ(RecordAlignment<Odd>(), 1u);
    EXPECT_EQ(RecordAlignment<Declared>(), 16u);
}

}  // namespace
