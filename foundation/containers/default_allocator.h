// The allocator interface containers use when their owner names no other: it serves from the global
// array allocation operators (the game heap in the game, the standard heap in libraries and tests).
#pragma once
#include "foundation/memory/allocator.h"

namespace TOLV::Common {

class DefaultIAllocator final : public QV::Allocator::IAllocator {
public:
    // Constructed on the first call; outlives every other static object.
    [[nodiscard]] static DefaultIAllocator* GetSingletonPtr();

    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;  // tags are ignored
    void Free(void* block, std::size_t size) override;
    int AddRef() override;
    int Release() override;  // never destroys the object and never counts below 0

    [[nodiscard]] int RefCount() const { return mRefCount; }

private:
    int mRefCount = 0;
};

}  // namespace TOLV::Common
