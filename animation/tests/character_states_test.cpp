/*
 * Tests the data behind a character's state changes: condition trees, state ids, the table from id
 * to state, and the ordered list of transition rules. Conditions evaluate to floats, with logic
 * nodes built on exact 0 and 1. The rule list gathers blocks of rule pointers, becomes dirty when
 * a block is added or removed, and must be rebuilt before its ordered view is searched or
 * enumerated. Several tests register a table or fill a list and then undo it, checking the state
 * after each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/character_states.h"

namespace {

// Condition nodes built by hand; children live as long as the builder.
class ConditionBuilder {
public:
    const ChrCntl_ConditionNode_s* Constant(float value) {
        ChrCntl_ConditionNode_s& node = mNodes.emplace_back();
        node.conditionFnIndex = kCondConstant;
        node.constant = value;
        return &node;
    }
    const ChrCntl_ConditionNode_s* Variable(std::int16_t index) {
        ChrCntl_ConditionNode_s& node = mNodes.emplace_back();
        node.conditionFnIndex = kCondVariable;
        node.variableIndex = index;
        return &node;
    }
    // The child list is stored before the node takes its address, so the pointer refers to the
    // stored vector and not to the parameter. The count is a signed byte, which limits a node to
    // 127 children.
    const ChrCntl_ConditionNode_s* Op(std::uint8_t type, std::vector<const ChrCntl_ConditionNode_s*> children) {
        mChildren.push_back(std::move(children));
        ChrCntl_ConditionNode_s& node = mNodes.emplace_back();
        node.conditionFnIndex = type;
        node.numChildren = static_cast<std::int8_t>(mChildren.back().size());
        node.child = mChildren.back().data();
        return &node;
    }

private:
    // Deques, because adding at the end leaves earlier elements where they are. With vectors, a
    // growing list would move nodes that callers and parent nodes already point to.
    std::deque<ChrCntl_ConditionNode_s> mNodes;
    std::deque<std::vector<const ChrCntl_ConditionNode_s*>> mChildren;
};

std::int32_t gVariableCalls = 0;
// Answers 1, the value that decides an "or", and counts its calls so that a test can tell which
// children were evaluated.
float CountedVariable(ChrCntl_AnimViewInfo_s*, std::int32_t) {
    ++gVariableCalls;
    return 1.0f;
}
const ChrCntl_VariableFnTableEntry kCounted[] = {{"counted", CountedVariable}};

TEST(ConditionTreeTest, LogicTestsForExactlyZeroAndOne) {
    ConditionBuilder b;
    ChrCntl_AnimViewInfo_s view;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        const ChrCntl_ConditionNode_s* node;
        float value;
    };
    // "And" fails on a child of exactly 0, so 2 passes; "or" needs a child of exactly 1, so 2
    // alone gives 0. "Not" gives 1 for exactly 0, which makes 0.5 give 0. NaN follows IEEE rules:
    // unequal even to itself. An unknown node type and a negative variable index both give 0.
    const Case cases[] = {
        {"and of none", b.Op(kCondAnd, {}), 1.0f},
        {"or of none", b.Op(kCondOr, {}), 0.0f},
        {"xor of none", b.Op(kCondXor, {}), 0.0f},
        {"and of 2 and 1", b.Op(kCondAnd, {b.Constant(2.0f), b.Constant(1.0f)}), 1.0f},
        {"or of 2 and 1", b.Op(kCondOr, {b.Constant(2.0f), b.Constant(1.0f)}), 1.0f},
        {"or of 2", b.Op(kCondOr, {b.Constant(2.0f)}), 0.0f},
        {"xor of 1, 2, 1", b.Op(kCondXor, {b.Constant(1.0f), b.Constant(2.0f), b.Constant(1.0f)}), 0.0f},
        {"xor of 1, 0, 0", b.Op(kCondXor, {b.Constant(1.0f), b.Constant(0.0f), b.Constant(0.0f)}), 1.0f},
        {"not of 0.5", b.Op(kCondNot, {b.Constant(0.5f)}), 0.0f},
        {"not of 0", b.Op(kCondNot, {b.Constant(0.0f)}), 1.0f},
        {"3 > 2", b.Op(kCondGreaterThan, {b.Constant(3.0f), b.Constant(2.0f)}), 1.0f},
        {"2 > 3", b.Op(kCondGreaterThan, {b.Constant(2.0f), b.Constant(3.0f)}), 0.0f},
        {"2 <= 2", b.Op(kCondLessThanEqual, {b.Constant(2.0f), b.Constant(2.0f)}), 1.0f},
        {"2 >= 3", b.Op(kCondGreaterThanEqual, {b.Constant(2.0f), b.Constant(3.0f)}), 0.0f},
        {"2 < 3", b.Op(kCondLessThan, {b.Constant(2.0f), b.Constant(3.0f)}), 1.0f},
        {"nan == nan", b.Op(kCondEqual, {b.Constant(nan), b.Constant(nan)}), 0.0f},
        {"nan != nan", b.Op(kCondNotEqual, {b.Constant(nan), b.Constant(nan)}), 1.0f},
        {"type 200", b.Op(200, {b.Constant(1.0f)}), 0.0f},
        {"variable -1", b.Variable(-1), 0.0f},
        {"constant", b.Constant(0.25f), 0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChrCntl_ConditionTree_Evaluate(c.node, &view), c.value) << c.name;
    }
}

TEST(ConditionTreeTest, AndAndOrStopAtTheFirstDecidingChild) {
    ConditionBuilder b;
    ChrCntl_AnimViewInfo_s view;
    ChrCntl_RegisterVariableFnTable(kCounted, 1);
    gVariableCalls = 0;
    // The constant 0 settles the "and", so the variable is not called. The "or" below stops after
    // its first variable, which makes one call in all.
    EXPECT_EQ(ChrCntl_ConditionTree_Evaluate(b.Op(kCondAnd, {b.Constant(0.0f), b.Variable(0)}), &view), 0.0f);
    EXPECT_EQ(ChrCntl_ConditionTree_Evaluate(b.Op(kCondOr, {b.Variable(0), b.Variable(0)}), &view), 1.0f);
    EXPECT_EQ(gVariableCalls, 1);
    // "Xor" cannot be settled early: both children are called, taking the count from 1 to 3, and
    // two ones give 0.
    EXPECT_EQ(ChrCntl_ConditionTree_Evaluate(b.Op(kCondXor, {b.Variable(0), b.Variable(0)}), &view), 0.0f);
    EXPECT_EQ(gVariableCalls, 3);
    // Unregisters the table so that later tests do not see it. The cast picks the overload, since
    // a bare nullptr would fit the other entry type as well.
    ChrCntl_RegisterVariableFnTable(static_cast<const ChrCntl_VariableFnTableEntry*>(nullptr), 0);
}

TEST(CharacterStatesTest, StateIdsIgnoreCase) {
    EXPECT_EQ(QV::QRT::Character_MakeStateId("Walk"), QV::QRT::Character_MakeStateId("WALK"));
    EXPECT_EQ(QV::QRT::Character_MakeStateId("walk"), QV::QRT::Character_MakeStateId("WALK"));
    EXPECT_NE(QV::QRT::Character_MakeStateId("walk"), QV::QRT::Character_MakeStateId("walks"));
    EXPECT_EQ(QV::QRT::Character_MakeStateId(nullptr), 0);
    EXPECT_EQ(QV::QRT::Character_MakeStateId("a"), 'a');
    // The id is a running hash: the previous value times 65599 plus the next lower-case character.
    // For "ab" that is 97 * 65599 + 98 = 6363201. The unsigned factor lets longer names wrap
    // without signed overflow.
    EXPECT_EQ(QV::QRT::Character_MakeStateId("ab"), static_cast<std::int32_t>('a' * 65599u + 'b'));
}

TEST(CharacterStatesTest, TheNewestStateOfAnIdShadowsTheOlderUntilRemoved) {
    ChrCntl_NameNodeHash table;
    const ChrCntl_AnimNode_s older{};
    const ChrCntl_AnimNode_s newer{};
    EXPECT_EQ(table.Find(7), nullptr);
    table.Insert(7, {"idle", &older});
    // The table starts with 503 bins, and 510 modulo 503 is 7, so both ids share a chain. Removing
    // id 7 must leave this neighbour in place.
    table.Insert(7 + 503, {"other", &older});  // the same bucket
    table.Insert(7, {"idle", &newer});
    EXPECT_EQ(table.Find(7)->m_pNode, &newer);
    EXPECT_TRUE(table.RemoveFirst(7));
    EXPECT_EQ(table.Find(7)->m_pNode, &older);
    EXPECT_TRUE(table.RemoveFirst(7));
    EXPECT_EQ(table.Find(7), nullptr);
    EXPECT_FALSE(table.RemoveFirst(7));
    EXPECT_NE(table.Find(7 + 503), nullptr);

    // Growth at twice the bins: 2n + 1 bins, every state still found.
    for (std::uint32_t id = 0; id < 2 * 503 + 1; ++id) {
        table.Insert(id * 7919u, {"s", &older});
    }
    // One state (id 510) was left and 1007 were added, 1008 in all. That passes twice 503 = 1006
    // and causes one growth, to 2 * 503 + 1 = 1007 bins.
    EXPECT_EQ(table.Bins(), 1007u);
    for (std::uint32_t id = 0; id < 2 * 503 + 1; ++id) {
        ASSERT_NE(table.Find(id * 7919u), nullptr) << id;
    }
}

TEST(CharacterStatesTest, RulesAreOrderedByTargetThenByRecord) {
    // Records in memory order: into 5, into 3, into 5.
    ChrCntl_StateTransition_s records[3];
    records[0].toStateId = 5;
    records[1].toStateId = 3;
    records[2].toStateId = 5;
    records[2].fromStateId = 9;
    // The bank lists the records backwards, so the expected order cannot come from the order in
    // which they were passed.
    const ChrCntl_StateTransition_s* bank[] = {&records[2], &records[1], &records[0]};
    ChrCntl_TransitionRulesList rules;
    ASSERT_TRUE(rules.AddTransitionBlock(bank, 3));
    EXPECT_TRUE(rules.Dirty());
    ASSERT_TRUE(rules.BuildOrderedTransitionsIfDirty());
    // Target 3 sorts before target 5; the two rules into 5 are then ordered by their addresses,
    // which are comparable because the records share one array.
    const std::vector<const ChrCntl_StateTransition_s*> expected = {&records[1], &records[0], &records[2]};
    EXPECT_EQ(rules.Ordered(), expected);
    EXPECT_EQ(rules.FindFirstTransitionTo(5), 1);
    // Both misses return -1: 4 falls between two known targets and 6 lies past the last.
    EXPECT_EQ(rules.FindFirstTransitionTo(4), -1);
    EXPECT_EQ(rules.FindFirstTransitionTo(6), -1);

    EXPECT_EQ(ChrCntl_TransitionRulesList::Compare(&records[0], &records[0]), 0);
    EXPECT_EQ(ChrCntl_TransitionRulesList::Compare(&records[0], &records[2]), -1);
    EXPECT_EQ(ChrCntl_TransitionRulesList::Compare(&records[2], &records[0]), 1);
    EXPECT_EQ(ChrCntl_TransitionRulesList::Compare(&records[1], &records[0]), -1);

    // A from-state no rule names still reaches the rules from any state.
    const auto takeAll = [](const ChrCntl_StateTransition_s*, void*) -> std::uint32_t { return 1; };
    // The callback's answer steers the search: 1 takes the rule and returns its index in the
    // ordered list, 0 moves on to the next rule, and 2 ends in -1.
    const auto refuseAll = [](const ChrCntl_StateTransition_s*, void*) -> std::uint32_t { return 2; };
    EXPECT_EQ(QV::QRT::Character_EnumerateTransitionsFromTo(rules, 42, 5, takeAll, nullptr), 1);
    EXPECT_EQ(QV::QRT::Character_EnumerateTransitionsFromTo(rules, 9, 5, refuseAll, nullptr), -1);
    const auto notFirst = [](const ChrCntl_StateTransition_s* rule, void* data) -> std::uint32_t {
        return rule != static_cast<const ChrCntl_StateTransition_s*>(data) ? 1u : 0u;
    };
    // Passing over the first record leads from index 1 to index 2, whose from-state 9 matches.
    // From state 42 that second rule does not apply, so the next call finds nothing.
    EXPECT_EQ(QV::QRT::Character_EnumerateTransitionsFromTo(rules, 9, 5, notFirst, &records[0]), 2);
    EXPECT_EQ(QV::QRT::Character_EnumerateTransitionsFromTo(rules, 42, 5, notFirst, &records[0]), -1);
}

TEST(CharacterStatesTest, BlocksComeAndGoWithTheirBanks) {
    ChrCntl_StateTransition_s first[2];
    ChrCntl_StateTransition_s second[1];
    const ChrCntl_StateTransition_s* firstBank[] = {&first[0], &first[1]};
    const ChrCntl_StateTransition_s* secondBank[] = {&second[0]};
    const ChrCntl_StateTransition_s* unknownBank[] = {&second[0]};
    ChrCntl_TransitionRulesList rules;
    ASSERT_TRUE(rules.AddTransitionBlock(firstBank, 2));
    ASSERT_TRUE(rules.AddTransitionBlock(secondBank, 1));
    EXPECT_EQ(rules.NumTransitions(), 3u);
    ASSERT_TRUE(rules.BuildOrderedTransitionsIfDirty());
    // The bank holds the same rule as secondBank but is another array: a block is recognised by
    // the address of its bank, not by its contents.
    rules.RemoveTransitionBlock(unknownBank);  // not registered: nothing changes, still clean
    EXPECT_FALSE(rules.Dirty());
    EXPECT_EQ(rules.NumBlocks(), 2u);
    rules.RemoveTransitionBlock(firstBank);
    EXPECT_TRUE(rules.Dirty());
    ASSERT_TRUE(rules.BuildOrderedTransitionsIfDirty());
    EXPECT_EQ(rules.Ordered().size(), 1u);
    rules.RemoveTransitionBlock(secondBank);
    EXPECT_FALSE(rules.BuildOrderedTransitionsIfDirty());  // emptied: stays dirty, nothing is considered
    ASSERT_TRUE(rules.AddTransitionBlock(secondBank, 1));

    // Counts the list cannot hold are refused whole rather than wrapped.
    std::vector<const ChrCntl_StateTransition_s*> many(ChrCntl_TransitionRulesList::kMaxTransitions, &first[0]);
    // One rule is already held, so kMaxTransitions more would be one too many, and the count stays
    // at 1. One fewer fills the list exactly and is accepted.
    EXPECT_FALSE(rules.AddTransitionBlock(many.data(), static_cast<std::uint32_t>(many.size())));
    EXPECT_EQ(rules.NumTransitions(), 1u);
    EXPECT_TRUE(rules.AddTransitionBlock(many.data(), static_cast<std::uint32_t>(many.size()) - 1));
}

}  // namespace
