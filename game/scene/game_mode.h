// The kind of game the board scene shows, as its message box and cameras are told at start-up.
#pragma once
#include <cstdint>

namespace Vant {

// Both spellings of quick play are in use.
enum eVNGameMode : std::int32_t { eVNGM_Classic = 0, eVNGM_Quickplay = 1, eVNGM_QuickPlay = 1 };

}  // namespace Vant
