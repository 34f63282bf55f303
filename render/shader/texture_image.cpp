/*
 * Turns texel and palette bytes into the tiled form that GX samples, and keeps the record
 * describing it. Set fills in the format fields, takes or tiles the texels through Convert or
 * TakeBytes, works out the pitches and hands the palette to SetClut. With TEXFLAG_IN_PLACE the
 * record borrows the caller's buffer, otherwise it owns a copy; mem_alloced remembers which, and
 * releasing frees only owned memory. Init must come first, an allocator must be set before
 * anything is copied, and row-order input also needs the Scene's scratch memory.
 */
#include "render/shader/texture_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/os/os_report.h"
#include "render/shader/platform_trace.h"
#include "render/shader/scene.h"

namespace {

QV::Allocator::ITaggedAllocator* gTextureMem = nullptr;

// No image of the console is wider or taller than this; larger sizes come only from bad data.
constexpr std::uint64_t kMaxImageBytes = 64ull << 20;

// Asks for 32-byte alignment, which Set checks for at its end. A missing allocator and a failed
// request both end in OutOfTextureMemory, so callers use the result without testing it.
[[nodiscard]] std::uint8_t* AllocTextureMem(std::uint64_t size, const char* name) {
    if (gTextureMem == nullptr) {
        OutOfTextureMemory();
    }
    void* const block = gTextureMem->Alloc(static_cast<std::size_t>(size), name, 0, 32, 0);
    if (block == nullptr) {
        OutOfTextureMemory();
    }
    return static_cast<std::uint8_t*>(block);
}

// Does nothing for null or when no allocator is set, so blocks must be returned before the
// allocator is cleared.
void FreeTextureMem(void* block) {
    if (block != nullptr && gTextureMem != nullptr) {
        gTextureMem->Free(block, 0);
    }
}

// The smallest n with 2^n >= value: 17, 30 and 32 give 5, while 0 and 1 give 0. Callers pass
// 16-bit sizes, so n stops at 16 and the shift stays in range.
[[nodiscard]] std::uint8_t Log2Ceil(std::uint32_t value) {
    std::uint8_t n = 0;
    while ((1u << n) < value) {
        ++n;
    }
    return n;
}

// Includes the pending formats 0x13 and 0x14, which SetClut later turns into C8 and C4.
[[nodiscard]] bool IsPalettized(std::uint32_t psm) {
    switch (psm) {
        case 0x13:
        case 0x14:
        case 0x1B:
        case 0x2C:
        case 0x24:
        case TEXPSM_C4:
        case TEXPSM_C8:
        case TEXPSM_C14X2:
            return true;
        default:
            return false;
    }
}

[[nodiscard]] std::uint32_t ReadBe16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] << 8 | p[1]);
}

[[nodiscard]] std::uint32_t ReadBe32(const std::uint8_t* p) {
    // The casts come before the shifts, because a byte of 0x80 or more shifted by 24 as a signed
    // int would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Our own bad texture: magenta and black checks of 8 x 8 texels, in RGB5A3 and already tiled.
std::array<std::uint8_t, 32 * 32 * 2> MakeBadTexture() {
    std::array<std::uint8_t, 32 * 32 * 2> linear{};
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            // x / 8 + y / 8 changes parity at each check border. In RGB5A3 0xFC1F is opaque with
            // red and blue at 31 and green at 0, and 0x8000 is opaque black.
            const std::uint16_t texel = ((x / 8 + y / 8) % 2) == 0 ? 0xFC1F : 0x8000;
            linear[(y * 32 + x) * 2] = static_cast<std::uint8_t>(texel >> 8);
            linear[(y * 32 + x) * 2 + 1] = static_cast<std::uint8_t>(texel);
        }
    }
    std::array<std::uint8_t, 32 * 32 * 2> tiled{};
    TileTexels(TexelTiling::k16, linear.data(), 32, 32, tiled.data());
    return tiled;
}

}  // namespace

// Keeps the pointer without owning it. Blocks go back through whatever allocator is set when they
// are freed, so images must be released before it is changed.
void SetTextureImageAllocator(QV::Allocator::ITaggedAllocator* allocator) {
    gTextureMem = allocator;
}

QV::Allocator::ITaggedAllocator* TextureImageAllocator() {
    return gTextureMem;
}

void OutOfTextureMemory() {
    OSPanic(__FILE__, __LINE__, "EngineTextureMem(): out of memory!\n");
}

// Built on the first call and shared by each image that falls back to it. Images use it in place,
// so they must neither free it nor write to it.
std::span<std::uint8_t> EngineTextureMipMap::BadTexture() {
    static std::array<std::uint8_t, 32 * 32 * 2> texels = MakeBadTexture();
    return texels;
}

// Overwrites the pointers without freeing what they refer to, so it is meant for a new record or
// one already released.
void EngineTextureMipMap::Init(int level) {
    EngineTextureSentinel = kSentinel;
    PSM = uploadPSM = 0;
    p2w = p2h = 0;
    NoMipMapLevels = 0;
    lockflag = permanently_locked_invram = is_in_vram = is_palettized = is_compressed = false;
    mem_alloced = copy_texture_flag = generated_from_region = false;
    // Three bits are kept, so the -1 that Set passes for palette records is stored as 7.
    MipMapLevel = static_cast<std::uint8_t>(level & 7);
    pre_alloc_page_align = true;
    pst_alloc_page_align = false;
    texvram_units = 0;
    vram_address = 0;
    bind_state = 3;
    width = height = 0;
    MipMapChain = PalTexture = nullptr;
    memory_address = upload_gifdata = nullptr;
    region_togeneratefrom = nullptr;
    u_scale = v_scale = 1.0f;
    data_size = 0;
}

// Gives the bytes in one row of texels, before tiling. An unknown format is traced and gets 0. The
// result is cut to 16 bits: at 4 bytes per texel, 16383 texels (65532 bytes) is the widest row
// that fits.
void EngineTextureMipMap::CalculatePitch(std::uint16_t& pitch, std::uint16_t width, std::uint32_t psm) {
    std::uint32_t bytes = 0;
    switch (psm) {
        case 0:
        case 6:
            bytes = 4u * width;
            break;
        case 1:
            bytes = 3u * width;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 10:
            bytes = 2u * width;
            break;
        case 8:
        case 0x14:
            bytes = width / 2u;
            break;
        case 9:
        case 0x13:
        case 15:
            bytes = width;
            break;
        case 14:
            bytes = width / 4u;
            break;
        default:
            PlatformTrace("EngineTextureMipMap::CalculatePitch on unknown texture format\n");
            break;
    }
    pitch = static_cast<std::uint16_t>(bytes);
}

// Takes bytes that need no rearranging. The size is checked first, so a refusal changes nothing in
// the record; bytes past the needed size are ignored. When the buffer is borrowed mem_alloced
// stays false, and the caller must keep it alive as long as the image uses it.
bool EngineTextureMipMap::TakeBytes(std::span<std::uint8_t> src, std::uint64_t size, const char* name) {
    if (src.size() < size) {
        return false;
    }
    if (HasFlag(TEXFLAG_IN_PLACE)) {
        memory_address = src.data();
    } else {
        memory_address = AllocTextureMem(size, name);
        mem_alloced = true;
        std::memcpy(memory_address, src.data(), static_cast<std::size_t>(size));
    }
    data_size = static_cast<std::uint32_t>(size);
    return true;
}

bool EngineTextureMipMap::Convert(std::span<std::uint8_t> src, TexelTiling tiling, const char* name) {
    const std::uint64_t size = TiledSize(tiling, width, height);
    if (!HasFlag(TEXFLAG_LINEAR)) {
        return TakeBytes(src, size, name);  // already tiled
    }
    // Tiling in place needs the whole tiled size where the row-order image lies: an image whose sides
    // are not whole tiles grows.
    const std::uint64_t linear = LinearSize(tiling, width, height);
    if (src.size() < linear || (HasFlag(TEXFLAG_IN_PLACE) && src.size() < size)) {
        return false;
    }
    // Tiling moves bytes to places whose own texels may not have been read yet, so the source is
    // copied to scratch memory first. Without the copy, in-place tiling would overwrite its own
    // input.
    std::uint8_t* const block = Scene::TempAlloc(static_cast<std::uint32_t>(linear));
    if (block == nullptr) {
        OutOfTextureMemory();
    }
    std::memcpy(block, src.data(), static_cast<std::size_t>(linear));
    if (HasFlag(TEXFLAG_IN_PLACE)) {
        memory_address = src.data();
    } else {
        memory_address = AllocTextureMem(size, name);
        mem_alloced = true;
    }
    // Sides that are not whole tiles leave gaps no texel reaches. At 5 x 3 and 16 bits, 34 of the
    // 64 bytes would otherwise keep old contents.
    std::memset(memory_address, 0, static_cast<std::size_t>(size));
    TileTexels(tiling, block, width, height, memory_address);
    flags = static_cast<std::uint16_t>(flags | (TEXFLAG_TILED >> 16));
    data_size = static_cast<std::uint32_t>(size);
    return true;
}

// Returns false when the texels or the palette do not fit the stated sizes. An earlier image must
// be released first, because the fields below are overwritten without freeing anything. An empty
// texture span is accepted and sets up a record without texels.
bool EngineTextureMipMap::Set(std::uint32_t nPSM, std::uint16_t w, std::uint16_t h, std::uint16_t,
                              std::span<std::uint8_t> texture, std::uint32_t clut_psm, std::uint16_t cw,
                              std::uint16_t ch, std::span<std::uint8_t> clut, std::uint32_t pFlags, std::uint32_t,
                              std::uint32_t) {
    if ((pFlags & TEXFLAG_32BIT_CLUT) != 0) {
        PlatformTrace("EngineTextureMipMap::Set ... 32BIT CLUT detected - not supported ...  \n");
        // The new call passes only TEXFLAG_IN_PLACE, so it cannot come back here, and the caller's
        // texels and palette are not touched.
        return Set(TEXPSM_RGB5A3, kBadTextureSize, kBadTextureSize, 0, BadTexture(), 0, 0, 0, {}, TEXFLAG_IN_PLACE, 0,
                   0);
    }
    PSM = uploadPSM = static_cast<std::uint8_t>(nPSM == TEXPSM_RGBA8_ALT ? TEXPSM_RGBA8 : nPSM);
    // Keeps bits 16 to 27 of the caller's flags, moved down. This must come before Convert and
    // TakeBytes, which choose between copying and borrowing by them.
    flags = static_cast<std::uint16_t>((pFlags >> 16) & 0xFFF);
    width = uploadwidth = w;
    height = uploadheight = h;
    p2w = Log2Ceil(w);
    p2h = Log2Ceil(h);
    is_in_vram = false;
    // A movie picture's planes are sampled at their own sizes (the chroma planes without any texture
    // matrix), so the luma plane takes no power-of-two scale either, or it would show zoomed over them.
    nonpwr2texture = PSM != TEXPSM_YUV && ((1u << p2w) != w || (1u << p2h) != h);
    u_scale = nonpwr2texture ? static_cast<float>(w) / static_cast<float>(1u << p2w) : 1.0f;
    v_scale = nonpwr2texture ? static_cast<float>(h) / static_cast<float>(1u << p2h) : 1.0f;
    has_alpha = false;
    no_palettes = 0;
    // The count may be 0 when it comes from the flags; the palette block below is then skipped.
    max_palettes = (pFlags & TEXFLAG_MULTI_PALETTE) != 0 ? static_cast<std::uint8_t>(pFlags & 0xFF) : 1;
    // The length test comes first, since an empty span has no two bytes to read.
    is_compressed = texture.size() >= 2 && ReadBe16(texture.data()) == kCompressedMarker;
    NoMipMapLevels = 1;
    is_palettized = IsPalettized(PSM);
    memory_address = nullptr;
    mem_alloced = false;
    data_size = 0;

    if (!texture.empty()) {
        bool taken = true;
        const std::uint64_t texels = static_cast<std::uint64_t>(w) * h;
        // Allows for the widest format, 4 bytes per texel: 4096 x 4096 gives exactly 64 MiB and
        // passes. The product is held in 64 bits, so two 16-bit sides cannot overflow it.
        if (texels == 0 || texels * 4 > kMaxImageBytes) {
            taken = false;
        } else if (is_compressed) {
            // The marker alone does not make a compressed image: its stated size must lie in the data.
            taken = texture.size() >= 8;
            if (taken) {
                // The size is the upper 20 bits of the big-endian word at offset 4, rounded up to
                // a multiple of 64. A stated size of 0 is refused, as is one larger than the data.
                const std::uint64_t size = ((ReadBe32(texture.data() + 4) >> 12) + 63ull) & ~63ull;
                taken = size != 0 && TakeBytes(texture, size, "ShaderCore::EngineTextureMipMap::Convert_IDEC_16");
            }
            PSM = TEXPSM_RGB565;
        } else {
            switch (PSM) {
                case 0:
                case 6:
                    taken = Convert(texture, TexelTiling::k32, "ShaderCore::EngineTextureMipMap::Convert_32_32");
                    break;
                case 2:
                case 3:
                case 4:
                case 5:
                case 10:
                    taken = Convert(texture, TexelTiling::k16, "ShaderCore::EngineTextureMipMap::Convert_16_16");
                    break;
                case 1:
                case 9:
                case 0x13:
                case 0x27:
                    taken = Convert(texture, TexelTiling::k8, "ShaderCore::EngineTextureMipMap::Convert_8_8");
                    break;
                case 8:
                case 0x14:
                    taken = Convert(texture, TexelTiling::k4, "ShaderCore::EngineTextureMipMap::Convert_4_4");
                    break;
                case TEXPSM_CMPR:
                    // Half a byte per texel, counted from the stated width and height and rounded
                    // down: 5 x 3 needs 7 bytes.
                    taken = TakeBytes(texture, texels / 2, "ShaderCore::EngineTextureMipMap::Convert_DXT1");
                    break;
                case TEXPSM_YUV:
                    taken = TakeBytes(texture, texels + texels / 2, "ShaderCore::EngineTextureMipMap::Convert_YUV");
                    break;
                // A format with no conversion still succeeds, but it takes no texels and
                // memory_address stays null.
                default:
                    break;
            }
        }
        if (!taken) {
            PlatformTrace(
                "EngineTextureMipMap::Set - texel data of %u bytes does not hold a %u x %u image of format %u\n",
                static_cast<unsigned>(texture.size()), w, h, nPSM);
            ReleaseTextureData();
            // The release nulls the pointer only when the memory was owned, so it is cleared here
            // for each kind of failure.
            memory_address = nullptr;
            return false;
        }
    }
    CalculatePitch(pitch, width, PSM);
    CalculatePitch(uploadpitch, uploadwidth, uploadPSM);

    if (!clut.empty() && is_palettized && max_palettes != 0) {
        // One block holds the whole array, so the records are built in place here; ReleasePalettes
        // has to destroy them one by one and then free the block once.
        void* const block =
            AllocTextureMem(sizeof(EngineTextureMipMap) * max_palettes, "ShaderCore::EngineTextureMipMap::Set");
        PalTexture = static_cast<EngineTextureMipMap*>(block);
        for (std::uint32_t i = 0; i < max_palettes; ++i) {
            new (&PalTexture[i]) EngineTextureMipMap();
            PalTexture[i].Init(-1);
        }
        if (!SetClut(PalTexture[0], clut, cw, ch, clut_psm, pFlags)) {
            // The texels were already taken at this point, so a bad palette gives them back
            // together with the palette records.
            ReleaseTextureData();
            return false;
        }
        no_palettes = 1;
    }
    // Only warns. Owned blocks are requested at 32 bytes, so this is mainly about buffers used in
    // place; a null pointer passes.
    if ((reinterpret_cast<std::uintptr_t>(memory_address) & 31u) != 0) {
        PlatformTrace("WARNING!!! source data is not aligned @ %X (is palette - %d)\n",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(memory_address)), is_palettized ? 1 : 0);
    }
    return true;
}

// Writes the palette into tex, while this is the image that uses it: the alpha conversion depends
// on the image's own flags, and it is the image's PSM that settles. Copying or borrowing depends
// on clutFlags instead.
bool EngineTextureMipMap::SetClut(EngineTextureMipMap& tex, std::span<std::uint8_t> clut, std::uint16_t w,
                                  std::uint16_t h, std::uint32_t psm, std::uint32_t clutFlags) {
    if (psm < 3 || psm > 6) {
        PlatformTrace("EngineTextureMipMap::SetClut ... Warning unknown CLUT PSM ... (setting to GX_TL_RGB565) \n");
        psm = TEXPSM_RGB565;
    }
    tex.PSM = tex.uploadPSM = static_cast<std::uint8_t>(psm);
    // Format 6 takes two 16-bit units per entry, so a 16 x 1 palette needs 64 bytes instead of 32.
    const std::uint64_t entries = static_cast<std::uint64_t>(w) * h * (psm == 6 ? 2 : 1);
    tex.width = tex.uploadwidth = w;
    tex.height = tex.uploadheight = h;
    tex.flags = static_cast<std::uint16_t>((clutFlags >> 16) & 0xFFF);
    CalculatePitch(tex.pitch, w, psm);

    const std::uint64_t bytes = entries * 2;
    if (clut.empty()) {
        if ((clutFlags & TEXFLAG_32BIT_CLUT) == 0 || bytes == 0) {
            // Returns before the image's pending format settles, so 0x13 or 0x14 stays until a
            // palette with entries arrives.
            return true;  // the palette stays empty
        }
        tex.memory_address = AllocTextureMem(bytes, "ShaderCore::EngineTextureMipMap::SetClut");
        tex.mem_alloced = true;
        std::memset(tex.memory_address, 0, static_cast<std::size_t>(bytes));
    } else if (clut.size() < bytes || bytes == 0) {
        PlatformTrace("EngineTextureMipMap::SetClut - %u palette bytes do not hold %u x %u entries\n",
                      static_cast<unsigned>(clut.size()), w, h);
        return false;
    } else if ((clutFlags & TEXFLAG_IN_PLACE) != 0) {
        tex.memory_address = clut.data();
    } else {
        tex.memory_address = AllocTextureMem(bytes, "ShaderCore::EngineTextureMipMap::SetClut");
        tex.mem_alloced = true;
        std::memcpy(tex.memory_address, clut.data(), static_cast<std::size_t>(bytes));
    }
    tex.data_size = static_cast<std::uint32_t>(bytes);

    // Rewrites each entry as IA8, with the computed value in the first byte and 0xFF in the
    // second. This happens where the entries lie, so a palette used in place is changed in the
    // caller's buffer.
    if (HasFlag(TEXFLAG_CLUT_ALPHA)) {
        for (std::uint64_t i = 0; i < entries; ++i) {
            std::uint8_t* const entry = tex.memory_address + 2 * i;
            const std::uint32_t e = ReadBe16(entry);
            std::uint32_t v = 0;
            if (tex.PSM == TEXPSM_IA8) {
                // Stretches 0 to 128 over 0 to 255: 128 gives 255 and 64 gives 127.
                v = (e & 0xFF) * 255 / 128;
            } else if ((e & 0x8000) != 0) {
                v = (e & 0x1F) * 16;
            } else {
                v = (e & 0x0F) * 32;
            }
            // The limit is needed before the cast: 31 x 16 = 496 would otherwise wrap to 240
            // instead of stopping at 255.
            entry[0] = static_cast<std::uint8_t>(std::min(v, 255u));
            entry[1] = 0xFF;
        }
        // Set only after the loop, because the loop picks its formula by tex.PSM and would change
        // formula after the first entry.
        tex.PSM = tex.uploadPSM = TEXPSM_IA8;
    } else if (PSM == TEXPSM_C8_PENDING) {
        PSM = TEXPSM_C8;
    } else if (PSM == TEXPSM_C4_PENDING) {
        PSM = TEXPSM_C4;
    }
    return true;
}

void EngineTextureMipMap::ReleasePalettes() {
    if (PalTexture == nullptr) {
        return;
    }
    // Every palette record is emptied, not only the first: a multi-palette texture may own several.
    for (std::uint32_t i = 0; i < max_palettes; ++i) {
        PalTexture[i].~EngineTextureMipMap();
    }
    FreeTextureMem(PalTexture);
    PalTexture = nullptr;
}

// Can be called again without harm, since the pointers and mem_alloced are cleared on the way. A
// borrowed memory_address is left as it is, because the buffer belongs to the caller.
void EngineTextureMipMap::ReleaseTextureData() {
    ReleasePalettes();
    if (mem_alloced) {
        FreeTextureMem(memory_address);
        memory_address = nullptr;
        mem_alloced = false;
        data_size = 0;
    }
}

void EngineTextureMipMap::Release() {
    ReleaseTextureData();
    // IsValid fails from here on, and Init is what puts the sentinel back before the record is
    // used again.
    EngineTextureSentinel = 0;
}
