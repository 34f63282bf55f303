// A heap for the effects tests that keeps every block it gives, so that a test sees what went back.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <map>

#include "foundation/memory/allocator.h"

class EffectsTestAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    ~EffectsTestAllocator() override {
        for (const auto& [block, size] : mLive) {
            std::free(block);
        }
    }
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override {
        return Alloc(size, name, flags, alignof(std::max_align_t), 0);
    }
    // The other two overloads end here, so mRefuse makes each of them return null as well.
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        if (mRefuse) {
            return nullptr;
        }
        const std::size_t a = align < alignof(std::max_align_t) ? alignof(std::max_align_t) : align;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32. mLive still records the 20
        // asked for.
        void* block = std::aligned_alloc(a, (size + a - 1) / a * a);
        mLive[block] = size;
        return block;
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override {
        return Alloc(size, nullptr, 0, alignof(std::max_align_t), 0);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    void Free(void* block, std::size_t) override {
        // erase returns 1 just for a block still in mLive. A repeated free, or a pointer from
        // elsewhere, is counted and never reaches std::free.
        if (mLive.erase(block) == 1) {
            std::free(block);
        } else {
            ++mForeignFrees;
        }
    }

    std::map<void*, std::size_t> mLive;
    bool mRefuse = false;
    int mForeignFrees = 0;
};
