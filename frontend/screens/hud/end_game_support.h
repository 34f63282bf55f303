// What the end-of-round and end-of-game screens share: profile values turned into safe table indices,
// the running game's theme and type, simulation milliseconds, localised formats and the registry rows.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

namespace Hud {

// The quick-play game's calls the screens make. The quick-play headers stay in the one source that
// defines these: they clash with the dialog's card enumerations in a unity batch.
// The player's dice-pick place 0-3, -1 when not in the order; outside a quick-play game the player's index.
[[nodiscard]] std::int32_t DicePickPlace(std::int32_t player);
// The quick-play game state's wealthiest player (0 outside a quick-play game).
[[nodiscard]] std::int32_t WealthiestPlayer();
// The quick-play game is in its end-game step.
[[nodiscard]] bool IsQuickPlayEndGame();
// Calls of the quick-play simulator; nothing without one.
[[nodiscard]] bool HasQuickPlaySimulator();
void FinishedPodiumResultMoving();
void DealCounter(std::int32_t player);
void FinishedLeaderboardScreen();

// A profile value (board theme, token id) as an index into a table of `size` entries: out of range it
// is 0, with a trace naming `what`.
[[nodiscard]] std::int32_t TableIndex(std::int32_t value, std::int32_t size, const char* what);
// The board theme of the running game's set-up data (the Classic slot, or the played quick-play slot).
[[nodiscard]] std::int32_t GameTheme();
// The game module plays a Classic game.
[[nodiscard]] bool IsClassicGame();
// Simulation time in milliseconds (stands still while the game is paused).
[[nodiscard]] std::int32_t SimulationMilliseconds();
// The localised text of the key with one text parameter filled in, within `capacity` characters
// (terminator included); false, and `out` untouched, when the key has no text or the result does not fit.
bool FormatKeyWithName(char16_t* out, std::uint32_t capacity, const char* key, const char16_t* name);
// Gives every registry row of the package the creator.
void RegisterScreen(const char* package, ScreenConstructorFunction creator);

}  // namespace Hud
