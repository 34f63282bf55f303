#include "animation/corvel/sequence_bin.h"

#include <cmath>
#include <cstring>

namespace QV::Corvel {

namespace {

// A table of count records of recordSize at offset, inside size bytes and clear of the header.
bool CorvelTableFits(std::uint32_t count, std::uint32_t offset, std::size_t recordSize, std::size_t size) {
    if (count == 0) {
        return true;
    }
    return offset % 4 == 0 && offset >= sizeof(SequenceBin) && offset <= size && (size - offset) / recordSize >= count;
}

bool CorvelNameTerminated(const char* name) {
    return std::memchr(name, '\0', kSequenceObjectNameLength) != nullptr;
}

}  // namespace

const SequenceBin* CheckSequenceBin(const void* data, std::size_t size) {
    if (data == nullptr || size < sizeof(SequenceBin)) {
        return nullptr;
    }
    const auto* bin = static_cast<const SequenceBin*>(data);
    if (std::memcmp(bin->mMagic, kSequenceBinMagic, sizeof kSequenceBinMagic) != 0 ||
        bin->mVersion.Get() != kSequenceBinVersion) {
        return nullptr;
    }
    if (std::memchr(bin->maName, '\0', kSequenceNameLength) == nullptr) {
        return nullptr;
    }
    const float length = bin->mLength.Get();
    if (!std::isfinite(length) || length < 0.0f) {
        return nullptr;
    }
    const std::uint32_t keyCount = bin->mNumCameraKeys.Get();
    const std::uint32_t actorCount = bin->mNumActors.Get();
    const std::uint32_t operationCount = bin->mNumVfxOperations.Get();
    if (keyCount > kMaxCameraKeys || actorCount > kMaxSequenceActors || operationCount > kMaxVfxOperations) {
        return nullptr;
    }
    if (!CorvelTableFits(keyCount, bin->mCameraKeyOffset.Get(), sizeof(SequenceCameraKey), size) ||
        !CorvelTableFits(actorCount, bin->mActorOffset.Get(), sizeof(SequenceActor), size) ||
        !CorvelTableFits(operationCount, bin->mVfxOperationOffset.Get(), sizeof(SequenceVfxOperation), size)) {
        return nullptr;
    }
    const SequenceActor* const actors = actorCount != 0 ? SequenceActors(*bin) : nullptr;
    for (std::uint32_t i = 0; i < actorCount; ++i) {
        if (!CorvelNameTerminated(actors[i].maName)) {
            return nullptr;
        }
    }
    const SequenceVfxOperation* const operations = operationCount != 0 ? SequenceVfxOperations(*bin) : nullptr;
    for (std::uint32_t i = 0; i < operationCount; ++i) {
        const SequenceVfxOperation& op = operations[i];
        const std::int32_t actor = op.mActorIndex.Get();
        if (op.mOperation.Get() >= kVfxOperationCount || !CorvelNameTerminated(op.maName) ||
            !std::isfinite(op.mTime.Get()) || !std::isfinite(op.mDuration.Get()) || actor < -1 ||
            actor >= static_cast<std::int32_t>(actorCount)) {
            return nullptr;
        }
    }
    return bin;
}

std::string_view SequenceName(const SequenceBin& bin) {
    return std::string_view(bin.maName, strnlen(bin.maName, kSequenceNameLength));
}

const SequenceCameraKey* SequenceCameraKeys(const SequenceBin& bin) {
    return reinterpret_cast<const SequenceCameraKey*>(reinterpret_cast<const std::uint8_t*>(&bin) +
                                                      bin.mCameraKeyOffset.Get());
}

const SequenceActor* SequenceActors(const SequenceBin& bin) {
    return reinterpret_cast<const SequenceActor*>(reinterpret_cast<const std::uint8_t*>(&bin) + bin.mActorOffset.Get());
}

const SequenceVfxOperation* SequenceVfxOperations(const SequenceBin& bin) {
    return reinterpret_cast<const SequenceVfxOperation*>(reinterpret_cast<const std::uint8_t*>(&bin) +
                                                         bin.mVfxOperationOffset.Get());
}

}  // namespace QV::Corvel
