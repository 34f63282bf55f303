/*
 * Hands out fixed-size slots for object data and takes them back by address alone. Alloc looks for
 * the pool of exactly that size, then for a block with a clear bit, and creates whichever is
 * absent; Free searches the blocks for the one whose range holds the pointer. SlotMask and
 * SlotsUsed must change together, since the count decides whether a block is offered and when it
 * is deleted.
 */
#include "frontend/engine/feng/fe_multi_pool.h"

#include "frontend/engine/feng/fe_memory.h"

constinit StartUpObject<FEMultiPool> ObjDataPoolStartUp{"ObjDataPool"};
constinit FEMultiPool& ObjDataPool = ObjDataPoolStartUp.Object();
namespace {
const StartUpFallback gObjDataPoolOwnStartUp(ObjDataPoolStartUp);
}  // namespace

FESlotNode::~FESlotNode() {
    FEngFree(pData);
}

void* FEMultiPool::Alloc(const std::uint32_t size) {
    // Slot sizes are 16-bit in a slot node.
    if (size == 0 || size > 0xFFFFu) {
        return nullptr;
    }
    FESlotPool* pool = nullptr;
    for (FEMinNode* n = Pools.GetHead(); n != nullptr; n = n->next) {
        if (static_cast<FESlotPool*>(n)->SlotSize == size) {
            pool = static_cast<FESlotPool*>(n);
            break;
        }
    }
    if (pool == nullptr) {
        pool = new ("FESlotPool") FESlotPool;
        if (pool == nullptr) {
            return nullptr;
        }
        pool->SlotSize = size;
        Pools.AddHead(pool);
    }
    FESlotNode* node = nullptr;
    for (FEMinNode* n = pool->Slots.GetHead(); n != nullptr; n = n->next) {
        if (static_cast<FESlotNode*>(n)->SlotsUsed < FESlotNode::kSlots) {
            node = static_cast<FESlotNode*>(n);
            break;
        }
    }
    if (node == nullptr) {
        node = new ("FESlotNode") FESlotNode;
        if (node == nullptr) {
            return nullptr;
        }
        node->pData =
            static_cast<std::uint8_t*>(FEngMallocImpl(FESlotNode::kSlots * size, "FESlotNode", __FILE__, __LINE__));
        // The node is not linked yet, so it can be deleted directly; its destructor passes the
        // null pData to FEngFree, which ignores it. A pool made just above stays listed and serves
        // the next request of that size.
        if (node->pData == nullptr) {
            delete node;
            return nullptr;
        }
        node->SlotSize = static_cast<std::uint16_t>(size);
        pool->Slots.AddHead(node);
    }
    for (std::uint32_t i = 0; i < FESlotNode::kSlots; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
        if ((node->SlotMask[i / 8] & bit) == 0) {
            node->SlotMask[i / 8] |= bit;
            ++node->SlotsUsed;
            return node->pData + static_cast<std::size_t>(i) * size;
        }
    }
    return nullptr;  // not reached: the node had a clear bit
}

void FEMultiPool::Free(void* p) {
    if (p == nullptr) {
        return;
    }
    const auto* const b = static_cast<const std::uint8_t*>(p);
    for (FEMinNode* pn = Pools.GetHead(); pn != nullptr; pn = pn->next) {
        auto* const pool = static_cast<FESlotPool*>(pn);
        for (FEMinNode* sn = pool->Slots.GetHead(); sn != nullptr; sn = sn->next) {
            auto* const node = static_cast<FESlotNode*>(sn);
            if (b < node->pData || b >= node->pData + FESlotNode::kSlots * node->SlotSize) {
                continue;
            }
            // With 12-byte slots, a pointer 120 bytes in is slot 10: byte 1 of the mask, bit value
            // 4.
            const auto i = static_cast<std::uint32_t>(b - node->pData) / node->SlotSize;
            const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
            if ((node->SlotMask[i / 8] & bit) == 0) {
                return;  // already free
            }
            node->SlotMask[i / 8] &= static_cast<std::uint8_t>(~bit);
            // Deleting the node also frees its slots, and a pool left without blocks goes too. The
            // loop cursors may then point at deleted nodes, so the function returns without
            // advancing them.
            if (--node->SlotsUsed == 0) {
                delete pool->Slots.RemNode(node);
                if (pool->Slots.GetHead() == nullptr) {
                    delete Pools.RemNode(pool);
                }
            }
            return;
        }
    }
}
