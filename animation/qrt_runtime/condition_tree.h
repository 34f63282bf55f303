// Condition trees: the expressions over animation variables and constants that transition rules carry.
// Logic and comparison nodes give exactly 1.0 or 0.0.
#pragma once
#include <cstdint>

#include "animation/anim_view_info.h"

inline constexpr std::int32_t kChrCntlConditionTypes = 12;

enum ChrCntl_ConditionType : std::uint8_t {
    kCondAnd = 0,
    kCondOr = 1,
    kCondXor = 2,
    kCondNot = 3,
    kCondEqual = 4,
    kCondNotEqual = 5,
    kCondGreaterThan = 6,
    kCondLessThan = 7,
    kCondGreaterThanEqual = 8,
    kCondLessThanEqual = 9,
    kCondVariable = 10,
    kCondConstant = 11,
};

struct ChrCntl_ConditionNode_s {
    std::uint8_t conditionFnIndex = kCondConstant;
    std::int8_t numChildren = 0;
    std::int16_t variableIndex = 0;
    float constant = 0.0f;
    const ChrCntl_ConditionNode_s* const* child = nullptr;

    [[nodiscard]] const ChrCntl_ConditionNode_s* Child(std::int32_t i) const {
        return i >= 0 && i < numChildren && child != nullptr ? child[i] : nullptr;
    }
};

using ChrCntl_ConditionFn = float (*)(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view);
extern const ChrCntl_ConditionFn conditionFnTable[kChrCntlConditionTypes];

// The tree's value; 0.0 for a missing node or a type outside the table.
[[nodiscard]] float ChrCntl_ConditionTree_Evaluate(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view);
