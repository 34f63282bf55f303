// What the pointer picks need around them in a test: a 640 x 448 render region, the front end's interface
// with its four pointers, player 1 on controller 1 with rumble, and a camera at the origin looking down +Z.
// Everything is put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "foundation/maths/vector.h"
#include "framework/modules/render_scene.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "game/rules/board/player_state.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/region_selection.h"
#include "input/input_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

namespace selection_test {

constexpr float kWidth = 640.0f;
constexpr float kHeight = 448.0f;
constexpr std::int32_t kPlayer = 1;

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedRegion = RenderRegionManager::RenderRegionList[0];
        mSavedActive = RenderRegionManager::active_RenderRegion;
        RenderRegionManager::RenderRegionList[0].VirtualWidth = static_cast<long>(kWidth);
        RenderRegionManager::RenderRegionList[0].VirtualHeight = static_cast<long>(kHeight);
        RenderRegionManager::active_RenderRegion = 0;
        mSavedInterface = gFEngManager.mpFEInterface;
        mInterface = std::make_unique<FEInterface>();
        gFEngManager.mpFEInterface = mInterface.get();
        InputManager::SetPlayerControllerIndex(kPlayer, kPlayer);
        InputManager::mRumbleEnabled[kPlayer] = true;
        InputManager::mRumbleTime[kPlayer] = -1.0f;
        mPlayer.Init(u"Bea", 1, kPlayer);
        mScene.mViewCount = 1;
        mScene.mViews[0].mCam.Update();
        Point(kWidth / 2.0f, kHeight / 2.0f);
    }
    void TearDown() override {
        gVNGameSceneRegionSelection.Deinit();
        Vant::gVNGameSceneMessageBox = Vant::cVNGameSceneMessageBox{};  // forgets the player it named
        cFeAccounts2::msbPopupUp = false;
        cFeCalculator::smbActive = false;
        InputManager::StopAllRumble();
        InputManager::mRumbleEnabled[kPlayer] = false;
        InputManager::mRumbleTime[kPlayer] = -1.0f;
        InputManager::SetPlayerControllerIndex(kPlayer, -1);
        gFEngManager.mpFEInterface = mSavedInterface;
        mInterface.reset();
        RenderRegionManager::RenderRegionList[0] = mSavedRegion;
        RenderRegionManager::active_RenderRegion = mSavedActive;
    }

    // The player's pointer at (x, y) pixels.
    void Point(float x, float y) const { mInterface->GetPointer(kPlayer)->SetState(cVector(x, y, 0.0f), false, false); }
    // A unit box centred t along the ray through the pointer at (x, y).
    [[nodiscard]] SelectRegion BoxOnRay(float x, float y, float t, float size = 1.0f) const {
        cVector start;
        cVector dir;
        cVNGameSceneRegionSelection::PointerRay(mScene.mViews[0].mCam, x, y, kWidth, kHeight, start, dir);
        SelectRegion box;
        box.Mat.SetAxisW(start + dir * t);
        box.width = box.height = box.depth = size;
        return box;
    }

    std::unique_ptr<FEInterface> mInterface;
    Vant::cVNPlayerState mPlayer;
    sRenderScene mScene;

private:
    RenderRegion mSavedRegion{};
    long mSavedActive = -1;
    FEInterface* mSavedInterface = nullptr;
};

}  // namespace selection_test
