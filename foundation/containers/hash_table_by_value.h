// A chained hash table holding keys and values by value. Entries come from the table's allocator in
// blocks of EntriesPerBlock and go back to a free list when removed; when growth is on the table is
// rebuilt with 2n + 1 buckets once it holds 2n entries.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "foundation/containers/tvp_container.h"

namespace TOLV::Common {

template <class Key, class Value, std::uint32_t EntriesPerBlock, bool (*Compare)(const Key&, const Key&),
          std::uint32_t (*Hash)(const Key&)>
class HashTableByValue {
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
                  "entries are plain records recycled through the free list");
    static_assert(EntriesPerBlock > 0);

public:
    struct Entry {
        Key m_key;
        Value m_obj;
        Entry* m_next;
    };
    struct EntryBlock {
        EntryBlock* m_next;
        Entry m_entryArr[EntriesPerBlock];
    };

    // The allocator must not be null; the table holds a reference on it.
    HashTableByValue(std::uint32_t numBins, bool growable, QV::Allocator::IAllocator* allocator,
                     const QV::TagValuePair* tags)
        : m_growable(growable ? 1 : 0) {
        allocator->AddRef();
        m_AllocatorParms.AddTVP(tags, allocator);
        m_binArr = AllocateBins(numBins);
        m_numBins = m_binArr != nullptr ? numBins : 0;
    }
    ~HashTableByValue() {
        while (m_pBlockList != nullptr) {
            EntryBlock* next = m_pBlockList->m_next;
            m_AllocatorParms.Free(m_pBlockList, 0);
            m_pBlockList = next;
        }
        if (m_binArr != nullptr) {
            m_AllocatorParms.Free(m_binArr, 0);
        }
        m_AllocatorParms.GetAllocator()->Release();
    }
    HashTableByValue(const HashTableByValue&) = delete;
    HashTableByValue& operator=(const HashTableByValue&) = delete;

    // The value of the first entry with the key (the most recently inserted one), or null.
    [[nodiscard]] Value* Find(const Key& key) const {
        if (m_numBins == 0) {
            return nullptr;
        }
        for (Entry* e = m_binArr[Hash(key) % m_numBins]; e != nullptr; e = e->m_next) {
            if (Compare(e->m_key, key)) {
                return &e->m_obj;
            }
        }
        return nullptr;
    }

    // A new entry at the head of its bucket with a default value; null when there is no memory.
    Value* Insert(const Key& key) {
        if (m_growable != 0 && m_numEntries >= 2 * m_numBins) {
            Rebuild(2 * m_numBins + 1);  // a failed rebuild keeps the old buckets
        }
        if (m_numBins == 0 || (m_pFreeList == nullptr && !AddBlock())) {
            return nullptr;
        }
        Entry* e = m_pFreeList;
        m_pFreeList = e->m_next;
        Entry*& head = m_binArr[Hash(key) % m_numBins];
        e->m_key = key;
        e->m_obj = Value{};
        e->m_next = head;
        head = e;
        ++m_numEntries;
        return &e->m_obj;
    }

    // Removes the first entry with the key; false when there is none.
    bool Remove(const Key& key) {
        if (m_numBins == 0) {
            return false;
        }
        for (Entry** link = &m_binArr[Hash(key) % m_numBins]; *link != nullptr; link = &(*link)->m_next) {
            Entry* e = *link;
            if (Compare(e->m_key, key)) {
                *link = e->m_next;
                e->m_next = m_pFreeList;
                m_pFreeList = e;
                --m_numEntries;
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] std::uint32_t Count() const { return m_numEntries; }
    [[nodiscard]] std::uint32_t NumBins() const { return m_numBins; }

private:
    Entry** AllocateBins(std::uint32_t n) {
        if (n == 0) {
            return nullptr;
        }
        auto** bins = static_cast<Entry**>(m_AllocatorParms.AllocFlagged(sizeof(Entry*) * n));
        if (bins != nullptr) {
            for (std::uint32_t i = 0; i < n; ++i) {
                bins[i] = nullptr;
            }
        }
        return bins;
    }

    bool AddBlock() {
        void* memory = m_AllocatorParms.AllocFlagged(sizeof(EntryBlock));
        if (memory == nullptr) {
            return false;
        }
        auto* block = new (memory) EntryBlock();
        block->m_next = m_pBlockList;
        m_pBlockList = block;
        for (std::uint32_t i = EntriesPerBlock; i-- > 0;) {
            block->m_entryArr[i].m_next = m_pFreeList;
            m_pFreeList = &block->m_entryArr[i];
        }
        return true;
    }

    // Entries keep their order within a bucket, so the newest of equal keys is still found first.
    void Rebuild(std::uint32_t n) {
        Entry** bins = AllocateBins(n);
        if (bins == nullptr) {
            return;
        }
        for (std::uint32_t b = 0; b < m_numBins; ++b) {
            for (Entry* e = m_binArr[b]; e != nullptr;) {
                Entry* next = e->m_next;
                Entry** tail = &bins[Hash(e->m_key) % n];
                while (*tail != nullptr) {
                    tail = &(*tail)->m_next;
                }
                e->m_next = nullptr;
                *tail = e;
                e = next;
            }
        }
        if (m_binArr != nullptr) {
            m_AllocatorParms.Free(m_binArr, 0);
        }
        m_binArr = bins;
        m_numBins = n;
    }

    Entry** m_binArr = nullptr;
    std::uint32_t m_numBins = 0;
    Entry* m_pFreeList = nullptr;
    std::uint32_t m_numEntries = 0;
    EntryBlock* m_pBlockList = nullptr;
    std::uint8_t m_growable;
    TVPContainer m_AllocatorParms;
};

}  // namespace TOLV::Common
