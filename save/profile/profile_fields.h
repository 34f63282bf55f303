// The profile image's one field list: every record's fields in image order, big-endian and packed.
// The same list drives writing, reading, the sizes and the offsets below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/rules/vantor_profile.h"

namespace ProfileImage {

using Profile = cVantorProfile;

// Each overload passes one record's fields to the visitor v, and the order of the calls is the
// layout. A visitor needs the same member functions as Sizer below. Records come by non-const
// reference so that a reading visitor can store into them.
template <class V>
constexpr void Fields(V& v, Profile::Options& r) {
    v.U32(r.mFlags);
}

template <class V>
constexpr void Fields(V& v, Profile::MetaGame& r) {
    // All 252 pairs are visited, held or not, so the record's size never depends on mNumStamps:
    // 252 * 2 bytes and 20 bytes of other fields make 524.
    for (Profile::MetaGame::Stamp& stamp : r.mStamps) {
        v.I8(stamp.mPropertyIndex);
        v.I8(stamp.mThemeID);
    }
    v.I32(r.mNumStamps);
    v.I16(r.mLastViewedPassportLevel);
    v.I16(r.mUsedPassport);
    // Takes four bytes in the image, whatever its name suggests.
    v.I32(r.mn16UnlockedMinigames);
    v.U32(r.mbfShownPopups.low);
    v.U32(r.mbfShownPopups.high);
}

template <class V>
constexpr void Fields(V& v, Profile::LoadData& r) {
    // Theme and four player types take 20 bytes, four names of 256 bytes end at 1044, four tokens
    // at 1060 and the stream name at 1188. The controller mode completes the 1192.
    v.I32(r.mVantThemeID);
    for (std::int32_t& type : r.mPlayerTypes) {
        v.I32(type);
    }
    for (auto& name : r.mPlayerNames) {  // all 128 characters, whatever follows the terminator
        v.Text16(name, Profile::LoadData::kNameLength);
    }
    for (std::int32_t& token : r.mPlayerTokenID) {
        v.I32(token);
    }
    v.Chars(r.mBoardNamesStream, Profile::LoadData::kNameLength);
    v.I32(r.mControllerMode);
}

// The image keeps its own order here, not the record's.
template <class V>
constexpr void Fields(V& v, Profile::ClassicRuleSet& r) {
    // Nothing is padded, so 32-bit fields can lie at offsets that are not multiples of four: three
    // 16-bit fields put mFreeParkingPayout at 6.
    v.I16(r.mHotelLockLevel);
    v.I16(r.mTotalNumHouses);
    v.I16(r.mTotalNumHotels);
    v.I32(r.mFreeParkingPayout);
    v.I32(r.mStartCash);
    v.I32(r.mSalary);
    v.I16(r.mIncomeTaxRate);
    v.I32(r.mIncomeTaxAmount);
    v.I32(r.mLuxuryTaxAmount);
    v.I16(r.mMaxNumTurnsInJail);
    v.I32(r.mBailAmount);
    v.I16(r.mMortgageRate);
    v.I16(r.mPropertiesDealtAtStart);
    v.I16(r.mSalaryMultiplierOnGo);
    v.I16(r.mForceAuctions);
    v.I16(r.mMaxNumTurns);
    v.I32(r.mEvenlyBuildHouses);
}

template <class V>
constexpr void Fields(V& v, Profile::QuickPlayRuleSet& r) {
    v.I16(r.mNumRounds);
    v.I16(r.mHotelLockLevel);
    v.I16(r.mRentForUtilityVantor);
    v.I16(r.mTradingEnabled);
    v.I16(r.mZevaderizOdiveRange[0]);
    v.I16(r.mZevaderizOdiveRange[1]);
    v.I16(r.mZevaderizOdiveDefault);
    v.I16(r.mTradingFrequency);
    v.I16(r.mRentType);
    v.I16(r.mMinigamesActive);
}

template <class V>
constexpr void Fields(V& v, Profile::MiniGameData& r) {
    // Twelve games and the current index take 52 bytes, the distance from 1196 to 1248 in a quick
    // play slot.
    for (std::int32_t& game : r.m_MiniGamePlayOrder) {
        v.I32(game);
    }
    v.I32(r.m_CurrentMiniGameIndex);
}

template <class V>
constexpr void Fields(V& v, Profile::ClassicGameSlot& r) {
    v.U32(r.mFlags);
    Fields(v, r.mLoadData);
    Fields(v, r.mHouseRules);
    // The board is one block of fixed size, here 1660 - 1244 = 416 bytes. A visitor must use up
    // exactly that many, or every field after it shifts.
    v.Board(r.mSaveData);
}

template <class V>
constexpr void Fields(V& v, Profile::QuickPlayGameSlot& r) {
    v.U32(r.mFlags);
    Fields(v, r.mLoadData);
    Fields(v, r.mMiniGameData);
    Fields(v, r.mHouseRules);
    v.Board(r.mSaveData);
}

// From the magic to the last slot; the fill follows in the image.
template <class V>
constexpr void Fields(V& v, Profile& r) {
    // The checksum and size in front of the magic are not in this list, which is why kHeaderSize
    // is added to the offsets below.
    v.Chars(r.mMagic, 4);
    v.I32(r.mVersion);
    Fields(v, r.mOptions);
    Fields(v, r.mMetaGame);
    Fields(v, r.mClassicGameSlot);
    for (Profile::QuickPlayGameSlot& slot : r.mQuickPlayGameSlots) {
        Fields(v, slot);
    }
}

// Counts bytes; with a target it notes the offset at which that field starts.
class Sizer {
public:
    constexpr Sizer() = default;
    constexpr explicit Sizer(const void* target) : mTarget(target) {}
    // The width comes from the function called and not from T, so the size in memory of an enum or
    // wider integer does not affect the image.
    template <class T>
    constexpr void I8(T& x) {
        Add(&x, 1);
    }
    template <class T>
    constexpr void I16(T& x) {
        Add(&x, 2);
    }
    template <class T>
    constexpr void I32(T& x) {
        Add(&x, 4);
    }
    template <class T>
    constexpr void U32(T& x) {
        Add(&x, 4);
    }
    constexpr void Chars(char* text, std::size_t n) { Add(text, n); }
    // Counted in characters, with two bytes each in the image.
    constexpr void Text16(char16_t* text, std::size_t n) { Add(text, 2 * n); }
    constexpr void Board(cVNBoardSaveData& board) { Add(&board, cVNBoardSaveData::kStreamSize); }

    std::size_t mSize = 0;
    // Stays at the largest value when the target is never visited, so a field missing from the
    // list fails its offset check.
    std::size_t mOffset = static_cast<std::size_t>(-1);

private:
    constexpr void Add(const void* field, std::size_t n) {
        // Tested before the size grows, so the offset is where the field starts. An array or
        // nested record has the address of its first element, so asking for mLoadData matches when
        // its theme is visited.
        if (field == mTarget) {
            mOffset = mSize;
        }
        mSize += n;
    }
    const void* mTarget = nullptr;
};

template <class R>
consteval std::size_t SizeOf() {
    // Only the addresses within the record matter here, not its values. The record must be
    // constructible at compile time.
    R record{};
    Sizer sizer;
    Fields(sizer, record);
    return sizer.mSize;
}

// The offset of a field within its record's image.
template <class R, class F>
consteval std::size_t OffsetOf(F R::*field) {
    R record{};
    Sizer sizer(&(record.*field));
    Fields(sizer, record);
    return sizer.mOffset;
}

inline constexpr std::size_t kImageSize = 8192;
inline constexpr std::size_t kHeaderSize = 8;  // checksum and size
inline constexpr std::uint8_t kFill = 0xBD;
inline constexpr std::size_t kProfileSize = SizeOf<Profile>();

// These checks pin the layout of the saved image. A field added, removed, moved or given another
// width stops the build here instead of silently shifting the data in existing saves.
static_assert(SizeOf<Profile::MetaGame>() == 524);
static_assert(SizeOf<Profile::LoadData>() == 1192);
static_assert(OffsetOf(&Profile::LoadData::mPlayerNames) == 20);
static_assert(OffsetOf(&Profile::LoadData::mPlayerTokenID) == 1044);
static_assert(OffsetOf(&Profile::LoadData::mBoardNamesStream) == 1060);
static_assert(OffsetOf(&Profile::LoadData::mControllerMode) == 1188);
static_assert(SizeOf<Profile::ClassicRuleSet>() == 48);
static_assert(OffsetOf(&Profile::ClassicRuleSet::mFreeParkingPayout) == 6);
static_assert(OffsetOf(&Profile::ClassicRuleSet::mBailAmount) == 30);
static_assert(OffsetOf(&Profile::ClassicRuleSet::mEvenlyBuildHouses) == 44);
static_assert(SizeOf<Profile::QuickPlayRuleSet>() == 20);
static_assert(SizeOf<Profile::ClassicGameSlot>() == 1660);
static_assert(OffsetOf(&Profile::ClassicGameSlot::mLoadData) == 4);
static_assert(OffsetOf(&Profile::ClassicGameSlot::mSaveData) == 1244);
static_assert(SizeOf<Profile::QuickPlayGameSlot>() == 1684);
static_assert(OffsetOf(&Profile::QuickPlayGameSlot::mMiniGameData) == 1196);
static_assert(OffsetOf(&Profile::QuickPlayGameSlot::mHouseRules) == 1248);
static_assert(OffsetOf(&Profile::QuickPlayGameSlot::mSaveData) == 1268);
// Image offsets: the header, then the profile; the records must leave the image its 8192 bytes.
static_assert(kHeaderSize + OffsetOf(&Profile::mMetaGame) == 20);
// Each offset is the previous one plus that record's size: 20 + 524 = 544, then 544 + 1660 = 2204,
// and three quick play slots of 1684 end at 7256.
static_assert(kHeaderSize + OffsetOf(&Profile::mClassicGameSlot) == 544);
static_assert(kHeaderSize + OffsetOf(&Profile::mQuickPlayGameSlots) == 2204);
static_assert(kHeaderSize + kProfileSize == 7256);
// With the present records 936 bytes remain for the fill, and new fields have to fit into them.
static_assert(kHeaderSize + kProfileSize <= kImageSize);

}  // namespace ProfileImage
