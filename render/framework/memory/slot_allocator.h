// An allocator over a table of equal slots: a request takes the lowest run of free slots that holds
// it. The model instance, skin and prop managers keep their objects in one each.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

enum eSlotFullBehaviour : std::int32_t {
    SFB_FAIL = 0,       // a request that does not fit returns null
    SFB_HEAPALLOC = 1,  // a request that does not fit goes to the parent allocator
};

class cSlotAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    cSlotAllocator() = default;
    ~cSlotAllocator() override;
    cSlotAllocator(const cSlotAllocator&) = delete;
    cSlotAllocator& operator=(const cSlotAllocator&) = delete;

    // memory null: the slots come from the parent too. False (and nothing held) when a table cannot
    // be had.
    bool Init(unsigned long slotSize, unsigned long slotCount, void* memory, QV::Allocator::ITaggedAllocator* parent,
              eSlotFullBehaviour behaviour);
    void DeInit();

    // Name, flags, alignment and tags are not used.
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return 0; }
    int Release() override { return 0; }

    [[nodiscard]] std::int32_t AllocCount() const { return mAllocCount; }
    [[nodiscard]] std::int32_t AllocHighTide() const { return mAllocHighTide; }
    [[nodiscard]] bool SlotsFull() const { return mSlotsFull; }
    [[nodiscard]] bool IsSlotUsed(std::uint32_t slot) const;
    [[nodiscard]] void* SlotAddress(std::uint32_t slot) const;

private:
    void* Take(std::size_t size);
    void* Claim(std::uint32_t first, std::uint32_t count);
    void Mark(std::uint32_t first, std::uint32_t count, bool used);

    std::int32_t mAllocCount = 0;
    std::int32_t mAllocHighTide = 0;
    std::uint32_t mSlotSize = 0;
    std::uint32_t mSlotCount = 0;
    std::uint32_t mSlotChunks = 0;
    std::uint32_t* mpSlotBits = nullptr;
    std::uint8_t* mpSlotBase = nullptr;
    std::uint16_t* mpSlotMultiCount = nullptr;
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    eSlotFullBehaviour mSlotFullBehaviour = SFB_FAIL;
    bool mSlotsFull = false;
    bool mOwnsSlots = false;
};
