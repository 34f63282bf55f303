// A light modulator: a flat map of 8-bit texels (blue, green, red, alpha) placed in the world. An object
// above or below the map takes the value under it, which scales the lights marked as modulated.
#pragma once
#include <cstdint>

#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"
#include "framework/modules/render_scene.h"

class cLightModulator {
public:
    // origin is a corner of the map, u and v the edges spanning it.
    void SetPos(const cVector& origin, const cVector& u, const cVector& v);
    // value = start + (end - start) / 255 x byte.
    void SetRange(float start, float end);
    // The map's value under the object (x red, y green, z blue, w alpha), level its signed height above
    // the map, alpha 1; (0, 0, 0, -1) when the map does not cover it.
    [[nodiscard]] cVector GetModulationFactor(float& level, float& alpha, const cBound& bound, const cMatrix& xform,
                                              const cVector* point) const;
    void DebugDraw(sRenderView& view) const;

    cVector origin{0, 0, 0, 0};
    cVector basis_u{1, 0, 0, 0};
    cVector basis_v{0, 0, 1, 0};
    cMatrix world_to_modmap{};
    float mod_base = 0.0f;
    float mod_scale = 1.0f / 255.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0;                // bytes between rows; negative for maps stored bottom-up
    const std::uint8_t* modmap = nullptr;  // not owned: the loaded asset's texels
    float mod_width = 0.0f;
    float mod_height = 0.0f;
    cLightModulator* next = nullptr;
};

// Keeps the answer of the nearest map on one side.
struct ModulationLevel {
    void Add(const cVector& colour, float level, float alpha);
    // The held answer; without one level 0, alpha 1 and colour (0, 0, 0, -1).
    [[nodiscard]] cVector BlendModulationLevel(float& level, float& alpha) const;

    cVector colour{0, 0, 0, 0};
    float level = 0.0f;
    float alpha = 0.0f;
    std::uint32_t count = 0;
};

// (a lb + b la) / (la + lb): the nearer map weighs more; a when both levels are 0.
[[nodiscard]] cVector BlendModulation(const cVector& a, float la, const cVector& b, float lb);
