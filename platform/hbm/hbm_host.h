// The host's HOME-button menu: tests and headless runs read what the game asked of it and may choose
// the answer in place of the configuration file's.
#pragma once
#include <cstdint>

namespace Host::Hbm {

// Forgets the menu, its counts and any answer set here.
void Reset();
// The answer and after how many frames it comes, whatever the configuration file says.
void SetAnswer(std::int32_t button, std::int32_t frames);
[[nodiscard]] bool IsCreated();
[[nodiscard]] bool IsSoundCreated();
[[nodiscard]] bool AdjustFlag();
[[nodiscard]] std::int32_t Frames();  // HBMCalc calls since HBMInit
[[nodiscard]] std::int32_t Draws();
[[nodiscard]] std::int32_t Region();

}  // namespace Host::Hbm
