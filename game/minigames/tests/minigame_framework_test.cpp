// The framework's sequence run through the real manager: intro and instruction screens, the countdown on
// the game's own clock, the play with its pause, the results, and the manager's exit fade.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/memory/allocator.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/tests/fe_test_objects.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"

namespace {

// Backs the manager with the C heap and honours the alignment of each request, with 16 when none
// is given. The fixture owns it, so the reference calls do nothing.
class HeapAllocator : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 16); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take(size, align);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        QV::TagRequest request;
        // Set before Read, so that tags without an alignment leave 16 in place.
        request.mAlignment = 16;
        request.Read(tags);
        return Take(size, request.mAlignment);
    }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    static void* Take(std::size_t size, std::size_t align) {
        // Rounds the size up to a multiple of the alignment, as aligned_alloc requires: 100 bytes
        // at 64 become 128. An alignment of 0 would divide by zero.
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
};

// Stands in for the front end and keeps each fade's target and length in call order; the last
// argument is dropped.
class RecordingFrontEnd : public iFrontEndEngineServices {
public:
    void Fade(float alpha, std::uint32_t ms, bool) override { fades.emplace_back(alpha, ms); }
    std::vector<std::pair<float, std::uint32_t>> fades;
};

// Holds no objects; it serves as the loaded package for each screen, so no files are read.
FEPackage gEmptyPackage;

// A game with both screens that plays until told to finish, then gives player 2 first place.
class SequenceGame : public cMiniGameFramework {
public:
    void Create(std::uint8_t numPlayers, bool* humans) override {
        cMiniGameFramework::Create(numPlayers, humans, "Intro.fng", "Instructions.fng", "EndStates.fng");
        mpFEngScreen = &gEmptyPackage;
        // Reports these packages as loaded at once. The instruction screen's two are left out on
        // purpose: the test delivers them later to see the framework wait. The casts give the list
        // a single element type.
        for (cMiniGameComponentFEPackage* c :
             {static_cast<cMiniGameComponentFEPackage*>(&mCountDownComponent),
              static_cast<cMiniGameComponentFEPackage*>(&mResultsScreenComponent),
              static_cast<cMiniGameComponentFEPackage*>(&mScreenBorders),
              static_cast<cMiniGameComponentFEPackage*>(&mIntroScreenComponent.mForeground)}) {
            Loaded(c);
        }
        for (cMGComponentEndStates& endState : mResultsScreenComponent.maEndStatesComponent) {
            Loaded(&endState);
        }
    }
    void Update(const cTime* time) override {
        // Counted before anything else, so the test can tell on which frames the framework let the
        // game play.
        ++updates;
        lastUpdateTime = time->mTicks;
        if (finish) {
            for (std::uint8_t p = 0; p < 4; ++p) {
                // Places are shifted by two: players 0 to 3 get 2, 3, 0 and 1. No player's place
                // equals his number, so mixing the two up would show.
                SetResult({10.0f * p, 0.0f, 0.0f}, p, static_cast<std::uint8_t>((p + 2) % 4));
            }
            SetState(eMiniGameFrameworkState_WaitForExit);
        }
    }
    // The call-backs log a state each, giving the test one list to compare for order and repeats.
    void OnMinigameCountDownStart() override { events.push_back(eMiniGameFrameworkState_CountDown); }
    void OnMinigameStart() override {
        // This call-back and the one for the end also run the framework's own version; the other
        // two only log.
        cMiniGameFramework::OnMinigameStart();
        events.push_back(eMiniGameFrameworkState_Update);
    }
    void OnMinigameEnd() override {
        cMiniGameFramework::OnMinigameEnd();
        events.push_back(eMiniGameFrameworkState_WaitForExit);
    }
    // Logged when the intro screen goes, not when it appears.
    void OnMinigameIntroScreenDisappear() override { events.push_back(eMiniGameFrameworkState_IntroScreen); }

    static void Loaded(cMiniGameComponentFEPackage* component) {
        cMiniGameComponentFEPackage::PackageLoadedCallback(&gEmptyPackage, component);
    }

    int updates = 0;
    // The clock does not start below zero, so -1 means that no update has come yet.
    std::int32_t lastUpdateTime = -1;
    bool finish = false;
    std::vector<eMiniGameFrameworkState> events;
};

class FrameworkTest : public ::testing::Test {
protected:
    // The clock runs at 3000 ticks a second, so the waits of 4 s and 2.5 s take exactly 8 and 5
    // frames and their edges can be tested.
    static constexpr std::int32_t kFrameTicks = 1500;  // half a second a frame

    void SetUp() override {
        mSavedRate = KRELL::Clocks::Dispatcher::GetSimRate();
        // The framework's clock advances by this rate each frame; it is global, so TearDown puts
        // the old one back.
        KRELL::Clocks::Dispatcher::SetSimRate(0.5f);
        // The manager needs its allocator before it can create anything.
        manager.SetAllocator(&allocator);
        manager.SetStreamCalls({[](std::int32_t, const char*) { return 1; }, [](std::int32_t) { return 1; }});
        manager.Create();
        manager.Init();
        // The screens' packages here are empty: their missing objects must not abandon the game.
        gMiniGameFEngLink.mpbInvalidFEngObjectRequested = &FETestObjects::sInvalidRequested;
        gVantor.m_State = Vantor::IN_GAME;
        for (int g = 0; g < eMiniGame_NumGames; ++g) {
            cMiniGameManager::RegisterMiniGame(static_cast<eMiniGame>(g), {});
        }
        cMiniGameManager::RegisterMiniGame(eMiniGame_TrainRide, MiniGameClassInfoOf<SequenceGame>());
        manager.LaunchMiniGame(eMiniGame_TrainRide);
        // The cast holds because SequenceGame is the class registered for this game just above.
        // The test checks for null before using it.
        game = static_cast<SequenceGame*>(manager.CurrentGame());
    }
    void TearDown() override {
        // The game has to go while its allocator is still set.
        manager.ExitMiniGame(false);
        manager.SetAllocator(nullptr);  // the allocator dies with the test
        manager.GetManager().mbIsPaused = false;
        PressStart(false);
        gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        KRELL::Clocks::Dispatcher::SetSimRate(mSavedRate);
    }
    static void PressStart(const bool pressed) {
        // State and change are set together, so true reads as a fresh press and false as a button
        // at rest.
        sLocalMenuInput& input = InputManager::GetControllerMenuInput(0);
        input.StartState = pressed;
        input.StartChanged = pressed;
    }
    void Frame() {
        // A time that fits no frame: if the framework used it in place of its own clock, the tick
        // counts below would be wrong.
        const cTime ignored(999999);
        manager.Update(&ignored);
    }
    void FrameWithStart() {
        PressStart(true);
        Frame();
        // Released after a single frame, so one press cannot also skip the following screen.
        PressStart(false);
    }
    // Reads the game itself, so it must not be called once the manager has dropped the game.
    [[nodiscard]] eMiniGameFrameworkState State() const { return game->meMiniGameFrameworkState; }
    [[nodiscard]] std::int32_t Clock() const { return game->mMiniGameTime.mTicks; }

    FETestObjects objects;
    HeapAllocator allocator;
    RecordingFrontEnd frontEnd;
    // Declared after frontEnd, so it is destroyed first and the service never points at a dead
    // object.
    ScopedService<iFrontEndEngineServices> feSlot{&frontEnd};
    cMiniGameManager& manager = gMiniGameManager;
    SequenceGame* game = nullptr;
    float mSavedRate = 0.0f;
};

TEST_F(FrameworkTest, RunsEveryStateOnItsOwnClockAndHandsThePlacesToTheManager) {
    ASSERT_NE(game, nullptr);
    Frame();  // Init, then the first intro frame
    EXPECT_EQ(State(), eMiniGameFrameworkState_IntroScreen);
    EXPECT_EQ(Clock(), kFrameTicks);

    FrameWithStart();
    EXPECT_EQ(State(), eMiniGameFrameworkState_LoadInstructionScreen);
    EXPECT_EQ(game->events, std::vector{eMiniGameFrameworkState_IntroScreen});
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_InitInstructionScreen);
    // This frame and the next stay in the same state because the instruction screen has no
    // packages yet.
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_InitInstructionScreen) << "its packages are still loading";
    SequenceGame::Loaded(&game->mInstructionScreenComponent.mBackground);
    SequenceGame::Loaded(&game->mInstructionScreenComponent.mForeground);
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_DisplayInstructionScreen);
    // The screen fades in, to an alpha of 0 over a second, only once its packages are there.
    EXPECT_EQ(frontEnd.fades.back(), std::make_pair(0.0f, 1000u));
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_DisplayInstructionScreen) << "it waits for Start";
    FrameWithStart();
    EXPECT_EQ(State(), eMiniGameFrameworkState_Intro);

    // The manager's pause flag is not the framework's outside the play: the countdown runs on.
    manager.GetManager().mbIsPaused = true;
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_CountDown);
    const std::int32_t countdownStart = Clock();
    for (int f = 0; f < 8; ++f) {
        Frame();
    }
    // Eight frames of 1500 ticks make 12000. The countdown must run longer than four seconds, not
    // just reach them, so the ninth frame ends it.
    EXPECT_EQ(Clock() - countdownStart, 4 * 3000);
    EXPECT_EQ(State(), eMiniGameFrameworkState_CountDown) << "exactly 4 s does not end it";
    EXPECT_FALSE(game->mbIsPaused);
    manager.GetManager().mbIsPaused = false;
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_Update);
    // The frame that changes the state does not play yet; the game's first update comes one frame
    // later.
    EXPECT_EQ(game->updates, 0);

    // In the play the pause stops the clock and the game's update.
    Frame();
    EXPECT_EQ(game->updates, 1);
    EXPECT_EQ(game->lastUpdateTime, Clock()) << "the game runs on the framework's clock";
    manager.GetManager().mbIsPaused = true;
    Frame();
    EXPECT_TRUE(game->mbIsPaused);
    EXPECT_TRUE(gSoundRecording.IsMusicPaused()) << "the music holds while the play is paused";
    // Read after the frame that noticed the pause, since that one still moved the clock and the
    // game. From the next frame on both stand still.
    const std::int32_t pausedAt = Clock();
    Frame();
    EXPECT_EQ(Clock(), pausedAt);
    EXPECT_EQ(game->updates, 2) << "the frame that noticed the pause still played";
    manager.GetManager().mbIsPaused = false;
    // The game's own flag and the music are released by this call, with no frame in between.
    manager.OnUnpause();
    EXPECT_FALSE(game->mbIsPaused);
    EXPECT_FALSE(gSoundRecording.IsMusicPaused()) << "and goes on when the pause menu closes";

    game->finish = true;
    // The game sets its results and leaves the play within this one update.
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_WaitForExit);
    const std::vector expectedEvents = {eMiniGameFrameworkState_IntroScreen, eMiniGameFrameworkState_CountDown,
                                        eMiniGameFrameworkState_Update, eMiniGameFrameworkState_WaitForExit};
    EXPECT_EQ(game->events, expectedEvents);
    // The results are read from the manager's data, which stays valid after the game is gone.
    const cMiniGameManagerData& data = manager.GetManager();
    for (std::uint8_t p = 0; p < 4; ++p) {
        EXPECT_EQ(data.mau8ResultIndicesForPlayer[p], (p + 2) % 4) << int{p};
        EXPECT_FLOAT_EQ(data.maResultPositionsForPlayer[p].x, 10.0f * p);
    }

    // Five frames of half a second reach 2.5 s exactly; as with the countdown, only the sixth goes
    // past it.
    for (int f = 0; f < 5; ++f) {
        Frame();
    }
    EXPECT_EQ(State(), eMiniGameFrameworkState_WaitForExit) << "exactly 2.5 s does not end it";
    Frame();
    EXPECT_EQ(State(), eMiniGameFrameworkState_None);
    // The picture fades out over 500 ms, which is 1500 clock ticks.
    EXPECT_EQ(frontEnd.fades.back(), std::make_pair(1.0f, 500u));

    // The exit fade is timed on the game clock the manager reads.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(1499);
    Frame();
    // One tick short of the fade's length the game must still be there, so that it does not vanish
    // while visible.
    EXPECT_NE(manager.CurrentGame(), nullptr);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(1500);
    Frame();
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
    // The places outlive the game that set them.
    EXPECT_EQ(data.mau8ResultIndicesForPlayer[0], 2);
}

}  // namespace
