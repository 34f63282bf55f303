// The runtime's sample table of a memory bank: its first patch, a short silent timbre whose user data is
// "BATH", the count and the name hash of every following patch, in patch order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/sound_bank_writer.h"

namespace Tools {

[[nodiscard]] std::string BathTable(const std::vector<std::uint32_t>& hashes);
// Patch 0 of a runtime bank: it plays nothing the runtime asks for.
[[nodiscard]] SoundPatch BathPatch(const std::vector<std::uint32_t>& hashes);

}  // namespace Tools
