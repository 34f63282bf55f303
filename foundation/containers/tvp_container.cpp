/*
 * Turns a caller's tag chain into a shared copy in a fixed pool and passes that copy along with
 * each allocation. AddTVP must run before the allocation methods, since it sets the allocator they
 * call. Intern first looks for an equal chain and adds entries only when there is none, so the
 * pool grows only with new combinations.
 */
#include "foundation/containers/tvp_container.h"

namespace TOLV::Common {

QV::TagValuePair s_TVP_mem[kTVPPoolSize];
QV::TagValuePair* s_TVP = s_TVP_mem;
std::uint32_t s_TVP_count = 0;
std::uint32_t s_TVP_calls = 0;
std::uint32_t s_TVP_found = 0;
std::uint32_t s_TVP_created = 0;
std::uint32_t s_TVP_null = 0;
std::uint32_t s_TVP_errors = 0;

const QV::TagValuePair TVPContainer::s_nullTVP{};

namespace tvp_container {

bool IsPooledTag(std::uint32_t tag) { return tag >= QV::TagValuePair::kName && tag <= QV::TagValuePair::kFlags; }

// A chain ends at its null link, not at an end tag: an end tag with a successor is skipped like
// other tags that are not kept.
const QV::TagValuePair* NextPooled(const QV::TagValuePair* element) {
    while (element != nullptr && !IsPooledTag(element->mTag)) {
        element = element->mNext;
    }
    return element;
}

// Whether the kept tags of the chain equal, in order, the pooled chain starting at start.
bool MatchesAt(const QV::TagValuePair* chain, const QV::TagValuePair* start) {
    const QV::TagValuePair* pooled = start;
    for (const QV::TagValuePair* e = NextPooled(chain); e != nullptr; e = NextPooled(e->mNext)) {
        if (pooled == nullptr || pooled->mTag != e->mTag || pooled->mValue != e->mValue) {
            return false;
        }
        pooled = pooled->mNext;
    }
    return pooled == nullptr;
}

const QV::TagValuePair* Intern(const QV::TagValuePair* tags) {
    if (tags == nullptr || (tags->mTag == QV::TagValuePair::kEnd && tags->mNext == nullptr)) {
        return nullptr;
    }
    ++s_TVP_calls;
    for (std::uint32_t i = 0; i < s_TVP_count; ++i) {
        // The search tries every entry, not just chain heads, so a chain can share the tail of a
        // longer one: if tags 1 and 2 are pooled at 0 and 1, tag 2 alone with the same value
        // matches at 1.
        if (MatchesAt(tags, &s_TVP[i])) {
            ++s_TVP_found;
            return &s_TVP[i];
        }
    }
    std::uint32_t kept = 0;
    for (const QV::TagValuePair* e = NextPooled(tags); e != nullptr; e = NextPooled(e->mNext)) {
        ++kept;
    }
    if (kept == 0) {
        ++s_TVP_null;
        return nullptr;
    }
    // With 250 entries in use, a chain of 5 is added but one of 6 is refused.
    if (s_TVP_count + kept >= kTVPPoolSize) {
        ++s_TVP_errors;
        return nullptr;
    }
    QV::TagValuePair* first = &s_TVP[s_TVP_count];
    QV::TagValuePair* out = first;
    for (const QV::TagValuePair* e = NextPooled(tags); e != nullptr; e = NextPooled(e->mNext)) {
        out->mTag = e->mTag;
        out->mValue = e->mValue;
        out->mNext = nullptr;
        if (out != first) {
            (out - 1)->mNext = out;
        }
        ++out;
    }
    s_TVP_count += kept;
    ++s_TVP_created;
    return first;
}

}  // namespace tvp_container

// Takes no reference on the allocator; the owner does that, as MemPoolSized does in its
// constructor.
const QV::TagValuePair* TVPContainer::AddTVP(const QV::TagValuePair* tags, QV::Allocator::IAllocator* allocator) {
    m_pAllocator = allocator;
    m_pTVP = tvp_container::Intern(tags);
    return m_pTVP;
}

void* TVPContainer::AllocFlagged(std::size_t size) const {
    // This record lives on the stack and is gone once the call returns.
    const QV::TagValuePair chain{QV::TagValuePair::kFlags, 1, GetTVP()};
    return m_pAllocator->Alloc(size, &chain);
}

void* TVPContainer::AllocPlain(std::size_t size) const { return m_pAllocator->Alloc(size, GetTVP()); }

void TVPContainer::Free(void* block, std::size_t size) const { m_pAllocator->Free(block, size); }

}  // namespace TOLV::Common
