// The game services: created once at start-up (in a fixed order) and opened.
#pragma once

namespace KRELL {

// Runs once: later calls do nothing.
void GameServices_Create();
void GameServices_Open();
[[nodiscard]] bool GameServices_Created();

}  // namespace KRELL
