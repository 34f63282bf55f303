// The render-framework fonts of the font data manager's four slots.
#pragma once

#include "render/framework/text/orvik_font.h"

namespace KRELL::RFW {

inline constexpr int kFontSlots = 4;

// The font of a slot (0 to 3), loaded or not; null for any other slot.
[[nodiscard]] cOrvikFont* GetSlotFont(int slot);

}  // namespace KRELL::RFW
