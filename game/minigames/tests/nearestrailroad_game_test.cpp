// The rail-car race launched through the manager and pumped to its results by the demo disc's recordings,
// and the pieces of a strip that the rules alone do not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/maths/rand_table.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/helpers/unique_random_list.h"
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
        gSoundRecording.Reset();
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

    // The recordings the players of a race launched with the table at pos replay, by seat.
    static std::vector<std::uint32_t> RecordingsDrawnAt(const std::uint32_t pos) {
        const std::uint32_t saved = RandTablePos;
        RandTablePos = pos;
        std::vector<std::uint32_t> drawn(4);
        (void)GetUniqueRandomList(drawn.data(), 4, 0, 3);
        RandTablePos = saved;
        return drawn;
    }
    // Sets the table where one of the first players of a race draws the recording; returns that seat.
    static std::uint32_t SeatReplaying(const std::uint32_t recording, const std::uint32_t players) {
        for (std::uint32_t pos = 0;; ++pos) {
            const std::vector<std::uint32_t> drawn = RecordingsDrawnAt(pos);
            for (std::uint32_t p = 0; p < players; ++p) {
                if (drawn[p] == recording) {
                    RandTablePos = pos;
                    return p;
                }
            }
        }
    }
};

// The recordings' arrivals, fastest first: the demo disc's Player0, Player2, Player1, Player3.
constexpr std::uint32_t kPlaceOfRecording[4] = {0, 2, 1, 3};

TEST_F(NearestRailroadGameTest, RecordedPumpersArriveInTheirRecordingsOrder) {
    RandTablePos = 0;
    const std::vector<std::uint32_t> drawn = RecordingsDrawnAt(0);
    cMiniGameNearestRailroad* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the strip names an object its package lacks";
    std::vector<std::uint32_t> arrivals(4);
    std::vector<int> places(4);
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentNearestRailroadPerPlayer* strip = game->PerPlayer(p);
        EXPECT_EQ(strip->m_Recording, drawn[p]);
        arrivals[kPlaceOfRecording[drawn[p]]] = p;
        places[p] = static_cast<int>(kPlaceOfRecording[drawn[p]]);
        EXPECT_EQ(strip->m_Wealth, game->maeWealthForPlayer[p]) << "the player's own class serves";
        EXPECT_NE(strip->m_MrVantor[2][2].GetObject(), GetPlaceholderFEngObject());
        EXPECT_NE(strip->m_Layers[9].maBGSprites[3].GetObject(), GetPlaceholderFEngObject());
        EXPECT_EQ(strip->mpRootGroup->GetPosition().y, -243.0f + 162.0f * static_cast<float>(p));
    }
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 60);
    // The first three reach the station, each with less time left; the last one left is caught then,
    // wherever he is.
    float previous = 1000.0f;
    for (const std::uint32_t p : arrivals) {
        const cRailCar& car = game->PerPlayer(p)->Car();
        EXPECT_TRUE(game->HasPlayerFinished(p));
        if (p != arrivals.back()) {
            EXPECT_GT(car.m_TimeCrossedLine, 0.0f) << p;
        }
        EXPECT_LT(car.m_TimeCrossedLine, previous) << p;
        previous = car.m_TimeCrossedLine;
        const FEVector3 at = game->maResultPositionsForPlayer[p];
        EXPECT_EQ(at.x, 480.0f);
        EXPECT_EQ(at.y, 77.0f + 162.0f * (static_cast<float>(p) - 2.0f));
    }
    EXPECT_EQ(Places(), places);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 3);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Caught), 1) << "the last one left is caught";
    // The eager pumper spun his wheels: the brakes squealed, once a spell.
    EXPECT_GE(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::NearestRailroad::g_Brakes), 1);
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
    const auto badgeShown = [](const cMGComponentNearestRailroadPerPlayer* strip, const std::uint32_t p) {
        return (strip->mPlayerFlashComponent.mPlayerFlashGroups[p].GetObject()->Flags & kFEngHiddenFlags) == 0;
    };
    EXPECT_TRUE(badgeShown(first, 0));
    EXPECT_TRUE(badgeShown(second, 1));
    Frame();
    ASSERT_TRUE(first->IsCompleted());
    EXPECT_FALSE(game->HasPlayerFinished(1));
    Frame();
    EXPECT_TRUE(game->HasPlayerFinished(0));
    EXPECT_TRUE(game->HasPlayerFinished(1));
    EXPECT_FALSE(badgeShown(first, 0)) << "the result's banner takes the badge's place";
    EXPECT_FALSE(badgeShown(second, 1));
    EXPECT_EQ(second->Car().m_TimeCrossedLine, 0.0f);
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(Places(), (std::vector<int>{0, 1}));
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Caught), 1);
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
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Caught), 3);
}

// Which recording a seat replays follows the seeded table, so the seats' order changes from race to
// race; each computer player races in the class its wealth gives it, whatever class its recording was
// made by or names (even none).
TEST_F(NearestRailroadGameTest, SeatsReplayRecordingsDrawnFromTheTableInTheirOwnClass) {
    std::uint32_t other = 1;
    while (RecordingsDrawnAt(other) == RecordingsDrawnAt(0)) {
        ++other;
    }
    std::vector<std::vector<std::uint32_t>> replayed;
    for (const std::uint32_t pos : {0u, other}) {
        gVariableTracker.Create();  // the recordings of the last round go
        const std::int32_t wealths[4] = {100, 400, 300, 200};
        std::copy(std::begin(wealths), std::end(wealths), manager.mData.manPlayerTotalWealth);
        RandTablePos = pos;
        cMiniGameNearestRailroad* game = Launch(4, "NearestRailroad_Player2", "header i32 2", "header i32 -1");
        ASSERT_NE(game, nullptr);
        std::vector<std::uint32_t> recordings;
        for (std::uint32_t p = 0; p < 4; ++p) {
            EXPECT_EQ(game->PerPlayer(p)->m_Wealth, game->maeWealthForPlayer[p]) << p;
            recordings.push_back(game->PerPlayer(p)->m_Recording);
        }
        EXPECT_NE(game->maeWealthForPlayer[0], game->maeWealthForPlayer[1]) << "the wealths make classes apart";
        replayed.push_back(recordings);
        manager.ExitMiniGame(false);
        for (std::int32_t& wealth : manager.mData.manPlayerTotalWealth) {
            wealth = 0;
        }
    }
    EXPECT_EQ(replayed[0], RecordingsDrawnAt(0));
    EXPECT_EQ(replayed[1], RecordingsDrawnAt(other));
    EXPECT_NE(replayed[0], replayed[1]);
}

// A recorded byte is kept as a byte: 7 is up, as 1 is, and no stroke ends until the 0s come.
TEST_F(NearestRailroadGameTest, RecordedLeverByteOtherThanZeroIsUp) {
    const std::uint32_t seat = SeatReplaying(1, 2);
    cMiniGameNearestRailroad* game =
        Launch(2, "NearestRailroad_Player1", "column u8 1\nrepeat 6 1", "column u8 1\n7\nrepeat 5 0");
    ASSERT_NE(game, nullptr);
    const cMGComponentNearestRailroadPerPlayer* strip = game->PerPlayer(seat);
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_FALSE(strip->m_IsCurrentlyHeadingUp);
    namespace RailSfx = Sounds::SFX::Minigame::NearestRailroad;
    EXPECT_EQ(gSoundRecording.CountPlayed(seat == 0 ? RailSfx::g_Player1_Up : RailSfx::g_Player2_Up), 1);
}

}  // namespace
