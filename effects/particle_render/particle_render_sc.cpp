/*
 * Sets up what particles are drawn with and sends each emitter's particles to the routine for its
 * shape. Init registers the materials shared by the effects, and TextureRegister turns a material
 * descriptor into the handles that Submit later reads back from it. For each group,
 * RenderGroupBegin derives the camera-facing matrices from mpView and resets the ribbon state;
 * Render relies on both and draws a distorting material in two passes. Visibility tests, light
 * sampling and the effects' own lights sit beside this and use the same view or the scene's light
 * tables. With no view set, these routines fall back to fixed results instead of reading it.
 */
#include "effects/particle_render/particle_render_sc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "effects/pyra_runtime/particle_handles.h"
#include "foundation/maths/bound.h"
#include "foundation/maths/float_convert.h"
#include "framework/modules/render_scene.h"
#include "render/framework/camera_man.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

cParticleRenderSC gParticleRenderSC;

namespace {

using MM = EngineMaterialManager;
using TM = EngineTextureManager;

// Material flags the renderer reads.
constexpr std::uint32_t kAlphaTestEnable = 0x4;
constexpr std::uint32_t kZTestEnable = 0x10;
constexpr std::uint32_t kZWriteEnable = 0x20;
// Read only when kDistortion is clear, as a distorting material has a layer of its own and stays
// in the default group.
constexpr std::uint32_t kLayerGroup = 0x80;
constexpr std::uint32_t kWrapU = 0x100;
constexpr std::uint32_t kWrapV = 0x200;
constexpr std::uint32_t kDistortion = 0x400;

// Light types of the effects' lights.
constexpr std::uint32_t kLightAmbient = 1;
constexpr std::uint32_t kLightDirectional = 2;
constexpr std::uint32_t kLightPoint = 3;

// The file and line passed on are those of this helper, not of its caller, so the owner is what
// says whom a material belongs to.
[[nodiscard]] std::int16_t FxMaterial(std::int32_t texture, std::int16_t layer, std::uint32_t owner,
                                      const char* group = LayerManager::GROUP_DEFAULT_FX) {
    return LayerManager::_Register_Material(texture, group, layer, owner, 0, LayerManager::LT_TRANSPARENT, __FILE__,
                                            __LINE__);
}

// A tag and no more: on a 64-bit platform the upper half of the address is dropped, so it must
// never be turned back into a pointer.
[[nodiscard]] std::uint32_t Owner(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The registered layer group of that exact name, or "FX".
[[nodiscard]] const char* LayerGroupName(const char* wanted) {
    if (wanted != nullptr) {
        for (int i = 0; i < LayerManager::GroupCount(); ++i) {
            const LayerManager::LayerGroup* g = LayerManager::GetGroupRecord(i);
            if (g != nullptr && std::strcmp(g->name, wanted) == 0) {
                // The record's own string is returned, not the caller's, so the result does not
                // depend on how long the descriptor's name lives.
                return g->name;
            }
        }
    }
    return LayerManager::GROUP_DEFAULT_FX;
}

// Draws regardless of depth and leaves the depth buffer alone. The blend mode is the one setting
// in which the distortion material and its debug twin differ.
void DistortionSettings(std::int16_t material, std::uint32_t blend) {
    MM::SetZCompareEnable(material, false);
    MM::SetAlphaMode(material, blend);
    MM::SetZTestMode(material, ZDEPTHTEST_ALWAYS);
    MM::SetZWriteEnable(material, false);
    MM::SetFramemask(material, 0xFF000000u);
    MM::SetIsWrapping(material, 0, 0);
}

[[nodiscard]] float Clamp255(float v) {
    return std::clamp(v, 0.0f, 255.0f);
}

}  // namespace

void cParticleRenderSC::Init() {
    mpView = nullptr;
    gPRLightMax = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    gPRLightMin = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    // The layer numbers work as a set: the alpha clear and the swap to RGBA at 50, distortion at
    // 64, the swap back to RGB at 65. Moving one means checking it against the others.
    mAlphaClearMaterial = FxMaterial(TM::NOTEXTURE_HANDLE, 50, Owner(this));
    // The texture comes first because the material below is registered on its handle.
    mDistortTexture = TM::Register_TextureUnBound("Pyra_DistortTexture", 1);
    mDistortMaterial = FxMaterial(mDistortTexture, 64, Owner(this));
    mDistortDebugTexture = TM::Register_TextureUnBound("Pyra_DistortDebugTexture", 1);
    mDistortDebugMaterial = FxMaterial(mDistortDebugTexture, 64, Owner(this));
    DistortionSettings(mDistortMaterial, BLENDMODE_SRCALPHA);
    DistortionSettings(mDistortDebugMaterial, BLENDMODE_COPYRGB);
    MM::SetZCompareEnable(mAlphaClearMaterial, false);
    MM::SetAlphaMode(mAlphaClearMaterial, BLENDMODE_COPYALPHA);
    MM::SetZTestMode(mAlphaClearMaterial, ZDEPTHTEST_ALWAYS);
    MM::SetZWriteEnable(mAlphaClearMaterial, false);
    // The complement of the distortion mask: this one covers the three colour bytes, the other the
    // alpha byte.
    MM::SetFramemask(mAlphaClearMaterial, 0x00FFFFFFu);
    MM::SetTextureMode(mAlphaClearMaterial, 0);
    MM::SetIsWrapping(mAlphaClearMaterial, 0, 0);
    MM::SetTexturingEnable(mAlphaClearMaterial, false);
    // Each swap material is owned by the address of its own member, which keeps the two apart
    // although they share one texture handle and one group.
    mPSMSwapToRGBA = FxMaterial(TM::PSMCHANGE_TEXTURE_HANDLE, 50, Owner(&mPSMSwapToRGBA));
    mPSMSwapToRGB = FxMaterial(TM::PSMCHANGE_TEXTURE_HANDLE, 65, Owner(&mPSMSwapToRGB));
}

void cParticleRenderSC::DeInit() {
    (void)LayerManager::UnRegister_Material(mAlphaClearMaterial);
    (void)LayerManager::UnRegister_Material(mDistortMaterial);
    (void)LayerManager::UnRegister_Material(mDistortDebugMaterial);
    // The materials drawing on these textures are released first. An invalid handle means there is
    // nothing to give back.
    if (mDistortTexture != TM::INVALID_TEXTURE_HANDLE) {
        (void)TM::UnRegister_Texture(mDistortTexture);
    }
    if (mDistortDebugTexture != TM::INVALID_TEXTURE_HANDLE) {
        (void)TM::UnRegister_Texture(mDistortDebugTexture);
    }
    (void)LayerManager::UnRegister_Material(mPSMSwapToRGBA);
    (void)LayerManager::UnRegister_Material(mPSMSwapToRGB);
    mpView = nullptr;
}

void cParticleRenderSC::DistortUpdate() {
    // The distortion texture stands for the whole region: screen coordinates run over it once.
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    // A missing or empty region leaves the last scales in force, which also keeps the divisions
    // from a zero size.
    if (region != nullptr && region->VirtualWidth > 0 && region->VirtualHeight > 0) {
        // In a region 512 wide each unit is worth 8, so the right edge lands on 4096, one whole
        // texture in the fixed-point coordinates QuadDraw writes.
        mDistortScaleU = 4096.0f / static_cast<float>(region->VirtualWidth);
        mDistortScaleV = 4096.0f / static_cast<float>(region->VirtualHeight);
    }
}

// Writes both handles into the descriptor whether or not registration succeeded, so the descriptor
// must be writable and must stay alive until TextureUnRegister has used them.
void cParticleRenderSC::TextureRegister(Pyra::Bin::cParticleMaterial* material, const char* name) {
    if (material == nullptr) {
        return;
    }
    const std::uint32_t flags = material->mFlags.Get();
    auto layer = static_cast<std::int16_t>(material->mLayer.Get());
    std::uint32_t blend = material->mBlendMode + 1u;  // the shader core's mode of the same name
    const char* group = LayerManager::GROUP_DEFAULT_FX;
    // Distortion wins over the descriptor's own layer, blend mode and layer group, all of which
    // are ignored here.
    if ((flags & kDistortion) != 0) {
        layer = kDistortionLayer;
        blend = BLENDMODE_COPYALPHA;
    } else if ((flags & kLayerGroup) != 0) {
        group = LayerGroupName(Pyra::FollowString(material->mpLayerGroupName));
    }
    // Without a name the material draws on the shader core's own no-texture picture, which is never released.
    std::int32_t texture = name != nullptr ? TM::Register_Texture(name, 0xC0000u) : TM::NOTEXTURE_HANDLE;
    // The descriptor's address is the owner tag, so two descriptors with the same texture still
    // register under different owners.
    const std::int16_t m = FxMaterial(texture, layer, Owner(material), group);
    // The settings need a valid material. When there is none, the texture just registered is given
    // back, as no material would draw with it.
    if (m != LayerManager::kInvalidMaterial) {
        MM::SetZWriteEnable(m, (flags & kZWriteEnable) != 0);
        MM::SetTest(m, static_cast<char>((flags & kAlphaTestEnable) != 0), static_cast<char>(material->mAlphaTestMode),
                    static_cast<char>(material->mAlphaTestValue), 0, 0, 0,
                    static_cast<char>((flags & kZTestEnable) != 0), static_cast<char>(material->mZTestMode));
        MM::SetAlphaMode(m, blend);
        // Any ribbon stretch other than exactly 1 turns wrapping on along u, even when the
        // material's flag is off.
        const bool wrapU = (flags & kWrapU) != 0 || material->mRibbonStretch.Get() != 1.0f;
        // Bit 0 wraps u and bit 1 wraps v: 3 wraps both, 0 neither.
        MM::SetIsWrapping(m, static_cast<unsigned short>((wrapU ? 1u : 0u) | ((flags & kWrapV) != 0 ? 2u : 0u)), 0);
    } else if (texture != TM::INVALID_TEXTURE_HANDLE && texture != TM::NOTEXTURE_HANDLE) {
        (void)TM::UnRegister_Texture(texture);
    }
    // Widened through a signed type, so the low 16 bits give back the same handle, negative or
    // not.
    material->mMaterialHandle.Set(static_cast<std::uint32_t>(static_cast<std::int32_t>(m)));
    material->mTextureHandle.Set(static_cast<std::uint32_t>(texture));
}

void cParticleRenderSC::TextureUnRegister(Pyra::Bin::cParticleMaterial* material) {
    if (material == nullptr) {
        return;
    }
    auto m = static_cast<std::int16_t>(material->mMaterialHandle.Get() & 0xFFFFu);
    (void)LayerManager::UnRegister_Material(m);
    // The picture used by materials without a name belongs to the shader core, so the test below
    // leaves it registered.
    auto texture = static_cast<std::int32_t>(material->mTextureHandle.Get());
    if (texture != TM::INVALID_TEXTURE_HANDLE && texture != TM::NOTEXTURE_HANDLE) {
        (void)TM::UnRegister_Texture(texture);
    }
    material->mMaterialHandle.Set(static_cast<std::uint32_t>(static_cast<std::int32_t>(m)));
    // Marked invalid so that a second call for the same descriptor does not release the texture
    // again.
    material->mTextureHandle.Set(static_cast<std::uint32_t>(TM::INVALID_TEXTURE_HANDLE));
}

void cParticleRenderSC::Render(sParticle* particles, cMatrix** matrices, std::uint32_t count, std::uint32_t stripOffset,
                               cParticleEmitter* emitter) {
    // The shape routines follow the descriptor, the material and the behaviour without testing
    // each of them, so whatever lacks one has to be turned away here and just below.
    if (count == 0 || emitter == nullptr || emitter->Descriptor() == nullptr) {
        return;
    }
    const auto* material = Pyra::Follow<const Pyra::Bin::cParticleMaterial>(emitter->Descriptor()->mpMaterial);
    if (material == nullptr || emitter->Behaviour() == nullptr) {
        return;
    }
    // Pass 1 writes the distortion and pass 0 the particle's ordinary picture; a material without
    // distortion has pass 0 only.
    const std::uint32_t passes = (material->mFlags.Get() & kDistortion) != 0 ? 2 : 1;
    // Counts down, so distortion goes in before the ordinary picture. The test looks at the value
    // before the decrement, which lets an unsigned counter stop after pass 0.
    for (std::uint32_t pass = passes; pass-- > 0;) {
        switch (emitter->Descriptor()->mShape.Get()) {
            case Pyra::kSprite:
                RenderSprites(particles, matrices, count, *emitter, pass);
                break;
            case Pyra::kQuad:
                RenderQuads(particles, matrices, count, *emitter, pass);
                break;
            case Pyra::kTilt:
            case Pyra::kAxis:
                RenderTilts(particles, matrices, count, *emitter, pass);
                break;
            case Pyra::kTilt2:
                RenderTilt2s(particles, matrices, count, *emitter, pass);
                break;
            case Pyra::kRibbonQuad:
                // Ribbons also need the strip offset, and they use the previous-point state that
                // RenderGroupBegin resets.
                RenderRibbonQuads(particles, matrices, count, stripOffset, *emitter, pass);
                break;
            case Pyra::kRibbonTilt:
            case Pyra::kRibbonAxis:
                RenderRibbonTilts(particles, matrices, count, stripOffset, *emitter, pass);
                break;
            case Pyra::kMeshShape:
            case Pyra::kMeshSprites:
                RenderMeshes(particles, matrices, count, *emitter);  // in either pass alike
                break;
            default:  // boxes draw nothing
                break;
        }
    }
}

// Must run after mpView is set and before the group's first Render, because sprites, tilts and
// mesh sprites take the camera's axes from these matrices. Without a view both stay identity.
void cParticleRenderSC::RenderGroupBegin(std::uint32_t, cParticleEmitter*) {
    mBackMat.BuildIdentity();
    mViewMat.BuildIdentity();
    if (mpView != nullptr) {
        const cMatrix& v = mpView->mCam.mView;
        cVector* const back[3] = {&mBackMat.xa, &mBackMat.ya, &mBackMat.za};
        cVector* const view[3] = {&mViewMat.xa, &mViewMat.ya, &mViewMat.za};
        // Rows are the columns of the view's rotation (the camera's side, up and view axes in the world), each
        // with the w of the view's row of the same index.
        const float cVector::*const column[3] = {&cVector::x, &cVector::y, &cVector::z};
        // Swapping rows and columns inverts a pure rotation, so a corner given along the camera's
        // x, y and z comes out in world axes.
        const cVector* const rows[3] = {&v.xa, &v.ya, &v.za};
        for (int i = 0; i < 3; ++i) {
            const cVector row(v.xa.*column[i], v.ya.*column[i], v.za.*column[i], rows[i]->w);
            *back[i] = row;
            *view[i] = row;
        }
        // The two matrices differ only in this row: one takes the view's own translation, the
        // other the camera's position in the world, which the tilts read as the eye point.
        mBackMat.wa = v.wa;
        mViewMat.wa = mpView->mCam.mPos;
        mViewMat.wa.w = 1.0f;
    }
    // Clears what the last ribbon left behind, so that the first point of this group starts a new
    // strip instead of joining on to the old one.
    mPrevUCoord = 0.0f;
    mPrevEmitNumber = 0;
    mFirstRibbonPointFlag = 1;
}

// Keeps the view's rotation rows as they are, where RenderGroupBegin swaps them with the columns
// for mViewMat, so the two matrices cannot stand in for each other.
cMatrix cParticleRenderSC::GetCameraMatrix() {
    cMatrix m;
    m.BuildIdentity();
    if (mpView != nullptr) {
        m = mpView->mCam.mView;
        m.wa = mpView->mCam.mPos;
        m.wa.w = 1.0f;
    }
    return m;
}

bool cParticleRenderSC::IsVisible(const cVector& position, float radius, std::uint32_t lodGroup) {
    // The switch comes before every other test, so with culling off even a missing view or a bad
    // group counts as visible.
    if (gPyraCullDisable != 0) {
        return true;
    }
    // The group indexes the distance table below, so one out of range is refused first.
    if (mpView == nullptr || lodGroup >= cParticleRender::kLodGroups) {
        return false;
    }
    const cCamera& cam = mpView->mCam;
    const float dx = position.x - cam.mPos.x;
    const float dy = position.y - cam.mPos.y;
    const float dz = position.z - cam.mPos.z;
    // Measured to the near side of the sphere: 105 away with radius 10 counts as 95 and passes a
    // limit of 100.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) - radius >= cParticleRender::mLodDistances[lodGroup]) {
        return false;
    }
    for (const cPlane* plane : {&cam.mLeft, &cam.mRight, &cam.mTop, &cam.mBottom, &cam.mFront}) {
        const cVector& n = plane->normal;
        // The normals point into the view. A sphere is dropped only when it lies wholly behind one
        // plane: at -3 with radius 5 it still reaches in and is kept. No far plane is tested; the
        // distance above does that work.
        if (n.x * position.x + n.y * position.y + n.z * position.z + plane->offset < -radius) {
            return false;
        }
    }
    return true;
}

// Returns one colour word for the light around the matrix, with red in the lowest byte, and widens
// the running extremes in gPRLightMax and gPRLightMin as it goes.
std::uint32_t cParticleRenderSC::GetLightingValue(const cMatrix& matrix) {
    if (mpView == nullptr) {
        // 0x80 is full brightness on the scale used here, so without a view particles keep their
        // own colour.
        return 0x80808080u;
    }
    cBound bound;
    bound.min = cVector(-1.0f, -1.0f, -1.0f, 0.0f);
    bound.max = cVector(1.0f, 1.0f, 1.0f, 0.0f);
    cSceneLights lights;
    cVector direction(0.0f, 0.0f, 0.0f, 0.0f);
    float intensity = 0.0f;
    (void)cLights::Singleton.FindLocalLights(
        *mpView, lights, direction, intensity, bound, matrix, cLights::eLIGHTSPACE_WORLD, nullptr, nullptr,
        cLight::LIGHTSET_GLOBAL, cLights::LOCALLIGHT_DYNAMIC,
        static_cast<cLight::TypeMask>(cLight::eMASK_DIRECTIONAL | cLight::eMASK_AMBIENT | cLight::eMASK_POINT),
        nullptr);
    cVector acc = lights.m_AmbientColour;
    // The count is held to the size of the array that the loop reads.
    const std::uint32_t n = std::min(lights.m_NumDirectionalLights, cSceneLights::kMaxDirectionalLights);
    for (std::uint32_t i = 0; i < n; ++i) {
        const sSceneDirectionalLight& l = lights.m_DirectionalLight[i];
        // There is no surface normal for a particle, so each light counts by the y of its
        // direction alone. A negative y takes light away, and the clamp below catches a sum under
        // zero.
        acc = acc + l.diffuse_colour * l.direction.y;
    }
    // A sum of 1 becomes 128, so there is room for nearly twice full brightness. The clamp also
    // keeps a channel within its byte; a larger value would spill into the next one.
    const float v[3] = {Clamp255(128.0f * acc.x), Clamp255(128.0f * acc.y), Clamp255(128.0f * acc.z)};
    float* const most[3] = {&gPRLightMax.x, &gPRLightMax.y, &gPRLightMax.z};
    float* const least[3] = {&gPRLightMin.x, &gPRLightMin.y, &gPRLightMin.z};
    std::uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        *most[c] = std::max(*most[c], v[c]);
        *least[c] = std::min(*least[c], v[c]);
        // Channels of 128, 64 and 0 pack to 0xFF004080.
        out |= static_cast<std::uint32_t>(TruncateToInt32(v[c])) << (8 * c);
    }
    return out;
}

std::uint32_t cParticleRenderSC::LightRegister(std::uint32_t type, const Pyra::Bin::cPyraLightDescriptor* descriptor) {
    if (type < kLightAmbient || type > kLightPoint) {
        return 0;
    }
    cLightSettings& table = cLights::Singleton.fx_lights;
    const std::uint32_t handle = table.CreateLight();
    // A full table is counted and reported with kInvalidLight, a value that LightUnRegister
    // recognises and does not try to destroy.
    if (handle == cLightSettings::kNone) {
        ++mLightCounters.lights_overflow;
        return kInvalidLight;
    }
    // Taken after the light was created, so the peak includes it.
    mLightCounters.max_lights = std::max(mLightCounters.max_lights, table.lights);
    ++mLightCounters.created_lights;
    cLight& light = table.light[handle];
    // Black until the first LightUpdate, so a slot taken over from an earlier light does not shine
    // with its old colour.
    light.colour = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    light.flags = 0;
    if (type == kLightAmbient) {
        light.type = cLight::eAMBIENT;
    } else if (type == kLightDirectional) {
        light.type = cLight::eDIRECTIONAL;
        light.direction = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        light.type = cLight::ePOINT;
        light.position = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        light.size = 1.0f;
        light.falloff_start = 0.0f;
    }
    // Without a descriptor the light goes into set 0.
    light.lightset = static_cast<cLight::LightSet>(descriptor != nullptr ? descriptor->mSet.Get() : 0u);
    light.localmask_type = cLight::LOCALMASK_OFF;
    return handle;
}

void cParticleRenderSC::LightUnRegister(std::uint32_t handle, std::uint32_t type) {
    if (type < kLightAmbient || type > kLightPoint) {
        return;
    }
    // The handle LightRegister gives when its table is full comes back here; it is counted apart
    // from lights that could not be destroyed.
    if (handle == kInvalidLight) {
        ++mLightCounters.lights_underflow;
        return;
    }
    cLightSettings& table = cLights::Singleton.fx_lights;
    // Success is judged by the live count: if it has not changed, the handle named no light that
    // could be removed.
    const std::uint32_t before = table.lights;
    table.DestroyLight(handle);
    if (table.lights == before) {
        ++mLightCounters.lights_not_removed;
        return;
    }
    ++mLightCounters.destroyed_lights;
}

// Copies the behaviour's present values into the light and is meant to be called again whenever
// they change. A type outside the three leaves the light as it was.
void cParticleRenderSC::LightUpdate(std::uint32_t handle, std::uint32_t type,
                                    const Pyra::Bin::cPyraLightBehaviour* behaviour, const cMatrix& matrix) {
    if (behaviour == nullptr || handle >= cLightSettings::kLights) {
        return;
    }
    cLight& light = cLights::Singleton.fx_lights.light[handle];
    const std::uint32_t rgba = behaviour->mRGBA.Get();
    // 128 stands for 1, so a byte of 64 gives 0.5 and 255 gives nearly 2.
    const cVector c(static_cast<float>(rgba & 0xFFu) / 128.0f, static_cast<float>((rgba >> 8) & 0xFFu) / 128.0f,
                    static_cast<float>((rgba >> 16) & 0xFFu) / 128.0f, static_cast<float>(rgba >> 24) / 128.0f);
    if (type == kLightAmbient) {
        light.colour = c;
    } else if (type == kLightDirectional) {
        light.colour = c;
        // Taken as it stands: the matrix does not turn a directional light, while it does move a
        // point light.
        light.direction = Pyra::Get(behaviour->mDir);
        light.flags = 0;
    } else if (type == kLightPoint) {
        const cVector p = Pyra::Get(behaviour->mPos);
        light.colour = c;
        // Rotation, scale and translation all apply to the position, but the size below is not
        // scaled with them.
        light.position = matrix.xa * p.x + matrix.ya * p.y + matrix.za * p.z + matrix.wa;
        light.size = behaviour->mSize.Get();
        light.falloff_start = 0.0f;
        light.flags = 1;
    }
}

void cParticleRenderSC::CameraShakeUpdate(const cVector& position, const cVector& rotation) {
    // Replaces the shake instead of adding to it, so when several effects shake the camera the
    // last call wins.
    CameraMan::mCameraShakePos = position;
    CameraMan::mCameraShakeRot = rotation;
}

// Keeps the locator's position but gives it new axes with z towards the camera, so the locator's
// own rotation and scale are lost.
void cParticleRenderSC::BuildCameraOrientatedLocator(cMatrix& out, const cParticleEmitter& emitter) const {
    out.BuildIdentity();
    // Without bindings or a locator the result stands at the world's origin.
    if (emitter.mpBindings != nullptr && emitter.mpBindings->mpLocator != nullptr) {
        out = emitter.mpBindings->mpLocator->GetMat();
    }
    const cVector camera = mpView != nullptr ? mpView->mCam.mPos : cVector(0.0f, 0.0f, 0.0f, 0.0f);
    const cVector f = Normalised(camera - out.wa);
    // The order of the cross products fixes the handedness. With the camera along +z, f is (0, 0,
    // 1), x becomes (1, 0, 0) and y becomes (0, 1, 0), which is the identity.
    const cVector x = Normalised(VectorYAxis * f);
    const cVector y = f * x;
    out.xa = x;
    out.ya = y;
    out.za = f;
}

// Walks the quad's edges in order, so the points come out as an outline again. The input holds
// four points, the output needs room for five, and the two must not overlap, since the last edge
// reads the first point again.
std::uint32_t cParticleRenderSC::ClipPoints(const cVector* in, cVector* out, const cPlane& front) {
    if (gPyraClipDisable != 0) {
        std::copy(in, in + 4, out);
        return 4;
    }
    const auto side = [&front](const cVector& p) { return front.normal.Dot(p) + front.offset; };
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const cVector& a = in[i];
        const cVector& b = in[(i + 1) % 4];
        const float sa = side(a);
        const float sb = side(b);
        // A point is kept from 1 unit in front of the plane, not from the plane itself.
        const bool ain = sa >= 1.0f;
        const bool bin = sb >= 1.0f;
        // Five points at most: a quad cut by one plane gains one corner.
        if (ain) {
            out[n++] = a;
            if (!bin && n < 5) {
                out[n++] = a + Normalised(b - a) * (sa - 1.0f);
            }
        } else if (bin && n < 5) {
            out[n++] = b + Normalised(a - b) * (sb - 1.0f);
        }
    }
    // With one corner cut off the count is 5, with three cut off 3, and with all four behind it is
    // 0, on which QuadDraw drops the quad.
    return n;
}
