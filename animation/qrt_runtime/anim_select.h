// Helpers of the variable-driven and random nodes.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_tree.h"

// The child a draw (0.0 to 1.0) picks by the children's weights, leaving out lastSelected when asked; 0
// when none qualifies.
[[nodiscard]] std::int32_t ChrCntl_ChooseByWeight(const ChrCntl_AnimNode_s* node, std::int32_t lastSelected,
                                                  bool excludeLast, float draw);
// (value - startVal) / range, limited to 0 to 1 when asked. A range of 0 is a step at startVal: 0.0 below
// it, 1.0 from it on.
[[nodiscard]] float ChrCntl_VariableToFactor(float value, float startVal, float range, bool limit);
