/*
 * Pins the saved profile image byte by byte: 8,192 bytes, big-endian, with a checksum at 0, the
 * size at 4 and the body from 8. Write() and Read() pass an image through a manager and memory
 * streams. One group of tests compares the written image with one built by hand and reads it back
 * into a changed profile. The other damages a good image and expects a refusal, which must leave
 * the profile untouched. A damaged image is resealed with Seal() when a check behind the checksum
 * is the one under test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"
#include "save/profile/profile_manager.h"

namespace profile_image_test {

using Bytes = std::vector<std::uint8_t>;
using LoadData = cVantorProfile::LoadData;

constexpr std::size_t kImage = 8192;

Bytes Write(cVantorProfileManager& manager) {
    Bytes image(kImage, 0);
    MemoryOutputStream out(image.data(), static_cast<long>(image.size()));
    EXPECT_TRUE(manager.Serialise(out));
    return image;
}

bool Read(cVantorProfileManager& manager, const Bytes& image) {
    MemoryInputStream in(image.data(), static_cast<long>(image.size()));
    return manager.Deserialise(in);
}

void PutBe(Bytes& image, std::size_t at, std::uint32_t value, int bytes = 4) {
    // Fills from the last byte backwards, lowest bits first: 253 at 524 becomes 00 00 00 FD in
    // bytes 524 to 527.
    for (int i = bytes - 1; i >= 0; --i) {
        image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

std::uint32_t ZlibComplement(const std::uint8_t* data, std::size_t n) {
    return ~static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(n)));
}

// The size field as given and a checksum right for that size.
void Seal(Bytes& image, std::uint32_t size) {
    // The checksum covers the bytes from 8 on, so it guards neither itself nor the size. Make
    // other edits before sealing, and have at least size bytes in the image, since the checksum
    // reads that far.
    PutBe(image, 4, size);
    PutBe(image, 0, ZlibComplement(image.data() + 8, size - 8));
}

TEST(ProfileImage, CheckSumIsTheComplementOfTheStandardCrc) {
    const cVantorProfile profile;
    EXPECT_EQ(profile.MakeCheckSum("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(profile.MakeCheckSum("", 0), 0xFFFFFFFFu);
    // A fixed seed gives the same bytes in every run; 8,184 is the length of the body, 8,192 less
    // the 8 bytes in front of it.
    std::mt19937 random(7);
    Bytes data(8184);
    for (std::uint8_t& b : data) {
        b = static_cast<std::uint8_t>(random());
    }
    EXPECT_EQ(profile.MakeCheckSum(data.data(), data.size()), ZlibComplement(data.data(), data.size()));
}

// The default image laid out byte by byte from the record tables.
class ImageBuilder {
public:
    void U8(std::uint8_t v) { mBytes.push_back(v); }
    void Be(std::uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            mBytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    // A negative value keeps its low two bytes, so -1 becomes FF FF.
    void I16(std::int32_t v) { Be(static_cast<std::uint32_t>(v), 2); }
    void I32(std::int32_t v) { Be(static_cast<std::uint32_t>(v), 4); }
    void Text(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            U8(i < std::strlen(s) ? static_cast<std::uint8_t>(s[i]) : 0);
        }
    }
    void LoadDataRecord() {
        I32(0);  // theme
        for (int i = 0; i < 4; ++i) {
            I32(-1);
        }
        // Four names of 128 two-byte characters each, 1,024 bytes. The whole record takes 4 + 16 +
        // 1,024 + 16 + 128 + 4 = 1,192 bytes, and the offsets in the range test below follow from
        // this order.
        mBytes.insert(mBytes.end(), 4 * 256, 0);  // names: no text table here, so empty
        for (const int token : {0, 2, 3, 5}) {
            I32(token);
        }
        Text("Tellus", 128);
        I32(1);
    }
    void Board(const cVNBoardSaveData& board) {
        Bytes bytes(cVNBoardSaveData::kStreamSize);
        MemoryOutputStream out(bytes.data(), static_cast<long>(bytes.size()));
        // A failed ASSERT leaves just this helper, not the test; the missing bytes then trip the
        // next size check in the caller.
        ASSERT_TRUE(board.Serialise(out));
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    }
    Bytes mBytes;
};

TEST(ProfileImage, DefaultImageMatchesOneAssembledByHand) {
    cVantorProfileManager manager;
    const cVantorProfile& p = manager.GetSlot();
    const Bytes image = Write(manager);

    ImageBuilder b;
    b.I32(0);  // checksum, filled below
    b.I32(8192);
    b.Text("VNSD", 4);
    b.I32(14);
    // Taken from the live profile, as are the play orders and boards below, so this test pins
    // their place and byte order but not their default values.
    b.I32(static_cast<std::int32_t>(p.mOptions.mFlags));
    for (int i = 0; i < 252 * 2; ++i) {
        b.U8(0xFF);
    }
    b.I32(0);
    b.I16(0);
    b.I16(0);
    b.I32(1);
    b.I32(0);
    b.I32(0);
    // The size checks between sections show where a layout slip began; without them one missing
    // field would shift everything after it.
    ASSERT_EQ(b.mBytes.size(), 544u);
    b.I32(0);
    b.LoadDataRecord();
    for (const int v : {5, 32, 12}) {
        b.I16(v);
    }
    b.I32(0);
    b.I32(15000000);
    b.I32(2000000);
    b.I16(10);
    b.I32(2000000);
    b.I32(1000000);
    b.I16(3);
    b.I32(500000);
    for (const int v : {10, 0, 1, 0, -1}) {
        b.I16(v);
    }
    b.I32(1);
    ASSERT_EQ(b.mBytes.size(), 1788u);
    b.Board(p.mClassicGameSlot.mSaveData);
    static constexpr std::int16_t kRules[3][10] = {
        {6, 2, -1, 0, 2, 2, 3, 0, 1, 1}, {9, 2, -1, 0, 1, 3, 3, 0, 1, 1}, {12, 3, -1, 1, 0, 4, 0, 3, 1, 1}};
    for (int slot = 0; slot < 3; ++slot) {
        // A slot takes 4 + 1,192 + 48 + 4 + 20 + 416 = 1,684 bytes, so the slots start at 2,204,
        // 3,888 and 5,572 and end at 7,256.
        ASSERT_EQ(b.mBytes.size(), 2204u + 1684u * static_cast<unsigned>(slot));
        b.I32(0);
        b.LoadDataRecord();
        for (const std::int32_t game : p.mQuickPlayGameSlots[slot].mMiniGameData.m_MiniGamePlayOrder) {
            b.I32(game);
        }
        b.I32(0);
        for (const std::int16_t v : kRules[slot]) {
            b.I16(v);
        }
        b.Board(p.mQuickPlayGameSlots[slot].mSaveData);
    }
    ASSERT_EQ(b.mBytes.size(), 7256u);
    // The 936 bytes left over are filled with 0xBD. They lie under the checksum, so the filling
    // has to come before it.
    b.mBytes.resize(kImage, 0xBD);
    PutBe(b.mBytes, 0, ZlibComplement(b.mBytes.data() + 8, kImage - 8));

    EXPECT_EQ(image, b.mBytes);
    EXPECT_EQ(manager.mCheckSum, ZlibComplement(image.data() + 8, kImage - 8));
    // A 32-bit field at an odd place: the Classic free-parking payout.
    EXPECT_EQ(image[1746 + 3], 0);
    EXPECT_EQ(image[1750], 0x00);
    EXPECT_EQ(image[1751], 0xE4);  // 15,000,000 = 0x00E4E1C0
}

TEST(ProfileImage, ReadBackRestoresEveryFieldOverAChangedProfile) {
    cVantorProfileManager manager;
    cVantorProfile& p = manager.GetSlot();
    p.mOptions.mFlags = 3;
    p.mMetaGame.SetStamp(4, 2, 0);
    p.mMetaGame.mbfShownPopups.SetShown(40);
    p.mClassicGameSlot.mLoadData.SetPlayerName(1, u"A\\B");
    p.mClassicGameSlot.mHouseRules.mFreeParkingPayout = -123456;
    p.mQuickPlayGameSlots[2].mMiniGameData.m_CurrentMiniGameIndex = 11;
    p.mQuickPlayGameSlots[1].mHouseRules.mZevaderizOdiveRange[1] = 7;
    p.mQuickPlayGameSlots[0].mLoadData.mPlayerNames[3][100] = u'x';  // after the terminator, kept too
    const Bytes image = Write(manager);

    cVantorProfileManager other;
    // Makes the reader differ from both the defaults and the image, so that the equal image below
    // can come only from a full overwrite.
    other.GetSlot().mMetaGame.SetStamp(9, 9, 0);
    other.GetSlot().mClassicGameSlot.mLoadData.mPlayerTokenID[0] = 7;
    ASSERT_TRUE(Read(other, image));
    EXPECT_EQ(Write(other), image);
    EXPECT_EQ(other.GetSlot().mMetaGame.mStamps[1].mPropertyIndex, -1);
    // SetPlayerName() got one backslash and two are stored. Loading must not double them again, or
    // the image written by the reader would have differed.
    EXPECT_EQ(std::u16string(other.GetSlot().mClassicGameSlot.mLoadData.mPlayerNames[1]), u"A\\\\B");
}

// Refused images leave the profile as it was: its image is the same afterwards.
void ExpectRefused(const Bytes& image, const char* what) {
    cVantorProfileManager manager;
    // The images tried here hold another salary, so even a partly applied load would change the
    // profile's own image.
    manager.GetSlot().mClassicGameSlot.mHouseRules.mSalary = 4242;
    const Bytes before = Write(manager);
    EXPECT_FALSE(Read(manager, image)) << what;
    EXPECT_EQ(Write(manager), before) << what;
}

TEST(ProfileImage, AnyChangedByteIsRefused) {
    cVantorProfileManager manager;
    const Bytes good = Write(manager);
    cVantorProfileManager reader;
    for (std::size_t at = 0; at < kImage; ++at) {
        Bytes image = good;
        // A flip in bytes 0 to 3 spoils the stored checksum and one from byte 8 on spoils the
        // match with it. Bytes 4 to 7 are not covered, so there the wrong size itself must lead to
        // the refusal.
        image[at] ^= 0x01;
        ASSERT_FALSE(Read(reader, image)) << "byte " << at;
    }
    ExpectRefused(
        [&] {
            Bytes image = good;
            image[7000] ^= 0x80;
            return image;
        }(),
        "flipped body byte");
}

TEST(ProfileImage, WrongSizeVersionOrShortStreamIsRefused) {
    cVantorProfileManager manager;
    const Bytes good = Write(manager);
    Bytes shorter = good;
    // The checksum is made right for 8,191 bytes, so the size alone is left to refuse the image.
    Seal(shorter, 8191);
    ExpectRefused(shorter, "size 8191");
    Bytes longer = good;
    // The extra byte goes in before sealing, because the checksum for size 8,193 reads it.
    longer.push_back(0xBD);
    Seal(longer, 8193);
    ExpectRefused(longer, "size 8193");
    Bytes version = good;
    PutBe(version, 12, 13);
    Seal(version, 8192);
    ExpectRefused(version, "version 13");
    Bytes magic = good;
    magic[8] = 'X';
    Seal(magic, 8192);
    ExpectRefused(magic, "magic");
    // Every prefix of a good image is refused without reading past its end.
    for (std::size_t n = 0; n < kImage; n += 61) {
        ExpectRefused(Bytes(good.begin(), good.begin() + static_cast<long>(n)), "prefix");
    }
}

TEST(ProfileImage, FieldsOutOfRangeRefuseTheWholeImage) {
    cVantorProfileManager manager;
    const Bytes good = Write(manager);
    constexpr std::size_t kClassic = 548;  // load data of the Classic slot
    constexpr std::size_t kQuick0 = 2204;  // quick-play slot 0
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
    };
    // Offsets are those of the hand-built image: in a load record the theme is at 0, seat types at
    // 4, names at 20, tokens at 1,044 and the names stream at 1,060. 5,572 is quick-play slot 2.
    // The unknown stream name is copied with its terminator, 7 bytes, so it is refused for what it
    // says and not for lacking an end.
    const Case cases[] = {
        {"stamps 253", [](Bytes& i) { PutBe(i, 524, 253); }},
        {"stamps -1", [](Bytes& i) { PutBe(i, 524, 0xFFFFFFFF); }},
        {"theme 9", [](Bytes& i) { PutBe(i, kClassic, 9); }},
        {"seat type 5", [](Bytes& i) { PutBe(i, kClassic + 4 + 8, 5); }},
        {"token 30", [](Bytes& i) { PutBe(i, kClassic + 1044 + 12, 30); }},
        {"token -1", [](Bytes& i) { PutBe(i, kClassic + 1044, 0xFFFFFFFF); }},
        {"unterminated name",
         [](Bytes& i) {
             // Fills all 128 characters of the second name, which leaves no place for a
             // terminator.
             for (std::size_t c = 0; c < 128; ++c) {
                 PutBe(i, kClassic + 20 + 256 + 2 * c, u'n', 2);
             }
         }},
        {"unterminated names stream", [](Bytes& i) { std::memset(&i[kClassic + 1060], 'T', 128); }},
        {"unknown names stream", [](Bytes& i) { std::memcpy(&i[kClassic + 1060], "../etc", 7); }},
        {"rotation game 12", [](Bytes& i) { PutBe(i, kQuick0 + 1196 + 4 * 5, 12); }},
        {"rotation index 12", [](Bytes& i) { PutBe(i, kQuick0 + 1244, 12); }},
        {"rotation index -1", [](Bytes& i) { PutBe(i, 5572 + 1244, 0xFFFFFFFF); }},
    };
    for (const Case& c : cases) {
        Bytes image = good;
        c.change(image);
        // Sealed after the change, so the checksum is right again and only the check of the field
        // itself can refuse the image.
        Seal(image, 8192);
        ExpectRefused(image, c.what);
    }
    // The limits themselves are taken.
    Bytes edge = good;
    // Theme 8, token 29 and index 11 lie one below the refused 9, 30 and 12.
    PutBe(edge, kClassic, 8);
    PutBe(edge, kClassic + 1044, 29);
    PutBe(edge, kQuick0 + 1244, 11);
    Seal(edge, 8192);
    EXPECT_TRUE(Read(manager, edge));
}

TEST(ProfileImage, WriterRefusesAStreamTooSmall) {
    cVantorProfileManager manager;
    Bytes small(8191, 0);
    MemoryOutputStream out(small.data(), static_cast<long>(small.size()));
    EXPECT_FALSE(manager.Serialise(out));
    // One byte too few is noticed before anything is written, so no partial image is left in the
    // stream.
    EXPECT_EQ(out.Length(), 0);
}

}  // namespace profile_image_test
