// A fixed-capacity list stored in one array of nodes: a used chain and a free chain are threaded
// through the same array. Users move nodes between the chains with ListAdd and ListRemove.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/memory/named_new.h"

template <class T>
struct DynamicArray {
    T* m_Data = nullptr;
    std::int32_t m_Size = 0;
};

template <class T>
class ManagedList {
public:
    struct Node {
        T m_Data{};
        Node* m_pNext = nullptr;
        Node* m_pPrev = nullptr;
    };

    ManagedList() = default;
    ~ManagedList() { ReleaseArray(); }
    ManagedList(const ManagedList&) = delete;
    ManagedList& operator=(const ManagedList&) = delete;

    // Reserves n nodes, all on the free chain (the last node at its head). A second call releases the
    // first array, with every node in it, instead of leaking it. n of 0 or less does nothing; false
    // when there is no memory.
    bool Resize(std::int32_t n) {
        if (n <= 0) {
            return true;
        }
        // The named allocation function may return null, so construction follows a checked call.
        void* memory = ::operator new(sizeof(Node) * static_cast<std::size_t>(n), "DynamicArray::AllocateAndConstruct");
        if (memory == nullptr) {
            return false;
        }
        Node* nodes = static_cast<Node*>(memory);
        for (std::int32_t i = 0; i < n; ++i) {
            new (&nodes[i]) Node();
        }
        ReleaseArray();
        m_Array.m_Data = nodes;
        m_Array.m_Size = n;
        m_UsedList = nullptr;
        m_FreeList = nullptr;
        for (std::int32_t i = 0; i < n; ++i) {
            ListAdd(m_FreeList, &nodes[i]);
        }
        return true;
    }

    [[nodiscard]] Node* Begin() const { return m_UsedList; }
    [[nodiscard]] Node* FreeHead() const { return m_FreeList; }
    [[nodiscard]] std::int32_t Capacity() const { return m_Array.m_Size; }

    // Moves a node of the used chain back to the free chain.
    void Remove(Node* node) {
        ListRemove(m_UsedList, node);
        ListAdd(m_FreeList, node);
    }

    // Pushes a node at the front of a chain.
    static void ListAdd(Node*& head, Node* node) {
        node->m_pPrev = nullptr;
        node->m_pNext = head;
        if (head != nullptr) {
            head->m_pPrev = node;
        }
        head = node;
    }

    // Unlinks a node from a chain and clears its links.
    static void ListRemove(Node*& head, Node* node) {
        if (node->m_pPrev != nullptr) {
            node->m_pPrev->m_pNext = node->m_pNext;
        } else {
            head = node->m_pNext;
        }
        if (node->m_pNext != nullptr) {
            node->m_pNext->m_pPrev = node->m_pPrev;
        }
        node->m_pNext = nullptr;
        node->m_pPrev = nullptr;
    }

    Node*& UsedList() { return m_UsedList; }
    Node*& FreeList() { return m_FreeList; }

private:
    void ReleaseArray() {
        for (std::int32_t i = 0; i < m_Array.m_Size; ++i) {
            m_Array.m_Data[i].~Node();
        }
        ::operator delete(m_Array.m_Data);
        m_Array = {};
    }

    DynamicArray<Node> m_Array;
    Node* m_UsedList = nullptr;
    Node* m_FreeList = nullptr;
};
