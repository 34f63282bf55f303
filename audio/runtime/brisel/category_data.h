// Category data images (file type 0x0666, version 13): a category's events, their sounds and samples,
// big-endian with offsets from the image's start that the fix-up turns into console addresses in place.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/image/byte_order.h"
#include "foundation/image/image_view.h"
#include "foundation/image/ptr32.h"

namespace audio::BriselRT {

using Image::BeI8;
using Image::BeU16;
using Image::BeU32;
using Image::BeU8;
using Image::Ptr32;

inline constexpr std::uint16_t kCategoryFileType = 0x0666;
inline constexpr std::uint8_t kCategoryVersion = 13;
// The playing instance's state holds this many sounds per event and samples per sound.
inline constexpr std::uint32_t kMaxSoundsPerEvent = 10;
inline constexpr std::uint32_t kMaxSamplesPerSound = 10;
// Bank names are later copied into 256-character buffers with endings appended.
inline constexpr std::uint32_t kBankNameBuffer = 256;
inline constexpr std::uint8_t kMaxReverbSend = 127;

struct CSoundDataData {
    BeU32 mWeight;    // 0x00
    BeU16 mMinTime;   // 0x04
    BeU16 mMaxTime;   // 0x06
    BeU8 mMinVolume;  // 0x08
    BeU8 mMaxVolume;  // 0x09
    BeU8 mMinPan;     // 0x0A
    BeU8 mMaxPan;     // 0x0B
    BeI8 mMinPitch;   // 0x0C
    BeI8 mMaxPitch;   // 0x0D
    BeU16 mPad;       // 0x0E
};
static_assert(sizeof(CSoundDataData) == 16);

struct CSampleData {
    BeU32 mWeight;       // 0x00
    BeU32 mFlags;        // 0x04
    BeU16 mSampleIndex;  // 0x08 the patch in the bank
    BeU16 mBankIndex;    // 0x0A the bank slot, written at registration
    BeU32 mNameHash;     // 0x0C
};
static_assert(sizeof(CSampleData) == 16);

struct CSoundData {
    Ptr32<CSampleData> mpSamples;  // 0x00
    BeU16 mFlags;                  // 0x04
    BeU16 mNumberOfSamples;        // 0x06
    Ptr32<CSoundDataData> mpData;  // 0x08
};
static_assert(sizeof(CSoundData) == 12);

struct CEventData {
    BeU32 mEventID;              // 0x00
    BeU32 mNumberOfSounds;       // 0x04
    BeU32 mPriority;             // 0x08
    Ptr32<CSoundData> mpSounds;  // 0x0C
    BeU16 mFlags;                // 0x10
    BeU8 mCurrentlyPlaying;      // 0x12
    BeU8 mInstanceLimit;         // 0x13
    BeU32 mLastSoundPlayedIdx;   // 0x14
    BeU32 mTimeLastPlayed;       // 0x18
    BeU32 mMinRetriggerTime;     // 0x1C
    BeU32 mLoopFadeinTime;       // 0x20
    BeU32 mLoopFadeoutTime;      // 0x24
    BeU8 mMinDistance;           // 0x28
    BeU8 mMaxDistance;           // 0x29
    BeU8 mMaxDistanceGain;       // 0x2A
    BeU8 mOffScreenDuckingVol;   // 0x2B
    BeU8 mMinReverb;             // 0x2C
    BeU8 mMaxReverb;             // 0x2D
    BeU16 mPad;                  // 0x2E
};
static_assert(sizeof(CEventData) == 48);

struct CCategoryData {
    BeU32 mNumberOfEvents;       // 0x08 in the image
    Ptr32<CEventData> mpEvents;  // 0x0C
    BeU32 mClass;                // 0x10
};
static_assert(sizeof(CCategoryData) == 12);

struct CBankDataHeader {
    BeU16 mFileType;          // 0x00
    BeU8 mVersion;            // 0x02
    BeU8 mFlags;              // 0x03 given to the bank registration
    Ptr32<const char> mName;  // 0x04 the category's sample bank
};
static_assert(sizeof(CBankDataHeader) == 8);

inline constexpr std::uint32_t kCategoryRecordOffset = sizeof(CBankDataHeader);
inline constexpr std::uint32_t kCategoryImageMinSize = sizeof(CBankDataHeader) + sizeof(CCategoryData);

// Checks the whole image first and refuses it unchanged (with the reason in the view's error) when a
// version, type, offset, count, overlap or name does not hold; then turns every offset into the address
// it designates and clamps the reverb sends. The view must stand at its console address; an image is
// fixed up once.
[[nodiscard]] bool FixUpCategoryData(Image::ImageView& view);

// The records of a fixed-up image.
[[nodiscard]] const CBankDataHeader* CategoryHeader(const void* image);
[[nodiscard]] CCategoryData* CategoryRecord(void* image);
[[nodiscard]] CEventData* Events(const CCategoryData& category);
[[nodiscard]] CSoundData* Sounds(const CEventData& event);
[[nodiscard]] CSampleData* Samples(const CSoundData& sound);
[[nodiscard]] const CSoundDataData* Variation(const CSoundData& sound);
// The playing instances order a sound's ranges in place.
[[nodiscard]] CSoundDataData* Variation(CSoundData& sound);
[[nodiscard]] const char* BankName(const CBankDataHeader& header);

// The event record of an identifier; null for 0, an unknown identifier or an event without sounds.
[[nodiscard]] CEventData* FindEvent(const CCategoryData& category, std::uint32_t eventId);

// A speech bank (its last underscore followed by "S") moves to the bank path's language: the name keeps
// its folder, "Game/" gains "Localised/", and the bank path follows. Other names, or no path, stay.
// False when the result no longer fits a 256-character buffer.
[[nodiscard]] bool ModifyLocBankName(const char* bankPath, std::string& name);

}  // namespace audio::BriselRT
