// The script manager's game state: links that make scripts available, chapters, and the calls of the
// game flow.
#include "world/script_manager/script_manager.h"

#include <gtest/gtest.h>

namespace {

class ScriptManagerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mManager.Init(), eCALL_SUCCESS); }
    ScriptManager mManager;
};

TEST_F(ScriptManagerTest, CompletingAPredecessorMakesEveryReadySuccessorAvailableInOneCall) {
    mManager.AddMissionLink(54, 55);
    mManager.AddMissionLink(54, 56);
    mManager.AddMissionLink(56, 58);
    mManager.AddMissionLink(57, 58);
    mManager.SetMissionComplete(54, true);
    EXPECT_TRUE(mManager.GetMissionAvailable(55));
    EXPECT_TRUE(mManager.GetMissionAvailable(56));
    EXPECT_FALSE(mManager.GetMissionAvailable(58));  // 57 is still to be done
    mManager.SetMissionComplete(56, true);
    EXPECT_FALSE(mManager.GetMissionAvailable(58));
    mManager.SetMissionComplete(57, true);
    EXPECT_TRUE(mManager.GetMissionAvailable(58));
    EXPECT_TRUE(mManager.GetMissionComplete(54));
}

TEST_F(ScriptManagerTest, IdZeroAndLinksOutsideTheIdsAreNeverSatisfied) {
    mManager.m_GameState.m_Available.Set(0, true);
    mManager.m_GameState.m_Complete.Set(0, true);
    EXPECT_FALSE(mManager.GetMissionAvailable(0));
    EXPECT_FALSE(mManager.GetMissionComplete(0));
    // Links to no script or past the last id are dropped; otherwise the walk would retry them for ever.
    mManager.AddMissionLink(3, 0);
    mManager.AddMissionLink(3, 500);
    mManager.AddMissionLink(-1, 4);
    EXPECT_EQ(mManager.m_MissionDiGraphLinks[0].m_PrevId, 0);
    mManager.SetMissionComplete(3, true);
    for (std::uint32_t i = 0; i < ScriptManager::kLinkCount; ++i) {
        mManager.AddMissionLink(1, 2);
    }
    mManager.AddMissionLink(5, 6);  // no slot left
    mManager.SetMissionComplete(5, true);
    EXPECT_FALSE(mManager.GetMissionAvailable(6));
}

TEST_F(ScriptManagerTest, TheFrontEndChapterOnlyStoresItself) {
    mManager.AddMissionLink(2, 3);
    mManager.m_GameState.m_Complete.Set(2, true);
    mManager.SetSuspendProgressUpdate(true);
    mManager.SetCurrentChapter(ChapterId::FRONT_END);
    EXPECT_EQ(mManager.GetCurrentChapter(), ChapterId::FRONT_END);
    EXPECT_TRUE(mManager.m_SuspendProgressUpdate);
    EXPECT_FALSE(mManager.GetMissionAvailable(3));
    mManager.SetCurrentChapter(10);
    EXPECT_FALSE(mManager.m_SuspendProgressUpdate);
    EXPECT_TRUE(mManager.GetMissionAvailable(3));
}

TEST(ScriptManagerServices, TheGameFlowAndTheScriptsReachTheOneManager) {
    ASSERT_EQ(Service<iFlowWorldServices>::Get(), &gScriptManager);
    ASSERT_EQ(Service<iScriptManagerServices>::Get(), &gScriptManager);
    ASSERT_EQ(gScriptManager.Init(), eCALL_SUCCESS);
    iFlowWorldServices* flow = Service<iFlowWorldServices>::Get();
    flow->SetCurrentChapter(10);
    EXPECT_EQ(flow->GetCurrentChapter(), 10);
    flow->SetInMinigame(true);
    EXPECT_TRUE(gScriptManager.m_IsInMinigame);
    flow->ResetGameState();
    EXPECT_FALSE(gScriptManager.m_SuspendProgressUpdate);
    flow->ClearAllZoneSubstitutes();
    flow->RemoveAllTimerCallbacks();
    flow->SetFastBatchUnloading(true);
    EXPECT_EQ(gScriptManager.GetGlobalScript(), nullptr);
    ASSERT_EQ(gScriptManager.Init(), eCALL_SUCCESS);
}

}  // namespace
