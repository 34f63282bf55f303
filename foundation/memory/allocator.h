// The allocator interfaces every subsystem is handed, and the tag records of tagged requests.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QV {

// One tag record; requests pass the first record of a chain.
struct TagValuePair {
    enum : std::uint32_t {
        kEnd = 0,
        kName = 1,
        kAlignment = 2,
        kAlignmentOffset = 3,
        kFlags = 4,
        kSecondHeap = 0x10000,
    };

    std::uint32_t mTag = kEnd;
    std::uintptr_t mValue = 0;  // an unsigned integer or a pointer, by tag
    const TagValuePair* mNext = nullptr;
};

// How far a chain is read. Every heap reads to the last record (a record of tag 0 is skipped like any
// unknown tag); the shape allocator stops at the first record of tag 0.
enum class TagChainEnd { kLastRecord, kFirstEndTag };

// The value of one tag in a chain: a chain whose first record has tag 0 carries none, and a later
// record of the same tag overrides an earlier one. False (value untouched) when the tag is absent.
bool FindTag(const TagValuePair* chain, std::uint32_t tag, std::uintptr_t* value,
             TagChainEnd end = TagChainEnd::kLastRecord);

// The common tags of a request, with the caller's defaults for those that are absent.
struct TagRequest {
    const char* mName = nullptr;
    std::uint32_t mAlignment = 0;
    std::uint32_t mAlignmentOffset = 0;
    std::uint32_t mFlags = 0;
    bool mSecondHeap = false;

    // Reads tags 1 to 4 and 0x10000 over the defaults held in *this.
    void Read(const TagValuePair* chain);
};

namespace Allocator {

class ICoreAllocator {
public:
    virtual ~ICoreAllocator() = default;
    virtual void* Alloc(std::size_t size, const char* name, unsigned int flags) = 0;
    // The block's address plus alignOffset is a multiple of align.
    virtual void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                        unsigned int alignOffset) = 0;
    virtual void Free(void* block, std::size_t size) = 0;  // size is ignored by every heap
};

class IAllocator {
public:
    virtual void* Alloc(std::size_t size, const TagValuePair* tags) = 0;
    virtual void Free(void* block, std::size_t size) = 0;
    virtual int AddRef() = 0;   // the count after the call
    virtual int Release() = 0;  // the count after the call
    virtual ~IAllocator() = default;
};

// One Free serves both bases.
class ITaggedAllocator : public ICoreAllocator, public IAllocator {
public:
    using IAllocator::Alloc;
    using ICoreAllocator::Alloc;
    void* Alloc(std::size_t size, const TagValuePair* tags) override = 0;
    void Free(void* block, std::size_t size) override = 0;
    int AddRef() override = 0;
    int Release() override = 0;
};

}  // namespace Allocator
}  // namespace QV
