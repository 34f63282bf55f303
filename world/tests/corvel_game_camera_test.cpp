// The cut-scene camera shot, with and without a cut-scene manager.
#include "world/camera_system/corvel_game_camera.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/services/service_hooks.h"
#include "render/framework/camera_man.h"
#include "render/framework/tests/scubi_fixture.h"
#include "world/camera_system/camera_manager.h"
#include "world/corvel_igc/corvel_manager.h"

namespace {

// Makes the "Other" shot current before the cut-scene camera exists, so that giving the director
// back has a visible result.
class CutsceneCameraTest : public ScubiTest {
protected:
    void SetUp() override {
        ScubiTest::SetUp();
        mManager = std::make_unique<CameraManager>();
        mManager->Initialise();
        mOther = std::make_unique<OtherShot>();
        mManager->GetDirector()->ActivateShot("Other", 0.0f, 0);
        mCamera = std::make_unique<CorvelGameCamera>();
    }
    void TearDown() override {
        // Both shots are destroyed while the manager they registered with is still alive.
        mCamera.reset();
        mOther.reset();
        mManager.reset();
        CameraMan::Reset();
        ScubiTest::TearDown();
    }
    struct OtherShot final : CameraShotBase {
        OtherShot() { Init("Other", true); }
        ~OtherShot() override { DeInit(); }
        CameraShotState& UpdateShotState() override { return m_State; }
    };
    [[nodiscard]] CameraShotBase* Current() const { return mManager->GetDirector()->GetCurrentShot(); }

    std::unique_ptr<CameraManager> mManager;
    std::unique_ptr<OtherShot> mOther;
    std::unique_ptr<CorvelGameCamera> mCamera;
};

TEST_F(CutsceneCameraTest, ShotStateIsScaledToMetresAndTurnedToTheShotConvention) {
    ASSERT_EQ(CorvelGameCamera::GetInstance(), mCamera.get());
    const float position[3] = {100.0f, 200.0f, 300.0f};
    const float rotation[3] = {0.0f, 0.0f, 0.0f};
    // Positions are divided by 100, so 100, 200, 300 become 1, 2, 3. The field of view arrives in
    // radians: 1 gives 57.29578 degrees.
    mCamera->SetShotState(position, 1.0f, rotation, nullptr);
    const CameraShotState& state = mCamera->m_State;
    EXPECT_FLOAT_EQ(state.m_ViewMatrix.wa.x, 1.0f);
    EXPECT_FLOAT_EQ(state.m_ViewMatrix.wa.y, 2.0f);
    EXPECT_FLOAT_EQ(state.m_ViewMatrix.wa.z, 3.0f);
    EXPECT_FLOAT_EQ(state.m_ViewMatrix.wa.w, 1.0f);
    // Even with no rotation the X and Z axes come out negated, a half turn about Y.
    EXPECT_FLOAT_EQ(state.m_ViewMatrix.xa.x, -1.0f);
    EXPECT_FLOAT_EQ(state.m_ViewMatrix.za.z, -1.0f);
    EXPECT_FLOAT_EQ(state.m_Fov, 57.29578f);
    EXPECT_TRUE(state.m_UseStreamingPosition);
    EXPECT_FLOAT_EQ(state.m_StreamingPosition.z, 3.0f);
    mCamera.reset();
    EXPECT_EQ(CorvelGameCamera::GetInstance(), nullptr);
    EXPECT_EQ(mManager->GetShotByName(CorvelGameCamera::kShotName), nullptr);
}

TEST_F(CutsceneCameraTest, WithoutAManagerActivationTakesTheDirectorAndDeactivationGivesItBack) {
    ASSERT_EQ(NQCorvelManager::GetInstance(), nullptr);
    mCamera->ActivateCamera(true);
    EXPECT_TRUE(mCamera->mIsActivated);
    EXPECT_EQ(Current(), mCamera.get());
    mCamera->DeactivateCamera();
    EXPECT_FALSE(mCamera->mIsActivated);
    EXPECT_EQ(Current(), mOther.get());
}

// "First" is the current cut-scene and "Second" waits behind it. Because one is waiting,
// deactivation clears the flag but leaves the shot on and current, where the test without a
// manager falls back to "Other".
TEST_F(CutsceneCameraTest, AQueuedCutsceneKeepsTheShotButClearsTheActivation) {
    NQCorvelManager manager;
    manager.AddCutsceneToQueue("First", false, true, false);
    manager.AddCutsceneToQueue("Second", false, true, false);
    const float position[3] = {1000.0f, 0.0f, 0.0f};
    const float rotation[3] = {0.0f, 0.0f, 0.0f};
    manager.m_CurrentCutsceneOffset = cVector(5.0f, 0.0f, 0.0f, 0.0f);
    mCamera->SetShotState(position, 1.0f, rotation, nullptr);
    // 1000 / 100 gives 10, and the offset of 5, already in metres, is added after the scaling.
    EXPECT_FLOAT_EQ(mCamera->m_State.m_ViewMatrix.wa.x, 15.0f) << "placed relative to the cut-scene offset";
    mCamera->ActivateCamera(true);
    mCamera->DeactivateCamera();
    EXPECT_FALSE(mCamera->mIsActivated);
    EXPECT_EQ(Current(), mCamera.get());
    EXPECT_TRUE(mCamera->m_IsOn);
}

TEST_F(CutsceneCameraTest, TheLevelServicesMakeTheOneInstance) {
    // The fixture's own camera must go first, or the hook would find an instance already there.
    mCamera.reset();
    const KRELL::ServiceHook& hook = KRELL::GetServiceHook(KRELL::ExternalService::GameCamera);
    ASSERT_NE(hook.open, nullptr);
    ASSERT_NE(hook.close, nullptr);
    EXPECT_TRUE(hook.open("CorvelGameCamera"));
    CorvelGameCamera* const made = CorvelGameCamera::GetInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mManager->GetShotByName(CorvelGameCamera::kShotName), made);
    EXPECT_TRUE(hook.open("CorvelGameCamera"));
    EXPECT_EQ(CorvelGameCamera::GetInstance(), made) << "a second opening keeps the first";
    // One close ends it after two openings, so openings are not counted.
    hook.close();
    EXPECT_EQ(CorvelGameCamera::GetInstance(), nullptr);
    EXPECT_EQ(mManager->GetShotByName(CorvelGameCamera::kShotName), nullptr);
}

}  // namespace
