// The frame's deferred primitive lists and the draw loop that sends them at the frame's end.
#include <algorithm>
#include <cstring>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/env_reflection.h"
#include "render/shader/platform_trace.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/primitive_format.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"
#include "render/shader/scene_stats.h"
#include "render/shader/screen.h"

namespace scene_draw {

// Where the last profiled layer ended: the command write pointer and the primitives drawn by then.
std::uint8_t* lLastPrimDmaDataPtr = nullptr;
// DrawFrame sets both values at the start, and ProfileLayer moves them on after each layer, so
// each layer is measured from the end of the one before.
std::uint32_t lLastTotalPrims = 0;

namespace {

using namespace SceneState;
using namespace RegionFlags;

// Frame data reaches the hardware as an index times this stride from PrimDmaDataBase. A 4 x 4
// float matrix is 64 bytes, so it spans two indices and must start on a 32-byte boundary.
constexpr std::uint32_t kMatrixStride = 32;
constexpr std::uint32_t kLightStride = 64;
// The hardware has ten position matrix slots, each three rows apart, so bone b goes to GX_PNMTX0 +
// 3 * b.
constexpr std::uint32_t kMaxBones = 10;
// Normal matrix 0 is loaded whole: an indexed normal load reads nine floats in a row, and the frame's
// 4 x 4 identity read so would flatten every rigid model's normals.
constexpr float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// A sorted entry whose flags all lie in kShortEntryFlags stores just the front of
// PrimitiveParameters, so a flag that needs a later field must stay out of that set. Unsorted
// entries take the full size because they add material and region. The size is rounded up, which
// needs a power of two: with an alignment of 32, 40 bytes become (40 + 31) & ~31 = 64.
[[nodiscard]] std::size_t EntryBytes(std::uint32_t flags, bool unsorted) {
    if (unsorted) {
        return (sizeof(UnsortedPrimitiveParameters) + kEntryAlignment - 1) & ~(kEntryAlignment - 1);
    }
    const bool isShort = (flags & ~kShortEntryFlags) == 0;
    const std::size_t bytes = isShort ? kShortEntryBytes : sizeof(PrimitiveParameters);
    return (bytes + kEntryAlignment - 1) & ~(kEntryAlignment - 1);
}

// The address must lie in the frame's memory on a multiple of the stride: an offset of 320 at
// stride 32 is index 10. Sixteen bits reach the first 2 MiB at stride 32 and the first 4 MiB at
// stride 64.
[[nodiscard]] std::uint16_t FrameIndex(const std::uint8_t* at, std::uint32_t stride) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(at - Scene::PrimDmaDataBase) / stride);
}

// Each axis becomes one row, so the w of axis Z, where the depth bias is folded in, lands in
// out[2][3].
void MatrixRows(const cMatrix& m, float out[4][4]) {
    const cVector* rows[] = {&m.GetAxisX(), &m.GetAxisY(), &m.GetAxisZ(), &m.GetAxisW()};
    for (int r = 0; r < 4; ++r) {
        out[r][0] = rows[r]->x;
        out[r][1] = rows[r]->y;
        out[r][2] = rows[r]->z;
        out[r][3] = rows[r]->w;
    }
}

// A resolve entry clears both flags in the last tile, and from then on the region counts as
// untiled.
[[nodiscard]] bool IsTiled(const RenderRegion& r) {
    return (r.m_dFlags & (RR_FLAG_AA2 | RR_FLAG_AA4)) != 0;
}

// The material must not be null. The result is null when the handle finds no texture, so callers
// test it.
[[nodiscard]] EngineTexture* FirstTexture(const EngineMaterial* material) {
    return EngineTextureManager::FindMutable(material->texture_list[0].tex_handle);
}

[[nodiscard]] bool Drawable(const EngineMaterial* material) {
    const EngineTexture* t = FirstTexture(material);
    return t == nullptr || t->bind_state != 0;  // materials without a texture draw untextured
}

[[nodiscard]] bool SameColour(GXColor a, GXColor b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Colours here use 128 as full strength: 64 becomes 128, and 128 becomes 256, held at 255. The sum
// is made in 32 bits, as in 8 bits 128 would wrap to 0.
[[nodiscard]] std::uint8_t Double(std::uint32_t v) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(2 * v, 255));
}

// Coordinate 0 keeps the one matrix slot GX_TEXMTX6; which matrix sits there is tracked apart, in
// LastPrim_TexGenMtxIndex.
void SetTexGen0(GXTexGenType type, GXTexGenSrc src) {
    SendTexGen(0, type, src, GX_TEXMTX6);
}

// Turns a primitive's format word into vertex descriptors. It starts from a cleared set, or
// attributes of the last format would still be expected in the vertex stream. An attribute whose
// bit is set but which has no index bit is read directly from the stream. The display list must
// have been built with the same word.
void SetVertexFormat(std::uint32_t f) {
    GXClearVtxDesc();
    const auto type = [f](std::uint32_t i8, std::uint32_t i16) {
        return (f & i8) != 0 ? GX_INDEX8 : ((f & i16) != 0 ? GX_INDEX16 : GX_DIRECT);
    };
    // Each vertex carries its own matrix slot, which is how a skinned primitive picks among the
    // loaded bones.
    if ((f & 0x20000) != 0) {
        GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    }
    if ((f & 0x3) != 0) {
        GXSetVtxDesc(GX_VA_POS, type(0x40000, 0x80000));
        GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, (f & 0x2) != 0 ? GX_F32 : GX_U16, 0);
    }
    // Normal, binormal and tangent win over a plain normal when bits of both are set. The
    // descriptor names GX_VA_NBT, while the format is set through GX_VA_NRM.
    if ((f & 0x18000) != 0) {
        GXSetVtxDesc(GX_VA_NBT, type(0x1000000, 0x2000000));
        GXSetVtxAttrFmt(0, GX_VA_NRM, GX_NRM_NBT, GX_S8, 6);
    } else if ((f & 0x6000) != 0) {
        GXSetVtxDesc(GX_VA_NRM, type(0x1000000, 0x2000000));
        GXSetVtxAttrFmt(0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 7);
    }
    if ((f & 0xC) != 0) {
        GXSetVtxDesc(GX_VA_CLR0, type(0x100000, 0x200000));
        GXSetVtxAttrFmt(0, GX_VA_CLR0, GX_CLR_RGBA, (f & 0x8) != 0 ? GX_RGBA8 : GX_RGB565, 0);
    }
    // Coordinate t has a 16-bit bit at 0x10 << t and a float bit at 0x100 << t, so coordinate 2
    // uses 0x40 and 0x400. The 16-bit form has 12 fraction bits: 4096 is 1.0.
    for (std::uint32_t t = 0; t < 4; ++t) {
        const auto attr = static_cast<GXAttr>(GX_VA_TEX0 + t);
        // This bit gives coordinate 1 a 16-bit index whatever index size the other coordinates
        // use; SetArrays supplies its array.
        if (t == 1 && (f & 0x8000000) != 0) {
            GXSetVtxDesc(attr, GX_INDEX16);
            GXSetVtxAttrFmt(0, attr, GX_TEX_ST, GX_S16, 12);
        } else if ((f & ((0x10u | 0x100u) << t)) != 0) {
            GXSetVtxDesc(attr, type(0x400000, 0x800000));
            GXSetVtxAttrFmt(0, attr, GX_TEX_ST, (f & (0x100u << t)) != 0 ? GX_F32 : GX_S16, 12);
        }
    }
}

// Arrays of a primitive's indexed attributes: each patch field holds its console address less
// 0x80000000.
void SetArrays(const PRIMITIVE_HEADER& h, std::uint32_t f) {
    const auto at = [](std::int32_t field) -> const void* {
        return Host::AddressSpace::ToHost(static_cast<std::uint32_t>(field) + 0x80000000u);
    };
    // The strides must match the formats in SetVertexFormat: 12 bytes for three floats or 6 for
    // three 16-bit positions, 4 or 2 for a colour, 4 for a 16-bit coordinate pair and 8 for a
    // float pair.
    if ((f & 0xC0000) != 0) {
        GXSetArray(GX_VA_POS, at(h.patch_xyz_offset.Get()), (f & 0x2) != 0 ? 12 : 6);
    }
    if ((f & 0x3000000) != 0) {
        GXSetArray(GX_VA_NRM, at(h.patch_nrm_offset.Get()), 3);
    }
    if ((f & 0x300000) != 0) {
        GXSetArray(GX_VA_CLR0, at(h.patch_rgba_offset.Get()), (f & 0x8) != 0 ? 4 : 2);
    }
    if ((f & 0xC00000) != 0) {
        GXSetArray(GX_VA_TEX0, at(h.patch_uv_offset.Get()), (f & 0x10) != 0 ? 4 : 8);
    }
    if ((f & 0x8000000) != 0) {
        // Coordinate 1 shares the address field of coordinate 0. When that resolves to nothing,
        // the header itself serves as the array so that the pointer is not null.
        const void* uv = at(h.patch_uv_offset.Get());
        GXSetArray(static_cast<GXAttr>(GX_VA_TEX0 + 1), uv != nullptr ? uv : &h, 4);
    }
}

// A set bit in the mask blocks writing, but colour is all or nothing: 0x000000FF stops red, green
// and blue together and leaves alpha on, while 0xFF000000 stops alpha alone. The mask is sent only
// when it differs from the last one.
void FrameMask(const EngineMaterial* material) {
    const std::uint32_t mask = material->rstate.frame_mask;
    if (mask != LastPrim_FrameMask) {
        GXSetColorUpdate((mask & 0x00FFFFFFu) == 0);
        GXSetAlphaUpdate((mask & 0xFF000000u) == 0);
        LastPrim_FrameMask = mask;
    }
}

// The tile check; false when the entry is not drawn in this tile.
[[nodiscard]] bool InTile(std::uint32_t region, std::uint32_t flags) {
    const RenderRegion& r = RenderRegionManager::RenderRegionList[region];
    if (!IsTiled(r)) {
        return true;
    }
    // The first entry of a tiled region marks the layer where tiling starts, even if the entry is
    // then culled. Later tiles begin at that layer, so the layers before it are not drawn again.
    if (Scene::sBegunTiling == 0) {
        Scene::sBegunTiling = 1;
        Scene::sTileStartLayerIndex = Scene::sCurrentLayerIndex;
    }
    // Each tile's flag sits two bits above the last one's: tile 2 tests PPFLAG_OUTSIDE_TILE0
    // shifted left by 4.
    return !(Scene::gTiledCullingEnable && (flags & (PPFLAG_OUTSIDE_TILE0 << (2 * Scene::g_tile))) != 0);
}

// Handle 0x19 hands the set-up to the material's own function, whose state changes the shadows do
// not know. The type is recorded so that the draw loops can reset the shadows before they trust
// them again.
void PixelShader(const EngineMaterial* material) {
    if (material->pixel_shader_handle == 0x19) {
        if (material->custom_shader != nullptr) {
            material->custom_shader();
        }
        LastMaterial_ShaderType = 0x19;
    } else {
        Scene::SetupTevs(material->pixel_shader_handle, static_cast<std::uint8_t>(material->texturesUsedMask & 0xFF),
                         material->texture_list);
    }
}

// Draws a layer's sorted materials grouped by first texture: the first undrawn material of the
// chain pulls forward the others that share its texture, then sends each one's state once and
// walks its entries region by region. Entries of one material keep their queue order, but the
// order between materials follows the groups.
void DrawSorted(std::uint32_t layer, std::uint8_t* masks, std::uint32_t& textures) {
    using MM = EngineMaterialManager;
    std::uint32_t walked = 0;  // a broken layer chain ends the walk instead of looping
    for (std::int16_t m = MM::LayerHead[layer];
         m >= 0 && m < MM::kMaxMaterials && walked++ < static_cast<std::uint32_t>(MM::kMaxMaterials);
         m = MM::MaterialList_NextInLayer[m]) {
        const EngineMaterial* head = MM::MaterialList[m];
        // Materials of sort type 1 also get mask bits from AddPrimitiveEntry, so the type must be
        // tested here; their entries wait in the layer's unsorted list.
        if (masks[m] == 0 || head == nullptr || (head->sort_type != 2 && head->sort_type != 3) || !Drawable(head)) {
            continue;
        }
        const EngineTexture* texture = FirstTexture(head);
        if (texture != nullptr && texture->texture_id < EngineTextureManager::TextureList_HWM + 1u &&
            Scene::MipMapsUsedMask != nullptr) {
            Scene::MipMapsUsedMask[texture->texture_id] = 0xFF;
        }
        // The group: every material on this layer sharing the first texture (a material without one is
        // its own group).
        std::int16_t member = texture != nullptr ? texture->FirstMatUsesTexture : m;
        for (std::uint32_t guard = 0;
             member >= 0 && member < MM::kMaxMaterials && guard < static_cast<std::uint32_t>(MM::kMaxMaterials);
             ++guard) {
            // Without a texture the next index is -1, which ends the group after its one member.
            const std::int16_t next = texture != nullptr ? MM::MaterialList_NextUseOfTex[member] : std::int16_t{-1};
            const EngineMaterial* material = MM::MaterialList[member];
            const std::uint8_t regions = masks[member];
            // The texture chain crosses layers. A member of another layer keeps its mask, so it is
            // still drawn when that layer comes up.
            if (material == nullptr || material->layer != layer || regions == 0) {
                member = next;
                continue;
            }
            // Cleared so that the outer walk skips this material when it reaches it in the layer
            // chain.
            masks[member] = 0;
            // The material before this one ran its own shader function, so comparing with the
            // shadows could wrongly skip a send.
            if (LastMaterial_ShaderType == 0x19) {
                Scene::InvalidateShadowedStates();
            }
            // SetRegion may blit an overlay and raise RegionBlits. Comparing with this copy shows
            // whether the state sent below still stands.
            std::uint32_t blits = RegionBlits;
            Scene::ProcessMaterialState(material);
            PixelShader(material);
            Scene::ProcessTextureBindingsState(static_cast<std::uint8_t>(material->texturesUsedMask & 0xFF),
                                               material->texture_list);
            Scene::ProcessTextureState(material->texturesUsedMask, material->texture_list,
                                       material->rstate.texturing_enabled != 0, material->pixel_shader_handle);
            for (std::uint32_t r = 0; r < RenderRegionManager::kMaxRegions; ++r) {
                // Bit r stands for region r: a mask of 0x05 draws regions 0 and 2, in that order.
                if ((regions & (1u << r)) == 0) {
                    continue;
                }
                Scene::SetRegion(&RenderRegionManager::RenderRegionList[r]);
                if (blits != RegionBlits) {
                    // An overlay blit replaced the material's state: send it again.
                    Scene::ProcessMaterialState(material);
                    PixelShader(material);
                    Scene::ProcessTextureState(material->texturesUsedMask, material->texture_list,
                                               material->rstate.texturing_enabled != 0, material->pixel_shader_handle);
                    blits = RegionBlits;
                }
                FrameMask(material);
                Scene::gPrimCalls = 0;
                const auto* entry = reinterpret_cast<const PrimitiveParameters*>(
                    RenderRegionManager::PrimitiveList_list[r].start[member]);
                // A resolve entry ends the tile by moving sCurrentLayerIndex to LayerRemapSize.
                // Testing it here stops this list at once, and the lists of the remaining regions
                // and materials then end before their first entry.
                for (; entry != nullptr && Scene::sCurrentLayerIndex < Scene::LayerRemapSize; entry = entry->next) {
                    if (!InTile(r, entry->flags)) {
                        continue;
                    }
                    // Two filters, each off at 0xFFFFFFFF: gShaderType keeps one pixel shader, and
                    // gDrawCall picks a single entry by its number. The number counts from 0 for
                    // each material and region and rises only while a shader filter is set.
                    const bool ofType =
                        Scene::gShaderType == 0xFFFFFFFFu || material->pixel_shader_handle == Scene::gShaderType;
                    if (ofType && (Scene::gDrawCall == 0xFFFFFFFFu || Scene::gPrimCalls == Scene::gDrawCall)) {
                        Scene::ProcessPrimitiveListEntry(entry, r, material);
                    }
                    if (Scene::gShaderType != 0xFFFFFFFFu && material->pixel_shader_handle == Scene::gShaderType) {
                        ++Scene::gPrimCalls;
                    }
                }
            }
            ++textures;
            member = next;
        }
    }
}

// Walks the layer's list in the order it was queued, which may switch material and region at each
// entry. State is sent again only when the material changes or an overlay blit has replaced it.
void DrawUnsorted(std::uint32_t layer) {
    // DrawSorted sends material state without recording it here, so the first entry must not be
    // taken as already set up.
    LastPrim_Material = nullptr;
    for (const PrimitiveParameters* e = Scene::m_UnsortedPrim_Start[layer];
         e != nullptr && Scene::sCurrentLayerIndex < Scene::LayerRemapSize; e = e->next) {
        const auto* entry = static_cast<const UnsortedPrimitiveParameters*>(e);
        // As an unsigned value a negative region becomes very large and fails the range test
        // below.
        const auto region = static_cast<std::uint32_t>(entry->region);
        const EngineMaterial* material = EngineMaterialManager::MaterialList[entry->material];
        // The order matters: InTile indexes the region list and may mark the start of tiling, so
        // it runs only for a valid material and region.
        if (material == nullptr || region >= RenderRegionManager::kMaxRegions || !InTile(region, entry->flags) ||
            !Drawable(material)) {
            continue;
        }
        const RenderRegion* r = &RenderRegionManager::RenderRegionList[region];
        if (r != LastPrim_region) {
            Scene::DisableFog();
        }
        // Taken before SetRegion, so that a blit made by that call shows up as a difference below.
        const std::uint32_t blits = RegionBlits;
        if (r != LastPrim_region) {
            Scene::SetRegion(r);
        }
        if (material != LastPrim_Material || blits != RegionBlits) {
            Scene::ProcessTextureBindingsState(static_cast<std::uint8_t>(material->texturesUsedMask & 0xFF),
                                               material->texture_list);
            Scene::SetRegion(r);
            Scene::ProcessMaterialState(material);
            if (LastMaterial_ShaderType == 0x19) {
                Scene::InvalidateShadowedStates();
            }
            PixelShader(material);
            Scene::ProcessTextureState(material->texturesUsedMask, material->texture_list,
                                       material->rstate.texturing_enabled != 0, material->pixel_shader_handle);
            LastPrim_Material = material;
        }
        FrameMask(material);
        Scene::ProcessPrimitiveListEntry(entry, region, material);
    }
}

}  // namespace
}  // namespace scene_draw

// Copies fields into the frame's memory and appends the copy to a list that DrawFrame walks later.
// A bad material, no active region or no list counts as dropped and returns null. Only the
// parameters are copied: prim and the matrix and light references are kept as addresses and must
// stay valid until the draw.
PrimitiveParameters* Scene::AddPrimitiveEntry(std::int16_t material, const std::uint32_t* prim,
                                              const PrimitiveParameters& fields) {
    EngineMaterial* const m = material >= 0 && material < EngineMaterialManager::kMaxMaterials
                                  ? EngineMaterialManager::MaterialList[material]
                                  : nullptr;
    const long region = RenderRegionManager::active_RenderRegion;
    if (m == nullptr || region < 0 || region >= RenderRegionManager::kMaxRegions ||
        RenderRegionManager::PrimitiveList == nullptr) {
        ++frame_data_dropped;
        return nullptr;
    }
    PrimitiveParameters copy = fields;
    copy.prim = prim;
    // A reflected primitive is built now and replaces the caller's; the builder also receives the
    // address of matref1 and may replace the matrix. If it returns null, the original geometry is
    // queued and the material changes to shader 1, which affects its other entries too.
    if ((copy.flags & PPFLAG_ENV_REFLECTION) != 0) {
        copy.flags &= ~PPFLAG_ENV_REFLECTION;
        std::uint32_t* const reflected =
            EnvReflectionPrimitive(prim, (copy.flags & PPFLAG_LIT) != 0,
                                   reinterpret_cast<std::uint64_t*>(const_cast<std::uint8_t**>(&copy.matref1)),
                                   reinterpret_cast<const std::uint8_t*>(copy.matref2));
        if (reflected != nullptr) {
            copy.prim = reflected;
        } else {
            m->pixel_shader_handle = 1;
        }
    }
    const bool unsorted = m->sort_type == 1;
    const std::size_t bytes = scene_draw::EntryBytes(copy.flags, unsorted);
    // The entry and the clean block after it must lie inside the frame's memory.
    std::uint8_t* const at = AllocFrameData(static_cast<std::uint32_t>(bytes + 32), kEntryAlignment);
    if (at == nullptr) {
        return nullptr;
    }
    std::memset(at, 0, bytes + 32);
    // Hands the extra 32 bytes back after clearing them: a 64-byte entry asks for 96, and the next
    // allocation starts from offset 64.
    PrimDmaDataPtr = at + bytes;

    const EngineTexture* texture = scene_draw::FirstTexture(m);
    if (texture != nullptr && MipMapsUsedMask != nullptr &&
        texture->texture_id <= EngineTextureManager::TextureList_HWM) {
        MipMapsUsedMask[texture->texture_id] = 0x3F;
    }
    const std::uint8_t bit = RenderRegionManager::active_RenderRegion_mmask;
    // One byte per material with a bit per region; DrawSorted reads it to find the regions that
    // have entries.
    std::uint8_t& mask = RenderRegionManager::RenderRegionList_MaterialMask[material];
    auto* entry = reinterpret_cast<PrimitiveParameters*>(at);
    if (unsorted) {
        auto* u = reinterpret_cast<UnsortedPrimitiveParameters*>(at);
        // Copies just the shared front part; material and region are stored because an unsorted
        // list mixes both, while a sorted list implies them by its place.
        std::memcpy(static_cast<void*>(u), &copy, sizeof(PrimitiveParameters));
        u->next = nullptr;
        u->material = material;
        // Keeps bits 15 to 30 of the flags.
        u->mipmapmask = static_cast<std::uint16_t>(copy.flags >> 15);
        u->region = static_cast<std::int32_t>(region);
        mask = static_cast<std::uint8_t>(mask | bit);
        const std::uint32_t layer = m->layer;
        // Appending at the tail keeps the queue order. The tail pointer is read only when the list
        // has a start, so a stale tail in an empty list does no harm.
        if (m_UnsortedPrim_Start[layer] == nullptr) {
            m_UnsortedPrim_Start[layer] = u;
        } else {
            m_UnsortedPrim_Curr[layer]->next = u;
        }
        m_UnsortedPrim_Curr[layer] = u;
        return u;
    }
    // A short entry takes just the front of the copy. A full one may be rounded up beyond the
    // structure, and the limit then stops the read at its end.
    std::memcpy(static_cast<void*>(entry), &copy, std::min(bytes, sizeof(PrimitiveParameters)));
    entry->next = nullptr;
    PrimitiveDmaList& list = *RenderRegionManager::PrimitiveList;
    // No tail means this is the material's first entry in the active region, so the region's bit
    // is set here once; later entries are linked behind the tail.
    if (list.curr[material] == nullptr) {
        mask = static_cast<std::uint8_t>(mask | bit);
        list.start[material] = at;
    } else {
        reinterpret_cast<PrimitiveParameters*>(list.curr[material])->next = entry;
    }
    list.curr[material] = at;
    return entry;
}

// Resets what the draw code believes the hardware holds; it sends nothing itself. DrawFrame calls
// it and then sends these same values, so a value changed here changes the frame's default state
// as well.
void Scene::InvalidateShadowedStates() {
    using namespace SceneState;
    // Real indices run from 0 to 65535, so -1 matches none and the next matrix is sent. The null
    // light set works the same way.
    LastPrim_PosMtxIndx.fill(-1);
    LastPrim_Lights = nullptr;
    for (std::uint32_t i = 0; i < 8; ++i) {
        LastPrim_TexGenMtxTypes[i] = GX_TG_MTX2x4;
        // Coordinate i reads texture coordinate i. The first goes through GX_TEXMTX6, the others
        // through the identity.
        LastPrim_TexGenSrcs[i] = GX_TG_TEX0 + i;
        LastPrim_TexGenMtx[i] = i == 0 ? GX_TEXMTX6 : GX_IDENTITY;
    }
    LastPrim_TexGenMtxIndex = 0;
    LastPrim_CullMode = LastPrim_ClipMode = LastPrim_CurentMtx = LastPrim_ProjectionType = 0;
    LastPrim_ProjectionMtx = reinterpret_cast<const float*>(ident_ref);
    LastPrim_AmbientColor = GXColor{0, 0, 0, 0};
    LastPrim_MaterialColor = GXColor{255, 255, 255, 255};
    LastPrim_FrameMask = LastPrim_Format = 0;
    LastPrim_ChanCtrl.fill(kUnlitChanCtrl);
    LastPrim_Type = PT_NORMAL;
    LastPrim_Dither = 1;
    LastMaterial_ShaderType = 0;
    LastMaterial_IndirectStages = -1;
    for (auto& swap : LastMaterial_SwapModes) {
        swap = {0, 0};
    }
    LastMaterial_BlendMode = BlendModeInfo{GX_BM_LOGIC, GX_BL_ZERO, GX_BL_ZERO, 3};
    LastMaterial_ZCompLoc = 1;
    LastMaterial_ZMode = ZModeInfo{1, GX_LEQUAL, 1};
    LastMaterial_ZTextureOp = 0;
}

// Brings hardware and shadows to one known state, points the indexed arrays at the frame's memory,
// clears the regions and then draws the tiles. The shadows must be reset before the sends below,
// which take their values from them.
void Scene::DrawFrame() {
    using namespace SceneState;
    // Display list buffers are used in turn: with 2 buffers, scene 5 uses buffer 1. ProfileLayer
    // picks its FIFO by the same rule.
    scene_draw::lLastPrimDmaDataPtr = DisplayListBegin[scenes_submitted % PrimNumDmaBuffers];
    scene_draw::lLastTotalPrims = gSceneStats.mTotalPrims;
    // Default state.
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    GXClearVtxDesc();  // End has just sent the frame-start token
    // At least 0 and at most 255 holds for any alpha, so no pixel is rejected.
    GXSetAlphaCompare(GX_GEQUAL, 0, GX_AOP_AND, GX_LEQUAL, 255);
    GXSetNumChans(1);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    // Stage i takes coordinate and texture i by default; stages 8 and up take neither.
    for (std::uint32_t i = 1; i < 8; ++i) {
        GXSetTevOrder(i, i, i, GX_COLOR0A0);
    }
    for (std::uint32_t i = 8; i < 16; ++i) {
        GXSetTevOrder(i, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        GXSetTevKColorSel(i, 6);  // one quarter
        GXSetTevKAlphaSel(i, GX_TEV_KASEL_1);
    }
    // Table 0 keeps the channels in place. Tables 1 to 3 spread red, green or blue over all three
    // colour channels and keep alpha.
    GXSetTevSwapModeTable(0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
    GXSetTevSwapModeTable(2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA);
    GXSetTevSwapModeTable(3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);

    InvalidateShadowedStates();
    LastPrim_region = nullptr;
    CurrentOverlay = nullptr;
    LastRegion_PSM = -1;

    const BlendModeInfo& b = LastMaterial_BlendMode;
    GXSetBlendMode(static_cast<GXBlendMode>(b.type), static_cast<GXBlendFactor>(b.src),
                   static_cast<GXBlendFactor>(b.dst), b.op);
    for (std::uint32_t i = 0; i < 16; ++i) {
        GXSetTevSwapMode(i, LastMaterial_SwapModes[i][0], LastMaterial_SwapModes[i][1]);
    }
    GXSetZCompLoc(LastMaterial_ZCompLoc != 0);
    GXSetZMode(LastMaterial_ZMode.compare != 0, static_cast<GXCompare>(LastMaterial_ZMode.func),
               LastMaterial_ZMode.update != 0);
    const GXChannel channels[4] = {GX_COLOR0, GX_COLOR1, GX_ALPHA0, GX_ALPHA1};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t v = LastPrim_ChanCtrl[i];
        // SendChanCtrl compares with the shadow, and ~v differs from v in each bit, so the
        // comparison cannot find them equal.
        LastPrim_ChanCtrl[i] = ~v;  // force the send
        SendChanCtrl(i, channels[i], v);
    }
    GXSetChanAmbColor(GX_COLOR0, LastPrim_AmbientColor);
    GXSetChanAmbColor(GX_ALPHA0, LastPrim_AmbientColor);
    GXSetChanMatColor(GX_COLOR0, LastPrim_MaterialColor);
    GXSetDither(LastPrim_Dither != 0);
    for (std::uint32_t i = 0; i < 8; ++i) {
        GXSetTexCoordGen(i, static_cast<GXTexGenType>(LastPrim_TexGenMtxTypes[i]),
                         static_cast<GXTexGenSrc>(LastPrim_TexGenSrcs[i]), LastPrim_TexGenMtx[i]);
    }
    GXLoadTexMtxIndx(static_cast<std::uint16_t>(LastPrim_TexGenMtxIndex), GX_TEXMTX6, GX_TG_MTX2x4);
    GXSetCullMode(static_cast<GXCullMode>(LastPrim_CullMode));
    GXSetClipMode(static_cast<GXClipMode>(LastPrim_ClipMode));
    GXSetCurrentMtx(LastPrim_CurentMtx);

    // The matrix and light arrays share one base, so any frame address turns into an index by
    // dividing its offset by the stride.
    GXSetArray(GX_POS_MTX_ARRAY, PrimDmaDataBase, scene_draw::kMatrixStride);
    GXSetArray(GX_NRM_MTX_ARRAY, PrimDmaDataBase, scene_draw::kMatrixStride);
    GXSetArray(GX_TEX_MTX_ARRAY, PrimDmaDataBase, scene_draw::kMatrixStride);
    GXSetArray(GX_LIGHT_ARRAY, PrimDmaDataBase, scene_draw::kLightStride);
    const std::uint16_t identity = scene_draw::FrameIndex(ident_ref, scene_draw::kMatrixStride);
    GXLoadPosMtxIndx(identity, GX_PNMTX0);
    GXLoadNrmMtxImm(scene_draw::kIdentity, GX_PNMTX0);

    GXSetDispCopyDst(Screen::current_ScreenWidth, Screen::current_ScreenHeight);
    static_cast<void>(GXSetDispCopyYScale(1.0f));
    GXSetDispCopyGamma(GX_GM_1_0);
    if (Screen::rmode != nullptr) {  // copies to textures neither anti-alias nor filter vertically
        GXSetCopyFilter(false, Screen::rmode->sample_pattern, false, Screen::rmode->vfilter);
    }
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);

    ClearRegions();

    // The tiles.
    sBegunTiling = 0;
    sEndedTiling = 0;
    sTileStartLayerIndex = 0;
    std::uint32_t textures = 0;
    for (g_tile = 0; g_tile < gNumTiles; ++g_tile) {
        ProcessTile(textures);
    }
    // The loop leaves g_tile at gNumTiles, one past the last tile.
    g_tile = 0;
}

// With layer profiling: the command bytes of the layer, and a token timing it when it drew anything.
void Scene::ProfileLayer(std::uint32_t layer) {
    if (!LayerProfileEnable) {
        return;
    }
    void* readPtr = nullptr;
    void* writePtr = nullptr;
    // The distance from the last write pointer to this one is what the layer added to the command
    // buffer, so this must run after each layer, in drawing order.
    GXGetFifoPtrs(&cpu_fifo[scenes_submitted % PrimNumDmaBuffers], &readPtr, &writePtr);
    auto* const write = static_cast<std::uint8_t*>(writePtr);
    LayerProfile_DrawTimeCurrent.LayerDisplayListUsed[layer] =
        static_cast<std::uint32_t>(write - scene_draw::lLastPrimDmaDataPtr);
    if (gSceneStats.mTotalPrims != scene_draw::lLastTotalPrims) {
        // The layer is added to a fixed base, so whoever receives the token can subtract the base
        // to get the layer back.
        GXSetDrawSync(static_cast<std::uint16_t>(SceneStats::kLayerToken + layer));
        scene_draw::lLastTotalPrims = gSceneStats.mTotalPrims;
    }
    scene_draw::lLastPrimDmaDataPtr = write;
}

void Scene::ProcessTile(std::uint32_t& textures_used_in_scene_count) {
    // DrawSorted clears masks as it draws. Working on a copy leaves the region manager's masks
    // whole, so the next tile can draw the same materials again. The copy is static and shared, so
    // tiles cannot be processed at the same time.
    static std::uint8_t masks[RenderRegionManager::kMaxMaterials + 1];
    std::memcpy(masks, RenderRegionManager::RenderRegionList_MaterialMask, sizeof masks);
    // The index is shared because InTile records it and a resolve entry moves it. With two tiles,
    // tiling from index 3 and a resolve at index 6 of 10, tile 0 runs 0 to 6 and stops at the
    // resolve; tile 1 runs 3 to 9.
    for (sCurrentLayerIndex = sTileStartLayerIndex; sCurrentLayerIndex < LayerRemapSize; ++sCurrentLayerIndex) {
        const auto layer = static_cast<std::uint32_t>(static_cast<std::uint8_t>(LayerRemap[sCurrentLayerIndex]));
        if (layer >= kLayers || !EngineMaterialManager::init) {
            continue;
        }
        // Within a layer the sorted groups are sent before the unsorted entries.
        scene_draw::DrawSorted(layer, masks, textures_used_in_scene_count);
        scene_draw::DrawUnsorted(layer);
        ProfileLayer(layer);
        DisableFog();
        if (sCurrentLayerIndex >= LayerRemapSize) {
            break;  // a resolve entry ended this tile
        }
    }
}

// Handles special entries first, then compares each piece of state the entry needs with its
// shadow, sends what differs and calls the display list. A send and its shadow must change
// together, or a later entry will skip a send it needs.
void Scene::ProcessPrimitiveListEntry(const PrimitiveParameters* entry, std::uint32_t region,
                                      const EngineMaterial* material) {
    using namespace SceneState;
    RenderRegion& r = RenderRegionManager::RenderRegionList[region];
    const std::uint32_t flags = entry->flags;
    const std::uint32_t* prim = entry->prim;

    // Special entries.
    if ((flags & PPFLAG_BINDING_RESET) != 0) {
        if (EngineTexture* t = scene_draw::FirstTexture(material)) {
            t->bind_state = 1;
        }
        // Makes the next unsorted entry send its material state again, even when it uses the same
        // material.
        LastPrim_Material = nullptr;
        return;
    }
    if ((flags & PPFLAG_CALLBACK) != 0) {
        // In a callback entry matref1 holds the function's address, the low 16 bits of matref2 its
        // signed argument and prim its data. The shadows are not reset afterwards, so shadowed
        // state must be as it was when the callback returns.
        const auto callback = reinterpret_cast<PrimitiveCallback>(const_cast<std::uint8_t*>(entry->matref1));
        if (callback != nullptr) {
            callback(static_cast<std::int16_t>(entry->matref2 & 0xFFFF), prim);
        }
        return;
    }
    if ((flags & PPFLAG_RESOLVE) != 0) {
        // In each tile but the last, the resolve just ends the tile. In the last one it draws the
        // resolve quads, and the layers after it follow.
        if (g_tile != gNumTiles - 1) {
            sCurrentLayerIndex = LayerRemapSize;
            return;
        }
        // Read before the flags are cleared. Clearing comes before drawing, because the quads must
        // use the whole region's projection and not that of a tile.
        const bool aa2 = (r.m_dFlags & RegionFlags::RR_FLAG_AA2) != 0;
        r.m_dFlags = r.m_dFlags & ~(RegionFlags::RR_FLAG_AA2 | RegionFlags::RR_FLAG_AA4);
        if (aa2 && r.MSAAresolve_primitive[1] != nullptr) {
            PrimitiveParameters second = *entry;
            // Without this the nested call would take the resolve branch again instead of drawing
            // the quad.
            second.flags &= ~PPFLAG_RESOLVE;
            second.prim = r.MSAAresolve_primitive[1];
            ProcessPrimitiveListEntry(&second, region, material);
        }
        // The first quad reads the anti-aliasing surface's colour buffer: with two tiles its left half, with
        // four the whole surface the tiles were halved into. Nothing else points the resolve texture there.
        if (EngineTexture* t = scene_draw::FirstTexture(material);
            t != nullptr && r.pSurfaceInfoMSAA != nullptr && r.pSurfaceInfoMSAA->m_pColourBufferMem != nullptr) {
            // A texture bound anew (the first frame, or after a change of anti-alias) had no image when its
            // material's state was sent, so that state is the untextured program: it is built again with the
            // image, or the quad would cover the screen in its own white.
            const bool hadNoImage = t->memory_address == nullptr;
            t->memory_address = static_cast<std::uint8_t*>(r.pSurfaceInfoMSAA->m_pColourBufferMem);
            if (hadNoImage) {
                scene_draw::PixelShader(material);
            }
            ProcessTextureState(material->texturesUsedMask, material->texture_list,
                                material->rstate.texturing_enabled != 0, material->pixel_shader_handle);
        }
        sEndedTiling = 1;
        if (r.MSAAresolve_primitive[0] == nullptr) {
            return;
        }
        // From here the entry is drawn like any other, with the first resolve quad as its
        // geometry.
        prim = r.MSAAresolve_primitive[0];
    } else if ((flags & PPFLAG_IMMEDIATE) != 0) {
        // An immediate entry uses rgba as a command number; only 0, a change of pixel format, is
        // handled.
        if (entry->rgba != 0) {
            PlatformTrace("Unsupported immediate command:%d\n", static_cast<int>(entry->rgba));
            return;
        }
        // Stored before the comparison, so the region keeps the new format even when the hardware
        // already has it. In that case the copy quad is not drawn either.
        r.PSM = entry->immparams.psm;
        if (static_cast<std::int64_t>(r.PSM) == LastRegion_PSM) {
            return;
        }
        GXSetPixelFmt(r.PSM == 7 ? GX_PF_RGB8_Z24 : GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        LastRegion_PSM = static_cast<std::int64_t>(r.PSM);
        // Without a copy the entry only changes the format. With one, control falls through and
        // the quad is drawn in the new format.
        if (!entry->immparams.copybuffer) {
            return;
        }
        if (EngineTexture* t = scene_draw::FirstTexture(material)) {
            t->bind_state = 1;
        }
    }
    const bool is2D = (flags & PPFLAG_2D) != 0;

    // Colour channels.
    GXColor matColour{255, 255, 255, 255};
    GXColor ambColour{0, 0, 0, 0};
    std::uint32_t c0 = kUnlitChanCtrl;
    std::uint32_t a0 = kUnlitChanCtrl;
    const auto* header = reinterpret_cast<const PRIMITIVE_HEADER*>(prim);
    const std::uint32_t format = prim != nullptr ? header->prim_format.Get() : 0;
    const bool lit = (flags & PPFLAG_LIT) != 0 && (flags & PPFLAG_IMMEDIATE) == 0 && entry->litref1 != nullptr;
    if (lit) {
        const std::uint8_t* set = entry->litref1;
        std::uint32_t lights = 0;
        // A light set starts with four bytes of ambient colour and then a word whose low four bits
        // say which lights are present.
        std::memcpy(&lights, set + 4, 4);
        lights &= 0xFu;
        // Lights are loaded again only when the address changes, so a set must not be rewritten in
        // place between two entries that use it.
        if (set != LastPrim_Lights) {
            LastPrim_Lights = set;
            const std::uint32_t base = scene_draw::FrameIndex(set, scene_draw::kLightStride);
            for (std::uint32_t k = 0; k < 4; ++k) {
                if ((lights & (1u << k)) != 0) {
                    // Light k sits k + 1 steps of 64 bytes after the set. A set at offset 640 has
                    // base 10, so a mask of 0x5 loads index 11 as light 0 and index 13, offset
                    // 832, as light 2.
                    GXLoadLightObjIndx(base + 1 + k, 1u << k);
                }
            }
        }
        c0 = a0 = ChanCtrl(true, GX_SRC_REG, GX_SRC_REG, lights, GX_DF_CLAMP, GX_AF_NONE);
        ambColour = GXColor{set[0], set[1], set[2], set[3]};
    } else {
        const bool vertexColour = (format & 0xC) != 0;
        // Without vertex colours the material colour is a fixed half grey with full alpha.
        if (!vertexColour) {
            matColour = GXColor{128, 128, 128, 255};
        }
        c0 = a0 = ChanCtrl(false, GX_SRC_VTX, vertexColour ? GX_SRC_VTX : GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        // For an immediate entry rgba is the command number, so it must not be read as a colour.
        const std::uint32_t rgba = (flags & PPFLAG_IMMEDIATE) != 0 ? 0 : entry->rgba;
        if ((flags & PPFLAG_TINT) != 0) {
            // Lighting is on with no lights, which leaves ambient times material colour. The
            // ambient colour is rgba doubled, so a byte of 128 gives 255 and leaves the colour as
            // it is, while 64 gives about half.
            c0 = a0 = ChanCtrl(true, GX_SRC_REG, vertexColour ? GX_SRC_VTX : GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
            LastPrim_Lights = nullptr;
            ambColour = GXColor{scene_draw::Double(rgba & 0xFF), scene_draw::Double(rgba >> 8 & 0xFF),
                                scene_draw::Double(rgba >> 16 & 0xFF), scene_draw::Double(rgba >> 24)};
        } else if ((flags & PPFLAG_FLAT_COLOUR) != 0) {
            c0 = a0 = ChanCtrl(false, GX_SRC_VTX, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
            matColour = GXColor{static_cast<std::uint8_t>(rgba), static_cast<std::uint8_t>(rgba >> 8),
                                static_cast<std::uint8_t>(rgba >> 16), scene_draw::Double(rgba >> 24)};
        }
    }
    SendChanCtrl(0, GX_COLOR0, c0);
    SendChanCtrl(2, GX_ALPHA0, a0);
    SendChanCtrl(1, GX_COLOR1, kChan1Ctrl);
    SendChanCtrl(3, GX_ALPHA1, kChan1Ctrl);
    if (!scene_draw::SameColour(ambColour, LastPrim_AmbientColor)) {
        GXSetChanAmbColor(GX_COLOR0, ambColour);
        GXSetChanAmbColor(GX_ALPHA0, ambColour);
        LastPrim_AmbientColor = ambColour;
    }
    if (!scene_draw::SameColour(matColour, LastPrim_MaterialColor)) {
        GXSetChanMatColor(GX_COLOR0, matColour);
        LastPrim_MaterialColor = matColour;
    }

    // Culling and clipping.
    const std::uint32_t cull = (flags & PPFLAG_NO_CULL) != 0      ? GX_CULL_NONE
                               : (flags & PPFLAG_CULL_FRONT) != 0 ? GX_CULL_FRONT
                                                                  : GX_CULL_BACK;
    if (cull != LastPrim_CullMode) {
        GXSetCullMode(static_cast<GXCullMode>(cull));
        LastPrim_CullMode = cull;
    }
    // The no-clip flag has no effect on 2D entries.
    const std::uint32_t clip = (flags & PPFLAG_NO_CLIP) != 0 && !is2D ? GX_CLIP_DISABLE : GX_CLIP_ENABLE;
    if (clip != LastPrim_ClipMode) {
        GXSetClipMode(static_cast<GXClipMode>(clip));
        LastPrim_ClipMode = clip;
    }

    // Texture coordinate 0.
    const std::uint32_t texgenFlags = PPFLAG_TEXGEN_NRM | PPFLAG_TEXGEN_POS | PPFLAG_PROJECTED_TEXGEN | PPFLAG_TEXMTX;
    // The identity applies when the entry has no texture coordinate flag or no matrix in matref2.
    std::uint32_t texMtx = scene_draw::FrameIndex(ident_ref, scene_draw::kMatrixStride);
    if ((flags & PPFLAG_TEXGEN_NRM) != 0) {
        scene_draw::SetTexGen0(GX_TG_MTX2x4, GX_TG_NRM);
    } else if ((flags & PPFLAG_TEXGEN_POS) != 0) {
        scene_draw::SetTexGen0(GX_TG_MTX2x4, GX_TG_POS);
    } else if ((flags & PPFLAG_PROJECTED_TEXGEN) != 0) {
        // The projected form generates coordinate 0 from the position with a three-row matrix and
        // moves the model's own coordinates to coordinate 1. That one is sent directly, so its
        // shadows are written by hand.
        scene_draw::SetTexGen0(GX_TG_MTX3x4, GX_TG_POS);
        GXSetTexCoordGen(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX4);
        LastPrim_TexGenMtxTypes[1] = GX_TG_MTX2x4;
        LastPrim_TexGenSrcs[1] = GX_TG_TEX0;
        LastPrim_TexGenMtx[1] = GX_TEXMTX4;
        GXLoadTexMtxIndx(scene_draw::FrameIndex(nrmtexmtx_ref, scene_draw::kMatrixStride), GX_TEXMTX4, GX_TG_MTX2x4);
    } else {
        scene_draw::SetTexGen0(GX_TG_MTX2x4, GX_TG_TEX0);
    }
    if ((flags & texgenFlags) != 0 && entry->matref2 != 0) {
        texMtx =
            scene_draw::FrameIndex(reinterpret_cast<const std::uint8_t*>(entry->matref2), scene_draw::kMatrixStride);
    }
    if (texMtx != LastPrim_TexGenMtxIndex) {
        GXLoadTexMtxIndx(static_cast<std::uint16_t>(texMtx), GX_TEXMTX6,
                         (flags & PPFLAG_PROJECTED_TEXGEN) != 0 ? GX_TG_MTX3x4 : GX_TG_MTX2x4);
        LastPrim_TexGenMtxIndex = texMtx;
    }

    // Projection.
    const bool tiled = scene_draw::IsTiled(r) && material->rstate.tiled_projection != 0;
    cMatrix* projection = nullptr;
    std::uint32_t projectionType = GX_ORTHOGRAPHIC;
    if (is2D) {
        projection = tiled ? &RenderRegionManager::TiledScreen2DMatrix[region][g_tile & 3]
                           : &RenderRegionManager::Screen2DMatrix[region];
    } else {
        projection = tiled ? &RenderRegionManager::TiledProjectionMatrix[region][g_tile & 3]
                           : &RenderRegionManager::ProjectionMatrix[region];
        projectionType =
            RenderRegionManager::ProjectionMatrixType[region] == ORTHOGRAPHIC ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    }
    DisableFog();

    // Matrices.
    if ((flags & PPFLAG_SKINNED) != 0 && entry->matref3 != nullptr && entry->matref4 != nullptr) {
        const std::uint32_t bones = std::min<std::uint32_t>(entry->matref4[0], scene_draw::kMaxBones);
        const std::uint32_t palette = scene_draw::FrameIndex(entry->matref3, scene_draw::kMatrixStride);
        for (std::uint32_t b = 0; b < bones; ++b) {
            // matref4 holds the bone count, a first bone and then one offset per bone in 32-byte
            // units. With the palette at index 100 and matref4 of 2, 3, 0, 4 the position matrices
            // are 100 + 12 + 0 = 112 and 116. The normal matrices lie 64 bytes further on, at 114
            // and 118.
            const auto index = static_cast<std::int32_t>(palette + 4u * entry->matref4[1] + entry->matref4[2 + b]);
            if (index != LastPrim_PosMtxIndx[b]) {
                GXLoadPosMtxIndx(static_cast<std::uint16_t>(index), GX_PNMTX0 + 3 * b);
                GXLoadNrmMtxIndx3x3(static_cast<std::uint16_t>(index + 2), GX_PNMTX0 + 3 * b);
                LastPrim_PosMtxIndx[b] = index;
            }
        }
        // Marks slot 0 as used by a bone. The next rigid entry sees the difference and restores
        // the current matrix and the identity normal matrix, which the loop above may have
        // overwritten.
        LastPrim_CurentMtx = 0xFFFFFFFFu;
    } else {
        const std::int32_t index = entry->matref1 != nullptr
                                       ? scene_draw::FrameIndex(entry->matref1, scene_draw::kMatrixStride)
                                       : scene_draw::FrameIndex(ident_ref, scene_draw::kMatrixStride);
        if (index != LastPrim_PosMtxIndx[0]) {
            GXLoadPosMtxIndx(static_cast<std::uint16_t>(index), GX_PNMTX0);
            LastPrim_PosMtxIndx[0] = index;
        }
        if (LastPrim_CurentMtx != 0) {
            GXSetCurrentMtx(GX_PNMTX0);
            LastPrim_CurentMtx = 0;
            GXLoadNrmMtxImm(scene_draw::kIdentity, GX_PNMTX0);
        }
    }

    // Depth bias, folded into a perspective projection.
    const float bias = -static_cast<float>(material->zbias) / 131072.0f;
    const auto* projectionKey = reinterpret_cast<const float*>(projection);
    if (projectionType != LastPrim_ProjectionType || projectionKey != LastPrim_ProjectionMtx ||
        bias != currentZbias[region]) {
        if (projectionType == GX_PERSPECTIVE) {
            cVector& z = projection->GetAxisZ();
            // The region's matrix is changed in place, so the last bias is taken out before the
            // new one goes in. From -1.0, a bias of -0.0078125 gives -1.0078125, and a following
            // bias of 0 brings back -1.0. currentZbias must stay in step with the matrix or the
            // offsets pile up.
            z.w = z.w - currentZbias[region] + bias;
            currentZbias[region] = bias;
        }
        float rows[4][4];
        scene_draw::MatrixRows(*projection, rows);
        GXSetProjection(rows, static_cast<GXProjectionType>(projectionType));
        LastPrim_ProjectionType = projectionType;
        LastPrim_ProjectionMtx = projectionKey;
    }

    // An entry without geometry has set its state by now and draws nothing.
    if (prim == nullptr) {
        return;
    }
    if (format != LastPrim_Format) {
        scene_draw::SetVertexFormat(format);
        LastPrim_Format = format;
    }
    if (LastPrim_Dither != 0) {
        GXSetDither(false);
        LastPrim_Dither = 0;
    }
    // The mask joins the index bits that SetArrays tests. The arrays are sent for each indexed
    // primitive, since their addresses differ even when the format stays the same.
    if ((format & 0xBFC0000) != 0) {
        scene_draw::SetArrays(*header, format);
    }
    ++gTotalPrims;
    SceneStats::CountPrimitive(flags, *header);

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(prim);
    const std::uint32_t size = header->data_size.Get();
    if (bytes[0] == 'P') {
        GXCallDisplayList(bytes + sizeof(PRIMITIVE_HEADER), size);
    } else if (bytes[0] == 'I') {
        const auto* address = reinterpret_cast<const Image::BeU32*>(bytes + sizeof(PRIMITIVE_HEADER));
        const void* list = Host::AddressSpace::ToHost(address->Get());
        if (list != nullptr && Host::AddressSpace::ContainsHost(list, size)) {
            GXCallDisplayList(list, size);
        }
    }
}

// Queues a quad over the whole region that, when drawn, switches the region's pixel format and,
// with copybuffer, draws the material's texture over it. An unknown region or material counts as
// dropped.
void Scene::AddChangeRegionPSMPrimitive(std::int16_t id, long rh, unsigned long psm, bool copybuffer) {
    const RenderRegion* target = RenderRegionManager::Find(rh);
    EngineMaterial* const m =
        id >= 0 && id < EngineMaterialManager::kMaxMaterials ? EngineMaterialManager::MaterialList[id] : nullptr;
    if (target == nullptr || m == nullptr) {
        ++frame_data_dropped;
        return;
    }
    if (copybuffer) {
        EngineTexture* const t = scene_draw::FirstTexture(m);
        if (t == nullptr || m->texture_list[0].tex_handle != EngineTextureManager::PSMCHANGE_TEXTURE_HANDLE) {
            OSPanic(__FILE__, __LINE__,
                    "Scene::AddChangeRegionPSMPrimitive - material does not use the PSM change texture\n");
        }
        // These changes are made to the material and its texture at once, not at the draw, and
        // they remain, so they also apply to the material's other entries.
        t->memory_address = ZTextureCopyBuffer;
        m->rstate.zwrite_enable = 0;
        m->rstate.alpha_mode = BLENDMODE_COPYRGB;
        m->rstate.frame_mask = alphamode_framemask_default[BLENDMODE_COPYRGB];
        static_cast<void>(EngineTextureManager::Bind_Texture(
            m->texture_list[0].tex_handle, static_cast<std::int32_t>(rh), static_cast<std::uint16_t>(target->Width),
            static_cast<std::uint16_t>(target->Height), 6, nullptr, 0));
    }
    const long previous = RenderRegionManager::active_RenderRegion;
    // AddPrimitiveEntry queues to the active region, so the target is made active for the call and
    // the previous one restored at the end. If none was active, the target stays active.
    RenderRegionManager::SetActiveRenderRegion(rh);
    const auto w = static_cast<float>(target->VirtualWidth);
    const auto h = static_cast<float>(target->VirtualHeight);
    PRIMITIVE_BUILDER builder;
    // Format 0x1A is 0x10 + 0x8 + 0x2: 16-bit texture coordinates, 32-bit colour and float
    // positions, which are the vertex fields filled below.
    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    PRIM_VERTEX v[4] = {};
    // The corners run round the quad in the region's virtual size, each with x, y, u and v; 4096
    // is 1.0 in texture space.
    const float corners[4][4] = {{0, 0, 0, 0}, {0, h, 0, 4096}, {w, h, 4096, 4096}, {w, 0, 4096, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i].pos.xyz32[0] = corners[i][0];
        v[i].pos.xyz32[1] = corners[i][1];
        v[i].pos.xyz32[2] = -1.0f;
        v[i].uv[0].uv16s.u = static_cast<std::int16_t>(corners[i][2]);
        v[i].uv[0].uv16s.v = static_cast<std::int16_t>(corners[i][3]);
        v[i].colour.rgba32 = 0x808080FFu;
    }
    builder.AddQuad(v);
    const std::uint32_t* quad = builder.End();
    if (quad != nullptr) {
        PrimitiveParameters fields{};
        fields.matref1 = ident_ref;
        fields.flags = PPFLAG_2D | PPFLAG_IMMEDIATE | 0x8000 | PPFLAG_NO_CULL | PPFLAG_NO_CLIP;
        // Command 0 is the format change; its values travel in immparams.
        fields.rgba = 0;
        fields.immparams = IMMParams_ChangePSM{static_cast<std::uint32_t>(psm), copybuffer};
        static_cast<void>(AddPrimitiveEntry(id, quad, fields));
    }
    if (previous >= 0) {
        RenderRegionManager::SetActiveRenderRegion(previous);
    }
}
