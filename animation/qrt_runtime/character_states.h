// A character's states by name hash and its transition rules, ordered by target state for the
// transition check. Banks add and remove both as they register and unregister.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/condition_tree.h"
#include "foundation/containers/mem_pool.h"

namespace QV::QRT {
struct QRTNameNode {
    const char* m_pName = nullptr;
    const ChrCntl_AnimNode_s* m_pNode = nullptr;
};
}  // namespace QV::QRT

// State id -> state. A key inserted twice shadows the older entry (newest at the head of its bucket)
// until the newest is removed; growth rebuilds the buckets, which reverses each bucket's order.
class ChrCntl_NameNodeHash {
public:
    static constexpr std::uint32_t kInitialBins = 503;

    ChrCntl_NameNodeHash() : m_binArr(kInitialBins, nullptr) {}

    void Insert(std::uint32_t key, const QV::QRT::QRTNameNode& value);
    // Removes the first entry of that key (the newest); false when there is none.
    bool RemoveFirst(std::uint32_t key);
    [[nodiscard]] const QV::QRT::QRTNameNode* Find(std::uint32_t key) const;
    // The first entry whose tree is node, walking every bucket (for traces, not per frame); null when none.
    [[nodiscard]] const QV::QRT::QRTNameNode* FindByNode(const ChrCntl_AnimNode_s* node) const;
    [[nodiscard]] std::uint32_t Count() const { return m_numEntries; }
    [[nodiscard]] std::uint32_t Bins() const { return static_cast<std::uint32_t>(m_binArr.size()); }
    void Clear();

private:
    struct Entry {
        std::uint32_t key = 0;
        QV::QRT::QRTNameNode value;
        Entry* next = nullptr;
    };
    void Grow();

    std::vector<Entry*> m_binArr;
    Entry* m_pFreeList = nullptr;
    std::uint32_t m_numEntries = 0;
    std::deque<Entry> m_entries;  // storage; entries are recycled through the free list
    bool m_growable = true;
};

struct ChrCntl_StateTransition_s {
    std::int32_t fromStateId = -1;  // -1: from any state
    float startFrame = 0.0f;        // window of the wrapped frame position
    float endFrame = 0.0f;
    std::int32_t onEventIndex = -4;  // -4 any code, -2 end of the animation, else that event
    const ChrCntl_ConditionNode_s* condition = nullptr;
    std::int32_t toStateId = 0;
    float toFrame = 0.0f;
    ChrCntl_TransitionInfo_s parameters;
    std::int32_t numEvents = 0;
};

// One bank's rules in a character's list; blocks come from g_TransitionBlockPool.
struct ChrCntl_RegTransitionBlock {
    std::uint32_t numTransitions = 0;  // the top bit marks a relocated block
    const ChrCntl_StateTransition_s* const* ppTransitions = nullptr;
    ChrCntl_RegTransitionBlock* pNext = nullptr;
};

// The pool every character's rule blocks come from, 32 to a block of memory, for the program's life.
extern MemPool<ChrCntl_RegTransitionBlock>& g_TransitionBlockPool;

// The rule blocks of the registered banks, newest first, and the ordered array built from them.
class ChrCntl_TransitionRulesList {
public:
    ChrCntl_TransitionRulesList() = default;
    ~ChrCntl_TransitionRulesList();
    ChrCntl_TransitionRulesList(const ChrCntl_TransitionRulesList&) = delete;
    ChrCntl_TransitionRulesList& operator=(const ChrCntl_TransitionRulesList&) = delete;

    static constexpr std::uint32_t kMaxTransitions = 0xFFFF;
    static constexpr std::uint32_t kMaxBlocks = 0x7FFF;

    // A bank's rules; false (nothing added) when the counts would pass what the list can count or the pool
    // has no block.
    bool AddTransitionBlock(const ChrCntl_StateTransition_s* const* transitions, std::uint32_t count);
    // The first block registered for that array; nothing when there is none.
    void RemoveTransitionBlock(const ChrCntl_StateTransition_s* const* transitions);
    // True when the ordered array is usable (an empty list is not).
    bool BuildOrderedTransitionsIfDirty();
    // Position of the first rule into the state, or -1. The array must be up to date.
    [[nodiscard]] std::int32_t FindFirstTransitionTo(std::int32_t toStateId) const;
    // By target (signed), then by record address; 0 only for the same rule.
    [[nodiscard]] static int Compare(const ChrCntl_StateTransition_s* a, const ChrCntl_StateTransition_s* b);

    [[nodiscard]] const std::vector<const ChrCntl_StateTransition_s*>& Ordered() const { return m_orderedTransitionArr; }
    [[nodiscard]] bool Dirty() const { return m_bOrderedSetDirty; }
    [[nodiscard]] std::uint32_t NumTransitions() const { return m_nTransitions; }
    [[nodiscard]] std::uint32_t NumBlocks() const { return m_nTransitionBlocks; }

private:
    ChrCntl_RegTransitionBlock* m_pBlockList = nullptr;  // newest first
    std::vector<const ChrCntl_StateTransition_s*> m_orderedTransitionArr;
    bool m_bOrderedSetDirty = false;
    std::uint32_t m_nTransitionBlocks = 0;
    std::uint32_t m_nTransitions = 0;
};

namespace QV::QRT {
using TransitionCallback = std::uint32_t (*)(const ChrCntl_StateTransition_s* rule, void* data);
// The position of the first rule into toStateId, from fromStateId or any state, that the callback takes
// (bit 0 of its result); -1 when none does.
[[nodiscard]] std::int32_t Character_EnumerateTransitionsFromTo(ChrCntl_TransitionRulesList& rules,
                                                                std::int32_t fromStateId, std::int32_t toStateId,
                                                                TransitionCallback callback, void* data);
}  // namespace QV::QRT
