/*
 * Runs one player's strip of the chase with the demo's packages and recordings, one tick at a
 * time. Start creates a strip, hands it its packages and initialises it; Tick then advances the
 * recorded input, the clock and the strip, in that order. Tests place the runner and policeman by
 * writing their fields, then read the outcome after a tick or a few. The strips lean on global
 * state: the random table's position, the variable tracker, the display aspect and the components'
 * game pointer. The fixture sets these before each test and resets or restores them afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "framework/services/asset_handler.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/gotojail/gotojail_per_player.h"
#include "game/minigames/tests/demo_packages.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "render/framework/render_framework.h"
#include "tools/formats/vts_writer.h"

namespace {

// Gives the components a game to point at. Its Update does nothing because the tests step the
// strips themselves.
class StripGame final : public cMiniGameBase {
public:
    void Update(const cTime*) override {}
};

// A file that cannot be opened yields an empty string, which LoadRecording turns into a failure.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GoToJailStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared first, so that an object missed in an earlier test is not blamed on this one.
        FETestObjects::sInvalidRequested = false;
        FETestObjects::SetNow(0);
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        cRenderFrameWork::GetMe()->SetDisplayAspect(16.0f / 9.0f);
        gVariableTracker.Create();
        mGame.mpabIsPlayerHuman = mHumans;
        mGame.mu8NumPlayers = 4;
        // The pointer is static and shared by all components, so it has to be set before a strip
        // is created.
        cMiniGameComponent::_mpGameBase = &mGame;
        mSavedRandPos = RandTablePos;
        // A fixed start makes the generated obstacles the same on each run.
        RandTablePos = 40;
    }
    void TearDown() override {
        // mGame dies with the fixture, so the static pointer must not outlive it.
        cMiniGameComponent::_mpGameBase = nullptr;
        gVariableTracker.Create();
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
        RandTablePos = mSavedRandPos;
    }

    // A strip whose packages have all come in, initialised for the player.
    void Start(cMGComponentGoToJailPerPlayer& strip, const std::uint32_t player) {
        // The order matters: Init works on objects inside the packages, so these are handed over
        // between Create and Init.
        strip.Create();
        // Passes the package through the loader's own call-back. A failed assertion leaves only
        // this lambda, so the test is marked as failed but Start carries on.
        const auto load = [&](cMiniGameComponentFEPackage& component, const char* folder, const char* name) {
            FEPackage* package = mPackages.Load(folder, name);
            ASSERT_NE(package, nullptr);
            cMiniGameComponentFEPackage::PackageLoadedCallback(package, &component);
        };
        load(strip, "gotojail", "GoToJailPerPlayer_KPW_169.fng");
        load(strip.mControlPromptsComponent, "common", "SawMotionWii.fng");
        load(strip.mPlayerFlashComponent, "common", "MG_Player_Flash_Sideways_Scrollers.fng");
        // Each strip gets the average wealth, whichever player it is for; the test of the shown
        // runner counts on that.
        strip.Init(player, eMiniGameWealth_Average);
    }
    // A recording of the demo disc, loaded as the stream hands it over; source edits go in first.
    void LoadRecording(const char* name, const std::string& from = "", const std::string& to = "") {
        std::string text = ReadText(std::string("data/demo/minigames/gotojail/") + name + ".vts.txt");
        ASSERT_FALSE(text.empty()) << name;
        if (!from.empty()) {
            // Only the first match is replaced. The text must be there, or a test of a bad
            // recording would quietly run with the good one.
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, from.size(), to);
        }
        Tools::VtsRecording recording;
        std::string error;
        ASSERT_TRUE(Tools::ParseVtsSource(text, recording, error)) << error;
        // The fixture owns the built bytes, and the tracker is given their address. When
        // mRecordings grows, its inner vectors are moved and their data stays where it is.
        mRecordings.emplace_back();
        ASSERT_TRUE(Tools::BuildVts(recording, mRecordings.back(), error)) << error;
        cVoskFileIdentifier id;
        // The identifier is made from a disc path, although the text was read from the demo's
        // source folder.
        const std::string file = std::string("Data\\MiniGames\\") + name + ".vts";
        id.SetFileName(file.c_str(), "VTS");
        ASSERT_TRUE(gVariableTracker.Assets().Init(mRecordings.back().data(),
                                                   static_cast<std::uint32_t>(mRecordings.back().size()), &id));
    }
    // Lists the obstacles in use, in slot order and not by distance; the spare slots are left out.
    static std::vector<float> Route(const cMGComponentGoToJailPerPlayer& strip) {
        std::vector<float> route;
        for (std::uint32_t k = 0; k < strip.NumObstacles(); ++k) {
            route.push_back(strip.Obstacle(k).mvPosition.x);
        }
        return route;
    }
    void Tick(cMGComponentGoToJailPerPlayer& strip) {
        // Playback comes first, so that the strip's Update sees this tick's input. The clock and
        // tracker are shared, so ticking two strips in turn moves both twice.
        gVariableTracker.UpdatePlaybackVariables();
        FETestObjects::SetNow(FETestObjects::sNow.mTicks + 50);
        strip.Update(&FETestObjects::sNow);
    }

    FETestObjects mObjects;
    DemoPackages mPackages;
    StripGame mGame;
    // Player 0 is the human; a strip started for player 1 is a computer's.
    bool mHumans[4] = {true, false, false, false};
    std::vector<std::vector<std::uint8_t>> mRecordings;
    float mSavedAspect = 0.0f;
    std::uint32_t mSavedRandPos = 0;
};

// Of the runner and stumble frames of every class in the package, only the running frame shown of the
// player's own class is drawn.
TEST_F(GoToJailStripTest, OnlyTheOwnClassesRunnerIsShown) {
    cMGComponentGoToJailPerPlayer strip;
    Start(strip, 0);
    const auto shown = [&strip](const std::string& name) {
        // An object that is not in the package counts as not shown.
        const FEObject* object = strip.GetFEngObject(FEHashUpper(name.c_str()));
        return object != nullptr && (object->Flags & kFEngHiddenFlags) == 0;
    };
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (std::uint32_t f = 0; f < 4; ++f) {
            const std::string runner = "RUNNER" + std::to_string(c) + "_" + std::to_string(f);
            // Of the sixteen names just one may be visible: frame 0 of the average class.
            EXPECT_EQ(shown(runner), c == eMiniGameWealth_Average && f == 0) << runner;
        }
        for (std::uint32_t f = 0; f < 2; ++f) {
            const std::string stumble = "STUMBLE" + std::to_string(c) + "_" + std::to_string(f);
            // Nobody has been hit yet, so no class shows a stumble.
            EXPECT_FALSE(shown(stumble)) << stumble;
        }
    }
    strip.Deinit();
}

TEST_F(GoToJailStripTest, ObstaclesAreApartOnTheRouteWithDistinctKinds) {
    for (std::uint32_t seed : {0u, 333u, 777u}) {
        // Replaces the fixture's position before Start, because Init makes the draws.
        RandTablePos = seed;
        cMGComponentGoToJailPerPlayer strip;
        Start(strip, 0);
        EXPECT_FALSE(FETestObjects::sInvalidRequested) << "the package lacks an object the strip names";
        ASSERT_EQ(strip.NumObstacles(), 3u);
        const std::vector<float> route = Route(strip);
        for (std::size_t k = 0; k < route.size(); ++k) {
            EXPECT_GE(route[k], 200.0f - 3146.0f);
            EXPECT_LE(route[k], -399.0f);
            for (std::size_t j = 0; j < k; ++j) {
                EXPECT_GE(std::fabs(route[k] - route[j]), 180.0f);
            }
        }
        // All ten slots are checked, not just the three in use. Ten slots with ten different kinds
        // below 10 hold each kind exactly once.
        std::vector<bool> kinds(10, false);
        for (std::uint32_t k = 0; k < 10; ++k) {
            const std::uint32_t kind = strip.Obstacle(k).muObstacleIndex;
            // Has to stop the test here, since the kind is used as an index right below.
            ASSERT_LT(kind, 10u);
            EXPECT_FALSE(kinds[kind]) << "kind " << kind << " twice";
            kinds[kind] = true;
            const bool hidden = (strip.Obstacle(k).GetGroup()->Flags & kFEngHiddenFlags) != 0;
            // The first three slots are on the route and visible; the seven spares stay hidden.
            EXPECT_EQ(hidden, k >= 3) << k;
        }
        strip.Deinit();
    }
}

TEST_F(GoToJailStripTest, ComputerStripTakesItsRecordedLayout) {
    LoadRecording("GoToJail_Fast");
    cMGComponentGoToJailInput::mgauPlaybackStreamIndexForPlayer[1] = 1;  // "GoToJail_Fast"
    cMGComponentGoToJailPerPlayer computer;
    Start(computer, 1);
    cMGComponentGoToJailPerPlayer human;
    Start(human, 0);
    // Taken before any playback, as the layout the human must still have at the end.
    const std::vector<float> generated = Route(human);
    // The draws of the strips' Init left the playback choice as it was drawn: pin it again.
    cMGComponentGoToJailInput::mgauPlaybackStreamIndexForPlayer[1] = 1;
    computer.mInputComponent.OnMinigameStart();
    human.mInputComponent.OnMinigameStart();
    for (int tick = 0; tick < 20; ++tick) {
        Tick(computer);
        Tick(human);
    }
    // These are the x values of the recording's header in their recorded order, which is not
    // sorted by distance.
    EXPECT_EQ(Route(computer), (std::vector<float>{-1737.0f, -1271.0f, -2582.0f}));
    EXPECT_EQ(Route(human), generated);     // a human's stream plays nothing
    EXPECT_GT(computer.mRunner.mrX, 0.0f);  // the recorded swing runs
    EXPECT_EQ(human.mRunner.mrX, 0.0f);
    computer.Deinit();
    human.Deinit();
}

TEST_F(GoToJailStripTest, RecordedLayoutOffTheRouteFallsBackToTheGeneratedOne) {
    // Each entry spoils one coordinate of one obstacle: past the near end, far too high, past the
    // far end. A single bad position must discard the whole recorded layout, so the other two
    // obstacles are not taken from it either.
    const struct {
        const char* from;
        const char* to;
    } bad[] = {{"header f32 -1737 130 80", "header f32 1737 130 80"},
               {"header f32 -1271 130 80", "header f32 -1271 1e30 80"},
               {"header f32 -2582 130 80", "header f32 -9999 130 80"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.to);
        // Starts each round with a new tracker, since all three recordings carry the same name.
        gVariableTracker.Create();
        LoadRecording("GoToJail_Fast", b.from, b.to);
        cMGComponentGoToJailPerPlayer computer;
        Start(computer, 1);
        const std::vector<float> generated = Route(computer);
        // Set after Start, because Init draws this choice itself.
        cMGComponentGoToJailInput::mgauPlaybackStreamIndexForPlayer[1] = 1;
        computer.mInputComponent.OnMinigameStart();
        Tick(computer);
        EXPECT_EQ(Route(computer), generated);
        for (std::uint32_t k = 0; k < 3; ++k) {
            // Route compares x only, so the height is checked apart; it would catch the 1e30 of
            // the second entry.
            EXPECT_EQ(computer.Obstacle(k).mvPosition.y, 130.0f);
        }
        computer.Deinit();
    }
}

TEST_F(GoToJailStripTest, ScrollStopsWithTheSafeHouseOnScreen) {
    const struct {
        // With a height of 720 these aspects give widths of 1280 and 960, for which the scroll
        // rule yields the same two limits.
        float aspect;
        float limit;
    } screens[] = {{16.0f / 9.0f, 2480.9f}, {4.0f / 3.0f, 2660.7f}};
    for (const auto& screen : screens) {
        // Set before Start, so that the strip is built for this screen.
        cRenderFrameWork::GetMe()->SetDisplayAspect(screen.aspect);
        cMGComponentGoToJailPerPlayer strip;
        Start(strip, 0);
        // Beyond both scroll limits but short of the house: the world has to stop while the runner
        // is still playing.
        strip.mRunner.mrX = 2900.0f;
        strip.mRunner.mrVelocityX = 10.0f;
        strip.mRunner.mrAcceleration = 0.0f;
        Tick(strip);
        EXPECT_NEAR(strip.mrWorldX, screen.limit, 0.05f);
        EXPECT_EQ(strip.WonPlayingLost(), cMGComponentGoToJailPerPlayer::kPlaying);
        // The runner goes on across the screen to the house.
        const float before = strip.mPlayerObject.GetPosition().x;
        Tick(strip);
        // The runner moves towards smaller x on screen, so getting ahead lowers the position.
        EXPECT_LT(strip.mPlayerObject.GetPosition().x, before);
        strip.mRunner.mrX = 3200.0f;
        Tick(strip);
        EXPECT_EQ(strip.WonPlayingLost(), cMGComponentGoToJailPerPlayer::kEscaped);
        // Tick moves the clock before Update, so the finish carries the time of the very tick that
        // ended the run.
        EXPECT_EQ(strip.FinishTime().mTicks, FETestObjects::sNow.mTicks);
        const float frozen = strip.mRunner.mrX;
        Tick(strip);
        EXPECT_EQ(strip.mRunner.mrX, frozen);  // a finished strip stands still
        strip.Deinit();
    }
}

TEST_F(GoToJailStripTest, PolicemanCatchesARunnerWithinReach) {
    cMGComponentGoToJailPerPlayer strip;
    Start(strip, 0);
    strip.mRunner.mrX = 500.0f;
    // A policeman 70 behind is close enough to end the run within one tick.
    strip.mJailer.mrX = 430.0f;
    Tick(strip);
    EXPECT_EQ(strip.WonPlayingLost(), cMGComponentGoToJailPerPlayer::kCaught);
    strip.Deinit();
}

TEST_F(GoToJailStripTest, JumpLiftsTheRunnerAndClearsTheObstacle) {
    cMGComponentGoToJailPerPlayer strip;
    Start(strip, 0);
    const float u = strip.Obstacle(0).mvPosition.x;
    // Run towards the first obstacle at a steady pace, far ahead of the policeman, and jump in time.
    strip.mRunner.mrX = -u - 30.0f - 5.0f * 8.0f;
    // The run starts 30 + 5 × 8 = 70 before the obstacle's centre. At 8 a tick its near edge comes
    // up after five ticks, when the jump has gone through 10, 19, 27, 34 and 40 and is above the
    // 37 needed.
    strip.mRunner.mrVelocityX = 8.0f;
    // A gap of 200 is out of the policeman's reach, yet under the 292 that would set him
    // sprinting.
    strip.mJailer.mrX = strip.mRunner.mrX - 200.0f;
    strip.mInputComponent.mbJump = true;
    float top = 0.0f;
    // At this pace 24 ticks cover 192 and end 122 past the centre. The next obstacle's near edge
    // is at least 180 - 30 = 150 away, so only this one can be hit.
    for (int tick = 0; tick < 24; ++tick) {
        Tick(strip);
        // Cleared after the tick, so that exactly one Update sees the button.
        strip.mInputComponent.mbJump = false;
        top = std::max(top, strip.mRunner.mrHeight);
        EXPECT_FALSE(strip.mbPlayerIsHit) << tick;
    }
    EXPECT_EQ(top, 55.0f);
    // Being past the far edge shows that the runner really crossed the obstacle and did not just
    // stop short of it.
    EXPECT_GT(strip.mRunner.mrX, -u + 30.0f);
    strip.Deinit();
}

}  // namespace
