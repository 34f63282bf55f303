// A debug module that draws a test sphere at the world's origin and a test circle on screen. It starts
// disabled and draws only once something enables it.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"

class DrawSphereAndCircle final : public iModule {
public:
    static constexpr std::uint32_t kBands = 64;
    static constexpr std::uint32_t kStripVertices = 2 * 64 + 2;  // both poles and 64 pairs
    static constexpr float kRadius = 12.0f;
    static constexpr std::uint32_t kSphereColour = 0x00FF00FF;
    static constexpr float kCircleX = 400.0f;
    static constexpr float kCircleY = 400.0f;
    static constexpr float kCircleRadius = 40.0f;
    static constexpr std::uint32_t kCircleSegments = 30;
    static constexpr std::uint32_t kCircleColour = 0xFFFF0000;

    [[nodiscard]] const char* GetpModuleName() const override { return "DrawSphereAndCircle"; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& /*time*/) override { return eCALL_SUCCESS; }
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;

    std::int16_t mMaterial = 0;  // none
};

extern DrawSphereAndCircle gDrawSphereAndCircle;
