// Mesh particles: a model a particle, picked from the material's meshes, scaled by the particle's sizes,
// turned by its angles and tinted by its colour. The models are instances of the render framework's own,
// hidden from its pass and drawn here through their fade renderer.
#include <algorithm>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/particle_render/particle_vertices.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "framework/modules/render_scene.h"
#include "framework/services/asset_handler.h"
#include "render/framework/lights/light.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/visibility/visibility.h"

namespace {

using Pyra::Bin::cParticleMaterial;

constexpr float kMeshFadeLevel = 0.8f;

[[nodiscard]] bool AnyVisibleCell() {
    const Visibility::CellMask& cells = Visibility::CVisibilityCull::mvisiblecells;
    return !cells.IsEmpty();
}

// A channel of the tint times a light's, never above full.
[[nodiscard]] float Tinted(float light, float tint) {
    return std::min(light * tint, 1.0f);
}

}  // namespace

void cParticleRenderSC::MeshRegister(cParticleMaterial* material, const char* name, std::uint32_t index) {
    if (material == nullptr || name == nullptr || index >= Pyra::Bin::kMaxMeshes) {
        return;
    }
    const std::uint32_t asset = cVoskFileIdentifier::NameHashOf(name);
    const auto free = std::find(mMeshes.begin(), mMeshes.end(), nullptr);
    if (free == mMeshes.end()) {
        return;  // no handle to give: the mesh's particles draw nothing
    }
    cModelInstanceManager& models = cModelInstanceManager::mSingleton;
    cModelInstance* const instance = models.Create(&asset, 0, eUNATTACHED);
    if (instance == nullptr) {
        return;
    }
    *free = instance;
    const auto handle = static_cast<std::uint32_t>(free - mMeshes.begin()) + 1;
    cModelInstanceManager::SetInstanceID(instance, 1);
    models.SetFadeEnable(instance, true);
    cModelInstanceManager::SetFadeLevel(instance, kMeshFadeLevel);
    models.SetHiddenFlag(instance, 1);
    cModelInstanceManager::SetLightingType(instance, eLIT);
    material->mMeshHandles[index].Set(handle);
}

void cParticleRenderSC::MeshUnRegister(cParticleMaterial* material, std::uint32_t index) {
    if (material == nullptr || index >= Pyra::Bin::kMaxMeshes) {
        return;
    }
    const std::uint32_t handle = material->mMeshHandles[index].Get();
    if (cModelInstance* const instance = MeshInstance(handle)) {
        cModelInstanceManager::mSingleton.Destroy(instance);
        mMeshes[handle - 1] = nullptr;
    }
    // Cleared, so that a draw after it cannot reach the handle's next owner.
    material->mMeshHandles[index].Set(0);
}

cModelInstance* cParticleRenderSC::MeshInstance(std::uint32_t handle) const {
    return handle != 0 && handle <= kMeshSlots ? mMeshes[handle - 1] : nullptr;
}

void cParticleRenderSC::RenderMeshes(const sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                     const cParticleEmitter& emitter) {
    const auto* material = Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    if (material == nullptr || mpView == nullptr) {
        return;
    }
    cMatrix back = mBackMat;
    back.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    const bool sprites = emitter.Descriptor()->mShape.Get() == Pyra::kMeshSprites;
    const bool cull = Visibility::CVisibilityCull::bcullenable && AnyVisibleCell() &&
                      (static_cast<std::uint32_t>(mpView->mViewType) & 1u) != 0;
    Orient(emitter);
    for (std::uint32_t i = 0; i < count; ++i) {
        const sParticle& p = particles[i];
        const auto k = static_cast<std::uint32_t>(TruncateToInt32(p.mFrame));
        cModelInstance* const instance =
            k < Pyra::Bin::kMaxMeshes ? MeshInstance(material->mMeshHandles[k].Get()) : nullptr;
        if (instance == nullptr) {
            continue;
        }
        cModelInstanceManager::SetLightSet(instance, cLight::LIGHTSET_PROP);
        if (!instance->mModel.IsDrawable() || instance->mpFadeModel == nullptr) {
            continue;
        }
        // Scaled, then turned, then moved to the particle.
        cMatrix r;
        r.BuildRotate(cVector(p.mRotX, p.mRotY, p.mRotZ));
        r.wa = ParticleVertices::Place(Placement(matrices, i), p.mPos);
        r.wa.w = 1.0f;
        cMatrix scale;
        scale.BuildScale(cVector(p.mSizeX, p.mSizeY, p.mSizeZ, 0.0f));
        cMatrix w;
        w.Mul(scale, r);
        if (sprites) {
            const cMatrix placed = w;
            w.Mul(back, placed);  // the model turns with the camera first
        }
        cMatrix mv;
        mv.Mul(w, mpView->mRenderMat);
        cVector shadowDir(0.0f, -1.0f, 0.0f, 1.0f);
        float shadowLevel = 1.0f;
        const cSceneLights* const lights =
            instance->UpdateLighting(*mpView, w, instance->mModel.Bounds(), shadowDir, shadowLevel, cull, false);
        const float red = static_cast<float>(p.mRGBA & 0xFFu) / 128.0f;
        const float green = static_cast<float>((p.mRGBA >> 8) & 0xFFu) / 128.0f;
        const float blue = static_cast<float>((p.mRGBA >> 16) & 0xFFu) / 128.0f;
        const float alpha = static_cast<float>(p.mRGBA >> 24) / 255.0f;
        if (lights != nullptr) {
            // Tinted on a copy: the lights block is shared by every instance.
            cSceneLights tinted = *lights;
            tinted.m_AmbientColour =
                cVector(Tinted(tinted.m_AmbientColour.x, red), Tinted(tinted.m_AmbientColour.y, green),
                        Tinted(tinted.m_AmbientColour.z, blue), alpha);
            const std::uint32_t directional =
                std::min(tinted.m_NumDirectionalLights, cSceneLights::kMaxDirectionalLights);
            for (std::uint32_t k = 0; k < directional; ++k) {
                cVector& c = tinted.m_DirectionalLight[k].diffuse_colour;
                c = cVector(Tinted(c.x, red), Tinted(c.y, green), Tinted(c.z, blue), c.w);
            }
            (void)instance->mpFadeModel->RenderLitFade(mv, w, mpView->mCam, tinted, 0, 0, nullptr);
        } else {
            // Alpha 255 is opaque for a model: the colour word's alpha is 128 times it.
            const std::uint32_t colour =
                (p.mRGBA & 0x00FFFFFFu) | static_cast<std::uint32_t>(TruncateToInt32(128.0f * alpha)) << 24;
            (void)instance->mpFadeModel->RenderFade(mv, w, mpView->mCam, nullptr, colour, 0, nullptr);
        }
    }
}
