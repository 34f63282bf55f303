/*
 * Checks what the base menu screen does with the engine's messages: updates, focus and its sounds,
 * pointer and d-pad modes, and the helpers that change objects. SetUp puts a counting screen into
 * factory row 0 and shows a package with three buttons and a caption; gLast then points to the
 * running screen. Notify hands a message straight to that screen, while Step goes through the
 * engine, so effects that pass through the engine's queue show only after a Step. The hover tests
 * also depend on global flags, which have to change in a fixed order.
 */
#include <gtest/gtest.h>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/fe_text_layout.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "platform/wpad/wpad_host.h"

namespace {

using namespace ScreenTest;

constexpr const char* kMenu = "Menu.fng";

// A screen that counts what the base dispatched to it.
class CountingScreen : public cFeMenuScreen {
public:
    explicit CountingScreen(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override {
        cFeMenuScreen::Initialize();
        ++initialised;
    }
    void Uninitialize() override { ++uninitialised; }
    // Counts and then calls the base, whose Update in turn calls UpdateStrings; without that call
    // stringUpdates would stand still.
    void Update() override {
        ++updates;
        cFeMenuScreen::Update();
    }
    void UpdateStrings() override { ++stringUpdates; }
    // Keeps each mode change in order, so a test can check both the number of changes and their
    // direction.
    void DpadModeChanged(bool dpad) override { modes.push_back(dpad); }

    int initialised = 0;
    int uninitialised = 0;
    int updates = 0;
    int stringUpdates = 0;
    std::vector<bool> modes;
};

// The screen most recently made by CreateCounting. It is not owned here, and it is usable only
// while that screen lives. Screens the tests build themselves do not change it.
CountingScreen* gLast = nullptr;
// The time passed with each update message, over all screens of this type; cleared before the
// steps a test measures.
std::vector<std::uint32_t> gElapsed;

class ElapsedScreen : public CountingScreen {
public:
    using CountingScreen::CountingScreen;
    // An update message carries the elapsed time in param. The message is recorded and then passed
    // on, since the base has to see it to call Update.
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override {
        if (msg == kMsgUpdate) {
            gElapsed.push_back(param);
        }
        CountingScreen::NotificationMessage(msg, object, param, package);
    }
};

cFeMenuScreen* CreateCounting(const ScreenConstructorData& data) {
    gLast = new ElapsedScreen(data);
    return gLast;
}

class MenuScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The whole row is replaced, name and creator, so that kMenu resolves to the counting
        // screen; TearDown writes the saved row back.
        saved = ScreenFactoryData[0];
        ScreenFactoryData[0] = {kMenu, &CreateCounting};
        gLast = nullptr;
        gElapsed.clear();
        // The buttons cover the cases of highlighting: Plain has both scripts, OnOnly just an "On"
        // script, and Bare none. The caption wraps at a width of 100, which the scaling test
        // relies on.
        Serve(kMenu, {Button("Plain", {"Highlight", "Unhighlight"}), Button("OnOnly", {"On"}), Button("Bare"),
                      Text("Caption", u"one two three four five six", 100)});
        ASSERT_NE(Show(kMenu), nullptr);
        ASSERT_NE(gLast, nullptr);
        package = Running(kMenu);
    }
    void TearDown() override {
        ScreenFactoryData[0] = saved;
        ScreenFixture::TearDown();
    }
    // With a null name the message goes out without an object.
    void Notify(std::uint32_t msg, const char* object) {
        gLast->BaseNotify(msg, object != nullptr ? Find(kMenu, object) : nullptr, 0, package);
    }
    [[nodiscard]] int Highlights() const { return gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_Highlight); }

    ScreenFactoryDatum saved;
    FEPackage* package = nullptr;
};

TEST_F(MenuScreenTest, TheEngineDrivesTheProtocolWithElapsedUnits) {
    EXPECT_EQ(gLast->initialised, 1);
    EXPECT_TRUE(gLast->IsInitialised());
    EXPECT_TRUE(package->bInputEnabled);
    // Showing the screen may already have sent updates, so the list is emptied and the counters
    // are compared with their values from before the steps.
    gElapsed.clear();
    const int updates = gLast->updates;
    const int stringUpdates = gLast->stringUpdates;
    Step(50);
    Step(150);
    ASSERT_EQ(gElapsed.size(), 2u);
    // 50 ms at 1200 units a second are 60 units, and 150 ms are 180.
    EXPECT_EQ(gElapsed[0], 60u);  // 1/1200 s
    EXPECT_EQ(gElapsed[1], 180u);
    EXPECT_EQ(gLast->updates, updates + 2);
    EXPECT_EQ(gLast->stringUpdates, stringUpdates + 2);  // the default Update refreshes the strings
    Notify(cFeMenuScreen::kMsgUpdateStrings, nullptr);
    EXPECT_EQ(gLast->stringUpdates, stringUpdates + 3);
}

TEST_F(MenuScreenTest, UnmappedControllersAreDisconnectedOnTheFortyFirstNotificationAndEveryFortieth) {
    // Player 0 holds controller 0; the other three channels are nobody's.
    CountingScreen screen(ScreenConstructorData{kMenu, package, 0});
    for (int n = 0; n < 40; ++n) {
        screen.BaseNotify(0x1234, nullptr, 0, package);
    }
    EXPECT_TRUE(Host::Wpad::DisconnectLog().empty());
    screen.BaseNotify(0x1234, nullptr, 0, package);
    EXPECT_EQ(Host::Wpad::DisconnectLog(), (std::vector<std::int32_t>{1, 2, 3}));

    // These are notifications 42 to 80, and nothing may be added. The next one is 41 + 40 = 81 and
    // disconnects the same three channels again.
    for (int n = 0; n < 39; ++n) {
        screen.BaseNotify(0x1234, nullptr, 0, package);
    }
    EXPECT_EQ(Host::Wpad::DisconnectLog().size(), 3u);
    screen.BaseNotify(0x1234, nullptr, 0, package);  // the 81st
    EXPECT_EQ(Host::Wpad::DisconnectLog(), (std::vector<std::int32_t>{1, 2, 3, 1, 2, 3}));
}

TEST_F(MenuScreenTest, HighlightRunsTheScriptOnceAndSoundsEveryTime) {
    FEObject* plain = Find(kMenu, "Plain");
    const std::uint32_t highlight = FEHashUpper("Highlight");
    Notify(cFeMenuScreen::kMsgFocusGained, "Plain");
    ASSERT_NE(plain->pCurrentScript, nullptr);
    EXPECT_EQ(plain->pCurrentScript->ID, highlight);
    EXPECT_EQ(Highlights(), 1);

    plain->pCurrentScript->CurTime = 40;  // already current: not restarted, sound replayed
    Notify(cFeMenuScreen::kMsgFocusGained, "Plain");
    EXPECT_EQ(plain->pCurrentScript->CurTime, 40);
    EXPECT_EQ(Highlights(), 2);

    // An "On" script alone only sounds; no script at all stays silent.
    FEObject* onOnly = Find(kMenu, "OnOnly");
    FEScript* before = onOnly->pCurrentScript;
    Notify(cFeMenuScreen::kMsgFocusGained, "OnOnly");
    EXPECT_EQ(onOnly->pCurrentScript, before);
    EXPECT_EQ(Highlights(), 3);
    Notify(cFeMenuScreen::kMsgFocusGained, "Bare");
    EXPECT_EQ(Highlights(), 3);
}

// The two directions differ on purpose: an ignored button takes neither highlight nor accept, but
// it still runs Unhighlight when it loses the focus, so one that was lit does not stay lit. Hiding
// it stops that as well.
TEST_F(MenuScreenTest, IgnoredButtonsGetNoHighlightButUnhighlightUnlessHidden) {
    FEObject* plain = Find(kMenu, "Plain");
    FEScript* start = plain->pCurrentScript;
    plain->Flags |= cFeMenuScreen::kFlagIgnore;
    Notify(cFeMenuScreen::kMsgFocusGained, "Plain");
    EXPECT_EQ(plain->pCurrentScript, start);
    EXPECT_EQ(Highlights(), 0);
    Notify(cFeMenuScreen::kMsgAccept, "Plain");
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::GUI::g_Select));

    Notify(cFeMenuScreen::kMsgFocusLost, "Plain");  // ignored, not hidden
    ASSERT_NE(plain->pCurrentScript, nullptr);
    EXPECT_EQ(plain->pCurrentScript->ID, FEHashUpper("Unhighlight"));

    // Back to the first script, because with Unhighlight still current a second run could not be
    // told from none.
    plain->SetCurrentScript(start);
    plain->Flags |= cFeMenuScreen::kFlagHide;
    Notify(cFeMenuScreen::kMsgFocusLost, "Plain");
    EXPECT_EQ(plain->pCurrentScript, start);

    // Bare has no scripts, yet accepting it sounds: unlike the highlight sound, the select sound
    // does not depend on a script.
    Notify(cFeMenuScreen::kMsgAccept, "Bare");
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_Select));
}

TEST_F(MenuScreenTest, HoverMovesTheFocusOnlyOnceTheCreditsFlagIsSet) {
    Notify(cFeMenuScreen::kMsgPointerStays, "Bare");
    EXPECT_EQ(package->GetCurrentButton(), nullptr);
    EXPECT_EQ(g_flagMouseOrPadD, 0);

    Notify(cFeMenuScreen::kMsgPointerLeft, "Bare");  // the game select has not let the pointer in
    EXPECT_FALSE(g_flagIfisInCredits);
    // The order matters: g_EnterOnce lets the next pointer-left message set g_flagIfisInCredits,
    // and only after that does a resting pointer take the focus.
    g_EnterOnce = true;
    Notify(cFeMenuScreen::kMsgPointerLeft, "Bare");
    EXPECT_TRUE(g_flagIfisInCredits);

    Notify(cFeMenuScreen::kMsgPointerStays, "Bare");
    EXPECT_EQ(package->GetCurrentButton(), Find(kMenu, "Bare"));
    EXPECT_EQ(g_flagMouseOrPadD, 1);
    // While g_flagMouseOrPadD is 1 a second button cannot take the focus; the pointer has to leave
    // first.
    Notify(cFeMenuScreen::kMsgPointerStays, "Plain");  // already hovering: stays
    EXPECT_EQ(package->GetCurrentButton(), Find(kMenu, "Bare"));
    Notify(cFeMenuScreen::kMsgPointerLeft, "Bare");
    EXPECT_EQ(g_flagMouseOrPadD, 0);
}

// A dialog closed by A while the pointer rests on its button takes no more input and never hears the
// pointer leave: its going gives the pad's directions back, but another screen's going does not.
TEST_F(MenuScreenTest, AScreenThatGoesUnderTheHoveringPointerGivesThePadItsDirectionsBack) {
    // Opens the way for hovering as in the test above, then lets the pointer rest on Bare.
    g_EnterOnce = true;
    Notify(cFeMenuScreen::kMsgPointerLeft, "Bare");
    Notify(cFeMenuScreen::kMsgPointerStays, "Bare");
    ASSERT_EQ(g_flagMouseOrPadD, 1);

    // This screen has not taken the hover, so its going must leave the flag alone; only the screen
    // that set it gives it back.
    CountingScreen other{ScreenConstructorData{}};
    other.BaseNotify(cFeMenuScreen::kMsgUninitialize, nullptr, 0, nullptr);
    EXPECT_EQ(g_flagMouseOrPadD, 1);

    Notify(cFeMenuScreen::kMsgUninitialize, nullptr);
    EXPECT_EQ(g_flagMouseOrPadD, 0);
    Notify(cFeMenuScreen::kMsgPointerStays, "Plain");  // hovering again, until the screen is gone
    EXPECT_EQ(g_flagMouseOrPadD, 1);
}

// Each SetDpadMode is followed by a Step, because the screen notices the change while the engine
// runs. An initial button set in pointer mode is remembered and gets the focus when the d-pad
// takes over.
TEST_F(MenuScreenTest, DpadModeFocusesTheInitialButtonAndPointerModeKeepsAHoveredOne) {
    gLast->SetInitialButton(FEHashUpper("OnOnly"));
    EXPECT_EQ(package->GetCurrentButton(), nullptr);  // pointer mode
    SetDpadMode(true);
    Step();
    EXPECT_EQ(package->GetCurrentButton(), Find(kMenu, "OnOnly"));
    ASSERT_EQ(gLast->modes.size(), 1u);
    EXPECT_TRUE(gLast->modes[0]);

    g_flagMouseOrPadD = 1;  // the pointer gave the focus
    SetDpadMode(false);
    Step();
    EXPECT_EQ(package->GetCurrentButton(), Find(kMenu, "OnOnly"));
    SetDpadMode(true);
    Step();
    // The flag is the only difference from the change before: at 1 the focus survived the return
    // to pointer mode, at 0 it is dropped.
    g_flagMouseOrPadD = 0;
    SetDpadMode(false);
    Step();
    EXPECT_EQ(package->GetCurrentButton(), nullptr);
    // Four changes, d-pad, pointer, d-pad, pointer, and each is reported once.
    EXPECT_EQ(gLast->modes.size(), 4u);
}

// The focus the screen gives itself (its initial button, the d-pad's return, the pointer's hover) comes back
// to it through the engine's queue, so the lit button shows as the d-pad's does.
TEST_F(MenuScreenTest, TheFocusTheScreenGivesLightsAndUnlightsItsButtons) {
    FEObject* plain = Find(kMenu, "Plain");
    SetDpadMode(true);
    Step();
    gLast->SetInitialButton(FEHashUpper("Plain"));
    // SetInitialButton only queues the focus message; the script and the sound come with this
    // step.
    Step();
    ASSERT_NE(plain->pCurrentScript, nullptr);
    EXPECT_EQ(plain->pCurrentScript->ID, FEHashUpper("Highlight"));
    EXPECT_EQ(Highlights(), 1);

    // Bare has no scripts of its own, so what can be seen is Plain going dark when the focus moves
    // away.
    gLast->SetInitialButton(FEHashUpper("Bare"));
    Step();
    EXPECT_EQ(plain->pCurrentScript->ID, FEHashUpper("Unhighlight"));
}

TEST_F(MenuScreenTest, ObjectHelpersWriteTracksAndFlagsAndIgnoreMissingObjects) {
    FEObject* bare = Find(kMenu, "Bare");
    // Cleared first, so that the flag shows whether the next call wrote anything. The move to 0, 0
    // is the place where Bare already stands.
    bare->Flags &= ~cFeMenuScreen::kFlagDirty;
    gLast->MoveObject(FEHashUpper("Bare"), 0.0f, 0.0f);  // no change: stays clean
    EXPECT_EQ(bare->Flags & cFeMenuScreen::kFlagDirty, 0u);
    gLast->MoveObject(FEHashUpper("Bare"), 12.0f, -4.0f);
    EXPECT_NE(bare->Flags & cFeMenuScreen::kFlagDirty, 0u);
    EXPECT_EQ(bare->GetPosition().x, 12.0f);
    EXPECT_EQ(bare->GetPosition().y, -4.0f);
    gLast->SetObjectSize(FEHashUpper("Bare"), 30.0f, 40.0f);
    EXPECT_EQ(bare->GetSize().x, 30.0f);
    // Only width and height are passed; the third component stays 1.
    EXPECT_EQ(bare->GetSize().z, 1.0f);

    gLast->IgnoreAndHideObject(FEHashUpper("Bare"));
    EXPECT_EQ(bare->Flags & (cFeMenuScreen::kFlagIgnore | cFeMenuScreen::kFlagHide),
              cFeMenuScreen::kFlagIgnore | cFeMenuScreen::kFlagHide);
    gLast->UnIgnoreAndUnHideObject(FEHashUpper("Bare"));
    EXPECT_EQ(bare->Flags & (cFeMenuScreen::kFlagIgnore | cFeMenuScreen::kFlagHide), 0u);
    gLast->DisableAllObjects();
    // The caption is checked and not a button, to show that the call reaches objects of other
    // kinds too.
    EXPECT_NE(Find(kMenu, "Caption")->Flags & cFeMenuScreen::kFlagIgnore, 0u);
    gLast->EnableAllObjects();
    EXPECT_EQ(Find(kMenu, "Caption")->Flags & cFeMenuScreen::kFlagIgnore, 0u);

    gLast->SetObjectString(FEHashUpper("Caption"), u"Hello");
    EXPECT_EQ(std::u16string(FindText(kMenu, "Caption")->string.Get()), u"Hello");

    // Hashes that find nothing, and strings asked of non-strings, are ignored.
    gLast->MoveObject(FEHashUpper("Nothing"), 1.0f, 1.0f);
    gLast->SetObjectString(FEHashUpper("Bare"), u"x");
    gLast->ScaleFEStringToFit(FEHashUpper("Nothing"), 10.0f);
}

TEST_F(MenuScreenTest, ScaleToFitLeavesAFittingTextAndShrinksByAtLeastTwoPercentAStep) {
    FEString* caption = FindText(kMenu, "Caption");
    // 27 characters wrapped at 10 a line: 3 lines of 20.
    gLast->ScaleFEStringToFit(caption, 60.0f);
    EXPECT_EQ(caption->GetSize().x, 1.0f);
    EXPECT_EQ(caption->MaxWidth, 100u);

    // Record every scale the fit tries through the measure.
    static std::vector<float> scales;
    scales.clear();
    // Notes the scale and then measures with FixedPitchLayout, so the recording does not change
    // the result of the fit.
    gpFETextLayout = [](const FEString& s, std::uint32_t* breaks, std::size_t capacity) {
        scales.push_back(s.GetSize().x);
        return FixedPitchLayout(s, breaks, capacity);
    };
    // Three lines of 20 are 60 high, more than 39, so the text has to shrink.
    gLast->ScaleFEStringToFit(caption, 39.0f);
    // Taken out at once, so that later measuring does not add to the list.
    gpFETextLayout = nullptr;
    ASSERT_GE(scales.size(), 2u);
    for (std::size_t i = 1; i < scales.size(); ++i) {
        // From a scale of 1 the next may be at most 0.98, and the one after it at most 0.9604. The
        // small addition absorbs float rounding.
        EXPECT_LE(scales[i], scales[i - 1] * 0.98f + 1e-6f) << i;
    }
    const FETextLayout fitted = CreateRenderInfo(*caption);
    EXPECT_LE(fitted.bottom - fitted.top, 39.0f);
    // A fit reached by splitting a word between two lines would not count.
    EXPECT_FALSE(fitted.bWordBroken);
    // The wrap width on screen stays about the same while the glyphs shrink (each step truncates).
    EXPECT_NEAR(static_cast<float>(caption->MaxWidth) * caption->GetSize().x, 100.0f, 10.0f);
    EXPECT_LT(caption->GetSize().x, 1.0f);
}

}  // namespace
