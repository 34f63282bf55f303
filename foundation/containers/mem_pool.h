// Pools of fixed-size entries carved from blocks taken from an allocator. Every live pool is linked
// into one global list, newest first.
#pragma once
#include <cstdint>

#include "foundation/containers/tvp_container.h"

struct _pool_block_t {
    _pool_block_t* m_pPrev;
    _pool_block_t* m_pNext;
    void* m_pFirstEntry;
    void* m_pLastEntry;
    std::uint32_t m_nAvailableEntries;  // used while purging
};

struct _pool_free_entry_t {
    _pool_free_entry_t* m_pNext;  // in the first word of each free entry
};

class MemPoolBase {
public:
    virtual ~MemPoolBase();
    MemPoolBase(const MemPoolBase&) = delete;
    MemPoolBase& operator=(const MemPoolBase&) = delete;

    [[nodiscard]] static MemPoolBase* PoolList() { return m_pPoolList; }
    [[nodiscard]] MemPoolBase* NextPool() const { return m_pNextPool; }
    [[nodiscard]] const char* ItemName() const { return m_pItemName; }

protected:
    explicit MemPoolBase(const char* itemName);

    MemPoolBase* m_pNextPool = nullptr;
    const char* m_pItemName;

private:
    static inline MemPoolBase* m_pPoolList = nullptr;
};

class MemPoolSized : public MemPoolBase {
public:
    enum : std::uint32_t {
        kFixed = 1,  // no block is added once the first exists
    };

    // The allocator must not be null; the pool holds a reference on it. An alignment of 0 counts as 1.
    MemPoolSized(std::uint32_t clientEntrySize, std::uint32_t entriesPerBlock, const char* itemName,
                 std::uint32_t flags, std::uint32_t alignment, QV::Allocator::IAllocator* allocator,
                 const QV::TagValuePair* tags);
    ~MemPoolSized() override;

    // Adds one block of entries to the free chain; false when the allocator has no memory.
    bool AllocateNewBlock();
    // Frees every block none of whose entries is in use.
    virtual void Purge();

    // Takes an entry, adding a block first when the free chain is empty (and the pool is not fixed or
    // has no block yet); null when none can be had.
    [[nodiscard]] void* PopEntry();
    // Gives an entry back.
    void PushEntry(void* entry);

    [[nodiscard]] std::uint32_t EntrySize() const { return m_nEntrySize; }
    [[nodiscard]] std::uint32_t FreeEntries() const { return m_nFreeEntries; }
    [[nodiscard]] std::uint32_t AllocedEntries() const { return m_nAllocedEntries; }
    [[nodiscard]] std::uint32_t Entries() const { return m_nEntries; }
    [[nodiscard]] std::uint32_t Blocks() const { return m_nBlocks; }

protected:
    std::uint32_t m_nFreeEntries = 0;
    std::uint32_t m_nAllocedEntries = 0;
    std::uint32_t m_nEntries = 0;
    std::uint32_t m_nEntriesPerBlock;
    std::uint32_t m_nBlocks = 0;
    std::uint32_t m_nAlignment;
    std::uint32_t m_flags;
    std::uint32_t m_nEntrySize;
    std::uint32_t m_nClientEntrySize;
    _pool_block_t* m_pFirstBlock = nullptr;
    _pool_free_entry_t* m_pFirstAvailableEntry = nullptr;
    TOLV::Common::TVPContainer m_AllocatorParms;
};

template <class T>
class MemPool : public MemPoolSized {
public:
    MemPool(std::uint32_t entriesPerBlock, const char* itemName, std::uint32_t flags, std::uint32_t alignment,
            QV::Allocator::IAllocator* allocator, const QV::TagValuePair* tags)
        : MemPoolSized(sizeof(T), entriesPerBlock, itemName, flags, alignment, allocator, tags) {}
};
