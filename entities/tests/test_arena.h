// A heap for the manager's start-up and a bounded arena standing for a stream buffer's spare area, for the
// tests of the entity model and its plug-ins.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "entities/hybrid_system/hybrid_manager.h"

namespace probe {

// A heap for PreInit's scratch block.
class Heap final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return std::aligned_alloc(16, Round(size)); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override {
        return std::aligned_alloc(16, Round(size));
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return std::aligned_alloc(16, Round(size)); }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    static std::size_t Round(std::size_t size) { return (size + 15) & ~std::size_t{15}; }
};

// A bounded arena standing for a stream buffer's spare area.
class Arena final : public iHybridArena {
public:
    explicit Arena(std::uint32_t bytes = 64 * 1024, std::uint8_t buffer = 5) : mBuffer(buffer) { Reset(bytes); }
    void Reset(std::uint32_t bytes) {
        mMemory.assign(bytes + 16, 0);
        mUsed = 0;
        mLimit = bytes;
    }
    void* Alloc(std::uint32_t size) override {
        if (size > mLimit - mUsed) {
            return nullptr;
        }
        auto base = reinterpret_cast<std::uintptr_t>(mMemory.data());
        void* block = reinterpret_cast<void*>(((base + 15) & ~std::uintptr_t{15}) + mUsed);
        mUsed += size;
        return block;
    }
    std::uint8_t CurrentBuffer() const override { return mBuffer; }

    std::vector<std::uint8_t> mMemory;
    std::uint32_t mUsed = 0;
    std::uint32_t mLimit = 0;
    std::uint8_t mBuffer;
};

}  // namespace probe
