/*
 * Keeps a character's states in a chained hash and its transition rules in pooled blocks, from
 * which a sorted array is built on demand. Adding or removing a block only marks that array out of
 * date; Character_EnumerateTransitionsFromTo rebuilds it first, then binary-searches for the run
 * of rules into the target state. The list stores pointers to the caller's rule arrays, so those
 * must stay alive and in place until their block is removed.
 */
#include "animation/qrt_runtime/character_states.h"

#include <algorithm>
#include <new>

#include "foundation/containers/default_allocator.h"

void ChrCntl_NameNodeHash::Insert(std::uint32_t key, const QV::QRT::QRTNameNode& value) {
    // Growth comes before the bucket is chosen, because the modulus changes with it. With 503
    // bins, the insert that finds 1006 entries grows the table to 1007 bins.
    if (m_growable && m_numEntries >= 2 * Bins()) {
        Grow();
    }
    Entry* entry = m_pFreeList;
    if (entry != nullptr) {
        m_pFreeList = entry->next;
    } else {
        // A deque's emplace_back leaves existing entries where they are, so the bucket links and
        // the pointers Find has handed out survive an insert.
        entry = &m_entries.emplace_back();
    }
    entry->key = key;
    entry->value = value;
    Entry*& head = m_binArr[key % Bins()];
    entry->next = head;
    head = entry;
    ++m_numEntries;
}

bool ChrCntl_NameNodeHash::RemoveFirst(std::uint32_t key) {
    // link points at the pointer that leads to the entry, so the head of a bucket and a later
    // entry are unlinked by the same assignment.
    for (Entry** link = &m_binArr[key % Bins()]; *link != nullptr; link = &(*link)->next) {
        if ((*link)->key == key) {
            Entry* gone = *link;
            *link = gone->next;
            gone->next = m_pFreeList;
            m_pFreeList = gone;
            --m_numEntries;
            return true;
        }
    }
    return false;
}

const QV::QRT::QRTNameNode* ChrCntl_NameNodeHash::Find(std::uint32_t key) const {
    if (m_numEntries == 0) {
        return nullptr;
    }
    for (const Entry* e = m_binArr[key % Bins()]; e != nullptr; e = e->next) {
        if (e->key == key) {
            return &e->value;
        }
    }
    return nullptr;
}

const QV::QRT::QRTNameNode* ChrCntl_NameNodeHash::FindByNode(const ChrCntl_AnimNode_s* node) const {
    for (const Entry* bin : m_binArr) {
        for (const Entry* e = bin; e != nullptr; e = e->next) {
            if (e->value.m_pNode == node) {
                return &e->value;
            }
        }
    }
    return nullptr;
}

void ChrCntl_NameNodeHash::Clear() {
    std::fill(m_binArr.begin(), m_binArr.end(), nullptr);
    m_entries.clear();
    m_pFreeList = nullptr;
    m_numEntries = 0;
}

void ChrCntl_NameNodeHash::Grow() {
    // old starts as the new, empty table and is swapped in, after which Bins() gives the new size.
    // Keys 5 and 508 share bin 5 of 503 but land in bins 5 and 508 of 1007.
    std::vector<Entry*> old(2 * Bins() + 1, nullptr);
    old.swap(m_binArr);
    for (Entry* head : old) {
        while (head != nullptr) {
            Entry* next = head->next;
            Entry*& bin = m_binArr[head->key % Bins()];
            head->next = bin;
            bin = head;
            head = next;
        }
    }
}

namespace {
const QV::TagValuePair kTransitionBlockPoolName{QV::TagValuePair::kName,
                                                reinterpret_cast<std::uintptr_t>("MEMPOOLSIZED::NULLALLOCTVP"), nullptr};
}  // namespace

// Never destroyed: a character's list may be let go after every other static is gone.
MemPool<ChrCntl_RegTransitionBlock>& g_TransitionBlockPool = *new MemPool<ChrCntl_RegTransitionBlock>(
    32, "ChrCntl_RegTransitionBlock", 0, 4, TOLV::Common::DefaultIAllocator::GetSingletonPtr(),
    &kTransitionBlockPoolName);

ChrCntl_TransitionRulesList::~ChrCntl_TransitionRulesList() {
    while (m_pBlockList != nullptr) {
        // next is read before the block goes back, since the pool may reuse its memory.
        ChrCntl_RegTransitionBlock* next = m_pBlockList->pNext;
        g_TransitionBlockPool.PushEntry(m_pBlockList);
        m_pBlockList = next;
    }
}

bool ChrCntl_TransitionRulesList::AddTransitionBlock(const ChrCntl_StateTransition_s* const* transitions,
                                                     std::uint32_t count) {
    if (count == 0 || transitions == nullptr || m_nTransitions + count > kMaxTransitions ||
        m_nTransitionBlocks + 1 > kMaxBlocks) {
        return false;  // a count that wraps would make the ordered array smaller than the blocks
    }
    void* entry = g_TransitionBlockPool.PopEntry();
    if (entry == nullptr) {
        return false;
    }
    // The mask leaves the top bit, the relocated mark, clear; the old head is read into pNext
    // before m_pBlockList is overwritten.
    m_pBlockList = new (entry) ChrCntl_RegTransitionBlock{count & 0x7FFFFFFFu, transitions, m_pBlockList};
    ++m_nTransitionBlocks;
    m_nTransitions += count;
    m_bOrderedSetDirty = true;
    return true;
}

void ChrCntl_TransitionRulesList::RemoveTransitionBlock(const ChrCntl_StateTransition_s* const* transitions) {
    // Blocks are matched by the address of the rule array, not its contents, so the caller must
    // pass the same pointer it added.
    for (ChrCntl_RegTransitionBlock** link = &m_pBlockList; *link != nullptr; link = &(*link)->pNext) {
        ChrCntl_RegTransitionBlock* block = *link;
        if (block->ppTransitions != transitions) {
            continue;
        }
        m_nTransitions -= block->numTransitions & 0x7FFFFFFFu;
        --m_nTransitionBlocks;
        *link = block->pNext;
        g_TransitionBlockPool.PushEntry(block);
        m_bOrderedSetDirty = true;
        return;
    }
}

int ChrCntl_TransitionRulesList::Compare(const ChrCntl_StateTransition_s* a, const ChrCntl_StateTransition_s* b) {
    if (a->toStateId != b->toStateId) {
        return a->toStateId < b->toStateId ? -1 : 1;
    }
    if (a == b) {
        return 0;  // deliberate: the same rule is equal to itself, as a sort's comparison must say
    }
    // std::less gives a total order over pointers into different arrays, which the plain operator
    // does not promise.
    return std::less<const ChrCntl_StateTransition_s*>{}(a, b) ? -1 : 1;
}

bool ChrCntl_TransitionRulesList::BuildOrderedTransitionsIfDirty() {
    if (!m_bOrderedSetDirty) {
        return true;
    }
    m_orderedTransitionArr.clear();
    m_orderedTransitionArr.reserve(m_nTransitions);
    for (const ChrCntl_RegTransitionBlock* block = m_pBlockList; block != nullptr; block = block->pNext) {
        m_orderedTransitionArr.insert(m_orderedTransitionArr.end(), block->ppTransitions,
                                      block->ppTransitions + (block->numTransitions & 0x7FFFFFFFu));
    }
    // Sorting dereferences each rule, so one null pointer in a block, or no rules at all, leaves
    // the array dirty and the call returns false; the next call then gathers the blocks again.
    if (!m_orderedTransitionArr.empty() && m_orderedTransitionArr.front() != nullptr &&
        std::find(m_orderedTransitionArr.begin(), m_orderedTransitionArr.end(), nullptr) ==
            m_orderedTransitionArr.end()) {
        m_bOrderedSetDirty = false;
        std::sort(m_orderedTransitionArr.begin(), m_orderedTransitionArr.end(),
                  [](const ChrCntl_StateTransition_s* a, const ChrCntl_StateTransition_s* b) {
                      return Compare(a, b) < 0;
                  });
    }
    return !m_bOrderedSetDirty;
}

std::int32_t ChrCntl_TransitionRulesList::FindFirstTransitionTo(std::int32_t toStateId) const {
    // With targets 2, 5, 5, 9 a search for 5 stops at position 1; a search for 6 stops at the 9
    // and gives -1.
    const auto first = std::lower_bound(
        m_orderedTransitionArr.begin(), m_orderedTransitionArr.end(), toStateId,
        [](const ChrCntl_StateTransition_s* rule, std::int32_t target) { return rule->toStateId < target; });
    if (first == m_orderedTransitionArr.end() || (*first)->toStateId != toStateId) {
        return -1;
    }
    return static_cast<std::int32_t>(first - m_orderedTransitionArr.begin());
}

namespace QV::QRT {
std::int32_t Character_EnumerateTransitionsFromTo(ChrCntl_TransitionRulesList& rules, std::int32_t fromStateId,
                                                  std::int32_t toStateId, TransitionCallback callback, void* data) {
    if (!rules.BuildOrderedTransitionsIfDirty()) {
        return -1;
    }
    const std::int32_t first = rules.FindFirstTransitionTo(toStateId);
    if (first < 0) {
        return -1;
    }
    const auto& ordered = rules.Ordered();
    // Rules into one state stand together, so the scan ends at the first other target. Among them
    // the callback is asked in record-address order, and a rule for another source state is passed
    // over without asking.
    for (auto i = static_cast<std::size_t>(first); i < ordered.size() && ordered[i]->toStateId == toStateId; ++i) {
        const ChrCntl_StateTransition_s* rule = ordered[i];
        if ((rule->fromStateId == -1 || rule->fromStateId == fromStateId) && (callback(rule, data) & 1u) != 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}
}  // namespace QV::QRT
