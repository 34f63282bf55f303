#include "animation/corvel/sequence_bin.h"

#include <cmath>
#include <cstring>

namespace QV::Corvel {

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
    const std::uint32_t count = bin->mNumCameraKeys.Get();
    const std::uint32_t offset = bin->mCameraKeyOffset.Get();
    if (count > kMaxCameraKeys) {
        return nullptr;
    }
    if (count != 0) {
        if (offset % 4 != 0 || offset < sizeof(SequenceBin) || offset > size ||
            (size - offset) / sizeof(SequenceCameraKey) < count) {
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

}  // namespace QV::Corvel
