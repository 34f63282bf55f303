/*
 * Describes how cut-scene operations are laid out and uses that to check a sequence binary before
 * it is played in place. A constant table lists the fields of an operation; SeqFieldWalk moves a
 * cursor over them in the raw big-endian bytes, reading counts on the way, and
 * ExpectedOperationSize returns where the cursor stops. CheckSequenceBin tests the header first,
 * then goes from operation to operation by their stored sizes and compares these with the walked
 * sizes where the layout gives one. The bytes are only read, and no state is kept between calls.
 */
#include "animation/corvel/sequence_bin.h"

#include <cstring>

#include "animation/corvel/corvel_components.h"

namespace QV::Corvel {

namespace {

using SeqF = SeqField;
constexpr SeqFieldSpec kSeqRef{SeqF::Ref};
constexpr SeqFieldSpec kSeqU32{SeqF::U32};
constexpr SeqFieldSpec kSeqI32{SeqF::I32};
constexpr SeqFieldSpec kSeqF32{SeqF::F32};
constexpr SeqFieldSpec kSeqS8{SeqF::S8};
constexpr SeqFieldSpec kSeqBytes{SeqF::Bytes};
constexpr SeqFieldSpec kSeqSpline{SeqF::Spline};
constexpr SeqFieldSpec SeqName(std::uint8_t n) {
    return {SeqF::Name, n};
}
constexpr SeqFieldSpec SeqPad(std::uint8_t n) {
    return {SeqF::Pad, n};
}
// One count governs up to three arrays, one per record size. A size left at 0 adds nothing to the
// sum that Field makes, so SeqKeys(16, 20) means 36 bytes for each counted key. The sum must not
// be 0, because Field divides by it.
constexpr SeqFieldSpec SeqKeys(std::uint8_t a, std::uint8_t b = 0, std::uint8_t c = 0) {
    return {SeqF::Keys, 0, {a, b, c}};
}

// The order of the arguments is the byte order in the binary, and more than kMaxOperationFields of
// them do not compile. The walk adds the 4-byte header, so ActorCreate comes to 4 + 16 + 32 + 6 *
// 4 + 4 = 80 bytes. An any-size operation lists no fields, as its size is not worked out.
template <class... Fields>
constexpr OperationLayout SeqOp(OpCode code, const char* name, bool anySize, Fields... fields) {
    return OperationLayout{code, name, anySize, {fields...}, sizeof...(Fields)};
}

// Field layouts of every operation; sizes follow from them.
constexpr OperationLayout kSeqLayouts[] = {
    SeqOp(kSequenceEnd, "SequenceEnd", false),
    SeqOp(kSequenceWait, "SequenceWait", false, kSeqF32),
    SeqOp(kActorWait, "ActorWait", false, kSeqRef, kSeqU32),
    SeqOp(kActorCreate, "ActorCreate", false, kSeqRef, SeqName(32), kSeqF32, kSeqI32, kSeqI32, kSeqF32, kSeqF32,
          kSeqF32, SeqPad(4)),
    SeqOp(kActorTranslate, "ActorTranslate", false, kSeqRef, SeqKeys(16)),
    SeqOp(kActorRotate, "ActorRotate", false, kSeqRef, SeqKeys(20)),
    SeqOp(kActorSetTargetPosition, "ActorSetTargetPosition", false, kSeqRef, kSeqF32, kSeqF32, kSeqF32,
          SeqFieldSpec{SeqF::Flags8}, SeqName(64), kSeqF32, kSeqI32, kSeqI32, kSeqF32, SeqName(64), kSeqF32, kSeqI32,
          kSeqI32, kSeqF32, kSeqF32),
    SeqOp(kActorSetTargetRotation, "ActorSetTargetRotation", false, kSeqRef, kSeqF32, kSeqF32, kSeqF32, kSeqF32,
          kSeqF32),
    SeqOp(kActorPlayAnim, "ActorPlayAnim", false, kSeqRef, SeqName(64), kSeqF32, kSeqI32, kSeqI32, kSeqI32, kSeqI32,
          kSeqI32),
    SeqOp(kActorTransformSampled, "ActorTransformSampled", false, kSeqRef, SeqKeys(16, 20)),
    SeqOp(kActorTransformSpline, "ActorTransformSpline", false, kSeqRef, kSeqSpline),
    SeqOp(kActorHeadTrack, "ActorHeadTrack", false, kSeqRef, SeqKeys(16)),
    SeqOp(kActorLipSync, "ActorLipSync", false, kSeqRef, kSeqF32, SeqKeys(8)),
    SeqOp(kActorEyeBlink, "ActorEyeBlink", false, kSeqRef, SeqFieldSpec{SeqF::Blink}),
    SeqOp(kActorAttach, "ActorAttach", false, kSeqRef, SeqFieldSpec{SeqF::AttachTarget}, SeqName(32), SeqName(32),
          kSeqI32),
    SeqOp(kActorShowHide, "ActorShowHide", false, kSeqRef, kSeqI32),
    SeqOp(kActorEvent, "ActorEvent", false, kSeqRef, kSeqS8, kSeqBytes),
    SeqOp(kCameraCreate, "CameraCreate", false, kSeqI32, SeqName(32), kSeqF32),
    SeqOp(kCameraTransformSampled, "CameraTransformSampled", false, kSeqI32, SeqKeys(16, 20)),
    SeqOp(kCameraFOVSampled, "CameraFOVSampled", false, kSeqI32, SeqKeys(8)),
    SeqOp(kCameraTransformSpline, "CameraTransformSpline", false, kSeqI32, kSeqSpline),
    SeqOp(kCameraFOVSpline, "CameraFOVSpline", false, kSeqI32, SeqKeys(24)),
    SeqOp(kScriptExecute, "ScriptExecute", false, SeqPad(4)),
    SeqOp(kScriptExecuteText, "ScriptExecuteText", true),
    SeqOp(kScriptEvent, "ScriptEvent", false, kSeqS8, kSeqBytes, kSeqBytes, SeqPad(1)),
    SeqOp(kNoInterrupt, "NoInterrupt", false, kSeqS8),
    SeqOp(kLetterBox, "LetterBox", false, kSeqI32, kSeqF32),
    SeqOp(kScreenFade, "ScreenFade", false, kSeqI32, kSeqF32, kSeqF32, kSeqF32, kSeqF32, SeqPad(4)),
    SeqOp(kScreenBlur, "ScreenBlur", false, SeqKeys(8, 16)),
    SeqOp(kScreenBloom, "ScreenBloom", false, SeqKeys(8, 16)),
    SeqOp(kScreenDepth, "ScreenDepth", false, SeqKeys(8, 8, 16)),
    SeqOp(kVfxCreate, "VfxCreate", false, kSeqI32, SeqName(64), kSeqF32, kSeqF32, kSeqF32),
    SeqOp(kVfxTransformSampled, "VfxTransformSampled", false, kSeqI32, SeqKeys(16, 20)),
    SeqOp(kVfxOnOff, "VfxOnOff", false, kSeqI32, kSeqI32),
    SeqOp(kVfxAttachToActor, "VfxAttachToActor", false, kSeqI32, kSeqRef, SeqName(32), kSeqF32, kSeqF32, kSeqF32),
    SeqOp(kVfxTransformSpline, "VfxTransformSpline", false, kSeqI32, kSeqSpline),
    SeqOp(kVfxAttachToScreen, "VfxAttachToScreen", true),
    SeqOp(kVfxAttachToAlert, "VfxAttachToAlert", true),
    SeqOp(kAudioPlaySeq, "AudioPlaySeq", false, SeqPad(4)),
    SeqOp(kAudioPrimeStream, "AudioPrimeStream", true),
    SeqOp(kAudioPlayStream, "AudioPlayStream", true),
    SeqOp(kTimeGradient, "TimeGradient", false, SeqPad(8)),
    SeqOp(kFadeAlpha, "FadeAlpha", false, SeqPad(16)),
    SeqOp(kVoidCallback, "VoidCallback", false, kSeqU32),
};

// A channel without keys still has its count word, so a spline field takes at least 24 bytes.
constexpr std::size_t kSeqSplineChannels = 6;

// Walks the fields from the cursor; false when a read falls past the end or a count is negative.
class SeqFieldWalk {
public:
    // The available bytes must cover at least the 4-byte header that mAt starts after, or
    // mAvailable - mAt would wrap. Nothing is copied, so op must outlive the walk.
    SeqFieldWalk(const std::uint8_t* op, std::size_t available) : mOp(op), mAvailable(available) {}

    // Keeps mAt at or below mAvailable. Comparing with the bytes left, instead of adding first,
    // cannot overflow on a large request, and a refused step leaves the cursor where it was.
    bool Take(std::size_t bytes) {
        if (bytes > mAvailable - mAt) {
            return false;
        }
        mAt += bytes;
        return true;
    }
    // The word is read as signed, so a count with its top bit set arrives negative and Field
    // refuses it.
    bool ReadLong(long& value) {
        if (4 > mAvailable - mAt) {
            return false;
        }
        value = reinterpret_cast<const BeI32*>(mOp + mAt)->Get();
        mAt += 4;
        return true;
    }
    bool ReadS8(long& value) {
        if (mAt >= mAvailable) {
            return false;
        }
        // The cast comes before the widening to keep the sign: byte 0xFF gives -1, not 255.
        value = static_cast<std::int8_t>(mOp[mAt++]);
        return true;
    }
    // Moves the cursor past one field. After a failure the cursor may rest behind a count that was
    // already read, so the walk must not go on. The unterminated flag is set but not cleared here,
    // so the caller has to start it at false.
    bool Field(const SeqFieldSpec& f, bool* unterminated) {
        long n = 0;
        switch (f.kind) {
            case SeqF::Ref:
            case SeqF::AttachTarget:
                return Take(16);
            case SeqF::U32:
            case SeqF::I32:
            case SeqF::F32:
                return Take(4);
            case SeqF::S8:
                return Take(1);
            case SeqF::Flags8:
                return Take(8);
            case SeqF::Pad:
                return Take(f.size);
            case SeqF::Name:
                if (f.size > mAvailable - mAt) {
                    return false;
                }
                // A missing terminator does not stop the walk, since the field has a fixed width
                // and the size can still be worked out. The bounds test has to come first, because
                // memchr may look at all f.size bytes.
                if (unterminated != nullptr && std::memchr(mOp + mAt, '\0', f.size) == nullptr) {
                    *unterminated = true;
                }
                mAt += f.size;
                return true;
            case SeqF::Keys: {
                if (!ReadLong(n) || n < 0) {
                    return false;
                }
                std::size_t record = 0;
                for (const std::uint8_t r : f.records) {
                    record += r;
                }
                // Dividing the bytes left avoids the overflow that n * record could give. With
                // records of 16 and 20 and 100 bytes left, 100 / 36 allows n up to 2; n = 3 would
                // need 108 bytes and is refused. A count of 0 passes and adds nothing.
                return static_cast<std::size_t>(n) <= (mAvailable - mAt) / record &&
                       Take(static_cast<std::size_t>(n) * record);
            }
            case SeqF::Spline: {
                std::size_t total = 0;
                for (std::size_t i = 0; i < kSeqSplineChannels; ++i) {
                    if (!ReadLong(n) || n < 0) {
                        return false;
                    }
                    total += static_cast<std::size_t>(n);
                }
                // Counts of 2, 2, 2, 0, 0 and 0 make 6 Coeff, 144 bytes after the 24 bytes of
                // counts. The counts are summed first because the arrays start only after the
                // sixth.
                return total <= (mAvailable - mAt) / sizeof(Coeff) && Take(total * sizeof(Coeff));
            }
            case SeqF::Bytes:
                // The size byte must be read before n is tested and used, which the order of the
                // && terms ensures. The field takes 1 to 128 bytes.
                return ReadS8(n) && n >= 0 && Take(static_cast<std::size_t>(n));
            case SeqF::Blink:
                if (!ReadLong(n)) {
                    return false;
                }
                // Type 1 carries nothing more, so ActorEyeBlink is then 4 + 16 + 4 = 24 bytes.
                // Another type goes on as a Keys field: two Key3d make it 24 + 4 + 32 = 60.
                if (n == 1) {
                    return true;
                }
                return Field(SeqKeys(sizeof(Key3d)), unterminated);
        }
        return false;
    }
    [[nodiscard]] std::size_t At() const { return mAt; }

private:
    const std::uint8_t* mOp;
    std::size_t mAvailable;
    std::size_t mAt = sizeof(SequenceBin::Operation);
};

}  // namespace

// Has no size to test against, unlike CheckSequenceBin, so the caller must already know that the
// header's bytes are there.
bool SequenceBin::Verify() const {
    if (std::memcmp(maMagic, kSequenceBinMagic, sizeof kSequenceBinMagic) == 0 &&
        mVersion.Get() == kSequenceBinVersion) {
        return true;
    }
    CorvelAssertFormat("Error: Sequence binary data invalid");
    return false;
}

// Stops at 128 characters when there is no terminator. The view points into the binary and lasts
// only as long as it does.
std::string_view SequenceBin::Name() const {
    return std::string_view(maName, strnlen(maName, kSequenceNameLength));
}

// The result points into the constant table, so it stays valid and is not to be freed. A code
// without an entry gives null, and CheckSequenceBin then steps over the operation by its stored
// size alone.
const OperationLayout* FindOperationLayout(std::uint16_t code) {
    for (const OperationLayout& layout : kSeqLayouts) {
        if (layout.code == code) {
            return &layout;
        }
    }
    return nullptr;
}

const OperationLayout* FindOperationLayout(std::string_view name) {
    for (const OperationLayout& layout : kSeqLayouts) {
        if (name == layout.name) {
            return &layout;
        }
    }
    return nullptr;
}

std::size_t OperationLayoutCount() {
    return std::size(kSeqLayouts);
}

// The index must be below OperationLayoutCount().
const OperationLayout& OperationLayoutAt(std::size_t index) {
    return kSeqLayouts[index];
}

long ExpectedOperationSize(const OperationLayout& layout, const std::uint8_t* op, std::size_t available,
                           bool* unterminated) {
    if (layout.anySize || available < sizeof(SequenceBin::Operation)) {
        return -1;
    }
    SeqFieldWalk walk(op, available);
    // Stops at fieldCount because the unused slots of the array are zeroed, which reads as
    // SeqField::Ref and would add 16 bytes each.
    for (std::size_t i = 0; i < layout.fieldCount; ++i) {
        if (!walk.Field(layout.fields[i], unterminated)) {
            return -1;
        }
    }
    return static_cast<long>(walk.At());
}

const char* CheckSequenceBin(const void* data, std::size_t size, std::size_t* at) {
    std::size_t where = 0;
    const char* why = nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto* bin = static_cast<const SequenceBin*>(data);
    // Must come first, as the branches below read the header through bin.
    if (data == nullptr || size < sizeof(SequenceBin)) {
        why = "shorter than its header";
    } else if (std::memcmp(bin->maMagic, kSequenceBinMagic, sizeof kSequenceBinMagic) != 0) {
        why = "not a seqb binary";
    } else if (bin->mVersion.Get() != kSequenceBinVersion) {
        why = "a version other than 1";
        where = offsetof(SequenceBin, mVersion);
    } else if (std::memchr(bin->maName, '\0', kSequenceNameLength) == nullptr) {
        why = "a name without its end";
        where = offsetof(SequenceBin, maName);
    } else if (bin->mOffset.Get() < sizeof(SequenceBin) || bin->mOffset.Get() >= size) {
        why = "a first operation outside the binary";
        where = offsetof(SequenceBin, mOffset);
    } else {
        // Stands if the loop runs out of bytes, with where equal to size. The smallest binary that
        // passes has 192 bytes: the 188-byte header and a SequenceEnd of 4.
        why = "no SequenceEnd before the end";
        where = bin->mOffset.Get();
        while (where < size) {
            if (size - where < sizeof(SequenceBin::Operation)) {
                why = "an operation header past the end";
                break;
            }
            const auto* op = reinterpret_cast<const SequenceBin::Operation*>(bytes + where);
            const std::size_t opSize = op->mSizeInBytes.Get();
            // A size of 0 would repeat the same operation forever, and 1 to 3 would put the next
            // one inside this header.
            if (opSize < sizeof(SequenceBin::Operation)) {
                why = opSize == 0 ? "an operation of size 0" : "an operation shorter than its header";
                break;
            }
            // Keeps where at or below size after the step, so size - where cannot wrap.
            if (opSize > size - where) {
                why = "an operation past the end";
                break;
            }
            if (const OperationLayout* layout = FindOperationLayout(op->mOpCode.Get()); layout && !layout->anySize) {
                bool unterminated = false;
                // Passing opSize, not the bytes left in the binary, confines the walk to this
                // operation. Content that needs more gives -1 and content that needs less gives a
                // smaller number, so both fail the comparison; a SequenceWait must be exactly 8.
                const long expected = ExpectedOperationSize(*layout, bytes + where, opSize, &unterminated);
                if (expected != static_cast<long>(opSize)) {
                    why = "an operation whose size disagrees with its content";
                    break;
                }
                if (unterminated) {
                    why = "a name without its end";
                    break;
                }
            }
            // Tested after the size checks, so the end operation must itself be exactly 4 bytes.
            // Bytes behind it are not looked at.
            if (op->mOpCode.Get() == kSequenceEnd) {
                why = nullptr;
                break;
            }
            where += opSize;
        }
    }
    // On success this is the offset of SequenceEnd. A fault within an operation gives that
    // operation's start, not the field at fault.
    if (at != nullptr) {
        *at = where;
    }
    return why;
}

}  // namespace QV::Corvel
