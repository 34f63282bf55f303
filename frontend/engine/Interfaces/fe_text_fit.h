// Whether the texts of a render pass fit where the packages put them, by the front end's own layout (not by
// pixels): no text runs past its box, and no two texts of one package lie over each other, as shown and in
// every other language recorded for them.
#pragma once
#include <string>
#include <vector>

#include "frontend/engine/Interfaces/fe_interface.h"

namespace FETextFit {

inline constexpr float kSlack = 1.0f;  // front-end units two texts may share before they overlap

// One line per fault, naming the package and the texts.
[[nodiscard]] std::vector<std::string> Faults(const std::vector<FEDrawnText>& texts);

}  // namespace FETextFit
