// The light mixer turns every light that reaches one object into what the renderer accepts: one ambient
// colour and at most four directional lights, each the blend of a group of similar directions, with a
// shadow direction and level on the side.
#pragma once
#include <cstdint>

#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"
#include "framework/modules/render_scene.h"
#include "render/framework/lights/light.h"
#include "render/framework/scene_lights.h"

struct sMixerLight {
    cVector dir{0, 0, 0, 0};      // unit; towards a point light, the light's own for directional and rim
    cVector diffuse{0, 0, 0, 0};  // w 0
    float priority = 0.0f;        // length of the colour after modulation
    float modulation = 0.0f;
    float shadow_level = 0.0f;
    float tag_length = 0.0f;
    std::uint32_t flags = 0;
    cLight::Type type = cLight::eNONE;
    sMixerLight* next = nullptr;
};

// Tuning switches; their defaults are the product's.
struct sLightMixerSwitches {
    bool SelectByDirection = true;
    bool SelectByPriority = false;
    bool SelectDifferent = true;
    float SelectDifferentTolerance = 0.0f;
    bool SelectComplementary = true;
    bool BlendByDirection = true;
    bool ModulatePriority = true;
    bool ModulateEnable = true;
    float ShadowModulation = 1.0f;
    std::uint32_t MaxMixedLights = 0;  // 0: no limit beyond the object's own
    bool rim_enable = true;
    bool rim_side_enable = true;
    bool rim_eye_enable = false;
};

class cLightMixer {
public:
    static constexpr std::uint32_t kMaxLights = 128;
    static constexpr std::uint32_t kGroups = 4;

    void Init(const sRenderView* view, const cBound& bound, const cMatrix& xform, const cVector& litPoint,
              const Visibility::CellMask& cells, cLight::LightSet set);
    // Dropped once 128 are held.
    void AddLight(const sMixerLight& light);
    void AddRimLight();
    // Before the first entry of lower priority: equal priorities keep their arrival order.
    static void InsertLight(sMixerLight*& head, sMixerLight* light);
    void PartitionLights();
    bool PartitionLight(sMixerLight* light, bool different);
    bool PartitionMostComplementary();
    void MixLights(cSceneLights& out, cVector& shadowDir, float& shadowLevel, unsigned long limit);
    void MixLight(cSceneLights& out, unsigned long group, cVector& dirSum, float& shadowSum, float& weightSum);
    [[nodiscard]] bool ValidatePriority(const sMixerLight* light) const;

    // c moved toward c scaled by the mixer's modulation, as far as the light's own modulation says.
    [[nodiscard]] float Modulated(float c, float lightModulation) const {
        return c + lightModulation * (c * modulation - c);
    }

    static inline sLightMixerSwitches switches{};

    cBound inst_bounds{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 0.0f},
                       {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 0.0f}};
    cMatrix inst_xform{};
    cMatrix inv_inst_xform{};
    cVector lit_point{0, 0, 0, 0};
    cVector ambient{0, 0, 0, 0};
    cVector rim_colour{0, 0, 0, 0};
    cVector key_dir{0, 0, 0, 0};
    float horiz_offset = 0.0f;
    float vert_offset = 0.0f;
    float rim_modulation = 0.0f;
    float rim_shadow_level = 0.0f;
    std::uint32_t rim_flags = 0;
    std::uint32_t rim_lights = 0;
    Visibility::CellMask cellmask{};
    cLight::LightSet lightset = cLight::LIGHTSET_NONE;
    float scale = 1.0f;
    float inv_scale = 1.0f;
    std::uint32_t modulated_lights = 0;
    float modulation = 1.0f;
    cVector ambientModulation{1, 1, 1, 1};
    sMixerLight light[kMaxLights];
    sMixerLight* unmixed = nullptr;
    sMixerLight* mixed[kGroups] = {};
    std::uint32_t lights = 0;
    std::uint32_t mixed_lights = 0;
    const sRenderView* view = nullptr;
};

// The exact inverse of an affine frame (rows are the axes, the last row the position); zero when the
// axes are degenerate.
[[nodiscard]] cMatrix InvertAffine(const cMatrix& m);
