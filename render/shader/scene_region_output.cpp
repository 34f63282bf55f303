// Region selection (scissor, viewport and pixel format of the region drawn into), the clearing of
// regions at the frame start, and the passes that turn display regions into the picture: greyscale,
// tint and vertical squeeze, then the display copy.
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"
#include "render/shader/screen.h"

namespace scene_region_output {
namespace {

using namespace SceneState;
using namespace RegionFlags;

// The output passes work on an eighth of the region at a time, so the copy buffer only has to hold
// one strip. A 640 by 448 region gives rows of 640 by 56 in Greyscale and columns of 80 by 448 in
// TintAndSqueeze, both 143360 bytes in RGBA8.
constexpr std::uint32_t kStrips = 8;
// TintAndSqueeze doubles the product of picture and tint, so 0x80 in each channel leaves the
// picture as it is (2 * 128 / 255 is about 1). RecordRegionOutputs compares with this value to
// skip the pass.
constexpr std::uint32_t kNeutralTint = 0x80808080;

[[nodiscard]] GXColor Converted(std::uint32_t colour) {
    return EngineColourToGX(colour);
}

// Sends an orthographic projection for an area of the given size whose top left corner is (left,
// top). It goes straight to GX without touching LastPrim_ProjectionMtx, so a caller that returns
// to the draw loop has to deal with that shadow itself, as DrawRegion does.
void Projection(float width, float height, float left, float top) {
    const cMatrix m = OrthographicProjection(width, height, 1.0f, left, top, 0.0f);
    float rows[4][4];
    const cVector* axes[] = {&m.GetAxisX(), &m.GetAxisY(), &m.GetAxisZ(), &m.GetAxisW()};
    for (int r = 0; r < 4; ++r) {
        rows[r][0] = axes[r]->x;
        rows[r][1] = axes[r]->y;
        rows[r][2] = axes[r]->z;
        rows[r][3] = axes[r]->w;
    }
    GXSetProjection(rows, GX_ORTHOGRAPHIC);
}

void Quad(float x0, float y0, float x1, float y1, float z, GXColor c, bool textured) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // The corners run top left, bottom left, bottom right, top right, each followed by its texture
    // coordinate, so the whole texture spans the quad whatever its size. TintAndSqueeze relies on
    // this to shrink a strip simply by giving a shorter quad.
    const float corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
    for (const auto& corner : corners) {
        GXPosition3f32(corner[0], corner[1], z);
        GXColor4u8(c.r, c.g, c.b, c.a);
        if (textured) {
            GXTexCoord2f32(corner[2], corner[3]);
        }
    }
    GXEnd();
}

// The strip at (x, y, w, h) copied into the colour copy buffer and loaded as texture map 0.
void CopyStrip(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    // The copy leaves the frame buffer as it was, because the last argument of GXCopyTex asks for
    // no clear. Both callers then draw the strip back over the place it came from, which works
    // because strips do not overlap and no later strip reads pixels already processed.
    GXSetTexCopySrc(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(w),
                    static_cast<std::uint16_t>(h));
    GXSetTexCopyDst(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), GX_TF_RGBA8, false);
    GXCopyTex(Scene::TextureCopyBuffer, false);
    // Every strip reuses the same buffer address, so without this the texture cache could still
    // supply texels of the previous strip.
    GXInvalidateTexAll();
    GXTexObj obj{};
    GXInitTexObj(&obj, Scene::TextureCopyBuffer, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                 GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    GXLoadTexObj(&obj, GX_TEXMAP0);
}

// The state every output pass shares: no depth test, no blending, every pixel passes.
void PassState() {
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 3);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_OR, GX_ALWAYS, 0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetCurrentMtx(GX_PNMTX0);
    // Position matrices are loaded by index, counted in steps of 32 from PrimDmaDataBase. The
    // identity matrix is chosen so that the quads can be given directly in the coordinates of the
    // projection.
    GXLoadPosMtxIndx(static_cast<std::uint16_t>((Scene::ident_ref - Scene::PrimDmaDataBase) / 32), GX_PNMTX0);
    // No valid index is -1, so the next comparison with this shadow fails and the matrix is loaded
    // again.
    LastPrim_PosMtxIndx[0] = -1;
    LastPrim_CurentMtx = 0;
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    LastPrim_Format = 0;
    // Blend and depth modes were sent directly above, past the shadows. They are recorded here so
    // that a later material that needs another mode sees a difference and sends it.
    LastMaterial_BlendMode = BlendModeInfo{GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 3};
    LastMaterial_ZMode = ZModeInfo{0, GX_ALWAYS, 0};
}

// Replaces each pixel by the mean of its red, green and blue, in three combiner stages that each
// add a third of one channel. A pixel of (200, 100, 50) becomes about 67 + 33 + 17 = 117 in all
// three channels, and its alpha is carried through unchanged.
void Greyscale(const RenderRegion& r) {
    const auto x = static_cast<std::uint32_t>(r.x), y = static_cast<std::uint32_t>(r.y);
    const auto w = static_cast<std::uint32_t>(r.Width), h = static_cast<std::uint32_t>(r.Height);
    // This has to come before the projection and the pass state: changing region can blit an
    // overlay through DrawRegion, which replaces both.
    Scene::SetRegion(&r);
    Projection(static_cast<float>(w), static_cast<float>(h), static_cast<float>(x), static_cast<float>(y));
    PassState();
    GXSetNumChans(0);
    GXSetNumTevStages(3);
    // Set again here: a 32-bit palette drawn in the frame rewrites table 1.
    GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
    // Tables 2 and 3 spread green and blue over all three colour channels, so stage s, which reads
    // through table s + 1, sees a single channel as a grey.
    GXSetTevSwapModeTable(2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA);
    GXSetTevSwapModeTable(3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
    // 85 is 255 / 3, so the three weights add up to exactly 255 and white stays white.
    GXSetTevKColor(0, GXColor{85, 85, 85, 85});
    for (std::uint32_t s = 0; s < 3; ++s) {
        GXSetTevOrder(s, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevSwapMode(s, 0, s + 1);
        LastMaterial_SwapModes[s] = {0, s + 1};
        GXSetTevKColorSel(s, GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(s, GX_TEV_KASEL_K0_A);
        GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, s == 0 ? GX_CC_ZERO : GX_CC_CPREV);
        // Only the last stage clamps; the partial sums cannot pass 255 because the weights add up
        // to one.
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, s == 2, GX_TEVPREV);
        GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, s == 0 ? GX_CA_TEXA : GX_CA_APREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    }
    const std::uint32_t strip = h / kStrips;
    // A region of fewer than eight rows gives a strip height of 0, and the loop then draws
    // nothing.
    for (std::uint32_t s = 0; s < kStrips && strip > 0; ++s) {
        const std::uint32_t top = y + s * strip;
        CopyStrip(x, top, w, strip);
        Quad(static_cast<float>(x), static_cast<float>(top), static_cast<float>(x + w), static_cast<float>(top + strip),
             -0.5f, GXColor{255, 255, 255, 255}, true);
    }
    // Stages 0 to 2 go back to the unswapped table together with their shadows; otherwise whatever
    // is drawn next through these stages would still see one channel spread over three.
    for (std::uint32_t s = 0; s < 3; ++s) {
        GXSetTevSwapMode(s, 0, 0);
        LastMaterial_SwapModes[s] = {0, 0};
    }
    // The combiner stages no longer hold a material's program. No implemented shader type has key
    // 0, so the next SetupTevs for one of them builds its program again.
    LastMaterial_ShaderType = 0;
}

// Multiplies the region by its tint and, when Copy_YScale is not 1, draws it shorter and centred
// between two bars. The colour is twice texture times tint, clamped, so tint values above 0x80
// brighten; the alpha written is the tint's own, not the picture's.
void TintAndSqueeze(const RenderRegion& r) {
    const auto x = static_cast<std::uint32_t>(r.x), y = static_cast<std::uint32_t>(r.y);
    const auto w = static_cast<std::uint32_t>(r.Width), h = static_cast<std::uint32_t>(r.Height);
    Scene::SetRegion(&r);
    Projection(static_cast<float>(w), static_cast<float>(h), static_cast<float>(x), static_cast<float>(y));
    PassState();
    GXSetClipMode(GX_CLIP_DISABLE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0, false, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    // Slots 0 and 2 are colour 0 and alpha 0, and kUnlitChanCtrl is the packed form of the two
    // calls above, so the shadows agree with the GPU.
    LastPrim_ChanCtrl[0] = LastPrim_ChanCtrl[2] = kUnlitChanCtrl;
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevSwapMode(0, 0, 0);
    LastMaterial_SwapModes[0] = {0, 0};
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
    GXSetTevKAlphaSel(0, GX_TEV_KASEL_1);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_KONST, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    const GXColor tint = Converted(r.RenderCopyTarget_rgba);
    // Rows left free above and below the shortened picture. With h = 448 and a scale of 0.875 the
    // picture takes 392 rows, the 0.5 rounding to the nearest row, and each border gets (448 -
    // 392) / 2 = 28.
    const std::uint32_t border =
        Copy_YScale == 1.0f ? 0u : (h - static_cast<std::uint32_t>(static_cast<float>(h) * Copy_YScale + 0.5f)) / 2;
    // The strips are columns here, unlike the rows in Greyscale: each holds the full height, so
    // the vertical scaling filters within one texture and leaves no seams between strips.
    const std::uint32_t strip = w / kStrips;
    for (std::uint32_t s = 0; s < kStrips && strip > 0; ++s) {
        const std::uint32_t left = x + s * strip;
        CopyStrip(left, y, strip, h);
        Quad(static_cast<float>(left), static_cast<float>(y + border), static_cast<float>(left + strip),
             static_cast<float>(y + h - border), 1.0f, tint, true);
    }
    if (border != 0) {
        GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(0, GX_PASSCLR);
        const GXColor black{0, 0, 0, 0};
        Quad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + border),
             1.0f, black, false);
        Quad(static_cast<float>(x), static_cast<float>(y + h - border), static_cast<float>(x + w),
             static_cast<float>(y + h), 1.0f, black, false);
    }
    LastMaterial_ShaderType = 0;
}

// The region's rectangle of the frame buffer copied into an RGBA8 image at dest.
void CopyRegion(const RenderRegion& r, void* dest) {
    // dest must have room for the whole region at four bytes a pixel and be aligned to 32 bytes,
    // as GX texture copies require. The frame buffer is not cleared, and both write masks are left
    // open with LastPrim_FrameMask at 0 to match.
    GXSetTexCopySrc(static_cast<std::uint16_t>(r.x), static_cast<std::uint16_t>(r.y),
                    static_cast<std::uint16_t>(r.Width), static_cast<std::uint16_t>(r.Height));
    GXSetTexCopyDst(static_cast<std::uint16_t>(r.Width), static_cast<std::uint16_t>(r.Height), GX_TF_RGBA8, false);
    GXSetColorUpdate(true);
    GXSetAlphaUpdate(true);
    LastPrim_FrameMask = 0;
    GXCopyTex(dest, false);
}

// Restricts drawing to the region's rectangle and maps clip space onto it. No shadow is updated
// here: SetRegion records the region itself, and uses this on its own to aim the overlay blits.
void Bounds(const RenderRegion& r) {
    const auto x = static_cast<std::uint32_t>(r.x);
    const auto y = static_cast<std::uint32_t>(r.y);
    const auto w = static_cast<std::uint32_t>(r.Width);
    const auto h = static_cast<std::uint32_t>(r.Height);
    GXSetScissorBoxOffset(0, 0);
    GXSetScissor(x, y, w, h);
    GXSetViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0.0f,
                  1.0f);
}

}  // namespace
}  // namespace scene_region_output

// Makes a region the target of the drawing that follows, swapping overlay images in and out on the
// way. A null region keeps the current one. The pointer is kept in LastPrim_region and perhaps
// CurrentOverlay, so the region has to outlive its selection.
void Scene::SetRegion(const RenderRegion* region) {
    using namespace SceneState;
    using namespace RegionFlags;
    if (region == nullptr) {
        return;
    }
    if (region != LastPrim_region) {
        // Leaving an overlay keeps its image and puts back what lay under it; entering one saves what lies
        // under it and brings its image back. Each blit draws into its own region's rectangle.
        if (const RenderRegion* overlay = CurrentOverlay) {
            scene_region_output::Bounds(*overlay);
            // The overlay's pixels must be saved before DrawRegion covers them. An overlay is also
            // left before the next is entered, so that where two overlap the second saves the real
            // background and not the first one's image.
            scene_region_output::CopyRegion(*overlay, overlay->overlay_memory_address);
            DrawRegion(overlay, overlay->overlaysave_memory_address, 1, 1, 0, 0);
            CurrentOverlay = nullptr;
        }
        if ((region->m_dFlags & RR_FLAG_OVERLAY) != 0) {
            scene_region_output::Bounds(*region);
            scene_region_output::CopyRegion(*region, region->overlaysave_memory_address);
            DrawRegion(region, region->overlay_memory_address, 1, 1, 0, 0);
            CurrentOverlay = region;
        }
        // The blits above may have left the scissor and viewport on another region's rectangle, so
        // they are set again for the region now selected.
        scene_region_output::Bounds(*region);
        LastPrim_region = region;
    }
    // The format is tested apart from the region, so a change of PSM in the region already
    // selected is still sent.
    if (static_cast<std::int64_t>(region->PSM) != LastRegion_PSM) {
        // GX offers either 8 bits per colour channel without alpha or 6 bits per channel with
        // alpha, both here with 24-bit depth; PSM 7 takes the first.
        GXSetPixelFmt(region->PSM == 7 ? GX_PF_RGB8_Z24 : GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        LastRegion_PSM = static_cast<std::int64_t>(region->PSM);
    }
}

// Draws the RGBA8 image at addr into the region, at 1/xdiv by 1/ydiv of its size and moved by
// (xoff, yoff) in the region's own pixels. It does not select the region: the viewport must
// already be on it, which is why SetRegion calls Bounds first. A null pointer or a divisor below 1
// draws nothing.
void Scene::DrawRegion(const RenderRegion* region, const void* addr, std::int32_t xdiv, std::int32_t ydiv,
                       std::int32_t xoff, std::int32_t yoff) {
    using namespace SceneState;
    if (region == nullptr || addr == nullptr || xdiv <= 0 || ydiv <= 0) {
        return;
    }
    const auto w = static_cast<std::uint16_t>(region->Width / xdiv);
    const auto h = static_cast<std::uint16_t>(region->Height / ydiv);
    scene_region_output::Projection(static_cast<float>(region->Width), static_cast<float>(region->Height), 0.0f, 0.0f);
    const auto identity = static_cast<std::int32_t>((ident_ref - PrimDmaDataBase) / 32);
    GXLoadPosMtxIndx(static_cast<std::uint16_t>(identity), GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    LastPrim_PosMtxIndx[0] = identity;
    LastPrim_CurentMtx = 0;
    // The material's state goes first because the calls below override parts of it, such as the
    // combiner and the channels. If the material is not found, the state of the last one stays in
    // force under them.
    if (const EngineMaterial* blit = EngineMaterialManager::Find(EngineMaterialManager::COPYBLIT_MATERIAL_HANDLE)) {
        ProcessMaterialState(blit);
        LastPrim_Material = blit;
    }
    // With lighting off, the channel's output is its material colour, here the vertex colour. The
    // word comes to 0x08008000, which differs from kUnlitChanCtrl only in taking the ambient
    // colour from the register.
    const std::uint32_t unlit = ChanCtrl(false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    SendChanCtrl(0, GX_COLOR0, unlit);
    SendChanCtrl(2, GX_ALPHA0, unlit);
    SendChanCtrl(1, GX_COLOR1, kChan1Ctrl);
    SendChanCtrl(3, GX_ALPHA1, kChan1Ctrl);
    const GXColor none{0, 0, 0, 0}, white{255, 255, 255, 255};
    if (LastPrim_AmbientColor.r != 0 || LastPrim_AmbientColor.g != 0 || LastPrim_AmbientColor.b != 0 ||
        LastPrim_AmbientColor.a != 0) {
        GXSetChanAmbColor(GX_COLOR0, none);
        GXSetChanAmbColor(GX_ALPHA0, none);
        LastPrim_AmbientColor = none;
    }
    if (LastPrim_MaterialColor.r != 255 || LastPrim_MaterialColor.g != 255 || LastPrim_MaterialColor.b != 255 ||
        LastPrim_MaterialColor.a != 255) {
        GXSetChanMatColor(GX_COLOR0, white);
        LastPrim_MaterialColor = white;
    }
    GXSetColorUpdate(true);
    GXSetAlphaUpdate(true);
    GXSetDither(false);
    LastPrim_Dither = 0;
    GXSetCullMode(GX_CULL_NONE);
    GXSetNumTevStages(1);
    GXSetNumChans(1);
    GXSetNumTexGens(1);
    GXSetTevSwapModeTable(0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    SendSwapMode(0, 0, 0);
    GXSetTevDirect(0);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    // The quad's colour of 127 is doubled by this scale, so the image comes out at 2 * 127 / 255,
    // almost exactly its own brightness.
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    SendTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6);
    GXLoadTexMtxIndx(static_cast<std::uint16_t>(identity), GX_TEXMTX6, GX_TG_MTX2x4);
    LastPrim_TexGenMtxIndex = static_cast<std::uint32_t>(identity);

    GXTexObj obj{};
    GXInitTexObj(&obj, addr, w, h, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    // Nearest filtering copies texel for texel, so an overlay saved and restored many times does
    // not blur.
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, EngineMaterialManager::GlobalMipmapBias, false, false,
                    GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);

    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    const auto x0 = static_cast<float>(xoff), y0 = static_cast<float>(yoff);
    scene_region_output::Quad(x0, y0, x0 + w, y0 + h, 1.0f, GXColor{127, 127, 127, 255}, true);

    LastPrim_CullMode = 0;
    LastPrim_Format = 0;
    // Projection replaced the matrix on the GPU. A null shadow equals no real matrix, so the next
    // primitive's projection is not taken for one already sent.
    LastPrim_ProjectionMtx = nullptr;
    LastPrim_FrameMask = 0;
    // The blit replaced the combiner program and texture map 0: the next material sends its own again.
    LastMaterial_ShaderType = 0;
    ++RegionBlits;
}

// Clears by drawing a quad over each region in use that asks for it, since regions can have
// different colours and may clear only depth or only colour. It ends by putting back the depth
// mode and write masks.
void Scene::ClearRegions() {
    using namespace SceneState;
    using namespace RegionFlags;
    for (std::uint32_t i = 0; i < RenderRegionManager::kMaxRegions; ++i) {
        // The bias is reset for every slot, even those not cleared. currentZbias has eight
        // entries, so kMaxRegions must not exceed 8.
        currentZbias[i] = 0.0f;
        const RenderRegion& r = RenderRegionManager::RenderRegionList[i];
        const bool inUse = (RenderRegionManager::RenderRegions_InUseMask & (1u << i)) != 0;
        const bool depth = (r.m_dFlags & RR_FLAG_CLEAR_DEPTH) != 0;
        const bool colour = (r.m_dFlags & RR_FLAG_CLEAR_COLOUR) != 0;
        if (!inUse || (!depth && !colour)) {
            continue;
        }
        SetRegion(&r);
        float rows[4][4];
        const cMatrix& m = RenderRegionManager::Screen2DMatrix[i];
        const cVector* axes[] = {&m.GetAxisX(), &m.GetAxisY(), &m.GetAxisZ(), &m.GetAxisW()};
        for (int k = 0; k < 4; ++k) {
            rows[k][0] = axes[k]->x;
            rows[k][1] = axes[k]->y;
            rows[k][2] = axes[k]->z;
            rows[k][3] = axes[k]->w;
        }
        GXSetProjection(rows, GX_ORTHOGRAPHIC);
        // GX writes depth only while the comparison is enabled, so it stays on and always passes,
        // and the update flag alone decides. A colour-only clear thus keeps the old depth, and the
        // two calls below keep the colour in a depth-only clear.
        GXSetZMode(true, GX_ALWAYS, depth);
        GXSetColorUpdate(colour);
        GXSetAlphaUpdate(colour);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        LastPrim_Format = 0;
        // The corners are in the region's virtual size, the units Screen2DMatrix works in, and not
        // in frame buffer pixels.
        scene_region_output::Quad(0, 0, static_cast<float>(r.VirtualWidth), static_cast<float>(r.VirtualHeight), 1.0f,
                                  EngineColourToGX(static_cast<std::uint32_t>(r.m_Col)), false);
    }
    // The loop changed the depth mode without telling the shadow, so the shadow still holds the
    // mode to put back.
    GXSetZMode(LastMaterial_ZMode.compare != 0, static_cast<GXCompare>(LastMaterial_ZMode.func),
               LastMaterial_ZMode.update != 0);
    GXSetColorUpdate(true);
    GXSetAlphaUpdate(true);
    LastPrim_FrameMask = 0;
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    GXSetProjection(identity, static_cast<GXProjectionType>(LastPrim_ProjectionType));
}

void Scene::RecordRegionOutputs() {
    using namespace SceneState;
    using namespace RegionFlags;
    for (std::uint32_t i = 0; i < RenderRegionManager::kMaxRegions; ++i) {
        const RenderRegion& r = RenderRegionManager::RenderRegionList[i];
        if ((RenderRegionManager::RenderRegions_InUseMask & (1u << i)) == 0 || (r.m_dFlags & RR_FLAG_DISPLAY) == 0) {
            continue;
        }
        GXSetDrawSync(kTokenCopySection);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        GXSetColorUpdate(true);
        GXSetAlphaUpdate(true);
        // Greyscale runs before the tint, so that a tinted grey picture keeps its tint; the other
        // way round the averaging would remove it.
        if ((r.m_dFlags & RR_FLAG_GREYSCALE) != 0) {
            scene_region_output::Greyscale(r);
        }
        // The squeeze happens only inside this pass, so RR_FLAG_TINT also serves to run it for a
        // region with a neutral tint.
        if (r.RenderCopyTarget_rgba != scene_region_output::kNeutralTint || (r.m_dFlags & RR_FLAG_TINT) != 0) {
            scene_region_output::TintAndSqueeze(r);
        }
        GXInvalidateTexAll();
        if (Screen::rmode != nullptr) {
            GXSetCopyFilter(Screen::rmode->aa != 0, Screen::rmode->sample_pattern, true, Screen::rmode->vfilter);
        }
        GXSetDispCopySrc(static_cast<std::uint16_t>(r.x), static_cast<std::uint16_t>(r.y),
                         static_cast<std::uint16_t>(r.Width), static_cast<std::uint16_t>(r.Height));
        GXSetColorUpdate(true);
        GXSetAlphaUpdate(true);
        GXSetZMode(true, GX_ALWAYS, true);
        LastMaterial_ZMode = ZModeInfo{1, GX_ALWAYS, 1};
        // The frame buffer is not cleared by the copy; ClearRegions does that region by region
        // when a frame starts.
        GXCopyDisp(Screen::CurrentBuffer, false);
    }
}
