// A doubly linked list whose nodes come from the list's allocator; items are held by value (usually
// pointers).
#pragma once
#include <cstdint>
#include <new>

#include "foundation/containers/tvp_container.h"

template <class T>
class List {
public:
    struct ListNode {
        T m_item;
        ListNode* m_pNext;
        ListNode* m_pPrev;
    };

    // The allocator must not be null; the list holds a reference on it.
    List(QV::Allocator::IAllocator* allocator, const QV::TagValuePair* tags) {
        allocator->AddRef();
        m_AllocatorParms.AddTVP(tags, allocator);
    }
    ~List() {
        while (m_pHead != nullptr) {
            Remove(m_pHead);
        }
        m_AllocatorParms.GetAllocator()->Release();
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Appends at the tail; null (and nothing changes) when the allocator has no memory.
    ListNode* AddTail(const T& item) {
        void* memory = m_AllocatorParms.AllocFlagged(sizeof(ListNode));
        if (memory == nullptr) {
            return nullptr;
        }
        auto* node = new (memory) ListNode{item, nullptr, m_pTail};
        if (m_pTail != nullptr) {
            m_pTail->m_pNext = node;
        } else {
            m_pHead = node;
        }
        m_pTail = node;
        ++m_nItems;
        return node;
    }

    // Unlinks a node of this list and gives it back to the allocator.
    void Remove(ListNode* node) {
        (node->m_pPrev != nullptr ? node->m_pPrev->m_pNext : m_pHead) = node->m_pNext;
        (node->m_pNext != nullptr ? node->m_pNext->m_pPrev : m_pTail) = node->m_pPrev;
        --m_nItems;
        node->~ListNode();
        m_AllocatorParms.Free(node, 0);
    }

    [[nodiscard]] ListNode* Head() const { return m_pHead; }
    [[nodiscard]] ListNode* Tail() const { return m_pTail; }
    [[nodiscard]] std::int32_t Count() const { return m_nItems; }

private:
    ListNode* m_pHead = nullptr;
    ListNode* m_pTail = nullptr;
    std::int32_t m_nItems = 0;
    TOLV::Common::TVPContainer m_AllocatorParms;
};
