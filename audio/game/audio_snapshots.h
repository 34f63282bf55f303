// Mixer snapshots by name hash, applied through the audio module's mixer handler; nothing happens without the
// module, its mixer handler or while snapshots are not allowed. Fades are in milliseconds.
#pragma once
#include <cstdint>

namespace audio::helper {

// True from the start; nothing changes it.
inline bool sg_AllowMixerSnapshots = true;

void SetSnapshot(std::uint32_t snapshot, int fade);
void HoldSnapshot(std::uint32_t snapshot, float fade);
void ReleaseSnapshot(std::uint32_t snapshot, float fade);

}  // namespace audio::helper
