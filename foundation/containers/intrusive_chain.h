// A chain of objects linked through their own mpPrev and mpNext members, headed by a plain pointer.
#pragma once

namespace IntrusiveChain {

// Puts a node at the front of the chain.
template <class T>
void PushFront(T*& head, T* node) {
    node->mpPrev = nullptr;
    node->mpNext = head;
    if (head != nullptr) {
        head->mpPrev = node;
    }
    head = node;
}

// Takes a node out of the chain and clears its links; a node that is in no chain changes nothing else.
template <class T>
void Unlink(T*& head, T* node) {
    if (node->mpPrev != nullptr) {
        node->mpPrev->mpNext = node->mpNext;
    } else if (head == node) {
        head = node->mpNext;
    }
    if (node->mpNext != nullptr) {
        node->mpNext->mpPrev = node->mpPrev;
    }
    node->mpNext = nullptr;
    node->mpPrev = nullptr;
}

}  // namespace IntrusiveChain
