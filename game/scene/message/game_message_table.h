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

inline constexpr std::uint32_t kNumQuickplayGameMessages = 77;
extern const sGameMessageLookup k_QuickplayGameMessageLookups[kNumQuickplayGameMessages];

// The entry of a game message in the table of the game mode (0 Classic, any other quick play); null for a
// number outside it.
[[nodiscard]] const sGameMessageLookup* GetGameMessageLookup(std::int32_t mode, std::uint32_t message);

// The key of a Classic game message; null for a number outside the table.
[[nodiscard]] const char* GetClassicGameMessageKey(std::uint32_t message);

}  // namespace Vant
