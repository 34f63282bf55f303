// One texture image as the graphics processor reads it: storage mode, size, texels already in the
// console's tiled layout, palettes and the next smaller mip level. Textures, mip levels and palettes
// are all such records.
#pragma once
#include <cstdint>
#include <span>

#include "foundation/memory/allocator.h"
#include "render/shader/texture_image_tiling.h"

// Flag word of EngineTextureMipMap::Set; bits 16 to 27 are kept in the record's flags.
enum : std::uint32_t {
    TEXFLAG_CLUT_ALPHA = 0x00010000,
    TEXFLAG_MULTI_PALETTE = 0x00020000,
    TEXFLAG_IN_PLACE = 0x00040000,
    TEXFLAG_LINEAR = 0x00080000,
    TEXFLAG_32BIT_CLUT = 0x00200000,
    TEXFLAG_PERMANENT = 0x00800000,
    TEXFLAG_TILED = 0x02000000,
    TEXFLAG_REGISTER_ONLY = 0x04000000,
    TEXFLAG_MATCH_CONTEXT = 0x08000000,
};

// Pixel storage modes with a name of their own.
enum : std::uint32_t {
    TEXPSM_RGBA32 = 0,
    TEXPSM_I8 = 1,
    TEXPSM_IA4 = 2,
    TEXPSM_IA8 = 3,
    TEXPSM_RGB565 = 4,
    TEXPSM_RGB5A3 = 5,
    TEXPSM_RGBA8 = 6,
    TEXPSM_RGBA8_ALT = 7,  // stored as 6
    TEXPSM_C4 = 8,
    TEXPSM_C8 = 9,
    TEXPSM_C14X2 = 10,
    TEXPSM_CMPR = 14,
    TEXPSM_YUV = 15,
    TEXPSM_C8_PENDING = 0x13,  // becomes 9 once a palette is set
    TEXPSM_C4_PENDING = 0x14,  // becomes 8 once a palette is set
    TEXPSM_A8 = 0x27,
};

struct S_RECT {
    std::int16_t x, y, width, height;
};

struct RenderRegion;

// Memory of every texture image: the texture manager's management allocator.
void SetTextureImageAllocator(QV::Allocator::ITaggedAllocator* allocator);
[[nodiscard]] QV::Allocator::ITaggedAllocator* TextureImageAllocator();
// Reports exhausted texture memory and stops the program.
[[noreturn]] void OutOfTextureMemory();

class EngineTextureMipMap {
public:
    static constexpr std::uint32_t kSentinel = 0x45544558;  // "ETEX"
    static constexpr std::uint32_t kCompressedMarker = 0x4D47;
    static constexpr std::uint16_t kBadTextureSize = 32;

    EngineTextureMipMap() = default;
    EngineTextureMipMap(const EngineTextureMipMap&) = delete;
    EngineTextureMipMap& operator=(const EngineTextureMipMap&) = delete;
    ~EngineTextureMipMap() { Release(); }

    void Init(int level);
    // Gives the record its image. texture and clut are the caller's bytes with their sizes (an empty
    // span: none); pitch, level and levels are not read. False (nothing kept) when the bytes are too
    // few for what the storage mode and flags take from them, or when the image is empty or too large.
    bool Set(std::uint32_t nPSM, std::uint16_t width, std::uint16_t height, std::uint16_t pitch,
             std::span<std::uint8_t> texture, std::uint32_t clut_psm, std::uint16_t cw, std::uint16_t ch,
             std::span<std::uint8_t> clut, std::uint32_t pFlags, std::uint32_t level, std::uint32_t levels);
    // Fills palette record tex with a w x h palette. False when clut holds fewer entries than that.
    bool SetClut(EngineTextureMipMap& tex, std::span<std::uint8_t> clut, std::uint16_t w, std::uint16_t h,
                 std::uint32_t psm, std::uint32_t flags);
    static void CalculatePitch(std::uint16_t& pitch, std::uint16_t width, std::uint32_t psm);

    void ReleaseTextureData();
    void Release();

    // The manager's bad texture: 32 x 32 RGB5A3 texels, already tiled.
    [[nodiscard]] static std::span<std::uint8_t> BadTexture();

    [[nodiscard]] bool IsValid() const { return EngineTextureSentinel == kSentinel; }
    [[nodiscard]] EngineTextureMipMap* Palette(std::uint32_t index) {
        return PalTexture != nullptr && index < max_palettes ? &PalTexture[index] : nullptr;
    }
    // Bytes of texel data held at memory_address (palette entries for a palette record).
    [[nodiscard]] std::uint32_t DataSize() const { return data_size; }

    std::uint32_t EngineTextureSentinel = 0;
    EngineTextureMipMap* MipMapChain = nullptr;
    EngineTextureMipMap* PalTexture = nullptr;
    std::uint8_t uploadPSM = 0;
    std::uint8_t PSM = 0;
    std::uint8_t p2w = 0;
    std::uint8_t p2h = 0;
    std::uint8_t MipMapLevel = 0;
    std::uint8_t NoMipMapLevels = 0;
    bool lockflag = false;
    bool permanently_locked_invram = false;
    bool is_in_vram = false;
    bool is_palettized = false;
    bool is_compressed = false;
    bool nonpwr2texture = false;
    bool has_alpha = false;
    bool generated_from_region = false;
    std::uint8_t dwidth = 0;
    bool copy_texture_flag = false;
    std::uint16_t bind_flags = 0;  // bit 0: depth image
    bool mem_alloced = false;
    std::uint16_t flags = 0;  // bits 16 to 27 of the flag word given to Set
    std::uint8_t no_palettes = 0;
    std::uint8_t max_palettes = 0;
    std::uint16_t vram_address = 0;
    std::uint8_t bind_state = 0;  // 3 ordinary image, 0 render target not yet bound, 1 bound
    bool pre_alloc_page_align = false;
    bool pst_alloc_page_align = false;
    std::uint16_t texvram_units = 0;
    std::uint16_t pitch = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t uploadwidth = 0;
    std::uint16_t uploadheight = 0;
    std::uint16_t uploadpitch = 0;
    std::uint16_t dummy = 0;
    float u_scale = 1.0f;
    float v_scale = 1.0f;
    S_RECT region_rect{};
    std::uint8_t* memory_address = nullptr;
    std::uint8_t* upload_gifdata = nullptr;
    RenderRegion* region_togeneratefrom = nullptr;

private:
    [[nodiscard]] bool HasFlag(std::uint32_t flag) const { return (flags & (flag >> 16)) != 0; }
    [[nodiscard]] bool Convert(std::span<std::uint8_t> src, TexelTiling tiling, const char* name);
    [[nodiscard]] bool TakeBytes(std::span<std::uint8_t> src, std::uint64_t size, const char* name);
    void ReleasePalettes();

    std::uint32_t data_size = 0;
};
