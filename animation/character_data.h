// Character animation data ("RCB" assets). The first 16 bytes of an asset belong to the data manager's
// record of it; the character starts at byte 16, big-endian:
//   header (16 bytes), bone names, blend-shape names (version 26 and above), then each state:
//   state header (48 bytes), then per frame the bones' model-space positions and the root motion
//   (three floats each).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "animation/anim_view_info.h"
#include "foundation/image/byte_order.h"

namespace QV::QRT {

inline constexpr std::uint32_t kAssetRecordBytes = 16;  // the manager's record before the character
inline constexpr std::uint32_t kOldestVersion = 25;
inline constexpr std::uint32_t kNewestVersion = 26;
inline constexpr std::uint32_t kNameChars = 32;  // zero-padded, at least one zero
inline constexpr std::uint32_t kMaxBones = 128;
inline constexpr std::uint32_t kMaxBlendShapes = 64;
inline constexpr std::uint32_t kMaxStates = 256;
inline constexpr std::uint32_t kMaxFrames = 4096;
inline constexpr std::uint32_t kStateFlagLoops = 0x1;

struct RcbCharacterHeader {
    Image::BeU32 version;         // 0x00
    Image::BeU32 numBones;        // 0x04
    Image::BeU32 numBlendShapes;  // 0x08, 0 before version 26
    Image::BeU32 numStates;       // 0x0C
};
static_assert(sizeof(RcbCharacterHeader) == 0x10);

struct RcbStateHeader {
    Image::BeU32 id;         // 0x00, name hash
    char name[kNameChars];   // 0x04
    Image::BeU32 numFrames;  // 0x24
    Image::BeU32 flags;      // 0x28
    Image::BeU32 reserved;   // 0x2C
};
static_assert(sizeof(RcbStateHeader) == 0x30);
static_assert(offsetof(RcbStateHeader, numFrames) == 0x24);

// The character of a whole asset, or null with the reason in error (naming the asset and offset).
[[nodiscard]] std::unique_ptr<ChrCntl_ChrInfo_s> Character_Load(const char* assetName, const void* data,
                                                                std::uint32_t size, std::string* error);

}  // namespace QV::QRT
