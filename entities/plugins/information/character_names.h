// The names that character ids of the information plug-in stand for. Speech lines of a character are
// named "<character>-<line>", so these must match the names in the speech data.
#pragma once
#include <array>
#include <cstdint>

namespace character_names {

inline constexpr std::array<const char*, 4> kNames = {"Vantor", "Banker", "Auctioneer", "Jailer"};

// Null for an id the table does not hold.
[[nodiscard]] constexpr const char* NameOf(std::uint32_t charId) {
    return charId < kNames.size() ? kNames[charId] : nullptr;
}

}  // namespace character_names
