// A shader core that draws nothing and answers every query with a fixed screen: tests derive from it and
// override only what they watch.
#pragma once
#include <cstdint>

#include "framework/services/shader_core_services.h"

// Keeps no state: the setters drop what they are given, and the getters answer the same whatever
// was called before. A test that needs a value to come back after being set must override both
// sides.
class NullShaderCore : public iShaderCoreServices {
public:
    // The size asked for is ignored, so the screen stays 640 by 448 whatever is opened.
    void ScreenOpen(int, int, eTvSystemType) override {}
    float ScreenRefreshRate() const override { return 60.0f; }
    std::uint16_t ScreenWidth() const override { return 640; }
    std::uint16_t ScreenHeight() const override { return 448; }
    // Answers true, so a caller that tests the result goes on with its scene.
    bool SceneBegin() override { return true; }
    void SceneEnd(bool) override {}
    void SceneWaitRender(bool) override {}
    void SceneSetMaxDisplayRate(bool, int) override {}
    // Stays false even after SceneSetMaxDisplayRate has been called with true.
    bool SceneMaxDisplayRateEnabled() const override { return false; }
    int GetMaxDisplayRate() const override { return 0; }
    void SceneAddResolvePrimitive(std::int16_t) override {}
    std::int32_t GetAntiAlias() const override { return 0; }
    std::int32_t GetLastAntiAlias() const override { return 0; }
    void SetLastAntiAlias(std::int32_t) override {}
    // Every name gets 0, so textures cannot be told apart by this number unless a test overrides
    // it.
    std::int32_t RegisterTextureUnBound(const char*, std::uint32_t) override { return 0; }
    void BindTexture(std::int32_t, std::int32_t, std::uint32_t) override {}
    void UnBindTexture(std::int32_t) override {}
    void ProcessFreeTextures() override {}
    void MaterialSetTextureMode(std::int16_t, std::int32_t) override {}
    void MaterialSetZCompareEnable(std::int16_t, bool) override {}
    void MaterialSetZTestMode(std::int16_t, std::int32_t) override {}
    void MaterialSetAlphaMode(std::int16_t, std::int32_t) override {}
    // As with textures, each region created is answered with the same 0.
    std::int32_t RegionCreate(const char*, int, int, int, int, std::uint32_t, std::int32_t, int, int, int,
                              int) override {
        return 0;
    }
    void RegionSetClearColour(std::int32_t, std::uint32_t) override {}
    void RegionSetActive(std::int32_t) override {}
    void DestroySurfaceList() override {}
};
