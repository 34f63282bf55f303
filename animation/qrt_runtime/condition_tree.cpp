/*
 * Evaluates a condition tree by recursion: ChrCntl_ConditionTree_Evaluate picks a function from
 * conditionFnTable by the node's index, and the logic and comparison functions call it again for
 * their children. Values are floats throughout, with variables read through the view and constants
 * taken from the node. A null node or an index past the table yields 0.0, so a missing child acts
 * as a zero value.
 */
#include "animation/qrt_runtime/condition_tree.h"

#include <functional>

#include "animation/qrt_runtime/anim_tree.h"

namespace {

float Truth(bool value) {
    return value ? 1.0f : 0.0f;
}

// Stops at the first child that is exactly 0.0, so a variable worth 2.0 passes here. With no
// children the result is 1.0.
float AndFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        if (ChrCntl_ConditionTree_Evaluate(node->Child(i), view) == 0.0f) {
            return 0.0f;
        }
    }
    return 1.0f;
}

// Accepts only exactly 1.0, so a variable worth 2.0 does not count here. With no children the
// result is 0.0.
float OrFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        if (ChrCntl_ConditionTree_Evaluate(node->Child(i), view) == 1.0f) {
            return 1.0f;
        }
    }
    return 0.0f;
}

float XorFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    std::int32_t ones = 0;
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        ones += ChrCntl_ConditionTree_Evaluate(node->Child(i), view) == 1.0f ? 1 : 0;
    }
    return Truth(ones % 2 == 1);
}

float NotFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    // A missing child evaluates to 0.0, which makes this 1.0.
    return Truth(ChrCntl_ConditionTree_Evaluate(node->Child(0), view) == 0.0f);
}

// Child 1 is evaluated before child 0.
template <class Compare>
float CompareFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    const float right = ChrCntl_ConditionTree_Evaluate(node->Child(1), view);
    const float left = ChrCntl_ConditionTree_Evaluate(node->Child(0), view);
    return Truth(Compare{}(left, right));
}

float VariableFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    return ChrCntl_Variable_EvalValue(node->variableIndex, view);
}

float ConstantFn(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s*) {
    return node->constant;
}

}  // namespace

// Indexed by conditionFnIndex, so the order must match ChrCntl_ConditionType.
const ChrCntl_ConditionFn conditionFnTable[kChrCntlConditionTypes] = {
    AndFn,
    OrFn,
    XorFn,
    NotFn,
    CompareFn<std::equal_to<float>>,
    CompareFn<std::not_equal_to<float>>,
    CompareFn<std::greater<float>>,
    CompareFn<std::less<float>>,
    CompareFn<std::greater_equal<float>>,
    CompareFn<std::less_equal<float>>,
    VariableFn,
    ConstantFn,
};

float ChrCntl_ConditionTree_Evaluate(const ChrCntl_ConditionNode_s* node, ChrCntl_AnimViewInfo_s* view) {
    if (node == nullptr || node->conditionFnIndex >= kChrCntlConditionTypes) {
        return 0.0f;
    }
    return conditionFnTable[node->conditionFnIndex](node, view);
}
