/*
 * Turns the profile into its fixed-size save image and back. One field list, ProfileImage::Fields,
 * runs with a Writer to save and a Reader to load, so both directions agree on the order and width
 * of the fields, with numbers stored high byte first. Serialise lays out the fields, then puts
 * checksum and size in front. Deserialise tests size and checksum on the raw bytes, and magic,
 * version and ranges on a decoded copy, before it replaces the profile.
 */
#include <array>
#include <cstring>
#include <string>

#include "foundation/streams/input_stream.h"
#include "foundation/streams/output_stream.h"
#include "game/rules/vantor_packages.h"
#include "save/profile/profile_fields.h"
#include "save/profile/profile_manager.h"

namespace profile_image_detail {

using ProfileImage::kHeaderSize;
using ProfileImage::kImageSize;
using ProfileImage::kProfileSize;

// Table of the reflected CRC-32 with polynomial 0xEDB88320, worked out at compile time. Entry 128,
// for one, is shifted down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Fills from the last position back, so the highest byte comes first whatever the byte order of
// the host: 0x1234 in 2 bytes puts 0x34 in at[1], then 0x12 in at[0].
void PutBe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

std::uint32_t GetBe(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// Both directions walk a buffer of exactly the record's size; the field list fixes every position.
class Writer {
public:
    explicit Writer(std::uint8_t* at) : mAt(at) {}
    void I8(const std::int8_t& x) { Put(static_cast<std::uint8_t>(x), 1); }
    void I16(const std::int16_t& x) { Put(static_cast<std::uint16_t>(x), 2); }
    void I32(const std::int32_t& x) { Put(static_cast<std::uint32_t>(x), 4); }
    void U32(const std::uint32_t& x) { Put(x, 4); }
    void Chars(const char* text, std::size_t n) {
        std::memcpy(mAt, text, n);
        mAt += n;
    }
    void Text16(const char16_t* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            Put(text[i], 2);
        }
    }
    void Board(cVNBoardSaveData& board) { board.Visit(*this); }

private:
    void Put(std::uint32_t value, int bytes) {
        PutBe(mAt, value, bytes);
        mAt += bytes;
    }
    std::uint8_t* mAt;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* at) : mAt(at) {}
    // The narrowing cast brings back the sign: a stored 0xFF is 255 from Get and -1 here.
    void I8(std::int8_t& x) { x = static_cast<std::int8_t>(Get(1)); }
    void I16(std::int16_t& x) { x = static_cast<std::int16_t>(Get(2)); }
    void I32(std::int32_t& x) { x = static_cast<std::int32_t>(Get(4)); }
    void U32(std::uint32_t& x) { x = Get(4); }
    void Chars(char* text, std::size_t n) {
        std::memcpy(text, mAt, n);
        mAt += n;
    }
    void Text16(char16_t* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            text[i] = static_cast<char16_t>(Get(2));
        }
    }
    // Values the board cannot index are cleared, as the board's own reader does.
    void Board(cVNBoardSaveData& board) {
        board.Visit(*this);
        board.Validate();
    }

private:
    std::uint32_t Get(int bytes) {
        const std::uint32_t value = GetBe(mAt, bytes);
        mAt += bytes;
        return value;
    }
    const std::uint8_t* mAt;
};

template <class T, std::size_t N>
bool Terminated(const T (&text)[N]) {
    // The search stops after N characters, so a field without a terminator gives false and is not
    // read past its end.
    return std::char_traits<T>::find(text, N, T{}) != nullptr;
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

// Everything the game later uses as an index or a name: the count of stamps, themes, seat types,
// tokens, the rotation, terminated names and a names stream the disc knows.
bool LoadDataSound(const cVantorProfile::LoadData& data) {
    using LoadData = cVantorProfile::LoadData;
    if (!InRange(data.mVantThemeID, 0, LoadData::THEME_NUMBOARDS - 1)) {
        return false;
    }
    for (int seat = 0; seat < LoadData::kNumSeats; ++seat) {
        if (!InRange(data.mPlayerTypes[seat], LoadData::ePT_Invalid, LoadData::ePT_None) ||
            !InRange(data.mPlayerTokenID[seat], 0, LoadData::kNumTokens - 1) || !Terminated(data.mPlayerNames[seat])) {
            return false;
        }
    }
    // The terminator test has to come first: the lookup gets a plain pointer, and && skips it for
    // a field without an end.
    return Terminated(data.mBoardNamesStream) && VantorPackages::KnownNamesStream(data.mBoardNamesStream) != nullptr;
}

bool RotationSound(const cVantorProfile::MiniGameData& rotation) {
    constexpr std::int32_t last = cVantorProfile::MiniGameData::kNumMiniGames - 1;
    for (const std::int32_t game : rotation.m_MiniGamePlayOrder) {
        if (!InRange(game, 0, last)) {
            return false;
        }
    }
    return InRange(rotation.m_CurrentMiniGameIndex, 0, last);
}

bool ProfileSound(const cVantorProfile& profile) {
    if (!InRange(profile.mMetaGame.mNumStamps, 0, cVantorProfile::MetaGame::kMaxStamps) ||
        !LoadDataSound(profile.mClassicGameSlot.mLoadData)) {
        return false;
    }
    for (const cVantorProfile::QuickPlayGameSlot& slot : profile.mQuickPlayGameSlots) {
        if (!LoadDataSound(slot.mLoadData) || !RotationSound(slot.mMiniGameData)) {
            return false;
        }
    }
    return true;
}

}  // namespace profile_image_detail

// CRC-32 started from all ones and returned without the usual final inversion, so it is the
// complement of the common CRC-32 value; a length of 0 gives 0xFFFFFFFF. Saving and loading share
// it, and a change here would make existing images fail their check.
std::uint32_t cVantorProfile::MakeCheckSum(const void* data, unsigned long length) const {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned long i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ profile_image_detail::kCrcTable[(crc ^ bytes[i]) & 0xFFu];
    }
    return crc;
}

bool cVantorProfileManager::Serialise(OutputStream& stream) {
    using namespace profile_image_detail;
    std::memcpy(mProfileSlot.mMagic, cVantorProfile::kMagic, sizeof mProfileSlot.mMagic);
    mProfileSlot.mVersion = cVantorProfile::kVersion;
    std::array<std::uint8_t, kImageSize> image;
    // Bytes that no field writes keep kFill, so the tail covered by the checksum has a fixed
    // content.
    image.fill(ProfileImage::kFill);
    Writer writer(image.data() + kHeaderSize);
    ProfileImage::Fields(writer, mProfileSlot);
    // Covers all that follows the header, fill included, so the fields must be in place first. The
    // size in the header is outside it and is tested separately on load.
    mCheckSum = mProfileSlot.MakeCheckSum(image.data() + kHeaderSize, kImageSize - kHeaderSize);
    PutBe(image.data(), mCheckSum, 4);
    PutBe(image.data() + 4, static_cast<std::uint32_t>(kImageSize), 4);
    return stream.Write(image.data(), static_cast<long>(kImageSize)) == 0;
}

bool cVantorProfileManager::Deserialise(InputStream& stream) {
    using namespace profile_image_detail;
    std::uint8_t header[kHeaderSize];
    if (stream.Read(header, static_cast<long>(kHeaderSize)) != static_cast<long>(kHeaderSize)) {
        return false;
    }
    mCheckSum = GetBe(header, 4);
    const std::uint32_t size = GetBe(header + 4, 4);
    // The stream must really hold the size it states before the checksum reads it.
    if (size != kImageSize || stream.Length() < static_cast<long>(kImageSize) || stream.GetData() == nullptr) {
        return false;
    }
    // GetData points at the start of the data, not at the read position, so the header is skipped
    // by hand. The size test above keeps the subtraction from wrapping.
    if (mProfileSlot.MakeCheckSum(stream.GetData() + kHeaderSize, size - kHeaderSize) != mCheckSum) {
        return false;
    }
    std::array<std::uint8_t, kProfileSize> body;
    if (stream.Read(body.data(), static_cast<long>(kProfileSize)) != static_cast<long>(kProfileSize)) {
        return false;
    }
    // Read into a copy and take it only whole.
    cVantorProfile copy = mProfileSlot;
    // The copy starts as the present profile, so a member that the field list does not visit keeps
    // its value.
    Reader reader(body.data());
    ProfileImage::Fields(reader, copy);
    if (std::memcmp(copy.mMagic, cVantorProfile::kMagic, sizeof copy.mMagic) != 0 ||
        copy.mVersion != cVantorProfile::kVersion || !ProfileSound(copy)) {
        return false;
    }
    mProfileSlot = copy;
    // Comes after the assignment, because it applies the options held in the slot; earlier it
    // would apply the old ones.
    mProfileSlot.mOptions.RefreshGameState();
    return true;
}
