// Fixed-size pools for the classes the front end makes and frees most (scripts, key nodes, response
// lists): blocks of N slots, new blocks tried first, a block given back as soon as its last slot returns.
// Slots are raw storage; a free slot holds a bare list node, a used one the live element.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "frontend/engine/feng/fe_list.h"

template <typename T, std::int32_t N>
class FEPoolNode : public FEMinNode {
public:
    static_assert(sizeof(T) >= sizeof(FEMinNode), "a free slot holds a list node");

    FEPoolNode() {
        for (std::int32_t i = 0; i < N; ++i) {
            Free.AddTail(::new (Slot(i)) FEMinNode);
        }
    }
    ~FEPoolNode() override {
        // Free slots hold bare nodes, which own nothing; unlink them so the list does not delete them.
        while (Free.RemHead() != nullptr) {
        }
    }

    [[nodiscard]] void* Slot(std::int32_t i) { return Pool + static_cast<std::size_t>(i) * sizeof(T); }
    [[nodiscard]] bool Contains(const void* p) const {
        const auto* b = static_cast<const std::byte*>(p);
        return b >= Pool && b < Pool + sizeof(Pool);
    }

    alignas(T) std::byte Pool[sizeof(T) * N];
    FEMinList Free;
    std::int32_t Used = 0;
};

template <typename T, std::int32_t N>
class ObjectPool : public FEMinList {
public:
    using Block = FEPoolNode<T, N>;

    explicit ObjectPool(const char* blockTag) : mBlockTag(blockTag) {}

    // Storage for one element, or null when no block can be had.
    [[nodiscard]] void* Take() {
        Block* block = nullptr;
        for (FEMinNode* n = head; n != nullptr; n = n->next) {
            if (static_cast<Block*>(n)->Free.GetHead() != nullptr) {
                block = static_cast<Block*>(n);
                break;
            }
        }
        if (block == nullptr) {
            block = new (mBlockTag) Block;
            if (block == nullptr) {
                return nullptr;
            }
            AddHead(block);
        }
        FEMinNode* const slot = block->Free.RemHead();
        slot->~FEMinNode();
        ++block->Used;
        return slot;
    }

    // Storage of an element whose destructor has run; pointers from no block are ignored.
    void Give(void* p) {
        for (FEMinNode* n = head; n != nullptr; n = n->next) {
            auto* const block = static_cast<Block*>(n);
            if (block->Contains(p)) {
                block->Free.AddTail(::new (p) FEMinNode);
                if (--block->Used == 0) {
                    delete RemNode(block);
                }
                return;
            }
        }
    }

    [[nodiscard]] std::uint32_t NumBlocks() const { return numElements; }

private:
    const char* mBlockTag;
};
