// Size-classed slot pools for object data blocks: one slot pool per size, blocks of 32 slots found by a
// bit scan, a block given back when empty.
#pragma once
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "frontend/engine/feng/fe_list.h"

class FESlotNode : public FEMinNode {
public:
    static constexpr std::uint32_t kSlots = 32;

    ~FESlotNode() override;

    std::uint16_t SlotSize = 0;
    std::uint16_t SlotsUsed = 0;
    std::uint8_t SlotMask[kSlots / 8] = {};
    std::uint8_t* pData = nullptr;
};

class FESlotPool : public FEMinNode {
public:
    FEMinList Slots;
    std::uint32_t SlotSize = 0;
};

class FEMultiPool {
public:
    [[nodiscard]] void* Alloc(std::uint32_t size);  // null for size 0 or no memory
    void Free(void* p);

    [[nodiscard]] const FEMinList& GetPools() const { return Pools; }

private:
    FEMinList Pools;
};

extern StartUpObject<FEMultiPool> ObjDataPoolStartUp;  // built by the program's start-up
extern FEMultiPool& ObjDataPool;
