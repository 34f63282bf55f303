// Memory for the shader core's tests: the C heap behind the allocator interface, with the live blocks
// counted, and the smallest frame memory a scene starts in.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "foundation/memory/allocator.h"
#include "render/shader/scene.h"

namespace texture_test {

inline constexpr std::uint32_t kSmallestFrame = 2 * Scene::kTextureCopyBufferSize + 128 + 4 * Scene::kCopyFifoSize;

// Starts the scene on the smallest frame, in memory of the caller's aligned as the scene needs.
[[nodiscard]] inline bool InitSceneInMemory(std::vector<std::uint8_t>& memory) {
    memory.assign(kSmallestFrame + 128, 0);
    auto* aligned =
        reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(memory.data()) + 127) & ~std::uintptr_t{127});
    return Scene::Init(aligned, kSmallestFrame, 1);
}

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
