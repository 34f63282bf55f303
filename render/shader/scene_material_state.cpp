// A material turned into GPU state: depth and blending, render-target textures copied out of their
// regions, texture objects and palettes, and the colour-combiner program of its pixel shader.
#include <algorithm>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/render_region.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"

namespace scene_material_state {
namespace {

using namespace SceneState;

constexpr std::uint32_t GX_LO_CLEAR = 0;
constexpr std::uint32_t GX_LO_COPY = 3;

[[nodiscard]] std::uint32_t DepthFunction(std::uint32_t method) {
    switch (method) {
        case ZDEPTHTEST_NEVER:
            return GX_NEVER;
        case ZDEPTHTEST_ALWAYS:
            return GX_ALWAYS;
        case ZDEPTHTEST_GEQUAL:
            return GX_LEQUAL;
        case ZDEPTHTEST_GREATER:
            return GX_LESS;
        case ZDEPTHTEST_LEQUAL:
            return GX_GEQUAL;
        case ZDEPTHTEST_LESS:
            return GX_GREATER;
        case ZDEPTHTEST_EQUAL:
            return GX_EQUAL;
        default:
            PlatformTrace("WARNING - unknown zdepthtest method! (setting to GX_GEQUAL)\n");
            return GX_GEQUAL;
    }
}

[[nodiscard]] BlendModeInfo Blend(std::uint32_t mode) {
    const auto blend = [](std::uint32_t src, std::uint32_t dst) {
        return BlendModeInfo{GX_BM_BLEND, src, dst, GX_LO_CLEAR};
    };
    switch (mode) {
        case BLENDMODE_COPYRGB:
        case BLENDMODE_COPYRGB_KEEP:
        case BLENDMODE_ZWRITE_ONLY:
            return {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY};
        case BLENDMODE_SRCALPHA:
        case BLENDMODE_SRCALPHA_KEEP:
            return blend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
        case BLENDMODE_COPYALPHA:
            return blend(GX_BL_ONE, GX_BL_ZERO);
        case BLENDMODE_DESTALPHA:
        case BLENDMODE_DESTALPHA_KEEP:
            return blend(GX_BL_DSTALPHA, GX_BL_INVDSTALPHA);
        case BLENDMODE_SRCALPHA_ADD:
        case BLENDMODE_SRCALPHA_ADD_KEEP:
        case BLENDMODE_SRCALPHA_SUB:
            return blend(GX_BL_SRCALPHA, GX_BL_ONE);
        case BLENDMODE_DESTALPHA_ADD:
        case BLENDMODE_DESTALPHA_ADD_KEEP:
            return blend(GX_BL_DSTALPHA, GX_BL_ONE);
        case BLENDMODE_SRCDEST_5050:
            return blend(GX_BL_DSTALPHA, GX_BL_SRCALPHA);
        case BLENDMODE_SRCINVALPHA:
        case BLENDMODE_SRCINVALPHA_KEEP:
            return blend(GX_BL_INVSRCALPHA, GX_BL_SRCALPHA);
        case BLENDMODE_DESTINVALPHA:
        case BLENDMODE_DESTINVALPHA_KEEP:
            return blend(GX_BL_INVDSTALPHA, GX_BL_DSTALPHA);
        case BLENDMODE_SRCALPHA_LIGHTMAP:
        case BLENDMODE_SRCALPHA_LIGHTMAP_KEEP:
            return blend(GX_BL_SRCCLR, GX_BL_SRCCLR);  // the other side's colour both ways: 2 x src x dst
        case BLENDMODE_ADD_SRCALPHA:
        case BLENDMODE_ADD_SRCALPHA_KEEP:
            return blend(GX_BL_ONE, GX_BL_SRCALPHA);
        case BLENDMODE_SRCMINUSDEST:
        case BLENDMODE_DESTMINUSSRC:
            return {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR};
        case BLENDMODE_SRCADDDEST:
            return blend(GX_BL_ONE, GX_BL_ONE);
        default:
            PlatformTrace("Scene::End - unsupported blend mode\n");
            return {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY};
    }
}

[[nodiscard]] std::uint32_t AlphaComparison(std::uint32_t method) {
    constexpr std::uint32_t kTable[8] = {GX_NEVER, GX_ALWAYS, GX_LESS,    GX_LEQUAL,
                                         GX_EQUAL, GX_GEQUAL, GX_GREATER, GX_NEQUAL};
    return kTable[method & 7u];
}

void SetZCompLoc(std::uint8_t before) {
    if (LastMaterial_ZCompLoc != before) {
        GXSetZCompLoc(before != 0);
        LastMaterial_ZCompLoc = before;
    }
}

void SetSwapMode(std::uint32_t stage, std::uint32_t ras, std::uint32_t tex) {
    if (LastMaterial_SwapModes[stage][0] != ras || LastMaterial_SwapModes[stage][1] != tex) {
        GXSetTevSwapMode(stage, ras, tex);
        LastMaterial_SwapModes[stage] = {ras, tex};
    }
}

void SetTexGen(std::uint32_t coord, GXTexGenType type, GXTexGenSrc src, std::uint32_t matrix) {
    if (LastPrim_TexGenMtxTypes[coord] != type || LastPrim_TexGenSrcs[coord] != src) {
        GXSetTexCoordGen(coord, type, src, matrix);
        LastPrim_TexGenMtxTypes[coord] = type;
        LastPrim_TexGenSrcs[coord] = src;
    }
}

// The untextured program: twice the rasterised colour, the rasterised alpha.
void Untextured() {
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetNumTexGens(0);
    GXSetTevKColorSel(0, 6);
    GXSetTevKAlphaSel(0, GX_TEV_KASEL_1);
    LastMaterial_ShaderType = 0;
}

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
            return psm;
    }
}

}  // namespace
}  // namespace scene_material_state

void Scene::ProcessMaterialState(const EngineMaterial* material) {
    using namespace SceneState;
    using namespace scene_material_state;
    const RENDERSTATE_BUNDLE& rs = material->rstate;
    const ZModeInfo z{rs.zdepthtest_enable, DepthFunction(rs.zdepthtest_method), rs.zwrite_enable};
    if (!(z == LastMaterial_ZMode)) {
        GXSetZMode(z.compare != 0, static_cast<GXCompare>(z.func), z.update != 0);
        LastMaterial_ZMode = z;
    }
    const BlendModeInfo b = Blend(rs.alpha_mode);
    if (!(b == LastMaterial_BlendMode)) {
        GXSetBlendMode(static_cast<GXBlendMode>(b.type), static_cast<GXBlendFactor>(b.src),
                       static_cast<GXBlendFactor>(b.dst), b.op);
        LastMaterial_BlendMode = b;
    }
    LastMaterial_ZTextureOp = 0;  // depth textures are never switched on by this renderer
    if (rs.alphatest_enable != 0) {
        SetZCompLoc(0);
        const auto reference = static_cast<std::uint8_t>(std::min<std::uint32_t>(2u * rs.alphatest_value, 255));
        GXSetAlphaCompare(GX_GEQUAL, 0, GX_AOP_AND, static_cast<GXCompare>(AlphaComparison(rs.alphatest_method)),
                          reference);
    } else {
        SetZCompLoc(material->pixel_shader_handle == 0x15 ? 0 : 1);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_OR, GX_ALWAYS, 0);
    }
}

void Scene::ProcessTextureBindingsState(std::uint8_t mask, const EngineMaterialTextureDescriptor* list) {
    for (std::uint32_t i = 0; i < EngineMaterial::kPasses && (mask >> i) != 0; ++i) {
        EngineTexture* const t = EngineTextureManager::FindMutable(list[i].tex_handle);
        if (t == nullptr || (t->bind_state != 1 && t->bind_state != 2) || t->region_togeneratefrom == nullptr) {
            continue;
        }
        const RenderRegion& r = *t->region_togeneratefrom;
        SetRegion(&r);
        const bool whole = t->permanently_locked_invram;
        if (!whole && !t->generated_from_region) {
            continue;
        }
        std::uint8_t* destination = t->memory_address != nullptr ? t->memory_address : TextureCopyBuffer;
        const std::uint32_t bytes = static_cast<std::uint32_t>(t->width) * t->height * 4;
        if (destination == TextureCopyBuffer && bytes > kTextureCopyBufferSize) {
            PlatformTrace(
                "Scene::ProcessTextureBindingsState - TextureCopyBuffer is too small for generated "
                "texture...\n");
            continue;  // the copy would run past the buffer: the texture keeps its old image
        }
        const std::int32_t x =
            whole ? static_cast<std::int32_t>(r.x) : std::clamp<std::int32_t>(t->region_rect.x, 0, 640);
        const std::int32_t y =
            whole ? static_cast<std::int32_t>(r.y) : std::clamp<std::int32_t>(t->region_rect.y, 0, 528);
        const auto w = static_cast<std::uint16_t>(whole ? r.Width : t->region_rect.width);
        const auto h = static_cast<std::uint16_t>(whole ? r.Height : t->region_rect.height);
        const bool halve = !whole && w > 2 * t->width && h > 2 * t->height;
        GXSetTexCopySrc(static_cast<std::uint16_t>(x & ~1), static_cast<std::uint16_t>(y & ~1), w, h);
        GXSetTexCopyDst(t->width, t->height, scene_material_state::TexFormat(t->uploadPSM), halve);
        GXSetColorUpdate(true);
        GXSetAlphaUpdate(true);
        SceneState::LastPrim_FrameMask = 0;
        GXCopyTex(destination, (t->bind_flags & 0x10) != 0);
        t->memory_address = destination;
        t->bind_state = 3;
    }
}

void Scene::ProcessTextureState(std::uint32_t mask, const EngineMaterialTextureDescriptor* list, bool enable,
                                std::uint32_t) {
    using namespace SceneState;
    if (LastPrim_Type == PT_YUV) {
        GXSetTevKColorSel(0, 6);
        GXSetTevKAlphaSel(0, GX_TEV_KASEL_1);
        LastPrim_Type = PT_NORMAL;
    }
    std::uint32_t map = 0;
    std::uint32_t palette = 0;
    for (std::uint32_t i = 0; i < EngineMaterial::kPasses && (mask >> i) != 0; ++i) {
        const EngineMaterialTextureDescriptor& d = list[i];
        const EngineTexture* const t = EngineTextureManager::Find(d.tex_handle);
        if (t == nullptr || !enable || t->memory_address == nullptr) {
            scene_material_state::Untextured();
            return;
        }
        const bool repeatU = d.not_wrapping_u == 0;
        const bool repeatV = d.not_wrapping_v == 0;
        const auto w = static_cast<std::uint16_t>(repeatU ? 1u << t->p2w : t->width);
        const auto h = static_cast<std::uint16_t>(repeatV ? 1u << t->p2h : t->height);
        const GXTexWrapMode wrapS = repeatU ? GX_REPEAT : GX_CLAMP;
        const GXTexWrapMode wrapT = repeatV ? GX_REPEAT : GX_CLAMP;
        const bool mipmap = t->NoMipMapLevels > 1;
        GXTexObj obj{};
        if (t->is_palettized && t->PalTexture != nullptr) {
            const std::uint32_t index = (t->flags & (TEXFLAG_MULTI_PALETTE >> 16)) != 0 ? d.pal_index : 0;
            const EngineTextureMipMap* pal = index < t->max_palettes ? &t->PalTexture[index] : &t->PalTexture[0];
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
                default:
                    PlatformTrace("Scene::End ... Warning unknown CLUT PSM ... (setting to GX_TL_RGB565) \n");
                    break;
            }
            GXTlutObj tlut{};
            GXInitTlutObj(&tlut, pal->memory_address, format,
                          static_cast<std::uint16_t>(t->PalTexture[0].width * t->PalTexture[0].height));
            GXLoadTlut(&tlut, palette);
            GXInitTexObjCI(&obj, t->memory_address, w, h, scene_material_state::TexFormat(t->PSM), wrapS, wrapT, mipmap,
                           palette);
            ++palette;
        } else {
            GXInitTexObj(&obj, t->memory_address, w, h, scene_material_state::TexFormat(t->PSM), wrapS, wrapT, mipmap);
        }
        GXLoadTexObj(&obj, map);
        ++map;
    }
}

void Scene::SetupTevs(std::uint32_t shaderType, std::uint8_t, const EngineMaterialTextureDescriptor*) {
    using namespace SceneState;
    if (LastMaterial_IndirectStages != 0) {
        LastMaterial_IndirectStages = 0;
    }
    const std::uint32_t key = shaderType & 0xFFFF;
    if (key != 1 && key != 0x15) {
        PlatformTrace("WARNING WARNING: Shader type %d not implemented yet!", static_cast<int>(key));
    }
    if (key != LastMaterial_ShaderType) {
        // Colour = 2 x texture x rasterised colour; alpha = texture x rasterised alpha.
        GXSetNumTevStages(1);
        scene_material_state::SetSwapMode(0, 0, 0);
        GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
        GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    }
    scene_material_state::SetTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6);
    GXSetNumTexGens(1);
    LastMaterial_ShaderType = key;
}

std::uint32_t Scene::GetPixelShaderHandle(std::uint32_t type, std::uint32_t flags) {
    const auto asSeven = [flags] {
        if ((flags & 0x20) != 0) {
            return (flags & 0x4) != 0 ? 6u : 5u;
        }
        return 1u;
    };
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 0x15:
        case 0x17:
        case 0x18:
            return type;
        case 0xA:
            if ((flags & 0xC0) == 0xC0) {
                return 4;
            }
            if ((flags & 0x40) != 0) {
                return 2;
            }
            if ((flags & 0x80) != 0) {
                return 3;
            }
            return asSeven();
        case 7:
            return asSeven();
        default:
            return 1;
    }
}

void Scene::DisableFog() {
    SceneState::LastPrim_FogType = 0;  // fog is never switched on by this renderer yet
}
