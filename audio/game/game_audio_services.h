// What lower subsystems call of game audio.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/hash/fnv.h"

class iGameAudioServices {
public:
    virtual ~iGameAudioServices() = default;
    virtual void HoldSnapshot(std::uint32_t snapshot, float fade) = 0;     // audio::helper::HoldSnapshot
    virtual void ReleaseSnapshot(std::uint32_t snapshot, float fade) = 0;  // audio::helper::ReleaseSnapshot
};

namespace audio::helper {
// The sound-name hash: FNV-1 over the bytes with A-Z folded to lower case; an absent name is 0.
[[nodiscard]] constexpr std::uint32_t MakeHash(const char* name) {
    return name == nullptr ? 0u : Hash::Fnv1Folded(name);
}
}  // namespace audio::helper
