// The allocation parameters every container keeps: its allocator and its tag chain in interned form.
// Interned chains live in one fixed process-wide pool and are never freed, so containers can share them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace TOLV::Common {

inline constexpr std::uint32_t kTVPPoolSize = 256;

extern QV::TagValuePair s_TVP_mem[kTVPPoolSize];
extern QV::TagValuePair* s_TVP;
extern std::uint32_t s_TVP_count;    // pool entries in use
extern std::uint32_t s_TVP_calls;    // chains offered for interning
extern std::uint32_t s_TVP_found;    // ... that matched a pooled chain
extern std::uint32_t s_TVP_created;  // ... that were added to the pool
extern std::uint32_t s_TVP_null;     // ... that held no tag the pool keeps
extern std::uint32_t s_TVP_errors;   // ... that did not fit in the pool (the container allocates untagged)

class TVPContainer {
public:
    // Interns the chain (only tags 1 to 4 are kept) and keeps the allocator; returns the interned chain,
    // or null for a chain with no kept tags or when the pool is full.
    const QV::TagValuePair* AddTVP(const QV::TagValuePair* tags, QV::Allocator::IAllocator* allocator);
    [[nodiscard]] QV::Allocator::IAllocator* GetAllocator() const { return m_pAllocator; }
    // The interned chain, or the empty record when there is none.
    [[nodiscard]] const QV::TagValuePair* GetTVP() const { return m_pTVP != nullptr ? m_pTVP : &s_nullTVP; }

    // A request carrying the flags tag (4) = 1 ahead of the interned tags: how most containers allocate.
    [[nodiscard]] void* AllocFlagged(std::size_t size) const;
    // A request carrying the interned tags alone (the ordered map and the pools).
    [[nodiscard]] void* AllocPlain(std::size_t size) const;
    void Free(void* block, std::size_t size) const;

    static const QV::TagValuePair s_nullTVP;

    const QV::TagValuePair* m_pTVP = nullptr;
    QV::Allocator::IAllocator* m_pAllocator = nullptr;
};

}  // namespace TOLV::Common
