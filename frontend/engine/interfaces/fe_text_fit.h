// Whether the texts of a render pass fit where the packages put them, by the front end's own layout (not by
// pixels): no text runs past its box or off the screen, and no two texts of one package lie over each other, as
// shown and in every other language recorded for them. A label with no wrap width is its own box: the screen's
// edges are what it may not run past.
#pragma once
#include <string>
#include <vector>

#include "frontend/engine/interfaces/fe_interface.h"

namespace FETextFit {

inline constexpr float kSlack = 1.0f;  // front-end units two texts may share before they overlap

// One line per fault, naming the package and the texts. The screen's size is in the texts' units (a size of 0
// leaves its edges unchecked).
[[nodiscard]] std::vector<std::string> Faults(const std::vector<FEDrawnText>& texts, float screenWidth,
                                              float screenHeight);
// The text's package and words, as the faults name them: <package>: "<text>".
[[nodiscard]] std::string Named(const FEDrawnText& text);
// The faults of the texts the interface's last render pass drew, on its screen.
[[nodiscard]] std::vector<std::string> Faults(const FEInterface& fe);

}  // namespace FETextFit
