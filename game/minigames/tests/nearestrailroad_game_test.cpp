// The rail-car race launched through the manager and pumped to its results by the demo disc's recordings,
// and the pieces of a strip that the rules alone do not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "game/minigames/nearestrailroad/minigame_nearestrailroad.h"
#include "game/minigames/nearestrailroad/nearestrailroad_sounds.h"
#include "game/minigames/tests/minigame_launch_fixture.h"
#include "platform/os/os_report.h"

namespace {

using namespace NearestRailroad;
constexpr const char* kNearestRailroadFolder = "nearestrailroad";

class NearestRailroadGameTest : public MiniGameLaunchTest {
protected:
    // A race of count computer players, loaded and playing; edit changes one recording's text.
    cMiniGameNearestRailroad* Launch(const std::uint8_t count, const std::string& recording = "",
                                     const std::string& from = "", const std::string& to = "") {
        gAudioInterface.Reset();
        manager.mData.mu8NumPlayers = count;
        manager.LaunchMiniGame(eMiniGame_NearestRailroad);
        auto* game = dynamic_cast<cMiniGameNearestRailroad*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        for (const char* name : cMGComponentNearestRailroadPerPlayer::kapacStreamNames) {
            LoadRecording(kNearestRailroadFolder, name, name == recording ? from : "", name == recording ? to : "");
        }
        LoadOwn(*game, kNearestRailroadFolder, cMiniGameNearestRailroad::kPackage);
        LoadFramework(*game, kNearestRailroadFolder, cMiniGameNearestRailroad::kIntroPackage,
                      cMiniGameNearestRailroad::kEndStatesPackage);
        for (std::uint32_t p = 0; p < count; ++p) {
            cMGComponentNearestRailroadPerPlayer* strip = game->PerPlayer(p);
            EXPECT_NE(strip, nullptr);
            Load(*strip, kNearestRailroadFolder, cMGComponentNearestRailroadPerPlayer::kPackage);
            Load(strip->mPlayerFlashComponent, "common", cMGComponentNearestRailroadPerPlayer::kFlashPackage);
        }
        if (game->m_pTimerComponent != nullptr) {
            Load(*game->m_pTimerComponent, "common", cMGComponentTimer::kPackage);
        }
        PassScreens(*game, kNearestRailroadFolder, cMiniGameNearestRailroad::kInstructionPackage);
        RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
        return game;
    }
};

TEST_F(NearestRailroadGameTest, RecordedPumpersArriveInTheirRecordingsOrder) {
    cMiniGameNearestRailroad* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the strip names an object its package lacks";
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentNearestRailroadPerPlayer* strip = game->PerPlayer(p);
        EXPECT_EQ(strip->m_Wealth, static_cast<std::int32_t>(p)) << "the recording's wealth serves";
        EXPECT_NE(strip->m_MrVantor[2][2].GetObject(), GetPlaceholderFEngObject());
        EXPECT_NE(strip->m_Layers[9].maBGSprites[3].GetObject(), GetPlaceholderFEngObject());
        EXPECT_EQ(strip->mpRootGroup->GetPosition().y, -243.0f + 162.0f * static_cast<float>(p));
    }
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 60);
    float previous = 1000.0f;
    for (const std::uint32_t p : {0u, 2u, 1u, 3u}) {
        const cRailCar& car = game->PerPlayer(p)->Car();
        EXPECT_TRUE(game->HasPlayerFinished(p));
        EXPECT_GT(car.m_TimeCrossedLine, 0.0f) << p;
        EXPECT_LT(car.m_TimeCrossedLine, previous) << p;
        previous = car.m_TimeCrossedLine;
        const FEVector3 at = game->maResultPositionsForPlayer[p];
        EXPECT_EQ(at.x, 480.0f);
        EXPECT_EQ(at.y, 77.0f + 162.0f * (static_cast<float>(p) - 2.0f));
    }
    EXPECT_EQ(Places(), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(gAudioInterface.CountPlayed(Sounds::SFX::Minigame::g_Safe), 3);
    EXPECT_EQ(gAudioInterface.CountPlayed(Sounds::SFX::Minigame::g_Caught), 1) << "the last one left is caught";
    // The eager pumper spun his wheels: the brakes squealed, once a spell.
    EXPECT_GE(gAudioInterface.CountPlayed(Sounds::SFX::Minigame::NearestRailroad::g_Brakes), 1);
}

TEST_F(NearestRailroadGameTest, ArrivalOfOneOfTwoCatchesTheOtherInTheSameStep) {
    cMiniGameNearestRailroad* game = Launch(2);
    ASSERT_NE(game, nullptr);
    cMGComponentNearestRailroadPerPlayer* first = game->PerPlayer(0);
    cMGComponentNearestRailroadPerPlayer* second = game->PerPlayer(1);
    first->m_Car.m_CarState = eCS_SpeedingAway;
    first->m_Car.m_DistanceTravelled = kOffscreen - 10.0f;
    first->m_Car.m_Speed = 1500.0f;
    first->m_Car.m_TimeCrossedLine = 100.0f;
    Frame();
    ASSERT_TRUE(first->IsCompleted());
    EXPECT_FALSE(game->HasPlayerFinished(1));
    Frame();
    EXPECT_TRUE(game->HasPlayerFinished(0));
    EXPECT_TRUE(game->HasPlayerFinished(1));
    EXPECT_EQ(second->Car().m_TimeCrossedLine, 0.0f);
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(Places(), (std::vector<int>{0, 1}));
    EXPECT_EQ(gAudioInterface.CountPlayed(Sounds::SFX::Minigame::g_Caught), 1);
}

TEST_F(NearestRailroadGameTest, TimeLimitCatchesEveryoneStillOnTheTrack) {
    cMiniGameNearestRailroad* game = Launch(3);
    ASSERT_NE(game, nullptr);
    // Player 1 got further than player 2, who got further than player 0.
    game->PerPlayer(0)->m_Car.m_DistanceTravelled = 1000.0f;
    game->PerPlayer(1)->m_Car.m_DistanceTravelled = 3000.0f;
    game->PerPlayer(2)->m_Car.m_DistanceTravelled = 2000.0f;
    game->m_pTimerComponent->m_SecondsLeft = 0.0f;
    Frame();
    for (std::uint32_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(game->HasPlayerFinished(p));
        EXPECT_EQ(game->PerPlayer(p)->Car().m_TimeBonus, 0.0f);
    }
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    // The key is the negated distance: the one who travelled least ranks ahead.
    EXPECT_EQ(Places(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(gAudioInterface.CountPlayed(Sounds::SFX::Minigame::g_Caught), 3);
}

TEST_F(NearestRailroadGameTest, RecordedWealthNamingNoClassGivesWayToThePlayersOwn) {
    for (const char* bad : {"header i32 4", "header i32 -1"}) {
        SCOPED_TRACE(bad);
        const Host::ReportCapture report;
        gVariableTracker.Create();  // the recordings of the last round go
        manager.mData.manPlayerTotalWealth[0] = 100;
        manager.mData.manPlayerTotalWealth[1] = 200;
        manager.mData.manPlayerTotalWealth[2] = 300;
        cMiniGameNearestRailroad* game = Launch(3, "NearestRailroad_Player2", "header i32 2", bad);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->PerPlayer(2)->m_Wealth, game->maeWealthForPlayer[2]);
        EXPECT_EQ(game->PerPlayer(1)->m_Wealth, 1);
        EXPECT_NE(report.Text().find(std::string("names wealth ") + (bad + 11)), std::string::npos) << report.Text();
        manager.ExitMiniGame(false);
        for (std::int32_t& wealth : manager.mData.manPlayerTotalWealth) {
            wealth = 0;
        }
    }
}

// A recorded byte is kept as a byte: 7 is up, as 1 is, and no stroke ends until the 0s come.
TEST_F(NearestRailroadGameTest, RecordedLeverByteOtherThanZeroIsUp) {
    cMiniGameNearestRailroad* game =
        Launch(2, "NearestRailroad_Player1", "column u8 1\nrepeat 6 1", "column u8 1\n7\nrepeat 5 0");
    ASSERT_NE(game, nullptr);
    const cMGComponentNearestRailroadPerPlayer* strip = game->PerPlayer(1);
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_FALSE(strip->m_IsCurrentlyHeadingUp);
    EXPECT_EQ(gAudioInterface.CountPlayed(Sounds::SFX::Minigame::NearestRailroad::g_Player2_Up), 1);
}

}  // namespace
