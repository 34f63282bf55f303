/*
 * Carves fixed-size entries out of blocks taken from an allocator. The free entries of all blocks
 * form one chain threaded through their own memory: PopEntry and PushEntry work at its head, and
 * AllocateNewBlock puts a whole block in front of it. The blocks are on a list of their own, which
 * Purge and the destructor walk to give memory back.
 */
#include "foundation/containers/mem_pool.h"

#include <cstddef>
#include <cstring>

namespace mem_pool {

// Divides rather than masks, so the alignment need not be a power of two, but it must not be 0.
// Value 13 with alignment 8 gives 20 / 8 * 8 = 16.
std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Free entries need not be pointer-aligned (the alignment is the client's), so links are copied bytewise.
_pool_free_entry_t* NextOf(const void* entry) {
    _pool_free_entry_t* next;
    std::memcpy(&next, entry, sizeof(next));
    return next;
}

void SetNext(void* entry, _pool_free_entry_t* next) { std::memcpy(entry, &next, sizeof(next)); }

}  // namespace mem_pool

MemPoolBase::MemPoolBase(const char* itemName) : m_pNextPool(m_pPoolList), m_pItemName(itemName) {
    m_pPoolList = this;
}

MemPoolBase::~MemPoolBase() {
    for (MemPoolBase** link = &m_pPoolList; *link != nullptr; link = &(*link)->m_pNextPool) {
        if (*link == this) {
            *link = m_pNextPool;
            break;
        }
    }
}

MemPoolSized::MemPoolSized(std::uint32_t clientEntrySize, std::uint32_t entriesPerBlock, const char* itemName,
                           std::uint32_t flags, std::uint32_t alignment, QV::Allocator::IAllocator* allocator,
                           const QV::TagValuePair* tags)
    : MemPoolBase(itemName),
      m_nEntriesPerBlock(entriesPerBlock),
      m_nAlignment(alignment == 0 ? 1 : alignment),
      m_flags(flags),
      m_nClientEntrySize(clientEntrySize) {
    allocator->AddRef();
    m_AllocatorParms.AddTVP(tags, allocator);
    // A free entry holds a link in its first word, so no entry is smaller than a pointer on this host.
    const std::uint32_t held = clientEntrySize > sizeof(void*) ? clientEntrySize : sizeof(void*);
    // A rounded size keeps every entry aligned once the first one is. With 8-byte pointers, client
    // size 10 and alignment 4 give 12; client size 3 and alignment 1 give 8.
    m_nEntrySize = static_cast<std::uint32_t>(mem_pool::RoundUp(held, m_nAlignment));
}

MemPoolSized::~MemPoolSized() {
    // Blocks are freed even if entries are still in use, so no entry may outlive the pool. The
    // allocator is released last because Free goes through it.
    while (m_pFirstBlock != nullptr) {
        _pool_block_t* next = m_pFirstBlock->m_pNext;
        m_AllocatorParms.Free(m_pFirstBlock, 0);
        m_pFirstBlock = next;
    }
    m_AllocatorParms.GetAllocator()->Release();
}

bool MemPoolSized::AllocateNewBlock() {
    // With 0 entries, the count minus one used for the last entry would wrap round.
    if (m_nEntriesPerBlock == 0) {
        return false;
    }
    // Room for the header, the entries and the slack of aligning the first entry.
    const std::size_t size =
        static_cast<std::size_t>(m_nEntriesPerBlock) * m_nEntrySize + m_nAlignment + sizeof(_pool_block_t);
    void* memory = m_AllocatorParms.AllocPlain(size);
    if (memory == nullptr) {
        return false;
    }
    auto* block = static_cast<_pool_block_t*>(memory);
    block->m_pPrev = nullptr;
    block->m_pNext = m_pFirstBlock;
    if (m_pFirstBlock != nullptr) {
        m_pFirstBlock->m_pPrev = block;
    }
    m_pFirstBlock = block;

    // With a 40-byte header, alignment 16 and a block at address 4096, the header ends at 4136 and
    // the first entry is at 4144.
    auto* first = reinterpret_cast<std::uint8_t*>(
        mem_pool::RoundUp(reinterpret_cast<std::uintptr_t>(block) + sizeof(_pool_block_t), m_nAlignment));
    std::uint8_t* last = first + static_cast<std::size_t>(m_nEntriesPerBlock - 1) * m_nEntrySize;
    block->m_pFirstEntry = first;
    block->m_pLastEntry = last;
    block->m_nAvailableEntries = 0;
    for (std::uint8_t* entry = first; entry < last; entry += m_nEntrySize) {
        mem_pool::SetNext(entry, reinterpret_cast<_pool_free_entry_t*>(entry + m_nEntrySize));
    }
    // Linking the last entry to the old chain keeps the earlier free entries reachable behind the
    // new ones.
    mem_pool::SetNext(last, m_pFirstAvailableEntry);
    m_pFirstAvailableEntry = reinterpret_cast<_pool_free_entry_t*>(first);

    ++m_nBlocks;
    m_nEntries += m_nEntriesPerBlock;
    m_nFreeEntries += m_nEntriesPerBlock;
    return true;
}

// Counts the free entries of each block, unlinks those of wholly free blocks, then frees these
// blocks. Unlinking must come first because the links lie in the memory being freed. With 4
// entries per block, one block wholly free and another with 1 free, the totals go from 8 entries
// and 5 free to 4 and 1.
void MemPoolSized::Purge() {
    for (_pool_block_t* block = m_pFirstBlock; block != nullptr; block = block->m_pNext) {
        block->m_nAvailableEntries = 0;
    }
    const auto blockOf = [this](const void* entry) -> _pool_block_t* {
        for (_pool_block_t* block = m_pFirstBlock; block != nullptr; block = block->m_pNext) {
            if (block->m_pFirstEntry <= entry && entry <= block->m_pLastEntry) {
                return block;
            }
        }
        return nullptr;
    };
    for (_pool_free_entry_t* e = m_pFirstAvailableEntry; e != nullptr; e = mem_pool::NextOf(e)) {
        if (_pool_block_t* block = blockOf(e)) {
            ++block->m_nAvailableEntries;
        }
    }
    // Unlink the free entries of wholly free blocks.
    _pool_free_entry_t* previous = nullptr;
    for (_pool_free_entry_t* e = m_pFirstAvailableEntry; e != nullptr;) {
        _pool_free_entry_t* next = mem_pool::NextOf(e);
        const _pool_block_t* block = blockOf(e);
        if (block != nullptr && block->m_nAvailableEntries == m_nEntriesPerBlock) {
            if (previous != nullptr) {
                mem_pool::SetNext(previous, next);
            } else {
                m_pFirstAvailableEntry = next;
            }
        } else {
            previous = e;
        }
        e = next;
    }
    _pool_block_t* block = m_pFirstBlock;
    while (block != nullptr) {
        _pool_block_t* next = block->m_pNext;
        if (block->m_nAvailableEntries == m_nEntriesPerBlock) {
            (block->m_pPrev != nullptr ? block->m_pPrev->m_pNext : m_pFirstBlock) = next;
            if (next != nullptr) {
                next->m_pPrev = block->m_pPrev;
            }
            m_AllocatorParms.Free(block, 0);
            --m_nBlocks;
            m_nEntries -= m_nEntriesPerBlock;
            m_nFreeEntries -= m_nEntriesPerBlock;
        }
        block = next;
    }
}

void* MemPoolSized::PopEntry() {
    // A fixed pool also gets a block here after Purge has freed its last one.
    if (m_pFirstAvailableEntry == nullptr && (m_pFirstBlock == nullptr || (m_flags & kFixed) == 0)) {
        AllocateNewBlock();
    }
    _pool_free_entry_t* entry = m_pFirstAvailableEntry;
    if (entry == nullptr) {
        return nullptr;
    }
    m_pFirstAvailableEntry = mem_pool::NextOf(entry);
    --m_nFreeEntries;
    ++m_nAllocedEntries;
    return entry;
}

// The link overwrites the entry's first bytes. The entry must come from this pool's PopEntry and
// be given back once, or the chain would hold it twice.
void MemPoolSized::PushEntry(void* entry) {
    mem_pool::SetNext(entry, m_pFirstAvailableEntry);
    m_pFirstAvailableEntry = static_cast<_pool_free_entry_t*>(entry);
    ++m_nFreeEntries;
    --m_nAllocedEntries;
}
