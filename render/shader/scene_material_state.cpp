// A material's render-state words as GPU state: depth, blending, the alpha test; the shader type built
// for a requested type; fog switched off.
#include <algorithm>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "render/shader/engine_material.h"
#include "render/shader/platform_trace.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"

namespace scene_material_state {
namespace {

using namespace SceneState;

// Logic operations stored in a blend mode's op field and handed to GXSetBlendMode along with its
// factors.
constexpr std::uint32_t GX_LO_CLEAR = 0;
constexpr std::uint32_t GX_LO_COPY = 3;

// The ordered comparisons come out reversed, greater becoming less and the other way round, while
// never, always and equal keep their meaning. A new ordered method must be swapped the same way.
// An unknown method is traced and treated like ZDEPTHTEST_LEQUAL.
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

// Turns a material's blend mode into GX type, factors and logic operation. The _KEEP variants give
// the same state as their plain versions, so any difference between them is not made here.
[[nodiscard]] BlendModeInfo Blend(std::uint32_t mode) {
    const auto blend = [](std::uint32_t src, std::uint32_t dst) {
        return BlendModeInfo{GX_BM_BLEND, src, dst, GX_LO_CLEAR};
    };
    switch (mode) {
        case BLENDMODE_COPYRGB:
        case BLENDMODE_COPYRGB_KEEP:
        case BLENDMODE_ZWRITE_ONLY:
            // Blending is off, so the source simply replaces the destination; ZWRITE_ONLY gets
            // this state too, and nothing here masks its colour.
            return {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY};
        case BLENDMODE_SRCALPHA:
        case BLENDMODE_SRCALPHA_KEEP:
            return blend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
        case BLENDMODE_COPYALPHA:
            // One and zero give the same colour as a plain copy, but through the blender.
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
            // An unknown mode falls back to the opaque copy state used for BLENDMODE_COPYRGB.
            return {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY};
    }
}

// The table is indexed by the material's own numbering, which differs from the order of GXCompare,
// so a plain cast would pick the wrong test. Only the low three bits count: 9 reads entry 1,
// GX_ALWAYS.
[[nodiscard]] std::uint32_t AlphaComparison(std::uint32_t method) {
    constexpr std::uint32_t kTable[8] = {GX_NEVER, GX_ALWAYS, GX_LESS,    GX_LEQUAL,
                                         GX_EQUAL, GX_GEQUAL, GX_GREATER, GX_NEQUAL};
    return kTable[method & 7u];
}

// Sends the setting only when it changes; 1 puts the depth test before texturing, 0 after it. The
// remembered value must match what GX holds, so code that calls GXSetZCompLoc directly has to
// update it too.
void SetZCompLoc(std::uint8_t before) {
    if (LastMaterial_ZCompLoc != before) {
        GXSetZCompLoc(before != 0);
        LastMaterial_ZCompLoc = before;
    }
}

}  // namespace
}  // namespace scene_material_state

// Compares depth, blend and depth-texture state with the last values sent and skips the GX call
// when nothing changed. The alpha compare is not remembered and is sent on every call.
void Scene::ProcessMaterialState(const EngineMaterial* material) {
    using namespace SceneState;
    using namespace scene_material_state;
    const RENDERSTATE_BUNDLE& rs = material->rstate;
    const ZModeInfo z{rs.zdepthtest_enable, DepthFunction(rs.zdepthtest_method), rs.zwrite_enable};
    if (!(z == LastMaterial_ZMode)) {
        GXSetZMode(z.compare != 0, static_cast<GXCompare>(z.func), z.update != 0);
        LastMaterial_ZMode = z;
    }
    // The translation runs before the comparison, so an unsupported mode is traced for every
    // material that uses it, not just when the state changes.
    const BlendModeInfo b = Blend(rs.alpha_mode);
    if (!(b == LastMaterial_BlendMode)) {
        GXSetBlendMode(static_cast<GXBlendMode>(b.type), static_cast<GXBlendFactor>(b.src),
                       static_cast<GXBlendFactor>(b.dst), b.op);
        LastMaterial_BlendMode = b;
    }
    if (LastMaterial_ZTextureOp != GX_ZT_DISABLE) {
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        LastMaterial_ZTextureOp = GX_ZT_DISABLE;
    }
    if (rs.alphatest_enable != 0) {
        // The depth test has to wait until after texturing: done earlier, a pixel that the alpha
        // test then rejects would already have written its depth and could hide what lies behind
        // it.
        SetZCompLoc(0);
        // The material's value is doubled to reach GX's 0 to 255 range: 64 becomes 128, 127
        // becomes 254, and 128 is capped at 255 where the cast would otherwise wrap it to 0.
        const auto reference = static_cast<std::uint8_t>(std::min<std::uint32_t>(2u * rs.alphatest_value, 255));
        // The first comparison, alpha at least 0, passes for every pixel, so with AND the second
        // one alone decides.
        GXSetAlphaCompare(GX_GEQUAL, 0, GX_AOP_AND, static_cast<GXCompare>(AlphaComparison(rs.alphatest_method)),
                          reference);
        GXSetDstAlpha(rs.dstalpha != 0, 0);
    } else {
        // Without an alpha test, depth can be tested before texturing, which saves work on hidden
        // pixels. Handle 0x15 is the exception and keeps the late test.
        SetZCompLoc(material->pixel_shader_handle == 0x15 ? 0 : 1);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_OR, GX_ALWAYS, 0);
    }
}

// Known types pass through unchanged, types 7 and 0xA are resolved from the flags, and anything
// else becomes 1.
std::uint32_t Scene::GetPixelShaderHandle(std::uint32_t type, std::uint32_t flags) {
    // Bit 0x4 matters only when 0x20 is set: 0x24 gives 6, 0x20 gives 5, and 0x4 alone gives 1.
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
            // The test for both bits must come first, since either single-bit test below would
            // also match 0xC0 and return 2 or 3. These two bits outrank 0x20 and 0x4, which are
            // looked at only when both are clear.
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

// Does nothing if fog is already recorded as off. Code that turns fog on must therefore store a
// nonzero LastPrim_FogType, or this call will leave the fog running.
void Scene::DisableFog() {
    if (SceneState::LastPrim_FogType != 0) {
        GXSetFog(GX_FOG_NONE, 0.0f, 1.0f, 0.0f, 1.0f, GXColor{255, 255, 255, 255});
        SceneState::LastPrim_FogType = 0;
    }
}
