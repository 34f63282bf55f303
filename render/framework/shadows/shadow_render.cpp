/*
 * Draws shadows either as textured quads laid on the ground or as model silhouettes gathered in a
 * screen mask that is blended over the world. Init registers a material for each mask pass, and
 * their layers set the order: clear, silhouettes, resolve, then the overlay in the world group.
 * BeginFrame queues the passes around the silhouettes, while the projected-geometry methods add
 * the silhouettes themselves under geom_shadow_fill. The quad methods need none of this: they work
 * out a centre and two half edges for AddQuad, and the caller chooses image and colour.
 */
#include "render/framework/shadows/shadow_render.h"

#include <cmath>

#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/framework/memory/resources.h"
#include "render/framework/models/model_render.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/primitive_list.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

ShadowRender ShadowRender::mSingleton;

namespace {

constexpr std::uint32_t kShadowTextureFlags = 0x000C0000;
constexpr std::uint32_t kStripFormat = 0x12;  // float positions, one 16-bit texture set
constexpr std::uint32_t kScreenFormat = 2;
// The region is switched to this mode for the mask and the mask texture is bound with it too, so
// both uses must change together.
constexpr std::uint32_t kMaskFormat = 6;
constexpr std::uint32_t kResolvedFormat = 7;

[[nodiscard]] float Axis(const cVector& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Returns a reference into the matrix, so it must not outlive m; any index other than 0 or 1 gives
// the z row.
[[nodiscard]] const cVector& Row(const cMatrix& m, int i) {
    return i == 0 ? m.xa : (i == 1 ? m.ya : m.za);
}

// A null texture registers the material with handle 0; layer places it among the passes of its
// group.
[[nodiscard]] std::int16_t Register(const char* texture, const char* group, std::int16_t layer) {
    const std::int32_t handle =
        texture != nullptr ? EngineTextureManager::Register_Texture(texture, kShadowTextureFlags) : 0;
    return LayerManager::_Register_Material(handle, group, layer, 0, 0, LayerManager::LT_OPAQUE, __FILE__, __LINE__);
}

// A screen quad of the active region in 2-D coordinates.
[[nodiscard]] const std::uint32_t* ScreenQuad(float w, float h, float depth, bool textured) {
    PRIMITIVE_BUILDER builder;
    builder.Begin(textured ? kStripFormat : kScreenFormat, 4, PBT_DYNAMIC);
    PRIM_VERTEX v[4] = {};
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the x edge and bit 1 the y edge, giving (0,0), (w,0), (0,h), (w,h): the
        // zigzag that lets a four-vertex strip cover the rectangle.
        v[k].pos.xyz32[0] = (k & 1) != 0 ? w : 0.0f;
        v[k].pos.xyz32[1] = (k & 2) != 0 ? h : 0.0f;
        v[k].pos.xyz32[2] = depth;
        v[k].uv[0].uv16s = {static_cast<std::int16_t>((k & 1) != 0 ? 0x1000 : 0),
                            static_cast<std::int16_t>((k & 2) != 0 ? 0x1000 : 0)};
    }
    builder.AddStrip(4, v);
    return builder.End();
}

}  // namespace

eCallResult ShadowRender::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    active = false;
    return eCALL_SUCCESS;
}

eCallResult ShadowRender::Init() {
    active_instance = nullptr;
    shadow_count = 0;
    // Everything below is registered under context 0 and the caller's context is put back at the
    // end, so an early return added in between would leave context 0 current.
    const unsigned long context = PlatformResource::GetCurrentContext();
    PlatformResource::SetCurrentContext(0);
    blob_shadow_image = Register("shadow_blob", LayerManager::GROUP_DEFAULT_SHADOW, 8);
    square_shadow_image = Register("shadow_square", LayerManager::GROUP_DEFAULT_SHADOW, 8);
    for (const std::int16_t image : {blob_shadow_image, square_shadow_image}) {
        EngineMaterialManager::SetZWriteEnable(image, false);
        EngineMaterialManager::SetTextureMode(image, 1);
    }
    // Lifts the quads of QuadCorners just above the placement's height, so they do not fight with
    // ground at that height for depth. Projected quads get their height from geometry_zbias
    // instead.
    qblob_yshift = 0.01f;

    geom_shadow_texture_clear = Register(nullptr, LayerManager::GROUP_DEFAULT_SHADOWMAP, 0);
    EngineMaterialManager::SetAlphaMode(geom_shadow_texture_clear, BLENDMODE_COPYRGB);
    EngineMaterialManager::SetZTestMode(geom_shadow_texture_clear, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetZWriteEnable(geom_shadow_texture_clear, false);
    EngineMaterialManager::SetTexturingEnable(geom_shadow_texture_clear, false);
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    // Without an active region the handle keeps its value; while it is 0, BeginFrame skips the
    // bind.
    if (region != nullptr) {
        geom_shadow_tex = EngineTextureManager::Register_TextureUnBound("GeomShadow", 1);
    }
    const std::int32_t mask = geom_shadow_tex;
    geom_shadow_prepass_apply = LayerManager::_Register_Material(mask, LayerManager::GROUP_DEFAULT_WORLD, 8, 0, 0,
                                                                 LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    EngineMaterialManager::SetIsWrapping(geom_shadow_prepass_apply, 0, 0);
    EngineMaterialManager::SetZWriteEnable(geom_shadow_prepass_apply, false);
    EngineMaterialManager::SetTextureMode(geom_shadow_prepass_apply, 1);
    EngineMaterialManager::SetAlphaMode(geom_shadow_prepass_apply, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetAlphaTest(geom_shadow_prepass_apply, true);
    EngineMaterialManager::SetAlphaTest_Value(geom_shadow_prepass_apply, 64);
    EngineMaterialManager::SetAlphaTest_Method(geom_shadow_prepass_apply, 5);
    // The resolve material carries the mask's texture: drawn at its layer, it regenerates the texture from
    // the region it is bound to, after the silhouettes and before the world is drawn over them.
    geom_shadow_texture_resolve = LayerManager::_Register_Material(mask, LayerManager::GROUP_DEFAULT_SHADOWMAP, 111, 0,
                                                                   0, LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    // Layer 7 falls between the clear at 0 and the resolve at 111. Depth is neither tested nor
    // written, so the mask takes silhouettes whatever lies in front of them, and the tiled
    // projection is off because BeginFrame relies on a single copy for the whole screen.
    geom_shadow_fill_main = Register(nullptr, LayerManager::GROUP_DEFAULT_SHADOWMAP, 7);
    EngineMaterialManager::SetZTestMode(geom_shadow_fill_main, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetZWriteEnable(geom_shadow_fill_main, false);
    EngineMaterialManager::SetAlphaMode(geom_shadow_fill_main, BLENDMODE_COPYRGB);
    EngineMaterialManager::SetTiledProjection(geom_shadow_fill_main, false);
    geom_shadow_fill_preview = Register(nullptr, LayerManager::GROUP_DEFAULT_FEDEBUG, 8);
    EngineMaterialManager::SetZTestMode(geom_shadow_fill_preview, ZDEPTHTEST_GREATER);
    EngineMaterialManager::SetAlphaMode(geom_shadow_fill_preview, BLENDMODE_DESTALPHA);
    EngineMaterialManager::SetDstAlpha(geom_shadow_fill_preview, true);
    EngineMaterialManager::SetAlphaTest(geom_shadow_fill_preview, true);
    EngineMaterialManager::SetAlphaTest_Value(geom_shadow_fill_preview, 0);
    EngineMaterialManager::SetAlphaTest_Method(geom_shadow_fill_preview, 5);
    // The silhouette methods draw with whichever material this names; the preview one takes effect
    // only when assigned here instead.
    geom_shadow_fill = geom_shadow_fill_main;
    PlatformResource::SetCurrentContext(context);
    return eCALL_SUCCESS;
}

eCallResult ShadowRender::DeInit() {
    for (std::int16_t* m :
         {&blob_shadow_image, &square_shadow_image, &geom_shadow_texture_clear, &geom_shadow_prepass_apply,
          &geom_shadow_texture_resolve, &geom_shadow_fill_main, &geom_shadow_fill_preview}) {
        (void)LayerManager::UnRegister_Material(*m);
    }
    // This is a second name for one of the fill materials released above, so it is cleared and not
    // unregistered again.
    geom_shadow_fill = 0;
    if (geom_shadow_tex != 0) {
        (void)EngineTextureManager::UnRegister_Texture(geom_shadow_tex);
        geom_shadow_tex = 0;
    }
    return eCALL_SUCCESS;
}

void ShadowRender::BeginFrame() {
    // The silhouette methods make the same test, so the mask passes and their contents stop
    // together; the quad shadows do not depend on it.
    if (IsDisabled()) {
        return;
    }
    const long handle = RenderRegionManager::active_RenderRegion;
    const RenderRegion* region = RenderRegionManager::Find(handle);
    if (region == nullptr) {
        return;
    }
    // The 2-D quads are laid out in the region's virtual coordinates, which span the whole region.
    const auto w = static_cast<float>(region->VirtualWidth);
    const auto h = static_cast<float>(region->VirtualHeight);
    if (const std::uint32_t* clear = ScreenQuad(w, h, -1.0f, false); clear != nullptr) {
        Scene::AddFlat2DPrimitive(geom_shadow_texture_clear, clear, 0, kScreenFlags);
    }
    Scene::AddChangeRegionPSMPrimitive(geom_shadow_texture_clear, handle, kMaskFormat, false);
    // Bound anew each frame, in the mask's own storage mode whatever the region's, the mask is copied once, in
    // the frame's first tile: the silhouettes are drawn without the tiles' projections, so that one copy holds
    // the whole screen's mask.
    if (geom_shadow_tex != 0) {
        static_cast<void>(EngineTextureManager::Bind_Texture(
            geom_shadow_tex, static_cast<std::int32_t>(handle), static_cast<std::uint16_t>(region->Width),
            static_cast<std::uint16_t>(region->Height), kMaskFormat, nullptr, 0));
    }
    Scene::AddTextureResolvePrimitive(geom_shadow_texture_resolve);
    // Queued under the resolve material, so the region leaves the mask mode only at layer 111,
    // after the silhouettes.
    Scene::AddChangeRegionPSMPrimitive(geom_shadow_texture_resolve, handle, kResolvedFormat, false);
    if (const std::uint32_t* apply = ScreenQuad(w, h, 0.0f, true); apply != nullptr) {
        Scene::AddFlat2DPrimitive(geom_shadow_prepass_apply, apply, 0x80808080, kScreenFlags);
    }
}

// Picks the object axis whose upright part times the area of the face across it is largest, then
// lays the other two axes flat as the quad's edges. A box of extents (1, 4, 1) lying with its x
// axis straight up scores 1 * 4 * 1 = 4 for x and 0 for the others, so its quad measures 4 by 1.
std::array<cVector, 4> ShadowRender::QuadCorners(const cMatrix& placement, const cVector& extents) const {
    const cVector c(placement.wa.x, placement.wa.y + qblob_yshift, placement.wa.z, 0.0f);
    // The axis that stands most upright against the object's footprint is the quad's normal; ties keep
    // the earlier axis, and y when every product is 0.
    int normal = 1;
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float area = std::fabs(Row(placement, i).y) * Axis(extents, (i + 1) % 3) * Axis(extents, (i + 2) % 3);
        if (area > best) {
            best = area;
            normal = i;
        }
    }
    const int a = (normal + 1) % 3;
    const int b = (normal + 2) % 3;
    cVector u = cVector(Row(placement, a).x, 0.0f, Row(placement, a).z, 0.0f) * (0.5f * Axis(extents, a));
    cVector v = cVector(Row(placement, b).x, 0.0f, Row(placement, b).z, 0.0f) * (0.5f * Axis(extents, b));
    const float lu = u.Length();
    const float lv = v.Length();
    // Flattening a tilted object's axes can leave them out of square. The longer edge keeps its
    // direction and the shorter is replaced by a perpendicular of its own length. Neither branch
    // can divide by zero, and if both lengths are 0 the corners all fall on the centre.
    if (lu > lv) {
        v = cVector(-lv * u.z / lu, 0.0f, lv * u.x / lu, 0.0f);
    } else if (lv > 0.0f) {
        u = cVector(-lu * v.z / lv, 0.0f, lu * v.x / lv, 0.0f);
    }
    std::array<cVector, 4> corners;
    for (int k = 0; k < 4; ++k) {
        const float s0 = (k & 1) != 0 ? 1.0f : -1.0f;
        const float s1 = (k & 2) != 0 ? 1.0f : -1.0f;
        corners[static_cast<std::size_t>(k)] = c + u * s0 + v * s1;
    }
    return corners;
}

// For row vectors: x and z slide by -(y + 0.2) times the light's x and z, and the height becomes
// 0.2 * d.y whatever it was. With d = (0.5, 1, 0) the point (3, 2, 1) goes to (3 - 2.2 * 0.5, 0.2,
// 1) = (1.9, 0.2, 1). Nothing is divided by d.y, so a level light still gives finite numbers.
cMatrix ShadowRender::Projection(const cVector& d) {
    cMatrix p;
    p.xa = cVector(1, 0, 0, 0);
    p.ya = cVector(-d.x, 0, -d.z, 0);
    p.za = cVector(0, 0, 1, 0);
    p.wa = cVector(-geometry_zbias * d.x, geometry_zbias * d.y, -geometry_zbias * d.z, 1);
    return p;
}

// Here u and v are half edges from the centre c, in world space. The corners follow the same bit
// order as QuadCorners, and the quad is dropped if the builder returns null.
void ShadowRender::AddQuad(const sRenderView& view, const cVector& c, const cVector& u, const cVector& v,
                           std::int16_t image, std::uint32_t colour) const {
    PRIMITIVE_BUILDER builder;
    builder.Begin(kStripFormat, 4, PBT_DYNAMIC);
    PRIM_VERTEX vertex[4] = {};
    for (int k = 0; k < 4; ++k) {
        const float s0 = (k & 1) != 0 ? 1.0f : -1.0f;
        const float s1 = (k & 2) != 0 ? 1.0f : -1.0f;
        const cVector p = c + u * s0 + v * s1;
        vertex[k].pos.xyz32[0] = p.x;
        vertex[k].pos.xyz32[1] = p.y;
        vertex[k].pos.xyz32[2] = p.z;
        vertex[k].uv[0].uv16s = {static_cast<std::int16_t>((k & 1) != 0 ? 0x1000 : 0),
                                 static_cast<std::int16_t>((k & 2) != 0 ? 0x1000 : 0)};
    }
    builder.AddStrip(4, vertex);
    const std::uint32_t* prim = builder.End();
    if (prim == nullptr) {
        return;
    }
    PrimitiveParameters fields{};
    // Reuses the view's matrix reference when there is one, otherwise adds the matrix to the scene
    // for this quad.
    fields.matref1 = view.mRenderMatRef != nullptr ? view.mRenderMatRef : Scene::Add_Matrix(&view.mRenderMat);
    fields.flags = kQuadFlags;
    fields.prim = prim;
    fields.rgba = colour;
    (void)Scene::AddPrimitiveEntry(image, prim, fields);
}

void ShadowRender::RenderQShadow(const sRenderView& view, const cMatrix& placement, const cVector& extents,
                                 std::int16_t image, std::uint32_t colour) const {
    // Opposite corners 0 and 3 average to the centre, and the edges from corner 0 are twice the
    // half vectors, so this recovers what QuadCorners built the quad from.
    const std::array<cVector, 4> q = QuadCorners(placement, extents);
    const cVector c = (q[0] + q[3]) * 0.5f;
    AddQuad(view, c, (q[1] - q[0]) * 0.5f, (q[2] - q[0]) * 0.5f, image, colour);
}

// Only the centre is moved along the light. The quad itself stays aligned with the world's x and z
// axes at the object's full extents, so rotation and height extent have no effect on its shape.
void ShadowRender::RenderQProjectedShadow(const sRenderView& view, const cVector& position, const cVector& lightDir,
                                          const cVector& extents, std::int16_t image, std::uint32_t colour) const {
    const cVector c = Projection(lightDir).Apply(position);
    AddQuad(view, cVector(c.x, c.y, c.z, 0), cVector(0.5f * extents.x, 0, 0, 0), cVector(0, 0, 0.5f * extents.z, 0),
            image, colour);
}

void ShadowRender::RenderProjectedGeometryShadow(const sRenderView& view, const cVector& lightDir,
                                                 cModelRender& renderer, const cMatrix& M, const cBound&,
                                                 const cVector&, std::uint32_t colour) const {
    if (IsDisabled() || !renderer.IsDrawable()) {
        return;
    }
    // Products apply from left to right: place the object, flatten it, then go to the view.
    // Swapping the factors would flatten it before it is placed.
    const cMatrix S = M * Projection(lightDir);
    (void)renderer.RenderSilhouette(S * view.mRenderMat, geom_shadow_fill, colour, cModelRender::kDrawFlag);
}

void ShadowRender::RenderProjectedSkinnedGeometryShadow(const sRenderView& view, const cVector& lightDir,
                                                        cModelRender& renderer, const cMatrix& clip,
                                                        const cBound& bounds, BonePalettes* palettes,
                                                        const float* weights, const cVector& lodCentre,
                                                        std::uint32_t colour, const cMatrix* rigid) const {
    if (IsDisabled() || !renderer.IsDrawable()) {
        return;
    }
    // The clip matrix stands where M does in the unskinned method, as the placement applied before
    // flattening.
    const cMatrix S = clip * Projection(lightDir);
    const cMatrix draw = S * view.mRenderMat;
    // Rigid matrices take precedence, and this path neither needs nor touches the palettes.
    if (rigid != nullptr) {
        (void)renderer.RenderSilhouetteRigidAnimation(draw, rigid, geom_shadow_fill, colour, 0);
        return;
    }
    if (palettes == nullptr || !palettes->mIsValid) {
        return;
    }
    // The flattening matrix is baked into the palette once and the reference is kept in the
    // caller's object. Later calls with the same palettes reuse it whatever light or placement
    // they pass, so it must be null again before either changes.
    if (palettes->mProjectedPaletteRef == nullptr) {
        palettes->mProjectedPaletteRef =
            Scene::Add_MatrixPalette(static_cast<long>(palettes->mPaletteSize), palettes->mpMatrixMemory, S);
    }
    // Holds pointers to the local draw matrix and to the arguments, so it is valid only during
    // this call.
    cModelRender::SkinDraw skin;
    skin.viewM = &draw;
    skin.clip = &clip;
    skin.camera = &view.mCam;
    skin.palette = palettes->mProjectedPaletteRef;
    skin.weights = weights;
    skin.bounds = &bounds;
    skin.lodCentre = lodCentre;
    skin.colour = colour;
    (void)renderer.RenderSilhouetteSkin(skin, geom_shadow_fill);
}
