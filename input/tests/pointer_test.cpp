/*
 * Shows which step makes remote input visible to the game. A press pushed to a remote reaches the
 * controller input only after gWiiPointer.RenderUpdate and a following InputManager::Update, while
 * Wii::gPointer disables itself in Init and then answers its queries with nothing. Both pointers
 * are globals, so what a test changes in them outlives it.
 */
#include <gtest/gtest.h>

#include "framework/services/render_framework_services.h"
#include "input/pointer/wii_pointer.h"
#include "input/tests/input_test_support.h"

namespace {

struct FakeLayers final : iRenderFrameworkServices {
    void HeapManagerInit() override {}
    void StartScreenNext() override {}
    void ModelRenderUpdate() override {}
    bool ModelRenderIsPrepareComplete() const override { return true; }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* g, std::int16_t uid, std::uint32_t, std::uint32_t,
                                  std::int32_t type, const char*, int) override {
        // Only notes whether the arguments matched; the test asserts the flag after Init and looks
        // for the returned 42 in both m_TrailMaterial and mRegion.texturingMaterial.
        registered = texture == WiiPointer::NOTEXTURE_HANDLE && std::string(g) == "DEBUG" && uid == 6679 && type == 2;
        return 42;
    }
    void UpdateLayerMapping() override {}
    bool registered = false;
};

using PointerTest = InputTest;

TEST_F(PointerTest, TheRemotesAreReadOnlyByTheRenderUpdate) {
    FakeLayers layers;
    ScopedService<iRenderFrameworkServices> scoped(&layers);
    ASSERT_EQ(gWiiPointer.Init(), eCALL_SUCCESS);
    EXPECT_TRUE(layers.registered);
    EXPECT_EQ(gWiiPointer.m_TrailMaterial, 42u);
    EXPECT_EQ(mRegion.texturingMaterial, 42);
    EXPECT_FALSE(mRegion.texturing);
    EXPECT_EQ(gWiiPointer.GetPriority(), -1);

    Plug(0, WPAD_DEV_CORE);
    Host::Wpad::PushSample(0, Buttons(WPAD_BUTTON_A));
    InputManager::Update();  // a simulation step alone reads nothing
    EXPECT_FALSE(InputManager::GetControllerGameInput(0).Accept);

    sRenderScene scene;
    scene.mViews[0].mViewID = 7;
    ASSERT_EQ(gWiiPointer.RenderUpdate(scene, cTime{0}), eCALL_SUCCESS);
    EXPECT_EQ(gWiiPointer.m_LastView.mViewID, 7u);
    InputManager::Update();
    EXPECT_TRUE(InputManager::GetControllerGameInput(0).Accept);
}

TEST_F(PointerTest, TheOtherPointerModuleSwitchesItselfOffAndSeesNothing) {
    Plug(0, WPAD_DEV_CORE);
    // A non-zero position is planted in slot 2 so that the zeros read back below mean something; x
    // and y start at -1 to show that both are written.
    Wii::gPointer.mData[2].cursorPositionX = 5.0f;
    ASSERT_EQ(Wii::gPointer.Init(), eCALL_SUCCESS);
    EXPECT_TRUE(Wii::gPointer.IsDisabled());
    EXPECT_FALSE(Wii::gPointer.IsPointerEnabled() || Wii::gPointer.IsPointerOnScreen() ||
                 Wii::gPointer.IsButtonPressed(true) || Wii::gPointer.ShouldShowPointer());
    EXPECT_EQ(Wii::gPointer.GetManualTarget(0), nullptr);
    std::int32_t x = -1;
    std::int32_t y = -1;
    Wii::gPointer.GetCursorPosition(2, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Init left the global disabled, so the flag is put back for later tests.
    Wii::gPointer.SetDisabled(false);
}

}  // namespace
