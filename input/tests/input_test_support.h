// The scripted remotes and a clean input layer for each test.
#pragma once
#include <gtest/gtest.h>

#include "framework/clocks/clocks.h"
#include "framework/services/shader_core_services.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "tests/support/null_shader_core.h"

// Answers only the active region's size; the pointer reads nothing else of the shader core.
class FakeRegion final : public NullShaderCore {
public:
    int width = 640;
    int height = 448;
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
        // The mappers keep the last step's buttons to tell presses: one step with no remote releases what an
        // earlier test held.
        InputManager::Update();
        KRELL::Clocks::Time::Reset();
    }
    // Leaves player 0 on controller 0 for whichever test runs next, whatever this one mapped.
    void TearDown() override {
        Host::Wpad::Reset();
        InputManager::Init();
    }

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
