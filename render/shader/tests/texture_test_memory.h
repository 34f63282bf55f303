// A texture memory for tests: the C heap behind the allocator interface, with the live blocks counted.
#pragma once
#include <cstdlib>
#include <set>

#include "foundation/memory/allocator.h"

namespace texture_test {

class TextureTestMemory final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 32); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take(size, align);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        QV::TagRequest request;
        request.mAlignment = 32;
        request.Read(tags);
        return Take(size, request.mAlignment);
    }
    void Free(void* block, std::size_t) override {
        live.erase(block);
        std::free(block);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    std::set<void*> live;

private:
    void* Take(std::size_t size, std::size_t align) {
        align = align < 32 ? 32 : align;
        void* block = std::aligned_alloc(align, (size + align - 1) / align * align + align);
        live.insert(block);
        return block;
    }
};

}  // namespace texture_test
