// The light system: the world's and the effects' light pools, the light modulators, and the search
// that gives each lit object its small light set.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"
#include "render/framework/lights/light.h"
#include "render/framework/lights/light_mixer.h"
#include "render/framework/lights/light_modulator.h"

class cLights final : public iModule {
public:
    enum eLightSpace : std::int32_t {
        eLIGHTSPACE_WORLD = 0,
        eLIGHTSPACE_WORLD_SCALE_COMPENSATED = 1,
        eLIGHTSPACE_MODEL = 2
    };
    enum LOCALLIGHT_TYPE : std::int32_t { LOCALLIGHT_PRELIT = 0, LOCALLIGHT_DYNAMIC = 1 };
    static constexpr int kModulators = 16;

    static cLights Singleton;

    cLights();

    [[nodiscard]] const char* GetpModuleName() const override { return "Lights"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override { return eCALL_SUCCESS; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult RenderUpdate(sRenderScene&, const cTime&) override { return eCALL_SUCCESS; }
    eCallResult Render(sRenderView& view, const cTime& time) override;

    // The lowest free modulator, placed and counted, or null when all 16 are in use.
    cLightModulator* CreateLightModulator(const cVector& origin, const cVector& basis_u, const cVector& basis_v,
                                          std::int32_t width, std::int32_t height, std::int32_t pitch,
                                          const std::uint8_t* modmap);
    // Null or a modulator that is not active is ignored.
    void DestroyLightModulator(cLightModulator* modulator);
    void SetChanged(bool changed) { has_changed = changed; }

    // Fills the object's light set, shadow direction and level; true when an effect light took part.
    bool FindLocalLights(const sRenderView& view, cSceneLights& out, cVector& shadowDir, float& shadowLevel,
                         const cBound& bound, const cMatrix& xform, eLightSpace space,
                         const Visibility::CellMask* cells, const cVector* point, cLight::LightSet set,
                         LOCALLIGHT_TYPE kind, cLight::TypeMask types, const cMatrix* unused) const;
    // out = in with each directional light in use turned by the 3 x 3 part of m.
    static void TransformLocalLights(cSceneLights& out, const cMatrix& m, const cMatrix* unused,
                                     const cSceneLights& in);

    // The mixer shared by every search; it holds the last search's state.
    [[nodiscard]] static const cLightMixer& Mixer();

    static inline bool debug_modulation = false;

    // Storage of the module's own, built by the compiler: a program that lights nothing never writes it.
    cLightSettings& world_lights;
    cLightSettings& fx_lights;
    bool enabled = false;
    cLightModulator light_modulator[kModulators];
    cLightModulator* first_light_modulator = nullptr;
    cLightModulator* unused_light_modulator = nullptr;
    std::uint32_t light_modulators = 0;
    bool has_changed = false;
    std::int16_t debug_image = 0;  // the debug draw's material

private:
    [[nodiscard]] bool IsActive(const cLightModulator* modulator) const;
};
