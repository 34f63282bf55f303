/*
 * Keeps a doubly linked list that either owns its nodes or reads those of another list. Reads go
 * through Owner, which follows references to the list that holds the nodes, while changes are
 * refused on a referring list. A referred-to list must outlive its readers, since a reference is a
 * bare pointer.
 */
#include "frontend/engine/feng/fe_ref_list.h"

namespace {
// Chains of references are short (a clone of a library object); a loop must still end.
constexpr int kMaxReferenceDepth = 64;
}  // namespace

FERefList::~FERefList() {
    DeleteAll();
}

void FERefList::DeleteAll() {
    if (bIsReference) {
        return;
    }
    // RemHead gives null once the list is empty, which ends the loop.
    while (FEMinNode* n = RemHead()) {
        delete n;
    }
}

const FERefList* FERefList::Owner() const {
    const FERefList* list = this;
    for (int depth = 0; list != nullptr && list->bIsReference; ++depth) {
        // Up to 64 references are followed; a longer chain or a loop yields null, and the list
        // then reads as empty.
        if (depth == kMaxReferenceDepth) {
            return nullptr;
        }
        list = list->pRef;
    }
    return list;
}

FEMinNode* FERefList::GetHead() const {
    const FERefList* owner = Owner();
    return owner != nullptr ? owner->head : nullptr;
}

FEMinNode* FERefList::GetTail() const {
    const FERefList* owner = Owner();
    return owner != nullptr ? owner->tail : nullptr;
}

void FERefList::ReferenceList(FERefList* other) {
    // Has to run before bIsReference is set, because DeleteAll does nothing on a referring list
    // and the owned nodes would leak.
    DeleteAll();
    bIsReference = (other != nullptr && other != this);
    pRef = bIsReference ? other : nullptr;
    head = nullptr;
    tail = nullptr;
}

void FERefList::AddNode(FEMinNode* after, FEMinNode* node) {
    if (node == nullptr || bIsReference) {
        return;
    }
    // A null after means the front, so AddTail on an empty list, where tail is null, makes the
    // node both head and tail.
    FEMinNode* const following = (after == nullptr) ? head : after->next;
    node->prev = after;
    node->next = following;
    (after == nullptr ? head : after->next) = node;
    (following == nullptr ? tail : following->prev) = node;
}

// The node must belong to this list, which is not checked. It is not deleted but passes to the
// caller, its links poisoned, so a loop that removes nodes must read next first.
FEMinNode* FERefList::RemNode(FEMinNode* node) {
    if (node == nullptr || bIsReference) {
        return nullptr;
    }
    (node->prev == nullptr ? head : node->prev->next) = node->next;
    (node->next == nullptr ? tail : node->next->prev) = node->prev;
    node->next = FEMinNode::kPoison;
    node->prev = FEMinNode::kPoison;
    return node;
}

std::int32_t FERefList::ElementNumber(const FEMinNode* node) const {
    std::int32_t i = 0;
    for (const FEMinNode* n = GetHead(); n != nullptr; n = n->next, ++i) {
        if (n == node) {
            return i;
        }
    }
    return -1;
}

FEMinNode* FERefList::FindNode(std::uint32_t index) const {
    FEMinNode* n = GetHead();
    for (; n != nullptr && index > 0; --index) {
        n = n->next;
    }
    return n;
}

std::uint32_t FERefList::GetNumElements() const {
    std::uint32_t count = 0;
    for (const FEMinNode* n = GetHead(); n != nullptr; n = n->next) {
        ++count;
    }
    return count;
}
