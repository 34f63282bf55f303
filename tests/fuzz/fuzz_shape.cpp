// Shape files: loading, then setting each image found (with its palette) as a texture, and the same
// bytes arriving as the file of a registered texture, on any bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/memory/allocator_adaptors.h"
#include "platform/os/os_report.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "render/shader/shape_file.h"
#include "render/shader/texture_image.h"
#include "tests/fuzz/fresh_frame.h"

// Sends one input down two paths over a texture system set up on the first call. A private copy
// goes through register, load, unload and unregister; then the bytes are parsed as a shape file,
// and each usable slot is bounds-checked, set as a texture and released before the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    static const bool ready = [] {
        SetTextureImageAllocator(&gSmem);
        return Scene::Init(&gSmem, &gSmem, 2 * Scene::kTextureCopyBufferSize + 128 + 4 * Scene::kCopyFifoSize, 1) &&
               EngineTextureManager::Init(&gSmem, &gSmem);
    }();
    if (!ready) {
        __builtin_trap();
    }
    fuzz_frame::FreshCopyArea();
    const Host::ReportCapture quiet;

    std::vector<std::uint8_t> file(data, data + size);  // textures may be set in place, so a copy
    {
        // Loading may rewrite pixels in place, so this pass has its own bytes and the shape pass
        // still sees the input as given.
        std::vector<std::uint8_t> asset = file;
        std::int32_t handle = EngineTextureManager::Register_Texture("fuzzed", 0);
        EngineTexture* const texture = EngineTextureManager::FindMutable(handle);
        (void)EngineTextureManager::On_Register_Texture_Load(texture, asset.data(), static_cast<std::int64_t>(size));
        (void)EngineTextureManager::On_Register_Texture_UnLoad(texture);
        (void)EngineTextureManager::UnRegister_Texture(handle);
        fuzz_frame::FreshCopyArea();
    }
    auto shapes = std::make_unique<cSHAPE_FILE>();
    if (shapes->Load(file.data(), static_cast<std::uint32_t>(size)) == 0) {
        return 0;
    }
    const std::uint8_t* end = file.data() + size;
    for (std::uint32_t s = 0; s < cSHAPE_FILE::kSlots; ++s) {
        cSHAPE_IMAGE& image = shapes->pImages[s];
        // An empty slot is skipped, not taken as the end, so images after a gap are still tested.
        if (image.ShapeInfo == nullptr || image.pTexture[0] == nullptr) {
            continue;
        }
        // Data finishing exactly at end passes. The check comes before Set because the spans there
        // use these same sizes.
        if (image.pTexture[0] + image.TextureSize[0] > end ||
            (image.pClut != nullptr && image.pClut + image.ClutSize > end)) {
            __builtin_trap();  // a loaded file keeps every slot inside itself
        }
        const sSHAPE_DESCRIPTOR& d = *image.ShapeInfo;
        // Slot parity lets one file try both ways of setting: an untwiddled image in slot 3 gets
        // TEXFLAG_LINEAR alone, a twiddled one in slot 2 gets TEXFLAG_IN_PLACE alone.
        const std::uint32_t flags = (d.Twiddled() ? 0u : TEXFLAG_LINEAR) | (s % 2 == 0 ? TEXFLAG_IN_PLACE : 0u);
        EngineTextureMipMap texture;
        texture.Init(0);
        (void)texture.Set(
            d.Tag.GetPSM(), d.Width.Get(), d.Height.Get(), 0,
            std::span<std::uint8_t>(image.pTexture[0], image.TextureSize[0]), image.ClutInfo.Tag.GetPSM(),
            image.ClutInfo.Width.Get(), image.ClutInfo.Height.Get(),
            image.pClut != nullptr ? std::span<std::uint8_t>(image.pClut, image.ClutSize) : std::span<std::uint8_t>(),
            flags, 0, 1);
        texture.Release();
    }
    return 0;
}
