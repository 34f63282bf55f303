/*
 * Implements intrusive lists, whose links sit inside the nodes, and named nodes with lookup and
 * sorting by name. Changes to the chain pass through AddNode and RemNode, which keep head, tail,
 * the neighbours' links and numElements in step. Swap and Sort are built from that pair, so they
 * relink nodes without copying or allocating. A removed node is the caller's to keep, while nodes
 * still linked are deleted with the list.
 */
#include "frontend/engine/feng/fe_list.h"

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"

void* FEMinNode::operator new(const std::size_t size, const char* name) noexcept {
    return FEngMallocImpl(size, name, __FILE__, __LINE__);
}
void FEMinNode::operator delete(void* block) {
    FEngFree(block);
}
void FEMinNode::operator delete(void* block, const char*) noexcept {
    FEngFree(block);
}

FEMinList::~FEMinList() {
    DeleteAll();
}

// Each node is unlinked before it is deleted, so the loop never follows a link in freed memory.
void FEMinList::DeleteAll() {
    while (FEMinNode* node = RemHead()) {
        delete node;
    }
}

void FEMinList::AddNode(FEMinNode* after, FEMinNode* node) {
    if (node == nullptr) {
        return;
    }
    FEMinNode* const following = (after == nullptr) ? head : after->next;
    node->prev = after;
    node->next = following;
    if (after == nullptr) {
        head = node;
    } else {
        after->next = node;
    }
    if (following == nullptr) {
        tail = node;
    } else {
        following->prev = node;
    }
    ++numElements;
}

// The node must belong to this list: its links are followed and the count lowered without a check.
FEMinNode* FEMinList::RemNode(FEMinNode* node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (node->prev == nullptr) {
        head = node->next;
    } else {
        node->prev->next = node->next;
    }
    if (node->next == nullptr) {
        tail = node->prev;
    } else {
        node->next->prev = node->prev;
    }
    node->next = FEMinNode::kPoison;
    node->prev = FEMinNode::kPoison;
    --numElements;
    return node;
}

bool FEMinList::IsInList(const FEMinNode* node) const {
    return ElementNumber(node) >= 0;
}

std::int32_t FEMinList::ElementNumber(const FEMinNode* node) const {
    std::int32_t index = 0;
    for (const FEMinNode* n = head; n != nullptr; n = n->next, ++index) {
        if (n == node) {
            return index;
        }
    }
    return -1;
}

FEMinNode* FEMinList::FindNode(std::uint32_t index) const {
    FEMinNode* n = head;
    for (; n != nullptr && index > 0; --index) {
        n = n->next;
    }
    return n;
}

// With one null argument, the other node moves to the head.
void FEMinList::Swap(FEMinNode* a, FEMinNode* b) {
    if (a == nullptr || b == nullptr) {
        FEMinNode* const other = (a == nullptr) ? b : a;
        if (other != nullptr) {
            AddHead(RemNode(other));
        }
        return;
    }
    if (a == b) {
        return;
    }
    if (a->next == b) {
        AddNode(b, RemNode(a));
        return;
    }
    if (b->next == a) {
        AddNode(a, RemNode(b));
        return;
    }
    // Neighbours were handled above, so neither saved predecessor is a node about to be removed.
    // In A, X, B, D the saved ones are null and X, and the result is B, X, A, D.
    FEMinNode* const beforeA = a->prev;
    FEMinNode* const beforeB = b->prev;
    RemNode(a);
    RemNode(b);
    AddNode(beforeA, b);
    AddNode(beforeB, a);
}

// Bubble sort in alternating directions: forward passes carry the last-ranked node up to upper,
// backward passes the first-ranked down to lower, and a pass without a move ends it. Equal nodes
// keep their order only if compare returns false for them.
void FEMinList::Sort(const Compare compare) {
    FEMinNode* current = head;
    FEMinNode* upper = nullptr;
    FEMinNode* lower = nullptr;
    while (current != nullptr) {
        bool moved = false;
        while (current->next != nullptr && current->next != upper) {
            FEMinNode* const successor = current->next;
            if (compare(current, successor)) {
                AddNode(successor, RemNode(current));
                moved = true;
            } else {
                current = successor;
            }
        }
        upper = current;
        if (!moved) {
            return;
        }
        moved = false;
        while (current->prev != nullptr && current->prev != lower) {
            FEMinNode* const predecessor = current->prev;
            if (compare(predecessor, current)) {
                AddNode(current, RemNode(predecessor));
                moved = true;
            } else {
                current = predecessor;
            }
        }
        lower = current;
        if (!moved) {
            return;
        }
    }
}

FENode::~FENode() {
    FEngFree(name);
}

bool FENode::SetName(const char* newName) {
    FEngFree(name);
    name = nullptr;
    // Set before either failing exit, so that name and hash agree on every return.
    nameHash = FEHashUpper(nullptr);
    if (newName == nullptr) {
        return false;
    }
    const std::size_t length = FEngStrLen(newName);
    name = static_cast<char*>(FEngMallocImpl(length + 1, "FENode::SetName", __FILE__, __LINE__));
    if (name == nullptr) {
        return false;
    }
    FEngMemCpy(name, newName, length + 1);
    nameHash = FEHashUpper(name);
    return true;
}

// The hash is compared first, then the folded text rules out collisions. A null name finds the
// first unnamed node.
FENode* FEList::FindNode(const char* name, FENode* start) const {
    const std::uint32_t hash = FEHashUpper(name);
    for (FENode* n = start; n != nullptr; n = n->GetNext()) {
        if (n->name == nullptr) {
            if (name == nullptr) {
                return n;
            }
        } else if (name != nullptr && n->nameHash == hash && FENamesEqualFolded(n->name, name)) {
            return n;
        }
    }
    return nullptr;
}

bool FEAlphaAfter(const FEMinNode* a, const FEMinNode* b) {
    const char* nameA = static_cast<const FENode*>(a)->name;
    const char* nameB = static_cast<const FENode*>(b)->name;
    if (nameA == nullptr) {
        return false;
    }
    if (nameB == nullptr) {
        return true;
    }
    std::size_t i = 0;
    while (nameA[i] != '\0' && FEUpperCase(nameA[i]) == FEUpperCase(nameB[i])) {
        ++i;
    }
    // A shorter name meets its terminator here and sorts first, as AB before ABC. Identical names
    // give false, which keeps Sort stable.
    return static_cast<signed char>(FEUpperCase(nameB[i])) < static_cast<signed char>(FEUpperCase(nameA[i]));
}

void FEList::SortAlpha() {
    Sort(FEAlphaAfter);
}
