// The intrusive singly linked list of the file layer: a head, a tail and a count; every element's
// first field is its `next` link, so a record can sit on exactly one list at a time.
#pragma once
#include <cstdint>

namespace OrvikStd {

template <class T>
class ListSingle {
public:
    // At the front.
    void Push(T* element) {
        element->next = mHead;
        mHead = element;
        if (mTail == nullptr) {
            mTail = element;
        }
        ++mCount;
    }

    void PushTail(T* element) {
        element->next = nullptr;
        if (mTail != nullptr) {
            mTail->next = element;
        } else {
            mHead = element;
        }
        mTail = element;
        ++mCount;
    }

    // From the front; null when empty.
    T* Pop() {
        T* const element = mHead;
        if (element != nullptr) {
            Remove(element, nullptr);
        }
        return element;
    }

    // Unlinks an element whose predecessor is `previous` (null for the head).
    void Remove(T* element, T* previous) {
        T* const after = static_cast<T*>(element->next);
        if (previous != nullptr) {
            previous->next = after;
        } else {
            mHead = after;
        }
        if (mTail == element) {
            mTail = previous;
        }
        element->next = nullptr;
        --mCount;
    }

    // Inserts behind `previous` (at the front when null).
    void InsertAfter(T* element, T* previous) {
        if (previous == nullptr) {
            Push(element);
            return;
        }
        element->next = previous->next;
        previous->next = element;
        if (mTail == previous) {
            mTail = element;
        }
        ++mCount;
    }

    // Unlinks an element wherever it is; false when it is not on the list.
    bool Unlink(T* element) {
        T* previous = nullptr;
        for (T* at = mHead; at != nullptr; previous = at, at = static_cast<T*>(at->next)) {
            if (at == element) {
                Remove(element, previous);
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] bool Contains(const T* element) const {
        for (const T* at = mHead; at != nullptr; at = static_cast<const T*>(at->next)) {
            if (at == element) {
                return true;
            }
        }
        return false;
    }

    void Clear() {
        mHead = nullptr;
        mTail = nullptr;
        mCount = 0;
    }

    [[nodiscard]] T* Head() const { return mHead; }
    [[nodiscard]] T* Tail() const { return mTail; }
    [[nodiscard]] std::int32_t Count() const { return mCount; }

private:
    T* mHead = nullptr;
    T* mTail = nullptr;
    std::int32_t mCount = 0;
};

}  // namespace OrvikStd
