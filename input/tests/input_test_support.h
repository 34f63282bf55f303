// The scripted remotes and a clean input layer for each test.
#pragma once
#include <gtest/gtest.h>

#include "framework/clocks/clocks.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "render/shader/shader_core_services.h"

// Answers only the active region's size; the pointer reads nothing else of the shader core.
class FakeRegion final : public iShaderCoreServices {
public:
    int width = 640;
    int height = 448;
    void ScreenOpen(int, int, eTvSystemType) override {}
    float ScreenRefreshRate() const override { return 60.0f; }
    std::uint16_t ScreenWidth() const override { return 640; }
    std::uint16_t ScreenHeight() const override { return 448; }
    bool SceneBegin() override { return true; }
    void SceneEnd(bool) override {}
    void SceneWaitRender(bool) override {}
    void SceneSetMaxDisplayRate(bool, int) override {}
    bool SceneMaxDisplayRateEnabled() const override { return false; }
    int GetMaxDisplayRate() const override { return 0; }
    void SceneAddResolvePrimitive(std::int16_t) override {}
    std::int32_t GetAntiAlias() const override { return 0; }
    std::int32_t GetLastAntiAlias() const override { return 0; }
    void SetLastAntiAlias(std::int32_t) override {}
    std::int32_t RegisterTextureUnBound(const char*, std::uint32_t) override { return 0; }
    void BindTexture(std::int32_t, std::int32_t, std::uint32_t) override {}
    void UnBindTexture(std::int32_t) override {}
    void ProcessFreeTextures() override {}
    void MaterialSetTextureMode(std::int16_t, std::int32_t) override {}
    void MaterialSetZCompareEnable(std::int16_t, bool) override {}
    void MaterialSetZTestMode(std::int16_t, std::int32_t) override {}
    void MaterialSetAlphaMode(std::int16_t, std::int32_t) override {}
    std::int32_t RegionCreate(const char*, int, int, int, int, std::uint32_t, std::int32_t, int, int, int,
                              int) override {
        return 0;
    }
    void RegionSetClearColour(std::int32_t, std::uint32_t) override {}
    void RegionSetActive(std::int32_t) override {}
    void DestroySurfaceList() override {}
    void MaterialSetTexturingEnable(std::int16_t material, bool enable) override {
        texturingMaterial = material;
        texturing = enable;
    }
    std::int16_t texturingMaterial = -1;
    bool texturing = true;
    bool ActiveRegionVirtualSize(int& w, int& h) const override {
        w = width;
        h = height;
        return true;
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::Wpad::Reset();
        PlatformPadManager::ResetForTests();
        InputManager::Init();
        KRELL::Clocks::Time::Reset();
    }
    void TearDown() override { Host::Wpad::Reset(); }

    // Connects and lets the pointer-sensor chain complete.
    static void Plug(int chan, std::uint32_t kind) {
        Host::Wpad::Connect(chan, kind);
        while (Host::Wpad::RunCallbacks() > 0) {
        }
    }
    // One render pass's read, then one simulation step.
    static void Step(int chan, const Host::Wpad::Sample& sample) {
        Host::Wpad::PushSample(chan, sample);
        PlatformPadManager::Update();
        InputManager::Update();
    }
    static Host::Wpad::Sample Buttons(std::uint16_t buttons) {
        Host::Wpad::Sample s;
        s.buttons = buttons;
        return s;
    }

    Host::ScopedSimulatedClock mClock;
    FakeRegion mRegion;
    ScopedService<iShaderCoreServices> mShader{&mRegion};
};
