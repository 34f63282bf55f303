// The script manager's game state: links that make missions available, null missions, the primary
// mission, the walks over the mission graph, chapters, and the calls of the game flow.
#include "world/script_manager/script_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/hybrids/scripts/script_types.h"
#include "framework/commandline/command_line.h"

namespace {

// A level script that logs the manager's calls on it.
class LoggingScript final : public cHybridScriptBase {
public:
    // The log is held by reference and shared by the scripts of a test, so calls on different
    // scripts appear in one list in the order they happened.
    LoggingScript(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    bool StartMission() override {
        // Logged before the result is looked at, so a start that the script refuses still leaves
        // an entry.
        Note("start");
        return mStartResult;
    }
    // Only logs. Nothing here marks the mission complete, which is what lets a test see that the
    // manager leaves that decision to a registered script.
    void EndMission(bool success) override { Note(success ? "end ok" : "end"); }
    void AbortMission() override {
        // The base version still has to run, because the tests expect the mission to be inactive
        // after an abort.
        cHybridScriptBase::AbortMission();
        Note("abort");
    }
    void MissionAvailable() override { Note("available"); }
    void BecomePrimaryMission() override { Note("become primary"); }
    void CeaseBeingPrimaryMission() override { Note("cease primary"); }
    bool MustBePrimaryMission() override { return mMustBePrimary; }

    bool mStartResult = true;
    bool mMustBePrimary = false;

private:
    void Note(const char* what) { mLog.push_back(std::string(mName) + " " + what); }
    std::vector<std::string>& mLog;
    const char* mName;
};

class ScriptManagerTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a manager that did not initialise.
    void SetUp() override { ASSERT_EQ(mManager.Init(), eCALL_SUCCESS); }
    void TearDown() override { (void)mManager.Init(); }  // releases the scripts before they go

    // Members are destroyed in reverse order, so the manager goes first, then the scripts it may
    // point to, and last the log the scripts write to.
    std::vector<std::string> mLog;
    LoggingScript mTen{mLog, "10"};
    LoggingScript mTwenty{mLog, "20"};
    ScriptManager mManager;
};

TEST_F(ScriptManagerTest, CompletingAPredecessorMakesEveryReadySuccessorAvailableInOneCall) {
    // The graph is 54 -> 55, 54 -> 56 -> 58 and 57 -> 58, so 58 has two predecessors and needs
    // both.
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
    // The bits are set directly in the game state, past the setters, so a false answer below must
    // come from the getters refusing id 0.
    mManager.m_GameState.m_Available.Set(0, true);
    mManager.m_GameState.m_Complete.Set(0, true);
    EXPECT_FALSE(mManager.GetMissionAvailable(0));
    EXPECT_FALSE(mManager.GetMissionComplete(0));
    // Links to no script or past the last id are dropped; otherwise the walk would retry them for ever.
    mManager.AddMissionLink(3, 0);
    mManager.AddMissionLink(3, 500);
    mManager.AddMissionLink(-1, 4);
    // The first slot still has a predecessor of 0, so none of the three links above was stored.
    EXPECT_EQ(mManager.m_MissionDiGraphLinks[0].m_PrevId, 0);
    mManager.SetMissionComplete(3, true);
    // The same link is added until the table is full. Duplicates are not merged: each takes a
    // slot, which is why the link from 5 to 6 finds no room.
    for (std::uint32_t i = 0; i < ScriptManager::kLinkCount; ++i) {
        mManager.AddMissionLink(1, 2);
    }
    mManager.AddMissionLink(5, 6);  // no slot left
    mManager.SetMissionComplete(5, true);
    EXPECT_FALSE(mManager.GetMissionAvailable(6));
}

TEST_F(ScriptManagerTest, TheFrontEndChapterOnlyStoresItself) {
    mManager.AddMissionLink(2, 3);
    // Setting the bit directly skips the walk that SetMissionComplete would start, so 3 stays
    // unavailable until something else updates the progress.
    mManager.m_GameState.m_Complete.Set(2, true);
    mManager.SetSuspendProgressUpdate(true);
    mManager.SetCurrentChapter(ChapterId::FRONT_END);
    EXPECT_EQ(mManager.GetCurrentChapter(), ChapterId::FRONT_END);
    EXPECT_TRUE(mManager.m_SuspendProgressUpdate);
    EXPECT_FALSE(mManager.GetMissionAvailable(3));
    // An ordinary chapter lifts the suspension and catches up on the graph: 2 is already complete,
    // so 3 becomes available now.
    mManager.SetCurrentChapter(10);
    EXPECT_FALSE(mManager.m_SuspendProgressUpdate);
    EXPECT_TRUE(mManager.GetMissionAvailable(3));
}

TEST_F(ScriptManagerTest, ANullMissionCompletesAsItBecomesAvailableAndPassesItOn) {
    // The chain is 54 -> 55 -> 57 with 55 null, so completing 54 has to carry through 55 and stop
    // at 57, which is available but not complete.
    mManager.AddMissionLink(54, 55);
    mManager.AddMissionLink(55, 57);
    mManager.SetMissionNull(55, true);
    mManager.RegisterScript(&mTen, 55);
    mManager.SetMissionComplete(54, true);
    EXPECT_TRUE(mManager.GetMissionAvailable(55));
    EXPECT_TRUE(mManager.GetMissionComplete(55));
    EXPECT_TRUE(mManager.GetMissionAvailable(57));
    EXPECT_FALSE(mManager.GetMissionComplete(57));
    // A null mission with a script is still told that it is available, and gets no other call.
    EXPECT_EQ(mLog, std::vector<std::string>{"10 available"});
    // A predecessor of 0 keeps its successor waiting for good.
    mManager.AddMissionLink(0, 60);
    mManager.AddMissionLink(57, 60);
    // 57 is now complete, but the other predecessor of 60 is id 0, which never counts as complete.
    mManager.SetMissionComplete(57, true);
    EXPECT_FALSE(mManager.GetMissionAvailable(60));
}

TEST_F(ScriptManagerTest, MissionsStartEndAndAbortThroughTheirScripts) {
    mManager.RegisterScript(&mTen, 10);
    // Both refusals happen before any script is called, so neither leaves a "start" in the log
    // checked at the end.
    EXPECT_FALSE(mManager.StartMission(10)) << "not available";
    EXPECT_FALSE(mManager.StartMission(11)) << "no script";
    mManager.SetMissionAvailable(10, true);
    mTen.mStartResult = false;
    EXPECT_FALSE(mManager.StartMission(10));
    mTen.mStartResult = true;
    EXPECT_TRUE(mManager.StartMission(10));
    EXPECT_FALSE(mManager.IsOnMission(10));
    // A successful start does not by itself put the player on the mission. IsOnMission follows the
    // script's own active flag, which the test sets in the script's place.
    mTen.m_MissionActive = true;
    EXPECT_TRUE(mManager.IsOnMission(10));
    EXPECT_TRUE(mManager.AbortMission(10));
    EXPECT_FALSE(mManager.IsOnMission(10));
    EXPECT_TRUE(mManager.EndMission(10));
    EXPECT_FALSE(mManager.GetMissionComplete(10)) << "the script decides";

    // Without a script there is nobody to decide, so the manager marks the mission complete
    // itself.
    EXPECT_TRUE(mManager.EndMission(11));
    EXPECT_TRUE(mManager.GetMissionComplete(11)) << "no script: completed here";
    EXPECT_TRUE(mManager.IsOnMissionOrMissionComplete(11));
    // The script is registered after the mission was completed. It still hears that the mission is
    // available, but the start is refused without reaching it, so the log has no "20 start".
    mManager.RegisterScript(&mTwenty, 11);
    mManager.SetMissionAvailable(11, true);
    EXPECT_FALSE(mManager.StartMission(11)) << "complete";
    EXPECT_EQ(mLog,
              (std::vector<std::string>{"10 available", "10 start", "10 start", "10 abort", "10 end", "20 available"}));
}

TEST_F(ScriptManagerTest, ThePrimaryMissionIsTheFirstActiveOneUnlessAScriptInsists) {
    mManager.RegisterScript(&mTen, 10);
    mManager.RegisterScript(&mTwenty, 20);
    mManager.UpdatePrimaryMission();
    EXPECT_EQ(mManager.m_PrimaryScript, 0) << "no mission active";
    // 20 is activated before 10, yet 10 is chosen: the order of the ids counts, not the order of
    // activation.
    mTwenty.m_MissionActive = true;
    mTen.m_MissionActive = true;
    mManager.UpdatePrimaryMission();
    EXPECT_EQ(mManager.m_PrimaryScript, 10);

    // Chosen again: refused, and the safety bit moves on at the next update.
    EXPECT_FALSE(mManager.SetPrimaryMission(10));
    EXPECT_TRUE(mManager.m_PrimaryScriptSafetyThisFrame);
    mManager.UpdatePrimaryMission();
    EXPECT_TRUE(mManager.m_PrimaryScriptSafetyLastFrame);
    EXPECT_FALSE(mManager.m_PrimaryScriptSafetyThisFrame);

    // The one script that insists takes over at the next update, and then cannot be replaced.
    mTwenty.mMustBePrimary = true;
    mManager.UpdatePrimaryMission();
    EXPECT_EQ(mManager.m_PrimaryScript, 20);
    EXPECT_FALSE(mManager.SetPrimaryMission(10));
    EXPECT_EQ(mManager.m_PrimaryScript, 20);
    // Two that insist: nobody is forced, and the insisting primary keeps its place even when complete.
    mTen.mMustBePrimary = true;
    // Both scripts insist at this point, so completing 20 does not hand its place to 10.
    mManager.SetMissionComplete(20, true);
    EXPECT_EQ(mManager.m_PrimaryScript, 20);
    // With 20 no longer insisting, 10 is the only one that does and is forced in at the next
    // update.
    mTwenty.mMustBePrimary = false;
    mManager.UpdatePrimaryMission();
    EXPECT_EQ(mManager.m_PrimaryScript, 10);
    // At each change the old primary is told to cease before the new one is told to become
    // primary. Refused requests and updates without a change log nothing.
    EXPECT_EQ(mLog, (std::vector<std::string>{"10 become primary", "10 cease primary", "20 become primary",
                                              "20 cease primary", "10 become primary"}));
}

TEST_F(ScriptManagerTest, GraphWalksCountEachMissionOnceAndCompletePredecessorsFromTheFarthest) {
    // 1 -> 2 -> 4, 1 -> 3 -> 4, with 3 a null mission.
    mManager.AddMissionLink(1, 2);
    mManager.AddMissionLink(1, 3);
    mManager.AddMissionLink(2, 4);
    mManager.AddMissionLink(3, 4);
    mManager.SetMissionNull(3, true);
    ScriptManager::VisitedList visited{};
    // The three are 1, 2 and 3. Mission 1 is reached through both 2 and 3 but counted once thanks
    // to the visited list, and 4 is marked as visited without being counted.
    EXPECT_EQ(mManager.CountIncompleteMissionsBefore(4, visited), 3);
    EXPECT_TRUE(visited[1] && visited[2] && visited[3] && visited[4]);
    EXPECT_EQ(mManager.GetNumberOfCompletableMissionsAfter(1), 3);
    EXPECT_EQ(mManager.GetNumberOfCompletedMissionsAfter(1), 0);
    // Completing 1 makes 2 and 3 available, and 3 completes at once because it is null. With 2
    // completed next, two of the three missions after 1 are done.
    mManager.SetMissionComplete(1, true);
    EXPECT_TRUE(mManager.GetMissionComplete(3)) << "null";
    mManager.SetMissionComplete(2, true);
    EXPECT_EQ(mManager.GetNumberOfCompletedMissionsAfter(1), 2);
    // The list still carries the marks of the first walk and has to be cleared before it is used
    // again.
    visited = {};
    EXPECT_EQ(mManager.CountIncompleteMissionsBefore(0, visited), 0);

    // A second manager gives an empty graph and no completed missions, so the links above cannot
    // affect the walk.
    ScriptManager fresh;
    ASSERT_EQ(fresh.Init(), eCALL_SUCCESS);
    fresh.AddMissionLink(1, 2);
    fresh.AddMissionLink(2, 4);
    fresh.AddMissionLink(3, 4);
    fresh.RegisterScript(&mTen, 2);
    // 1 is completed before 2, and 3 as well, which satisfies both predecessors of 4. Mission 4
    // itself is only made available.
    fresh.CompleteMissionsBefore(4);
    EXPECT_TRUE(fresh.GetMissionComplete(1) && fresh.GetMissionComplete(2) && fresh.GetMissionComplete(3));
    EXPECT_TRUE(fresh.GetMissionAvailable(4));
    EXPECT_FALSE(fresh.GetMissionComplete(4));
    // Mission 2 became available from 1's completion before it was completed itself.
    EXPECT_EQ(mLog, std::vector<std::string>{"10 available"});
    // Links in a circle end the walk instead of the program.
    fresh.AddMissionLink(5, 6);
    fresh.AddMissionLink(6, 5);
    fresh.CompleteMissionsBefore(5);
    EXPECT_TRUE(fresh.GetMissionComplete(6));
    (void)fresh.Init();
}

TEST_F(ScriptManagerTest, InitReadsAllSpellsAndResetsWhatItOwns) {
    auto& commandLine = KRELL::Framework::CommandLine::GetSingleton();
    // The flag is static and could keep a value from another test, so it is set to a known state
    // before Init is checked.
    ScriptManager::m_AllSpellsUnlocked = false;
    commandLine.Clear();
    ASSERT_EQ(mManager.Init(), eCALL_SUCCESS);
    EXPECT_FALSE(ScriptManager::m_AllSpellsUnlocked);
    // Writable arrays are needed because argv holds char pointers, which string literals do not
    // convert to.
    char program[] = "vantor";
    char option[] = "-allspells";
    char* argv[] = {program, option};
    commandLine.Parse(2, argv);

    mManager.SetChapterCompletionMission(700, 10);
    mManager.SetChapterCompletionMission(700, ChapterId::eChapterId_LIMIT);  // no such chapter
    EXPECT_EQ(mManager.m_ChapterFinalMissions[10], 700);
    // The three ids cover the cases: 3 is in the range that Init clears, 20 is accepted but
    // outlives Init, and 40 is beyond what can be overridden.
    mManager.OverrideSpellAvailability(3, true);
    mManager.OverrideSpellAvailability(20, true);
    mManager.OverrideSpellAvailability(40, true);
    EXPECT_TRUE(mManager.IsSpellAvailabilityOverridden(3));
    EXPECT_FALSE(mManager.IsSpellAvailabilityOverridden(40));
    mManager.m_TasksStartedPromptHandle = 4;
    mManager.SetCurrentChapter(ChapterId::VANT_STANDARD);

    ASSERT_EQ(mManager.Init(), eCALL_SUCCESS);
    // Init has already read the option. Clearing it now keeps it away from the Init in TearDown
    // and from later tests.
    commandLine.Clear();
    EXPECT_TRUE(ScriptManager::m_AllSpellsUnlocked);
    EXPECT_EQ(mManager.m_ChapterFinalMissions[10], 0);
    EXPECT_FALSE(mManager.IsSpellAvailabilityOverridden(3));
    EXPECT_TRUE(mManager.IsSpellAvailabilityOverridden(20)) << "only bits 0 to 15 are cleared";
    EXPECT_EQ(mManager.m_TasksStartedPromptHandle, -1);
    EXPECT_EQ(mManager.GetCurrentChapter(), ChapterId::NONE);
    ScriptManager::m_AllSpellsUnlocked = false;
}

TEST_F(ScriptManagerTest, ResettingTheGameStateClearsTheGlobalScriptsData) {
    // This script is local and is destroyed before TearDown runs, so it must be unregistered by
    // the end of the test or the manager would keep a pointer to a dead object.
    cHybridScriptGlobal global;
    // Filled with ones so that a zero after the reset can only come from the reset.
    global.Data.fill(0xFF);
    mManager.RegisterScript(&global, cHybridScriptGlobal::kScriptId);
    EXPECT_EQ(mManager.GetGlobalScript(), &global);
    mManager.SetCurrentChapter(ChapterId::FRONT_END);
    mManager.SetSuspendProgressUpdate(true);
    mManager.ResetGameState();
    EXPECT_EQ(global.Data[0], 0);
    EXPECT_FALSE(mManager.m_SuspendProgressUpdate);
    mManager.UnregisterScript(cHybridScriptGlobal::kScriptId);
    EXPECT_EQ(mManager.GetGlobalScript(), nullptr);
}

TEST(ScriptManagerServices, TheGameFlowAndTheScriptsReachTheOneManager) {
    ASSERT_EQ(Service<iFlowWorldServices>::Get(), &gScriptManager);
    ASSERT_EQ(Service<iScriptManagerServices>::Get(), &gScriptManager);
    // This is the global manager rather than a fixture's, so Init runs before the checks to drop
    // earlier state and again at the end to leave none behind.
    ASSERT_EQ(gScriptManager.Init(), eCALL_SUCCESS);
    iFlowWorldServices* flow = Service<iFlowWorldServices>::Get();
    flow->SetCurrentChapter(10);
    EXPECT_EQ(flow->GetCurrentChapter(), 10);
    flow->SetInMinigame(true);
    EXPECT_TRUE(gScriptManager.m_IsInMinigame);
    flow->ResetGameState();
    EXPECT_FALSE(gScriptManager.m_SuspendProgressUpdate);
    flow->ClearAllZoneSubstitutes();
    // The level load's clearing reaches the timers scripts started.
    ASSERT_EQ(gScriptManager.StartTimer(
                  1.0f, 0, [](Hybrid*, std::int32_t) {}, nullptr),
              0);
    flow->RemoveAllTimerCallbacks();
    EXPECT_EQ(gScriptManager.m_TimerInfos[0].m_fpCallback, nullptr);
    flow->SetFastBatchUnloading(true);
    EXPECT_EQ(gScriptManager.GetGlobalScript(), nullptr);
    ASSERT_EQ(gScriptManager.Init(), eCALL_SUCCESS);
}

}  // namespace
