// Small helpers the in-game screens share: the running game's facts they read and the money text.
#pragma once
#include <cstdint>

class FEObject;
class FEString;
class cVNTile;
class FEScript;
struct FEVector3;

namespace Vant {
class cVNGameState;
}

namespace Hud {

[[nodiscard]] Vant::cVNGameState* GameState();
// The running game's square 0-39; null for any other index or without a game.
[[nodiscard]] const cVNTile* TileAt(long square);
// The name of the running game's player, as the game's trace names it; empty for any other index.
[[nodiscard]] const char16_t* PlayerName(std::int32_t player);
// A quick-play game runs (the game state's type is not Classic's).
[[nodiscard]] bool IsQuickPlay();
// The board theme of the running game's set-up data.
[[nodiscard]] std::int32_t Theme();
// The render aspect is wider than 3:2.
[[nodiscard]] bool IsWide();
// The value in the default currency format (within `characters`, terminator included), marked dirty.
void SetMoneyText(FEString* text, std::int32_t value, std::uint32_t characters = 16);
// The in-game small dialog fades out of the way (true) or back in, without closing.
void SetSmallDialogHidden(bool hidden);
[[nodiscard]] bool SmallDialogHidden();
// The object's colour from an ARGB word.
void SetColour(FEObject* object, std::uint32_t argb);
// Channel 0's key of the script's track at the time (a missing script does nothing).
void SetKey(FEScript* script, std::int32_t time, const FEVector3& value);
// Makes the image show the texture of the other.
void CopyImageHandle(FEObject* to, const FEObject* from);

}  // namespace Hud
