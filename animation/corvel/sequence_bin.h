// The "seqb" cut-scene sequence binary: a 188-byte header and a stream of operations, read in place
// (big-endian, no alignment). Key arrays, names and data blocks stay in the binary; the runtime keeps
// pointers into it, so a binary stays loaded and unmoved while any sequence runs it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/image/byte_order.h"

namespace QV::Corvel {

using Image::BeF32;
using Image::BeI32;
using Image::BeU16;
using Image::BeU32;

inline constexpr char kSequenceBinMagic[4] = {'s', 'e', 'q', 'b'};
inline constexpr std::uint32_t kSequenceBinVersion = 1;
inline constexpr std::size_t kSequenceNameLength = 128;

struct Key1d {
    BeF32 mTime;
    BeF32 mValue;
};
struct Key3d {
    BeF32 mTime;
    BeF32 mX;
    BeF32 mY;
    BeF32 mZ;
};
struct Key4d {
    BeF32 mTime;
    BeF32 mX;
    BeF32 mY;
    BeF32 mZ;
    BeF32 mW;
};
struct Coeff {
    BeF32 mTime;
    BeF32 inAngle;
    BeF32 outAngle;
    BeF32 inWeight;
    BeF32 outWeight;
    BeF32 mValue;
};
static_assert(sizeof(Key1d) == 8 && sizeof(Key3d) == 16 && sizeof(Key4d) == 20 && sizeof(Coeff) == 24);

struct SequenceBin {
    struct Operation {
        BeU16 mOpCode;
        BeU16 mSizeInBytes;
    };

    char maMagic[4];
    BeU32 mVersion;
    BeU32 mId;
    BeF32 mWorldToLocalTrans[4];
    BeF32 mWorldToLocalRot[4];
    std::uint8_t mKillVfxAtEnd;
    std::uint8_t mPad0;
    BeU16 mPad1;
    char maName[kSequenceNameLength];
    BeU32 mSizeInBytes;
    BeF32 mEndTime;
    BeU32 mOffset;

    // Magic "seqb" and version 1; otherwise reported and false.
    [[nodiscard]] bool Verify() const;
    // The first operation: mOffset bytes from the start (the field keeps its offset, so the binary is
    // never written to).
    [[nodiscard]] const Operation* FirstOperation() const {
        return reinterpret_cast<const Operation*>(reinterpret_cast<const std::uint8_t*>(this) + mOffset.Get());
    }
    [[nodiscard]] std::string_view Name() const;
};
static_assert(sizeof(SequenceBin) == 188 && alignof(SequenceBin) == 1);
static_assert(offsetof(SequenceBin, maName) == 48 && offsetof(SequenceBin, mOffset) == 184);

// A master names binaries by index; its table is already resolved by whoever built it.
struct SequenceMaster {
    char maMagic[4] = {};
    std::uint32_t mSizeInBytes = 0;
    std::uint32_t mNumBins = 0;
    SequenceBin* const* mpOffsetTable = nullptr;
};

enum OpCode : std::uint16_t {
    kSequenceEnd = 0x100,
    kSequenceWait = 0x101,
    kActorWait = 0x102,
    kActorCreate = 0x200,
    kActorTranslate = 0x201,
    kActorRotate = 0x202,
    kActorSetTargetPosition = 0x203,
    kActorSetTargetRotation = 0x204,
    kActorPlayAnim = 0x205,
    kActorTransformSampled = 0x206,
    kActorTransformSpline = 0x209,
    kActorHeadTrack = 0x20C,
    kActorLipSync = 0x20D,
    kActorEyeBlink = 0x20E,
    kActorAttach = 0x212,
    kActorShowHide = 0x213,
    kActorEvent = 0x214,
    kCameraCreate = 0x300,
    kCameraTransformSampled = 0x301,
    kCameraFOVSampled = 0x302,
    kCameraTransformSpline = 0x304,
    kCameraFOVSpline = 0x305,
    kScriptExecute = 0x400,
    kScriptExecuteText = 0x401,
    kScriptEvent = 0x402,
    kNoInterrupt = 0x403,
    kLetterBox = 0x500,
    kScreenFade = 0x501,
    kScreenBlur = 0x502,
    kScreenBloom = 0x503,
    kScreenDepth = 0x504,
    kVfxCreate = 0x600,
    kVfxTransformSampled = 0x601,
    kVfxOnOff = 0x602,
    kVfxAttachToActor = 0x603,
    kVfxTransformSpline = 0x604,
    kVfxAttachToScreen = 0x605,
    kVfxAttachToAlert = 0x606,
    kAudioPlaySeq = 0x700,
    kAudioPrimeStream = 0x701,
    kAudioPlayStream = 0x702,
    kTimeGradient = 0x800,
    kFadeAlpha = 0x801,
    kVoidCallback = 0x802,
};

// The pieces an operation is laid out from, after its 4-byte header.
enum class SeqField : std::uint8_t {
    Ref,           // actor reference, four u32 words (word 2 overrides word 1)
    AttachTarget,  // four u32 words, the target id byte by byte
    U32,
    I32,
    F32,
    S8,
    Name,    // zero-terminated within `size` bytes
    Pad,     // `size` bytes not read
    Flags8,  // eight u8 flags
    Keys,    // a long count n, then n records of each size in `records`
    Spline,  // six u32 counts, then the Coeff arrays of the six channels
    Bytes,   // an s8 size d, then d bytes
    Blink,   // a long type; unless it is 1, a long count n and n Key3d
};

struct SeqFieldSpec {
    SeqField kind;
    std::uint8_t size = 0;                     // Name and Pad: bytes
    std::array<std::uint8_t, 3> records = {};  // Keys: record sizes of the arrays that follow the count
};

inline constexpr std::size_t kMaxOperationFields = 17;

struct OperationLayout {
    OpCode code;
    const char* name;
    bool anySize;  // the runtime never compares this operation's size
    std::array<SeqFieldSpec, kMaxOperationFields> fields;
    std::size_t fieldCount;
};

// Every operation of the format, in code order.
[[nodiscard]] const OperationLayout* FindOperationLayout(std::uint16_t code);
[[nodiscard]] const OperationLayout* FindOperationLayout(std::string_view name);
[[nodiscard]] std::size_t OperationLayoutCount();
[[nodiscard]] const OperationLayout& OperationLayoutAt(std::size_t index);

// The size an operation's content gives it, walking its layout over at most `available` bytes from its
// start; -1 when a count or size read on the way is negative or lies past `available`, or the layout says
// any size. A name left unterminated within its field sets *unterminated (when given).
[[nodiscard]] long ExpectedOperationSize(const OperationLayout& layout, const std::uint8_t* op, std::size_t available,
                                         bool* unterminated = nullptr);

// Why the bytes are not a binary the runtime can play, or null when they are: the header fits, magic and
// version, a terminated name, a first operation inside, every operation inside with a non-zero size that
// its content agrees with, names terminated in their fields, and a SequenceEnd before the end. *at gets
// the byte offset the fault was found at.
[[nodiscard]] const char* CheckSequenceBin(const void* data, std::size_t size, std::size_t* at = nullptr);

// Reads of fields inside an operation, by offset from its start.
[[nodiscard]] inline std::uint32_t OpU32(const SequenceBin::Operation* op, std::size_t offset) {
    return reinterpret_cast<const BeU32*>(reinterpret_cast<const std::uint8_t*>(op) + offset)->Get();
}
[[nodiscard]] inline std::int32_t OpI32(const SequenceBin::Operation* op, std::size_t offset) {
    return reinterpret_cast<const BeI32*>(reinterpret_cast<const std::uint8_t*>(op) + offset)->Get();
}
[[nodiscard]] inline float OpF32(const SequenceBin::Operation* op, std::size_t offset) {
    return reinterpret_cast<const BeF32*>(reinterpret_cast<const std::uint8_t*>(op) + offset)->Get();
}
[[nodiscard]] inline std::int8_t OpS8(const SequenceBin::Operation* op, std::size_t offset) {
    return static_cast<std::int8_t>(reinterpret_cast<const std::uint8_t*>(op)[offset]);
}
template <class T>
[[nodiscard]] const T* OpAt(const SequenceBin::Operation* op, std::size_t offset) {
    return reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(op) + offset);
}

}  // namespace QV::Corvel
