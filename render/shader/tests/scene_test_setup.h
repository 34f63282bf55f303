// The scene with its texture and material managers running over a test's memory, as the shader core's
// drawing tests start and end it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gx/gx_display.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "render/shader/tests/texture_test_memory.h"

namespace scene_test {

// A fresh host GX, then the scene on the smallest frame, without anti-aliasing, and both managers.
[[nodiscard]] inline testing::AssertionResult OpenScene(texture_test::TextureTestMemory& memory) {
    Host::ResetGX();
    // The render mode the program's screen sets (its display copy's filter), whichever test ran before.
    Screen::SetDispEnv(0, 1);
    Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
    if (!Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1)) {
        return testing::AssertionFailure() << "the scene did not start";
    }
    if (!EngineTextureManager::Init(&memory, &memory)) {
        return testing::AssertionFailure() << "the texture manager did not start";
    }
    EngineMaterialManager::Init(nullptr);
    return testing::AssertionSuccess();
}

// Begins a frame drawn into one width x height region in 2D screen space; region is its id.
[[nodiscard]] inline testing::AssertionResult BeginRegionFrame(const char* name, std::uint32_t width,
                                                               std::uint32_t height, long& region) {
    if (!Scene::Begin()) {
        return testing::AssertionFailure() << "the frame did not begin";
    }
    region = RenderRegionManager::Create(name, 0, 0, width, height, 0, 0, 1, 0, width, height);
    if (region < 0) {
        return testing::AssertionFailure() << "no region " << name;
    }
    RenderRegionManager::SetActiveRenderRegion(region);
    RenderRegionManager::SetScreen2DMatrix(region);
    return testing::AssertionSuccess();
}

// Ends a frame left open and waits for the renderer.
inline void FinishFrames() {
    if (Scene::in_scene) {
        Scene::End(true);
    }
    Scene::WaitRender(true);
}

// Closes what OpenScene opened and every region, so the next test's frames start clean, and resets the host.
inline void CloseScene() {
    RenderRegionManager::Reset();
    EngineMaterialManager::Close();
    EngineTextureManager::Close();
    Scene::Close();
    Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
    Host::ResetGX();
    Host::ResetVideo();
    Host::ResetDisplayCopy();
}

}  // namespace scene_test
