// The message box's tables: a game message is a number, turned into a string-database key by the
// table of the game mode.
#pragma once
#include <cstdint>

namespace Vant {

enum eGameMessageType : std::int32_t {
    eGMType_Standard = 0,
    eGMType_AllPause = 1,
    eGMType_CPUPause = 2,
    eGMType_HumanPause = 3,
};

struct sGameMessageLookup {
    const char* pString;
    eGameMessageType ePauseType;
};

inline constexpr std::uint32_t kNumClassicGameMessages = 43;
extern const sGameMessageLookup k_ClassicGameMessageLookups[kNumClassicGameMessages];

// The key of a Classic game message; null for a number outside the table.
[[nodiscard]] const char* GetClassicGameMessageKey(std::uint32_t message);

}  // namespace Vant
