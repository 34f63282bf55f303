// The textures of a material's passes as GPU state: render-target textures copied out of their regions,
// texture objects with their filters and levels of detail, palettes (a 32-bit palette as two), and the
// movie image's three planes.
#include <algorithm>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/os/os_report.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/render_region.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"

namespace scene_texture_state {
namespace {

using namespace SceneState;
using namespace RegionFlags;

// These bits are tested in a texture's bind_flags: the first selects the depth format and the
// depth copy buffer, the second makes the copy clear the frame buffer afterwards, and the third
// sends a whole-region texture to BindAASurface.
constexpr std::uint16_t kBindDepth = 0x1;
constexpr std::uint16_t kBindClear = 0x10;
constexpr std::uint16_t kBindAASurface = 0x20;

// Storage modes as GX texel formats.
[[nodiscard]] std::uint32_t TexFormat(std::uint32_t psm) {
    switch (psm) {
        case TEXPSM_RGBA32:
        case TEXPSM_RGBA8:
            return GX_TF_RGBA8;
        case TEXPSM_C8_PENDING:
            return GX_TF_C8;
        case TEXPSM_C4_PENDING:
            return GX_TF_C4;
        case TEXPSM_A8:
            return GX_TF_I8;
        default:
            // Any other storage mode goes through unchanged, so it must already carry the number
            // of a GX texel format.
            return psm;
    }
}

// Returns null only when the texture has no palettes at all. The material's index counts only for
// multi-palette textures, and one out of range falls back to palette 0: with four palettes, a
// pal_index of 5 gives the first.
[[nodiscard]] const EngineTextureMipMap* PaletteOf(const EngineTexture& t, const EngineMaterialTextureDescriptor& d) {
    const std::uint32_t index = (t.flags & (TEXFLAG_MULTI_PALETTE >> 16)) != 0 ? d.pal_index : 0;
    if (t.PalTexture == nullptr) {
        return nullptr;
    }
    return index < t.max_palettes ? &t.PalTexture[index] : &t.PalTexture[0];
}

// Must run after GXInitTexObj or GXInitTexObjCI, which put their own default filters into the
// object, and before the object is loaded.
void Lod(GXTexObj& obj, const EngineTexture& t, const EngineMaterialTextureDescriptor& d) {
    GXTexFilter min = GX_NEAR, mag = GX_NEAR;
    GXAnisotropy aniso = GX_ANISO_1;
    Scene::GetGXFiltersFromTextureMode(&d, min, mag, aniso);
    // The level of detail is a zero-based index: five levels give a maximum of 4, while a count of
    // 0 or 1 gives 0.
    const float maxLod = static_cast<float>(std::max<int>(t.NoMipMapLevels, 1) - 1);
    GXInitTexObjLOD(&obj, min, mag, 0.0f, maxLod, EngineMaterialManager::GlobalMipmapBias + d.mipmapbias, true, true,
                    aniso);
}

// The untextured program: twice the rasterised colour, the rasterised alpha.
void Untextured() {
    GXSetNumTevStages(1);
    GXSetTevDirect(0);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // A TEV stage yields d plus a blend of a and b by c, so zeros in the first three leave d
    // alone. The scale of 2 makes a vertex value of 128 full brightness: 256, clamped to 255.
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetNumTexGens(0);
    // The stage reads no constant. These are the same selections that ProcessTextureState restores
    // after a movie frame, so stage 0 is left alike on both paths.
    GXSetTevKColorSel(0, GX_TEV_KCSEL_1_4);
    GXSetTevKAlphaSel(0, GX_TEV_KASEL_1);
    LastMaterial_ShaderType = 0;
}

// Common start of each stage in Yuv. Swap table 0 serves both the rasterised and the texture
// input, so Yuv must keep that table in plain red, green, blue, alpha order.
void Stage(std::uint32_t stage, std::uint32_t coord, std::uint32_t map, std::uint32_t channel) {
    GXSetTevDirect(stage);
    GXSetTevOrder(stage, coord, map, channel);
    SendSwapMode(stage, 0, 0);
}

// A movie frame: planes Y, U and V of 8-bit samples, U and V at half size; the program turns them into
// RGB.
void Yuv(const EngineTexture& t, const EngineMaterialTextureDescriptor& d) {
    const std::uint32_t w = t.width, h = t.height;
    // The planes follow each other without padding. At 640 x 480, Y takes 307200 bytes, U starts
    // there and takes 76800, and V starts at 384000.
    const std::uint8_t* const planes[3] = {t.memory_address, t.memory_address + w * h,
                                           t.memory_address + w * h + (w / 2) * (h / 2)};
    for (std::uint32_t map = 0; map < 3; ++map) {
        const std::uint32_t div = map == 0 ? 1 : 2;
        GXTexObj obj{};
        // The I8 format repeats its sample in the colour channels and in alpha. The stages below
        // depend on this, since they read each plane as TEXC and as TEXA in the same stage.
        GXInitTexObj(&obj, planes[map], static_cast<std::uint16_t>(w / div), static_cast<std::uint16_t>(h / div),
                     GX_TF_I8, GX_CLAMP, GX_CLAMP, false);
        GXTexFilter min = GX_NEAR, mag = GX_NEAR;
        GXAnisotropy aniso = GX_ANISO_1;
        Scene::GetGXFiltersFromTextureMode(&d, min, mag, aniso);
        // Only the two filters are taken from the material. Each plane has a single level, so the
        // range and bias stay 0 and the anisotropy just fetched is dropped.
        GXInitTexObjLOD(&obj, min, mag, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
        GXLoadTexObj(&obj, map);
    }
    GXSetNumTexGens(2);
    // Y is sampled through texture matrix 6, U and V through the identity. Yuv does not load
    // matrix 6, so it must hold the wanted transform before anything is drawn.
    SendTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6);
    SendTexGen(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    // Red and blue are held at half size because stage 1 doubles them; green, kept in alpha, is at
    // full size. A neutral V of 128 gives red 2 x (-90 + 128 x 179 / 255), about 0, and U and V
    // both at 128 give green 135 - 44 - 91, also about 0, so grey stays grey.
    GXSetTevColorS10(GX_TEVREG1, GXColorS10{-90, 0, -114, 135});
    // The colour part of K0 carries U's share of blue and that of K1 carries V's share of red.
    // Their alphas, 88 and 182, are the amounts of U and V taken away from green.
    GXSetTevKColor(0, GXColor{0, 0, 226, 88});
    GXSetTevKColor(1, GXColor{179, 0, 0, 182});
    GXSetTevKColor(2, GXColor{255, 0, 255, 128});
    GXSetTevSwapModeTable(0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetNumTevStages(5);
    // Stage 4 reads the rasterised vertex colour, which needs one colour channel running.
    GXSetNumChans(1);

    // 0: register 1 plus U times K0 (colour), register 1's alpha less U times K0's alpha.
    Stage(0, 1, 1, GX_COLOR_NULL);
    GXSetTevKColorSel(0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(0, GX_TEV_KASEL_K0_A);
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_C1);
    // Clamping stays off in stages 0 and 1 because the partial sums go below zero: with U at 0,
    // blue is -114 here and -228 after stage 1. The running value is passed on through input d,
    // the one TEV input that keeps the sign; a, b and c take only 8 bits.
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, false, GX_TEVPREV);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_A1);
    // Subtraction takes the blend away from d, so this is 135 less U times 88 / 255.
    GXSetTevAlphaOp(0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, false, GX_TEVPREV);
    // 1: twice (previous plus V times K1); alpha less V times K1's alpha.
    Stage(1, 1, 2, GX_COLOR_NULL);
    GXSetTevKColorSel(1, GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel(1, GX_TEV_KASEL_K1_A);
    GXSetTevColorIn(1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV);
    GXSetTevColorOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, false, GX_TEVPREV);
    GXSetTevAlphaIn(1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_APREV);
    GXSetTevAlphaOp(1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, false, GX_TEVPREV);
    // 2: Y added to both.
    Stage(2, 0, 0, GX_COLOR_NULL);
    GXSetTevColorIn(2, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
    // With Y added the result is a real colour, so it is clamped to 0..255 here. Stage 3 needs
    // that, as it reads both results through the 8-bit inputs a and b.
    GXSetTevColorOp(2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevAlphaIn(2, GX_CA_TEXA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    // 3: green was built in the alpha: K2 keeps red and blue and takes green from the alpha.
    Stage(3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevKColorSel(3, GX_TEV_KCSEL_K2);
    // K2 is the blend factor per channel: 255 in red and blue picks b, the previous colour, and 0
    // in green picks a, the previous alpha spread over the channels.
    GXSetTevColorIn(3, GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevColorOp(3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    // Alpha has handed over its green and can be dropped; stage 4 takes the final alpha from the
    // vertex.
    GXSetTevAlphaIn(3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
    GXSetTevAlphaOp(3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    // 4: modulated by the vertex colour.
    Stage(4, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(4, GX_CC_ZERO, GX_CC_CPREV, GX_CC_RASC, GX_CC_ZERO);
    // The product is doubled, so a vertex colour of 128 leaves the picture about as it was: 200
    // becomes roughly 100 and then 200 again.
    GXSetTevColorOp(4, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
    GXSetTevAlphaIn(4, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevAlphaOp(4, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    // Tells the next ProcessTextureState call without a movie that stage 0 still selects K0 and
    // must be put back.
    LastPrim_Type = PT_YUV;
    LastMaterial_ShaderType = 0;
}

[[noreturn]] void TooSmall() {
    PlatformTrace("Scene::ProcessTextureBindingsState - TextureCopyBuffer is too small for generated texture...\n");
    OSPanic(__FILE__, __LINE__, "generated texture does not fit the copy buffer\n");
}

// The depth format of a depth binding; a sub-rectangle reads the upload mode, a whole region the mode.
[[nodiscard]] std::uint32_t DepthFormat(std::uint32_t psm, bool whole) {
    switch (psm) {
        case 4:
            return GX_TF_Z16;
        case 6:
        case 7:
            return GX_TF_Z24X8;
        case 9:
            return GX_TF_Z8;
        case 3:
        case 5:
            // Modes 3 and 5 are accepted only for a sub-rectangle; with a whole region they leave
            // the switch and reach the panic.
            if (!whole) {
                return GX_TF_Z16;
            }
            break;
        case GX_TF_Z8:
        case GX_TF_Z16:
        case GX_TF_Z24X8:
            // A whole region's texture may already carry a GX depth format, which is returned as
            // it is. For a sub-rectangle the same values end in the panic.
            if (whole) {
                return psm;
            }
            break;
        default:
            break;
    }
    OSPanic(__FILE__, __LINE__, "Scene::ProcessTextureBindingsState - depth binding of storage mode %u\n", psm);
}

void Copy(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint16_t dw, std::uint16_t dh,
          std::uint32_t format, bool halve, void* destination, bool clear) {
    // GX takes only even source origins, so an odd one moves back by a pixel: x = 13 becomes 12.
    // The size is passed on as given.
    GXSetTexCopySrc(static_cast<std::uint16_t>(x & ~1u), static_cast<std::uint16_t>(y & ~1u),
                    static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    // With halve set, GX averages each 2 x 2 group of pixels into one texel while copying.
    GXSetTexCopyDst(dw, dh, format, halve);
    GXCopyTex(destination, clear);
}

// A render-target texture made from its region's anti-aliased surface, one tile at a time.
void BindAASurface(EngineTexture& t, const RenderRegion& r, bool depth, std::uint32_t format) {
    // These formats all store 64 bytes for each block of 4 x 4 texels, and the quadrant offset
    // below is right only for that size.
    if (format != TEXPSM_RGBA8 && format != TEXPSM_RGBA8_ALT && format != GX_TF_Z24X8) {
        OSPanic(__FILE__, __LINE__, "Scene::ProcessTextureBindingsState - anti-aliased copy of format %u\n", format);
    }
    const bool aa2 = (r.m_dFlags & RR_FLAG_AA2) != 0;
    const bool lastTile = Scene::g_tile == Scene::gNumTiles - 1;
    std::uint8_t* destination = nullptr;
    // With two samples the last tile goes to the shared copy buffer and the earlier ones to the
    // region's own surface. In the other modes every tile goes to that surface, and without one
    // nothing is copied.
    if (aa2 && lastTile) {
        destination = depth ? Scene::ZTextureCopyBuffer : Scene::TextureCopyBuffer;
    } else if (r.pSurfaceInfoMSAA != nullptr) {
        destination = static_cast<std::uint8_t*>(depth ? r.pSurfaceInfoMSAA->m_pZBufferMem
                                                       : r.pSurfaceInfoMSAA->m_pColourBufferMem);
    }
    if (destination != nullptr) {
        std::uint32_t offset = 0;
        if ((r.m_dFlags & RR_FLAG_AA4) != 0) {
            // The tile's quadrant of a 2 x 2 layout, counted in 4 x 4 texel blocks.
            const auto t4 = static_cast<std::uint32_t>(Scene::g_tile);
            // For a 640 x 448 surface, tile 1 starts 320 x 16 = 5120 bytes in, which is 80 blocks
            // of 64 bytes. Tile 2 starts 224 x 640 x 4 = 573440 bytes in, which is 56 full rows of
            // blocks, and tile 3 at the sum of both.
            offset = static_cast<std::uint32_t>(r.Width / 2) * (t4 & 1u) * 16 +
                     static_cast<std::uint32_t>(r.Height / 2) * (t4 >> 1) * static_cast<std::uint32_t>(r.Width) * 4;
        }
        if (depth) {
            // The clear that goes with the copy obeys the update switches. With colour and alpha
            // off, a depth copy leaves the drawn colours in place, and the cached frame mask is
            // changed to match.
            GXSetColorUpdate(false);
            GXSetAlphaUpdate(false);
            LastPrim_FrameMask = 0xFFFFFFFFu;
        } else {
            GXSetColorUpdate(true);
            GXSetAlphaUpdate(true);
            LastPrim_FrameMask = 0;
        }
        LastMaterial_ZMode.func = GX_ALWAYS;
        // Only the comparison changes; the other two settings are sent again from the cached mode,
        // whose func was updated first so that cache and hardware agree.
        GXSetZMode(LastMaterial_ZMode.compare != 0, GX_ALWAYS, LastMaterial_ZMode.update != 0);
        // Two-sample tiles are copied at full size; the others are halved to fit their quadrant.
        const bool halve = !aa2;
        const auto w = static_cast<std::uint32_t>(r.Width), h = static_cast<std::uint32_t>(r.Height);
        // The destination is the whole surface, so that each halved tile lands in its quadrant with the
        // surface's own row length.
        Copy(static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), w, h, static_cast<std::uint16_t>(w),
             static_cast<std::uint16_t>(h), format == TEXPSM_RGBA8_ALT ? GX_TF_RGBA8 : format, halve,
             destination + offset, true);
    }
    // Until the last tile the state stays at 1 or 2, so ProcessTextureBindingsState brings the
    // texture back here for every tile.
    if (lastTile) {
        t.bind_state = 3;
    }
}

}  // namespace
}  // namespace scene_texture_state

// True for an indexed texture whose selected palette is RGBA8. ProcessTextureState gives such a
// texture two texture maps and two palette slots instead of one.
bool Scene::Uses32BitClut(const EngineMaterialTextureDescriptor& d) {
    const EngineTexture* const t = EngineTextureManager::Find(d.tex_handle);
    if (t == nullptr || (t->PSM != TEXPSM_C4 && t->PSM != TEXPSM_C8)) {
        return false;
    }
    const EngineTextureMipMap* const palette = scene_texture_state::PaletteOf(*t, d);
    return palette != nullptr && palette->PSM == TEXPSM_RGBA8;
}

// The descriptor must not be null. All three outputs are set on every path, and a handle that
// finds no texture counts as not palettised.
void Scene::GetGXFiltersFromTextureMode(const EngineMaterialTextureDescriptor* d, GXTexFilter& minfilter,
                                        GXTexFilter& maxfilter, GXAnisotropy& max_aniso) {
    const EngineTexture* const t = EngineTextureManager::Find(d->tex_handle);
    const bool palettized = t != nullptr && t->is_palettized;
    max_aniso = GX_ANISO_1;
    switch (d->texture_mode) {
        case 1:
            minfilter = GX_LINEAR;
            maxfilter = GX_LINEAR;
            break;
        case 2:
            minfilter = GX_NEAR_MIP_NEAR;
            maxfilter = GX_NEAR;
            break;
        case 3:
            // GX cannot blend between the mipmap levels of a colour-index texture, so palettised
            // textures use the nearest level instead.
            minfilter = palettized ? GX_NEAR_MIP_NEAR : GX_NEAR_MIP_LIN;
            maxfilter = GX_LINEAR;
            break;
        case 4:
            minfilter = GX_LIN_MIP_NEAR;
            maxfilter = GX_LINEAR;
            break;
        case 5:
        case 6:
        case 7:
            minfilter = palettized ? GX_LIN_MIP_NEAR : GX_LIN_MIP_LIN;
            maxfilter = GX_LINEAR;
            // Mode 6 gives 2 and mode 7 gives 4; mode 5 and palettised textures stay at 1.
            if (!palettized && d->texture_mode != 5) {
                max_aniso = d->texture_mode == 6 ? GX_ANISO_2 : GX_ANISO_4;
            }
            break;
        default:
            minfilter = GX_NEAR;
            maxfilter = GX_NEAR;
            break;
    }
}

// Fills memory_address for textures made from a region, so it has to run before
// ProcessTextureState, which draws untextured when that address is null.
void Scene::ProcessTextureBindingsState(std::uint8_t mask, const EngineMaterialTextureDescriptor* list) {
    using namespace SceneState;
    using namespace scene_texture_state;
    // The loop runs up to the highest set bit and does not skip clear bits below it: a mask of 5
    // visits passes 0, 1 and 2.
    for (std::uint32_t i = 0; i < EngineMaterial::kPasses && (mask >> i) != 0; ++i) {
        EngineTexture* const t = EngineTextureManager::FindMutable(list[i].tex_handle);
        if (t == nullptr || (t->bind_state != 1 && t->bind_state != 2) || t->region_togeneratefrom == nullptr) {
            continue;
        }
        const RenderRegion& r = *t->region_togeneratefrom;
        SetRegion(&r);
        // A permanently locked texture stands for its whole region; the others take only
        // region_rect, and only if they are marked as generated from the region.
        const bool whole = t->permanently_locked_invram;
        if (!whole && !t->generated_from_region) {
            continue;
        }
        const bool depth = (t->bind_flags & kBindDepth) != 0;
        const bool overlay = (r.m_dFlags & RR_FLAG_OVERLAY) != 0;
        if (whole && (t->bind_flags & kBindAASurface) != 0) {
            BindAASurface(*t, r, depth, depth ? DepthFormat(t->PSM, true) : t->PSM);
            continue;
        }
        if (!whole) {
            DisableFog();
        }
        // Where the image goes, and whether it must be copied at all.
        std::uint8_t* destination = nullptr;
        bool copy = true;
        if (overlay) {
            destination = r.overlay_memory_address;
            // An overlay's pixels are copied only while it is the current overlay; otherwise the
            // texture just points at the overlay's memory.
            copy = CurrentOverlay == &r;
        } else if (CurrentOverlay != nullptr && CurrentOverlay->parent_region == &r) {
            destination = CurrentOverlay->overlaysave_memory_address;  // saved already when the overlay came in
            copy = false;
        } else if (t->memory_address != nullptr) {
            destination = t->memory_address;
        } else {
            // The two copy buffers are shared, so a later copy into the same one replaces the
            // image there.
            destination = depth ? ZTextureCopyBuffer : TextureCopyBuffer;
            const bool fits =
                whole ? r.Width <= 640 && r.Height <= 528
                      : GXGetTexBufferSize(t->width, t->height, t->uploadPSM, false, 0) <= kTextureCopyBufferSize;
            // GXCopyTex does not know how large its destination is, so the program stops here
            // rather than write past the buffer.
            if (!fits) {
                TooSmall();
            }
        }
        const std::uint32_t psm = whole ? t->PSM : t->uploadPSM;
        const std::uint32_t format = depth ? DepthFormat(psm, whole) : TexFormat(psm);
        if (copy) {
            std::uint32_t x = 0, y = 0, w = 0, h = 0;
            if (whole) {
                x = static_cast<std::uint32_t>(r.x);
                y = static_cast<std::uint32_t>(r.y);
                w = static_cast<std::uint32_t>(r.Width);
                h = static_cast<std::uint32_t>(r.Height);
            } else {
                // Negative origins are raised to 0 before the cast, which would otherwise turn
                // them into huge unsigned values.
                x = static_cast<std::uint32_t>(std::clamp<std::int32_t>(t->region_rect.x, 0, 640));
                y = static_cast<std::uint32_t>(std::clamp<std::int32_t>(t->region_rect.y, 0, 528));
                w = static_cast<std::uint16_t>(t->region_rect.width);
                h = static_cast<std::uint16_t>(t->region_rect.height);
            }
            const bool halve = !whole && w > 2u * t->width && h > 2u * t->height;
            // Both updates must be on for a clearing copy to reset colour and alpha; the cached
            // mask of 0 records that nothing is masked.
            GXSetColorUpdate(true);
            GXSetAlphaUpdate(true);
            LastPrim_FrameMask = 0;
            Copy(x, y, w, h, t->width, t->height, format, halve, destination, (t->bind_flags & kBindClear) != 0);
        }
        // Done even when nothing was copied, so that the texture points at the saved image. State
        // 3 keeps later calls from repeating the work until the state is set back to 1 or 2.
        t->memory_address = destination;
        t->bind_state = 3;
    }
}

void Scene::ProcessTextureState(std::uint32_t mask, const EngineMaterialTextureDescriptor* list, bool enable,
                                std::uint32_t) {
    using namespace SceneState;
    using namespace scene_texture_state;
    const EngineTexture* const first = EngineTextureManager::Find(list[0].tex_handle);
    // A movie in the first pass takes over the whole material: Yuv uses maps 0 to 2 and programs
    // every stage itself, so the remaining passes are not looked at.
    if (first != nullptr && first->PSM == TEXPSM_YUV && first->memory_address != nullptr) {
        Yuv(*first, list[0]);
        return;
    }
    if (LastPrim_Type == PT_YUV) {
        GXSetTevKColorSel(0, GX_TEV_KCSEL_1_4);
        GXSetTevKAlphaSel(0, GX_TEV_KASEL_1);
        LastPrim_Type = PT_NORMAL;
    }
    // Maps and palette slots are counted apart from the passes. If pass 0 has a 32-bit palette it
    // takes maps 0 and 1 and slots 0 and 1, so a plain texture in pass 1 gets map 2, and a 16-bit
    // palette in pass 2 gets map 3 and slot 2.
    std::uint32_t map = 0;
    std::uint32_t palette = 0;
    for (std::uint32_t i = 0; i < EngineMaterial::kPasses && (mask >> i) != 0; ++i) {
        const EngineMaterialTextureDescriptor& d = list[i];
        const EngineTexture* const t = EngineTextureManager::Find(d.tex_handle);
        // One unusable pass makes the whole material untextured, even when earlier passes have
        // been loaded.
        if (t == nullptr || !enable || t->memory_address == nullptr) {
            Untextured();
            return;
        }
        const bool repeatU = d.not_wrapping_u == 0;
        const bool repeatV = d.not_wrapping_v == 0;
        // GX repeats only textures with power-of-two sides, so a repeating side uses the rounded
        // size: p2w = 7 gives 128 whatever width holds. A clamped side keeps its real size.
        const auto w = static_cast<std::uint16_t>(repeatU ? 1u << t->p2w : t->width);
        const auto h = static_cast<std::uint16_t>(repeatV ? 1u << t->p2h : t->height);
        const GXTexWrapMode wrapS = repeatU ? GX_REPEAT : GX_CLAMP;
        const GXTexWrapMode wrapT = repeatV ? GX_REPEAT : GX_CLAMP;
        const bool mipmap = t->NoMipMapLevels > 1;
        const EngineTextureMipMap* const pal = t->is_palettized ? PaletteOf(*t, d) : nullptr;
        if (pal != nullptr && pal->memory_address != nullptr) {
            // The count comes from palette 0 even when another one is selected, so a texture's
            // palettes must all be the same size.
            const std::uint32_t entries = static_cast<std::uint32_t>(t->PalTexture[0].width) * t->PalTexture[0].height;
            bool wide = false;
            GXTlutFmt format = GX_TL_RGB565;
            switch (pal->PSM) {
                case TEXPSM_IA8:
                    format = GX_TL_IA8;
                    break;
                case TEXPSM_RGB565:
                    format = GX_TL_RGB565;
                    break;
                case TEXPSM_RGB5A3:
                    format = GX_TL_RGB5A3;
                    break;
                case TEXPSM_RGBA8:
                    format = GX_TL_IA8;  // alpha and red, then green and blue
                    wide = true;
                    break;
                default:
                    PlatformTrace("Scene::End ... Warning unknown CLUT PSM ... (setting to GX_TL_RGB565) \n");
                    break;
            }
            // The second half starts at the next 32-byte boundary; it must lie in the palette's bytes.
            const std::uint32_t second = (entries * 2 + 31) & ~31u;
            // A 256-entry palette needs 512 bytes for each half, so 1024 in all. The sum is made
            // in 64 bits so that it cannot wrap and pass the test.
            if (wide && static_cast<std::uint64_t>(second) + entries * 2 > pal->DataSize()) {
                PlatformTrace("Scene::ProcessTextureState - 32-bit palette of %u entries does not fit its %u bytes\n",
                              entries, pal->DataSize());
                Untextured();
                return;
            }
            const std::uint32_t halves = wide ? 2 : 1;
            // The same index image is loaded once per half, each time tied to its own palette
            // slot, so two neighbouring maps give alpha with red and green with blue for the same
            // texel.
            for (std::uint32_t k = 0; k < halves; ++k) {
                GXTlutObj tlut{};
                GXInitTlutObj(&tlut, pal->memory_address + k * second, format, static_cast<std::uint16_t>(entries));
                GXLoadTlut(&tlut, palette + k);
                GXTexObj obj{};
                GXInitTexObjCI(&obj, t->memory_address, w, h, TexFormat(t->PSM), wrapS, wrapT, mipmap, palette + k);
                Lod(obj, *t, d);
                GXLoadTexObj(&obj, map + k);
            }
            palette += halves;
            map += halves;
        } else {
            // The object may be a local because loading sends its contents to the graphics
            // processor. The image bytes are not copied and must stay in place while they are
            // drawn from.
            GXTexObj obj{};
            GXInitTexObj(&obj, t->memory_address, w, h, TexFormat(t->PSM), wrapS, wrapT, mipmap);
            Lod(obj, *t, d);
            GXLoadTexObj(&obj, map);
            ++map;
        }
    }
}
