// The records of a speech data set image (" VVV", version 27), big-endian: the header, the index nodes, the two
// patch tables and the element header. Offsets are signed byte offsets from the image's first byte, -1 for none;
// registration turns the child and index offsets into console addresses in place.
#pragma once
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace Vorble2Format {

using Image::BeI32;
using Image::BeU16;
using Image::BeU32;

inline constexpr std::uint32_t kMagic = 0x20565656;  // " VVV"
inline constexpr std::int8_t kVersion = 27;
inline constexpr std::int32_t kNone = -1;

struct Header {
    BeU32 mMagic;               // 0x00
    std::uint8_t mVersion;      // 0x04
    std::uint8_t mPad[3];       // 0x05
    BeI32 mBankName;            // 0x08
    BeI32 mRootElement;         // 0x0C
    BeI32 mVorblePatches;       // 0x10
    BeI32 mBriselPatches;       // 0x14
    BeI32 mIndexRoot;           // 0x18
    std::uint8_t mReserved[4];  // 0x1C
};
static_assert(sizeof(Header) == 32);

// A node of the index's binary search tree; after registration the three fields are console addresses.
struct IndexNode {
    BeI32 mElement;  // 0x00
    BeI32 mLeft;     // 0x04: smaller ids
    BeI32 mRight;    // 0x08: larger ids
};
static_assert(sizeof(IndexNode) == 12);

struct VorblePatch {
    BeU16 m_ResetTime;          // 0x00: 100 ms units, 0 = no limit
    std::uint8_t m_Weighting;   // 0x02
    std::uint8_t m_Priority;    // 0x03
    std::uint8_t m_ExpireTime;  // 0x04: 100 ms units, 0 = never
    std::uint8_t mPad[3];
};
static_assert(sizeof(VorblePatch) == 8);

struct BriselPatch {
    std::uint8_t m_MinDistance;  // 0x00
    std::uint8_t m_MaxDistance;  // 0x01
    std::uint8_t m_MinVolume;    // 0x02
    std::uint8_t m_MaxVolume;    // 0x03
    std::uint8_t m_DuckVolume;   // 0x04
    std::int8_t m_MinPitch;      // 0x05
    std::int8_t m_MaxPitch;      // 0x06
    std::uint8_t m_MinReverb;    // 0x07
    std::uint8_t m_MaxReverb;    // 0x08
    std::uint8_t mPad[3];
};
static_assert(sizeof(BriselPatch) == 12);

// The fixed part of an element; alternatives (u32 each), children (s32 offsets) and, with kHasConditions, a
// token count and its tokens follow it.
inline constexpr std::uint32_t kElementHeaderSize = 16;

// Element types (bits 0 to 2 of the flags).
enum ElementType : std::uint16_t { kGroup = 0, kLine = 1, kEmote = 2, kSilence = 3 };
// Play types (bits 3 and 4).
enum PlayType : std::uint16_t { kPlayRandom = 0, kPlayFirst = 1, kPlayAll = 2, kPlayNone = 3 };

inline constexpr std::uint16_t kTypeMask = 0x0007;
inline constexpr std::uint16_t kPlayTypeShift = 3;
inline constexpr std::uint16_t kDisableWhenPlayed = 0x0020;
inline constexpr std::uint16_t kDisableChildrenPlayed = 0x0040;
inline constexpr std::uint16_t kReenableChildren = 0x0080;
inline constexpr std::uint16_t kDisableWhenExhausted = 0x0100;
inline constexpr std::uint16_t kKeepDuckVolume = 0x0200;
inline constexpr std::uint16_t kNot3D = 0x0400;
inline constexpr std::uint16_t kHasConditions = 0x0800;
inline constexpr std::uint16_t kEnabled = 0x4000;
inline constexpr std::uint16_t kMarked = 0x8000;

}  // namespace Vorble2Format
