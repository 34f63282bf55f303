/*
 * Runs shared mini-game components against the demo disc's packages and checks what they do to the
 * objects in them. A test creates a component, and Load hands it a package by calling the loaded
 * callback directly, so nothing waits for the front end to push one. Init then places or fills the
 * objects, updates move them on, and Deinit ends the use. Time comes from two shared settings, the
 * clock in FETestObjects and the dispatcher's sim rate, which the tests set by hand to make each
 * reading exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/countdown.h"
#include "game/minigames/common/player_flash.h"
#include "game/minigames/common/screen_borders.h"
#include "game/minigames/common/timer.h"
#include "game/minigames/tests/demo_packages.h"
#include "render/framework/render_framework.h"

namespace {

// The mask may hold several bits and all of them must be set: an object with just some of them
// counts as visible.
bool Hidden(const FEObject* object) {
    return (object->Flags & kFEngHiddenFlags) == kFEngHiddenFlags;
}

class PackageComponentTest : public ::testing::Test {
protected:
    // The request flag, the clock, the display aspect and the sim rate are shared by the whole
    // test program. The first two are reset here and the other two saved, so that one test's
    // settings do not reach the next.
    void SetUp() override {
        FETestObjects::sInvalidRequested = false;
        FETestObjects::SetNow(0);
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        mSavedRate = KRELL::Clocks::Dispatcher::GetSimRate();
    }
    void TearDown() override {
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
        KRELL::Clocks::Dispatcher::SetSimRate(mSavedRate);
        // Checked last, so that it covers every lookup made during the test, whichever component
        // made it.
        EXPECT_FALSE(FETestObjects::sInvalidRequested) << "a component asked for an object its package lacks";
    }
    // The component's package push completes with the demo disc's package.
    FEPackage* Load(cMiniGameComponentFEPackage& component, const char* folder, const char* name) {
        // mPackages owns the package and deletes it with the fixture. Components are locals of the
        // test body, so they are gone by then.
        FEPackage* package = mPackages.Load(folder, name);
        // A package that does not read has already been reported by Load, so the callback is
        // skipped and the null goes back for the test to assert on.
        if (package != nullptr) {
            cMiniGameComponentFEPackage::PackageLoadedCallback(package, &component);
        }
        return package;
    }
    // Objects are found by the hash of their name. A miss is reported by name but does not stop
    // the test here, because gtest's fatal assertions need a function that returns void.
    static FEObject* Find(FEPackage* package, const char* name) {
        FEObject* object = package->FindObjectByHash(FEHashUpper(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    FETestObjects mObjects;
    DemoPackages mPackages;
    float mSavedAspect = 0.0f;
    float mSavedRate = 0.0f;
};

TEST_F(PackageComponentTest, ScreenBordersTakeTheirThicknesses) {
    // Both screens are 720 units high and differ in width: 720 * 16 / 9 = 1280 and 720 * 4 / 3 =
    // 960.
    const struct {
        float aspect;
        float width;
    } screens[] = {{16.0f / 9.0f, 1280.0f}, {4.0f / 3.0f, 960.0f}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.width);
        // Set before the component is created, so that whichever of its steps reads the aspect
        // sees this screen.
        cRenderFrameWork::GetMe()->SetDisplayAspect(screen.aspect);
        cMGComponentScreenBorders borders;
        borders.Create();
        FEPackage* package = Load(borders, "common", "ScreenBorders.fng");
        ASSERT_NE(package, nullptr);
        // Copied before Init, because a border of thickness 0 must keep the size the package gave
        // it.
        const FEVector3 bottomBefore = Find(package, "Bottom")->GetSize();
        // The thicknesses go top, bottom, left, right. Two of them are odd, to show how halves are
        // rounded.
        borders.Init(61, 0, 20, 21);
        const FEObject* top = Find(package, "Top");
        EXPECT_FLOAT_EQ(top->GetSize().x, screen.width);
        EXPECT_FLOAT_EQ(top->GetSize().y, 61.0f);
        // Positions are centres measured from the middle of the screen, with the top edge at -360.
        // The half thickness is a whole number, 61 / 2 = 30, so the bar sits at -330 and not at
        // -329.5.
        EXPECT_FLOAT_EQ(top->GetPosition().y, 30.0f - 360.0f);
        EXPECT_FLOAT_EQ(top->GetPosition().z, 1.0f);
        EXPECT_FLOAT_EQ(Find(package, "Bottom")->GetSize().y, bottomBefore.y);  // thickness 0: as it was
        const FEObject* left = Find(package, "Left");
        EXPECT_FLOAT_EQ(left->GetSize().x, 20.0f);
        EXPECT_FLOAT_EQ(left->GetSize().y, 720.0f);
        EXPECT_FLOAT_EQ(left->GetPosition().x, 10.0f - screen.width / 2.0f);
        // 21 / 2 is cut to 10 as well, which gives 640 - 10 = 630 on the wide screen and 480 - 10
        // = 470 on the other.
        EXPECT_FLOAT_EQ(Find(package, "Right")->GetPosition().x, screen.width / 2.0f - 10.0f);
        borders.Deinit();
    }
}

TEST_F(PackageComponentTest, ControlPromptsShowOnlyWhenAsked) {
    // Several prompts share one package, and the two bounds of the enumeration, NULL and SIZE,
    // still get a package name instead of a null pointer.
    const struct {
        eMiniGameControlPrompts prompt;
        const char* package;
    } packages[] = {{eMiniGameControlPrompts_FlipSaw, "PressAWii.fng"},
                    {eMiniGameControlPrompts_SawMotion, "SawMotionWii.fng"},
                    {eMiniGameControlPrompts_TrainAccelerate, "SawMotionWii.fng"},
                    {eMiniGameControlPrompts_Run, "SawMotionWii.fng"},
                    {eMiniGameControlPrompts_PressA, "PressAWii.fng"},
                    {eMiniGameControlPrompts_ClickBallot, "PressAWii.fng"},
                    {eMiniGameControlPrompts_FillBag, "PushWiimoteDownWii.fng"},
                    {eMiniGameControlPrompts_FillStocking, "PushWiimoteDownWii.fng"},
                    {eMiniGameControlPrompts_NULL, "PressAWii.fng"},
                    {eMiniGameControlPrompts_SIZE, "PressAWii.fng"}};
    for (const auto& p : packages) {
        EXPECT_STREQ(GetControlPromptPackage(p.prompt), p.package) << p.prompt;
    }

    cMGComponentControlPrompts prompt;
    prompt.Create(eMiniGameControlPrompts_Run);
    ASSERT_NE(Load(prompt, "common", "SawMotionWii.fng"), nullptr);
    // Init places the prompt but leaves it hidden and inactive. ShowPrompt has to be called before
    // the player sees it, and the end of the game hides it again without a Deinit.
    prompt.Init(FEVector3{180.0f, 100.0f, 40.0f});
    FEObject* root = prompt.mpRootGroup;
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->GetPosition().x, 180.0f);
    EXPECT_TRUE(Hidden(root));
    EXPECT_FALSE(prompt.IsPromptActive());
    prompt.ShowPrompt();
    EXPECT_FALSE(Hidden(root));
    EXPECT_TRUE(prompt.IsPromptActive());
    prompt.OnMinigameEnd();
    EXPECT_TRUE(Hidden(root));
    EXPECT_FALSE(prompt.IsPromptActive());
    prompt.Deinit();
}

TEST_F(PackageComponentTest, PlayerFlashShowsOnlyItsPlayersGroup) {
    // The groups are looked up by hash, and the index in this array is the player's number.
    const std::uint32_t groups[4] = {0xCD8BF8B5u, 0x1CEB0236u, 0x6C4A0BB7u, 0xBBA91538u};  // players 0 to 3
    for (const bool show : {false, true}) {
        cMGComponentPlayerFlash flash;
        flash.Create("MG_Player_Flash_Sideways_Scrollers.fng");
        FEPackage* package = Load(flash, "common", "MG_Player_Flash_Sideways_Scrollers.fng");
        ASSERT_NE(package, nullptr);
        for (const std::uint32_t group : groups) {
            ASSERT_NE(package->FindObjectByHash(group), nullptr);
            // All four groups are made visible first, so that a group found hidden below was
            // hidden by Init and not already by the package.
            ShowFEngObject(package->FindObjectByHash(group));
        }
        flash.Init(FEVector3{480.0f, 81.0f, 30.0f}, 2, false, show);
        EXPECT_FLOAT_EQ(flash.mpRootGroup->GetPosition().x, 480.0f);
        for (int i = 0; i < 4; ++i) {
            // With show false no group may be visible. With show true only index 2, the player
            // given to Init, may be.
            EXPECT_EQ(Hidden(package->FindObjectByHash(groups[i])), !(show && i == 2)) << show << " group " << i;
        }
        flash.Deinit();
    }
}

TEST_F(PackageComponentTest, TimerCountsDownPastZero) {
    cMGComponentTimer timer;
    timer.Create();
    FEPackage* package = Load(timer, "common", "TimerComponent.fng");
    ASSERT_NE(package, nullptr);
    auto* text = static_cast<FEString*>(Find(package, "TimerText"));
    // The cast above is unchecked, so the type is confirmed before the string is used.
    ASSERT_EQ(text->Type, FE_String);
    // The timer takes its step from the sim rate and not from the time passed to Update, which is
    // why null will do. A quarter of a second is exact in binary, so 3.0 reaches 0 after twelve
    // steps with no rounding error.
    KRELL::Clocks::Dispatcher::SetSimRate(0.25f);
    timer.Init(3.0f);
    std::u16string shown(text->string.Get());
    EXPECT_EQ(shown, u"3");
    timer.Update(nullptr);  // not started: no time passes
    EXPECT_FLOAT_EQ(timer.m_SecondsLeft, 3.0f);
    timer.StartClock();
    std::vector<std::u16string> readings;
    std::vector<bool> runOut;
    // Sixteen steps of 0.25 s run from 2.75 down to -1.0, so the loop covers four steps past zero.
    for (int step = 0; step < 16; ++step) {
        timer.Update(nullptr);
        readings.emplace_back(text->string.Get());
        runOut.push_back(timer.HasTimeRunOut());
    }
    // The reading is cut towards zero, not rounded: 2.75 to 2.0 read 2, and 0.75 down to -0.75 all
    // read 0, which is why 0 lasts seven steps. The last step, at -1.0, is the first to show -1.
    const std::vector<std::u16string> expected = {u"2", u"2", u"2", u"2", u"1", u"1", u"1", u"1",
                                                  u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"-1"};
    EXPECT_EQ(readings, expected);
    EXPECT_FALSE(runOut[10]);  // 0.25 s left
    EXPECT_TRUE(runOut[11]);   // 0 left
    EXPECT_TRUE(runOut[15]);
    // Writing a new text must also mark the object as changed, besides replacing the string
    // itself.
    EXPECT_NE(text->Flags & FEObjFlags::kContentChanged, 0u);
    timer.Deinit();
}

// The front end pops a package only at its next update, after the frame the game's exit already shows
// unfaded: the package must be hidden from the moment it is given up.
TEST_F(PackageComponentTest, DestroyedPackageIsHiddenBeforeItsPop) {
    cMGComponentTimer timer;
    timer.Create();
    FEPackage* package = Load(timer, "common", "TimerComponent.fng");
    ASSERT_NE(package, nullptr);
    // Kept in a local because Destroy clears mpRootGroup. The object can still be examined
    // afterwards, since its package belongs to the fixture.
    FEObject* root = timer.mpRootGroup;
    ASSERT_NE(root, nullptr);
    timer.Init(3.0f);
    EXPECT_FALSE(Hidden(root));
    timer.Deinit();
    timer.Destroy();
    EXPECT_TRUE(Hidden(root));
    EXPECT_EQ(timer.mpRootGroup, nullptr);
}

// Stands in for the sound service and writes down what is asked of it. The other two ways to speak
// leave a bare word without time or name, so a countdown that used them would not match the
// expected lines.
class SpeechLog final : public iGameSoundServices {
public:
    std::int32_t PlaySFX(const BrimboAudio::AudioEventDefinition*, bool) override { return -1; }
    void PlayMusic(const BrimboAudio::AudioEventDefinition*) override {}
    void PlayAmbience(const BrimboAudio::AudioEventDefinition*) override {}
    void PlaySpeech(const BrimboAudio::AudioHash*) override { lines.emplace_back("ducked"); }
    void PlaySpeechByPlayerId(const BrimboAudio::AudioHash*, std::uint32_t) override { lines.emplace_back("seat"); }
    // Each count is heard alone: what is still being said is stopped first, and the mix is not ducked.
    void Speak(const BrimboAudio::AudioHash* line, std::int32_t, std::int32_t, Vorble2Callback*,
               const bool duck) override {
        // An entry is the clock, the line's name and a suffix for whatever is not wanted: "
        // ducked" if the mix is lowered, " over speech" if EmergencyStop did not come first. A
        // correct call reads "6000 MiniGame-Start-Countdown-321Go-3".
        lines.push_back(std::to_string(FETestObjects::sNow.mTicks) + " " + line->mName + (duck ? " ducked" : "") +
                        (stopped ? "" : " over speech"));
        // One stop serves one line, so the next Speak needs an EmergencyStop of its own.
        stopped = false;
    }
    void EmergencyStop() override { stopped = true; }
    std::vector<std::string> lines;
    bool stopped = false;
};

TEST_F(PackageComponentTest, CountdownShowsAndSpeaksTheCount) {
    SpeechLog speech;
    // Declared before the countdown, so the service is still in place when the countdown is
    // destroyed.
    ScopedService<iGameSoundServices> sounds(&speech);
    cMGComponentCountDown countdown;
    countdown.Create();
    FEPackage* package = Load(countdown, "common", "CountDown_KPW_.fng");
    ASSERT_NE(package, nullptr);
    FEObject* frames[4] = {Find(package, "3"), Find(package, "2"), Find(package, "1"), Find(package, "GO")};
    // Gives the four pictures as one string, with the index of a visible picture and a dot for a
    // hidden one. "0..." means that just the picture named 3 is showing.
    const auto shown = [&] {
        std::string visible;
        for (int i = 0; i < 4; ++i) {
            visible += Hidden(frames[i]) ? '.' : static_cast<char>('0' + i);
        }
        return visible;
    };

    // A start other than zero shows that the count runs from the moment of Init and not from the
    // start of the clock.
    FETestObjects::SetNow(6000);  // the count starts when the framework enters its state
    countdown.Init(eCountdownType_321Go);
    // The first picture is up straight after Init, before any update.
    EXPECT_EQ(shown(), "0...");
    std::vector<std::string> pictures;
    for (std::int32_t ticks = 6000; ticks <= 6000 + 12000; ticks += 50) {
        FETestObjects::SetNow(ticks);
        countdown.Update(&FETestObjects::sNow);
        // Only changes are kept, so the list would also reveal a picture that flickers, returns or
        // gives way to an empty screen.
        if (pictures.empty() || pictures.back() != shown()) {
            pictures.push_back(shown());
        }
    }
    // A picture lasts 3000 ticks, one second. The last comes at 6000 + 9000 = 15000 and is still
    // up when the loop ends at 18000.
    EXPECT_EQ(pictures, (std::vector<std::string>{"0...", ".1..", "..2.", "...3"}));
    const std::vector<std::string> voice = {
        "6000 MiniGame-Start-Countdown-321Go-3", "9000 MiniGame-Start-Countdown-321Go-2",
        "12000 MiniGame-Start-Countdown-321Go-1", "15000 MiniGame-Start-Countdown-321Go-0"};
    EXPECT_EQ(speech.lines, voice);

    countdown.Deinit();
    EXPECT_EQ(shown(), "....");

    // Again, ready-steady-go: three lines over the same four pictures.
    speech.lines.clear();
    // The same component and package are used again without a new load. The clock still stands at
    // 18000 from the loop above, so that is where this count starts.
    countdown.Init(eCountdownType_ReadySteadyGo);
    for (std::int32_t ticks = 18000; ticks <= 30000; ticks += 50) {
        FETestObjects::SetNow(ticks);
        countdown.Update(&FETestObjects::sNow);
    }
    // Three lines share the 9000 ticks up to the last picture, so they come 4500 apart: 18000,
    // 22500 and 27000.
    EXPECT_EQ(speech.lines, (std::vector<std::string>{"18000 MiniGame-Start-Countdown-ReadySteadyGo-2",
                                                      "22500 MiniGame-Start-Countdown-ReadySteadyGo-1",
                                                      "27000 MiniGame-Start-Countdown-ReadySteadyGo-0"}));
    EXPECT_EQ(shown(), "...3");
    countdown.Deinit();
}

}  // namespace
