// Mixer snapshots held by name hash. A snapshot applies while it is held at least once.
#pragma once
#include <cstdint>
#include <map>

namespace audio::helper {

void HoldSnapshot(std::uint32_t snapshot, float fade);
void ReleaseSnapshot(std::uint32_t snapshot, float fade);
[[nodiscard]] int SnapshotHoldCount(std::uint32_t snapshot);

}  // namespace audio::helper
