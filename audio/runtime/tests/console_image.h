// Copies an image's bytes into console memory, as a load would place them, for one test's scope.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/image_view.h"
#include "platform/os/os_arena.h"

namespace audio_runtime_test {

// Destroying one image resets the arenas as a whole, so images used side by side have to end
// together.
class ConsoleImage {
public:
    // An empty image still takes one byte at 32-byte alignment, giving the view a real block; only
    // the copy is skipped.
    ConsoleImage(const std::string& name, const std::vector<std::uint8_t>& bytes)
        : mSize(static_cast<std::uint32_t>(bytes.size())),
          mData(static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(mSize == 0 ? 1 : mSize, 32))),
          mView(Image::ImageView::InConsoleMemory(name, mData, mSize)) {
        if (!bytes.empty()) {
            std::memcpy(mData, bytes.data(), bytes.size());
        }
    }
    ~ConsoleImage() { Host::ResetArenas(); }
    ConsoleImage(const ConsoleImage&) = delete;
    ConsoleImage& operator=(const ConsoleImage&) = delete;

    [[nodiscard]] Image::ImageView& View() { return mView; }
    [[nodiscard]] std::uint8_t* Data() { return mData; }
    [[nodiscard]] std::vector<std::uint8_t> Bytes() const { return {mData, mData + mSize}; }

private:
    // Initialisation follows this order: the allocation needs mSize, and the view needs both.
    std::uint32_t mSize;
    std::uint8_t* mData;
    Image::ImageView mView;
};

}  // namespace audio_runtime_test
