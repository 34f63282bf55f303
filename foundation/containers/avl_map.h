// An ordered map kept as an AVL tree with parent links. Nodes come from the map's allocator one at a
// time; keys are compared with less-than only.
#pragma once
#include <cstdint>
#include <new>

#include "foundation/containers/tvp_container.h"

template <class Key, class Value>
class AvlMap {
public:
    struct AvlNode {
        std::int32_t iHeight;  // a leaf has 0; an absent child counts as -1
        AvlNode* pParent;
        AvlNode* pLeft;   // smaller keys
        AvlNode* pRight;  // larger keys
        Key key;
        Value value;
    };

    class iterator {
    public:
        explicit iterator(AvlNode* node = nullptr) : mNode(node) {}
        [[nodiscard]] AvlNode* Node() const { return mNode; }
        [[nodiscard]] const Key& key() const { return mNode->key; }
        [[nodiscard]] Value& value() const { return mNode->value; }
        [[nodiscard]] bool operator==(const iterator& other) const { return mNode == other.mNode; }

    private:
        AvlNode* mNode;
    };

    // The allocator must not be null; the map holds a reference on it.
    AvlMap(QV::Allocator::IAllocator* allocator, const QV::TagValuePair* tags) {
        allocator->AddRef();
        m_AllocatorParms.AddTVP(tags, allocator);
    }
    ~AvlMap() {
        Clear();
        m_AllocatorParms.GetAllocator()->Release();
    }
    AvlMap(const AvlMap&) = delete;
    AvlMap& operator=(const AvlMap&) = delete;

    // The node that holds the key: a new one, or the existing one with its value replaced. end() when
    // the allocator has no memory for a new node (the map is unchanged).
    iterator Insert(const Key& key, const Value& value) {
        if (m_pHead == nullptr) {
            m_pHead = NewNode(key, value);
            return iterator(m_pHead);
        }
        return iterator(InsertBelow(m_pHead, key, value));
    }

    [[nodiscard]] iterator Find(const Key& key) const {
        AvlNode* node = m_pHead;
        while (node != nullptr) {
            if (key < node->key) {
                node = node->pLeft;
            } else if (node->key < key) {
                node = node->pRight;
            } else {
                break;
            }
        }
        return iterator(node);
    }

    [[nodiscard]] static iterator end() { return iterator(nullptr); }

    void Clear() {
        FreeSubtree(m_pHead);
        m_pHead = nullptr;
    }

    [[nodiscard]] std::uint32_t Size() const { return m_nNode; }
    [[nodiscard]] const AvlNode* Root() const { return m_pHead; }

private:
    [[nodiscard]] static std::int32_t Height(const AvlNode* node) { return node != nullptr ? node->iHeight : -1; }
    static void UpdateHeight(AvlNode* node) {
        const std::int32_t l = Height(node->pLeft);
        const std::int32_t r = Height(node->pRight);
        node->iHeight = (l > r ? l : r) + 1;
    }

    AvlNode* NewNode(const Key& key, const Value& value) {
        void* memory = m_AllocatorParms.AllocPlain(sizeof(AvlNode));
        if (memory == nullptr) {
            return nullptr;
        }
        ++m_nNode;
        return new (memory) AvlNode{0, nullptr, nullptr, nullptr, key, value};
    }

    // Inserts into the subtree under node (never null) and rebalances on the way back up.
    AvlNode* InsertBelow(AvlNode* node, const Key& key, const Value& value) {
        if (key < node->key) {
            AvlNode* result = InsertChild(node, node->pLeft, key, value);
            if (result == nullptr) {
                return nullptr;
            }
            if (Height(node->pLeft) - Height(node->pRight) == 2) {
                if (key < node->pLeft->key) {
                    Rotate(node, node->pLeft);
                } else {
                    Rotate(node->pLeft, node->pLeft->pRight);
                    Rotate(node, node->pLeft);
                }
            } else {
                UpdateHeight(node);
            }
            return result;
        }
        if (node->key < key) {
            AvlNode* result = InsertChild(node, node->pRight, key, value);
            if (result == nullptr) {
                return nullptr;
            }
            if (Height(node->pRight) - Height(node->pLeft) == 2) {
                if (node->pRight->key < key) {
                    Rotate(node, node->pRight);
                } else {
                    Rotate(node->pRight, node->pRight->pLeft);
                    Rotate(node, node->pRight);
                }
            } else {
                UpdateHeight(node);
            }
            return result;
        }
        node->value = value;
        return node;
    }

    AvlNode* InsertChild(AvlNode* node, AvlNode*& child, const Key& key, const Value& value) {
        if (child != nullptr) {
            return InsertBelow(child, key, value);
        }
        child = NewNode(key, value);
        if (child != nullptr) {
            child->pParent = node;
        }
        return child;
    }

    // Moves child (a child of node) up into node's place.
    void Rotate(AvlNode* node, AvlNode* child) {
        AvlNode* const parent = node->pParent;
        if (child == node->pLeft) {
            node->pLeft = child->pRight;
            if (node->pLeft != nullptr) {
                node->pLeft->pParent = node;
            }
            child->pRight = node;
        } else {
            node->pRight = child->pLeft;
            if (node->pRight != nullptr) {
                node->pRight->pParent = node;
            }
            child->pLeft = node;
        }
        node->pParent = child;
        UpdateHeight(node);
        UpdateHeight(child);
        child->pParent = parent;
        if (parent == nullptr) {
            m_pHead = child;
        } else if (parent->pLeft == node) {
            parent->pLeft = child;
        } else {
            parent->pRight = child;
        }
    }

    void FreeSubtree(AvlNode* node) {
        if (node == nullptr) {
            return;
        }
        FreeSubtree(node->pLeft);
        FreeSubtree(node->pRight);
        node->~AvlNode();
        m_AllocatorParms.Free(node, sizeof(AvlNode));
        --m_nNode;
    }

    AvlNode* m_pHead = nullptr;
    std::uint32_t m_nNode = 0;
    TOLV::Common::TVPContainer m_AllocatorParms;
};
