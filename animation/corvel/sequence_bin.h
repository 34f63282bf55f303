// The cut-scene sequence binary at its least: a header naming the sequence and its length, and a table of
// camera keys that the runtime steps through. Big-endian, read in place; every offset and count is checked
// against the size the caller hands over before anything is read.
//
//   0x00 magic "CVSQ"          0x04 version (1)        0x08 name, 128 chars, zero-terminated
//   0x88 length in seconds     0x8C camera key count   0x90 offset of the camera keys (4-aligned)
//   camera key (36 bytes): time (s), camera id, position xyz, rotation xyz (degrees), field of view (radians)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/image/byte_order.h"

namespace QV::Corvel {

using Image::BeF32;
using Image::BeU32;

inline constexpr char kSequenceBinMagic[4] = {'C', 'V', 'S', 'Q'};
inline constexpr std::uint32_t kSequenceBinVersion = 1;
inline constexpr std::size_t kSequenceNameLength = 128;
// More keys than any sequence needs; a larger count is refused before anything is read.
inline constexpr std::uint32_t kMaxCameraKeys = 4096;

struct SequenceCameraKey {
    BeF32 mTime;         // 0x00
    BeU32 mCameraId;     // 0x04
    BeF32 mPosition[3];  // 0x08
    BeF32 mRotation[3];  // 0x14
    BeF32 mFov;          // 0x20
};
static_assert(sizeof(SequenceCameraKey) == 0x24);

struct SequenceBin {
    char mMagic[4];                    // 0x00
    BeU32 mVersion;                    // 0x04
    char maName[kSequenceNameLength];  // 0x08
    BeF32 mLength;                     // 0x88
    BeU32 mNumCameraKeys;              // 0x8C
    BeU32 mCameraKeyOffset;            // 0x90
};
static_assert(sizeof(SequenceBin) == 0x94);
static_assert(offsetof(SequenceBin, maName) == 0x08);
static_assert(offsetof(SequenceBin, mCameraKeyOffset) == 0x90);

// The binary at data when it is one: magic, version 1, a terminated name, a finite non-negative length and
// a key table that lies inside size bytes. Null otherwise.
[[nodiscard]] const SequenceBin* CheckSequenceBin(const void* data, std::size_t size);
// The name, up to its terminator.
[[nodiscard]] std::string_view SequenceName(const SequenceBin& bin);
// The camera keys of a checked binary.
[[nodiscard]] const SequenceCameraKey* SequenceCameraKeys(const SequenceBin& bin);

}  // namespace QV::Corvel
