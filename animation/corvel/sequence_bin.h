// The cut-scene sequence binary at its least: a header naming the sequence and its length, a table of
// camera keys that the runtime steps through, the actors it takes and the timed operations on its effects.
// Big-endian, read in place; every offset and count is checked against the size the caller hands over
// before anything is read.
//
//   0x00 magic "CVSQ"          0x04 version (1)        0x08 name, 128 chars, zero-terminated
//   0x88 length in seconds     0x8C camera key count   0x90 offset of the camera keys (4-aligned)
//   0x94 actor count           0x98 offset of the actors          0x9C effect operation count
//   0xA0 offset of the effect operations                          0xA4 flags (0x1: kill effects at the end)
//   camera key (36 bytes): time (s), camera id, position xyz, rotation xyz (degrees), field of view (radians)
//   actor (36 bytes): entity-name hash, name (32 chars, zero-terminated)
//   effect operation (64 bytes): time (s), operation, effect id, actor index (-1 none), name (32 chars,
//     zero-terminated: the effect's name to create, or the bone to attach to), a vector, a duration (s)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/image/byte_order.h"

namespace QV::Corvel {

using Image::BeF32;
using Image::BeI32;
using Image::BeU32;

inline constexpr char kSequenceBinMagic[4] = {'C', 'V', 'S', 'Q'};
inline constexpr std::uint32_t kSequenceBinVersion = 1;
inline constexpr std::size_t kSequenceNameLength = 128;
// More keys than any sequence needs; a larger count is refused before anything is read.
inline constexpr std::uint32_t kMaxCameraKeys = 4096;
// A sequence holds at most 32 actors and 32 effects; operations are capped like the keys.
inline constexpr std::uint32_t kMaxSequenceActors = 32;
inline constexpr std::uint32_t kMaxSequenceVfx = 32;
inline constexpr std::uint32_t kMaxVfxOperations = 4096;
inline constexpr std::size_t kSequenceObjectNameLength = 32;
inline constexpr std::uint32_t kSequenceKillVfxAtEnd = 0x1;

// What an effect operation does to the effect of its id.
enum class VfxOperation : std::uint32_t {
    Create = 0,  // takes an effect from the pool: the name, the vector is its initial position
    Start = 1,   // the game creates its effect
    Stop = 2,    // stops emitting; the effect finishes by itself
    Kill = 3,    // removes it at once
    Attach = 4,  // to the actor of the index at the named bone, the vector the offset
    MoveTo = 5,  // moves from where it is to the vector over the duration
};
inline constexpr std::uint32_t kVfxOperationCount = 6;

struct SequenceCameraKey {
    BeF32 mTime;         // 0x00
    BeU32 mCameraId;     // 0x04
    BeF32 mPosition[3];  // 0x08
    BeF32 mRotation[3];  // 0x14
    BeF32 mFov;          // 0x20
};
static_assert(sizeof(SequenceCameraKey) == 0x24);

struct SequenceActor {
    BeU32 mGUID;                             // 0x00
    char maName[kSequenceObjectNameLength];  // 0x04
};
static_assert(sizeof(SequenceActor) == 0x24);

struct SequenceVfxOperation {
    BeF32 mTime;                             // 0x00
    BeU32 mOperation;                        // 0x04
    BeU32 mVfxId;                            // 0x08
    BeI32 mActorIndex;                       // 0x0C
    char maName[kSequenceObjectNameLength];  // 0x10
    BeF32 mVector[3];                        // 0x30
    BeF32 mDuration;                         // 0x3C
};
static_assert(sizeof(SequenceVfxOperation) == 0x40);

struct SequenceBin {
    char mMagic[4];                    // 0x00
    BeU32 mVersion;                    // 0x04
    char maName[kSequenceNameLength];  // 0x08
    BeF32 mLength;                     // 0x88
    BeU32 mNumCameraKeys;              // 0x8C
    BeU32 mCameraKeyOffset;            // 0x90
    BeU32 mNumActors;                  // 0x94
    BeU32 mActorOffset;                // 0x98
    BeU32 mNumVfxOperations;           // 0x9C
    BeU32 mVfxOperationOffset;         // 0xA0
    BeU32 mFlags;                      // 0xA4
};
static_assert(sizeof(SequenceBin) == 0xA8);
static_assert(offsetof(SequenceBin, maName) == 0x08);
static_assert(offsetof(SequenceBin, mCameraKeyOffset) == 0x90);
static_assert(offsetof(SequenceBin, mVfxOperationOffset) == 0xA0);

// The binary at data when it is one: magic, version 1, a terminated name, a finite non-negative length,
// key, actor and operation tables that lie inside size bytes, terminated names, known operations and
// actor indices inside the actor table. Null otherwise.
[[nodiscard]] const SequenceBin* CheckSequenceBin(const void* data, std::size_t size);
// The name, up to its terminator.
[[nodiscard]] std::string_view SequenceName(const SequenceBin& bin);
// The camera keys of a checked binary.
[[nodiscard]] const SequenceCameraKey* SequenceCameraKeys(const SequenceBin& bin);
[[nodiscard]] const SequenceActor* SequenceActors(const SequenceBin& bin);
[[nodiscard]] const SequenceVfxOperation* SequenceVfxOperations(const SequenceBin& bin);

}  // namespace QV::Corvel
