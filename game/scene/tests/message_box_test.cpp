#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/clocks/clocks.h"
#include "game/rules/board/player_state.h"
#include "game/rules/format/locale.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/message/game_message_table.h"
#include "game/scene/message/message_box.h"
#include "game/scene/message/scene_camera_zoom.h"

namespace {

using Vant::cVNGameSceneMessageBox;
using Vant::gVNGameSceneMessageBox;
constexpr const char* kSmall = cFeSmallScalableDialog::kPackage;
constexpr const char* kTutorial = cFeTutorialSmallScalableDialog::kPackage;

// The screen layer as the box sees it: packages go up and come down when a test closes them.
class FakeScreens final : public Vant::iMessageBoxScreens {
public:
    [[nodiscard]] bool IsPackagePushed(const char* name) const override { return mUp.count(name) != 0; }
    [[nodiscard]] bool IsPackageBeingPopped(const char* name) const override { return mClosing.count(name) != 0; }
    void PushDialogPackage(const char* name, bool) override {
        if (mClosing.erase(name) != 0) {
            EndClose();  // the push unloads the old dialog at once
        }
        mUp.insert(name);
        ++mPushes;
    }
    void PushPackage(const char* name) override { PushDialogPackage(name, false); }
    void PopPackage(const char* name) override { mUp.erase(name); }
    [[nodiscard]] bool TRCDialogExists() const override { return false; }
    void CloseTRCDialog() override {}
    void RebuildTRCDialog() override {}
    void PauseGameFlow() override { ++mFlowPauses; }
    void RestoreGameFlow() override { ++mFlowRestores; }
    void SetFadesPaused(bool paused) override { mFadesPaused = paused; }
    [[nodiscard]] std::int32_t GetCameraZoomSetting() const override { return 0; }

    // The dialog goes, then its callback hears how it closed.
    void Close(const char* name, const SmallScalableDialogData& record, DialogResult::Enum result) {
        mUp.erase(name);
        record.m_pCallback->OnClose(nullptr, result);
    }
    // The dialog has faded out and queued its pop, taking its callback from the record; the pop or a push
    // over it unloads it, and then the callback hears how it closed.
    void StartClose(const char* name, SmallScalableDialogData& record, DialogResult::Enum result) {
        mClosing.insert(name);
        mClosingCallback = record.m_pCallback;
        mClosingResult = result;
        record.m_pCallback = nullptr;
    }
    void FinishClose(const char* name) {
        if (mClosing.erase(name) != 0) {
            mUp.erase(name);
            EndClose();
        }
    }
    void EndClose() {
        if (IScalableDialogCallback* callback = std::exchange(mClosingCallback, nullptr)) {
            callback->OnClose(nullptr, mClosingResult);
        }
    }

    std::set<std::string> mUp;
    std::set<std::string> mClosing;  // up, with their pops queued
    IScalableDialogCallback* mClosingCallback = nullptr;
    DialogResult::Enum mClosingResult = DialogResult::UNINITIALISED;
    int mPushes = 0;
    int mFlowPauses = 0;
    int mFlowRestores = 0;
    bool mFadesPaused = false;
};

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        SetClock(0.0f);
        human.m_PlayerID = 1;
        human.m_ePlayerType = Vant::ePT_Human;
        computer.m_PlayerID = 2;
        computer.m_ePlayerType = Vant::ePT_AI;
        Reset(Vant::eVNGM_Classic);
    }
    void TearDown() override { gVNGameSceneMessageBox = cVNGameSceneMessageBox{}; }
    void Reset(Vant::eVNGameMode mode) {
        gVNGameSceneMessageBox = cVNGameSceneMessageBox{};
        screens.mUp.clear();
        gVNGameSceneMessageBox.Init(mode);
    }
    static void SetClock(float seconds) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].SetTimeSeconds(seconds); }
    static SmallScalableDialogData& Record() { return cFeSmallScalableDialog::sm_DialogData; }
    static void Show(Vant::cVNBasePlayer* player, std::uint32_t message) {
        gVNGameSceneMessageBox.DisplayGameMessage(Vant::eVNGMPos_ZOOMED_OUT_BOARD_SCREEN, player, message, 0, nullptr);
    }

    FakeScreens screens;
    ScopedService<Vant::iMessageBoxScreens> screensSlot{&screens};
    rules_test::FakeStrings strings;
    ScopedService<iStringManagerServices> stringsSlot{&strings};
    Vant::cVNPlayerState human;
    Vant::cVNPlayerState computer;
};

TEST(GameMessageTables, BothTablesHoldTheirKeysInNumberOrder) {
    EXPECT_STREQ(Vant::GetGameMessageLookup(0, 0)->pString, "TurnBegins");
    EXPECT_STREQ(Vant::GetGameMessageLookup(0, 42)->pString, "CLA_LastTurnOutOfJailBail");
    EXPECT_EQ(Vant::GetGameMessageLookup(0, 43), nullptr);
    EXPECT_STREQ(Vant::GetGameMessageLookup(1, 23)->pString, "PassedGoChooseAProperty");
    EXPECT_STREQ(Vant::GetGameMessageLookup(1, 75)->pString, "FirstRoundSpeedThingsUp");
    EXPECT_STREQ(Vant::GetGameMessageLookup(1, 76)->pString, "Continue");
    EXPECT_EQ(Vant::GetGameMessageLookup(1, 77), nullptr);
}

// Every message of both tables, for a human and a computer seat: shown or not, holding the game or not.
TEST_F(MessageBoxTest, ThePauseRuleOverBothTables) {
    const std::set<std::uint32_t> quickPlayPauses = {4,  8,  9,  10, 13, 14, 15, 18, 19, 20, 21, 22,
                                                     25, 28, 31, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                                     53, 55, 56, 57, 58, 59, 60, 61, 62, 63, 76};
    const struct {
        Vant::eVNGameMode mode;
        std::uint32_t count;
    } tables[] = {{Vant::eVNGM_Classic, 43}, {Vant::eVNGM_Quickplay, 77}};
    for (const auto& table : tables) {
        for (std::uint32_t message = 0; message < table.count; ++message) {
            const bool pauses = table.mode == Vant::eVNGM_Classic || quickPlayPauses.count(message) != 0;
            for (Vant::cVNPlayerState* player : {&human, &computer}) {
                Reset(table.mode);
                Show(player, message);
                const bool isHuman = player == &human;
                const std::string what =
                    std::to_string(table.mode) + "/" + std::to_string(message) + (isHuman ? " human" : " computer");
                EXPECT_EQ(gVNGameSceneMessageBox.m_bPausedForMessage, pauses) << what;
                EXPECT_EQ(screens.IsPackagePushed(kSmall), pauses || isHuman) << what;
            }
        }
    }
}

TEST_F(MessageBoxTest, AClassicComputerMessageHoldsTheGameTwoSecondsAndClosesItself) {
    SetClock(10.0f);
    Show(&computer, 0);
    EXPECT_TRUE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_FLOAT_EQ(gVNGameSceneMessageBox.m_fPauseEndTime, 12.0f);
    EXPECT_NEAR(Record().m_TimeoutMs, 2000, 1);
    EXPECT_EQ(Record().m_OkButtonText, nullptr);
    EXPECT_EQ(Record().m_PlayerId, 2);
    EXPECT_EQ(gVNGameSceneMessageBox.m_pMessageFocusPlayer, &computer);
    EXPECT_TRUE(gVnGameSceneBoard.IsPausedForMessage());
    screens.Close(kSmall, Record(), DialogResult::UNINITIALISED);  // its time-out
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_FALSE(gVnGameSceneBoard.IsPausedForMessage());
}

// Per message number, the dialog's buttons, time-out and height; quick play, a human seat and no pause yet.
TEST_F(MessageBoxTest, MessageNumbersAdjustTheDialog) {
    const struct {
        Vant::eVNGameMode mode;
        std::uint32_t message;
        bool ok;
        std::int32_t timeout;
        bool nonModal;
        float originY;
    } cases[] = {
        {Vant::eVNGM_Quickplay, 0, true, 0, false, -200.0f},     // an ordinary message waits for OK
        {Vant::eVNGM_Quickplay, 5, false, 2000, true, -200.0f},  // the dice picks close by themselves
        {Vant::eVNGM_Quickplay, 6, false, 2000, true, -200.0f},
        {Vant::eVNGM_Quickplay, 7, false, 2000, true, -200.0f},
        {Vant::eVNGM_Quickplay, 49, false, 2000, false, -200.0f},
        {Vant::eVNGM_Quickplay, 51, false, 0, false, 0.0f},
        {Vant::eVNGM_Classic, 12, false, 2000, false, 0.0f},  // keeps its own height
    };
    for (const auto& c : cases) {
        Reset(c.mode);
        Show(&human, c.message);
        EXPECT_EQ(Record().m_OkButtonText != nullptr, c.ok) << c.message;
        EXPECT_EQ(Record().m_TimeoutMs, c.timeout) << c.message;
        EXPECT_EQ(gVNGameSceneMessageBox.m_bNonModal, c.nonModal) << c.message;
        EXPECT_EQ(Record().m_OriginY, c.originY) << c.message;
        EXPECT_FALSE(Record().m_ScreenFade);
    }
}

// "Press to roll" never times out and lets the game and the controllers run while it shows.
TEST_F(MessageBoxTest, MessageOneNeverTimesOutAndHoldsNothing) {
    SetClock(3.0f);
    Show(&computer, 1);
    EXPECT_EQ(Record().m_TimeoutMs, -1);
    EXPECT_TRUE(gVNGameSceneMessageBox.m_bNonModal);
    EXPECT_TRUE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_FALSE(gVnGameSceneBoard.IsPausedForMessage());
    EXPECT_FALSE(gVnGameSceneBoard.IsModalDialogUp());
}

// A game message for nobody: the generic pointer, no OK button, and it closes as its one-second pause ends.
TEST_F(MessageBoxTest, AMessageForNobodyClosesAfterItsOneSecondPause) {
    SetClock(4.0f);
    Show(nullptr, 3);
    EXPECT_TRUE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_EQ(Record().m_PlayerId, -1);
    EXPECT_EQ(Record().m_OkButtonText, nullptr);
    EXPECT_NEAR(Record().m_TimeoutMs, 1000, 1);
    SetClock(0.0f);
    Reset(Vant::eVNGM_Classic);
    gVNGameSceneMessageBox.DisplayBriefGameMessage(3, 0, nullptr);
    EXPECT_NEAR(Record().m_TimeoutMs, 1000, 1);
    screens.Close(kSmall, Record(), DialogResult::UNINITIALISED);
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_EQ(gVNGameSceneMessageBox.m_pMessageFocusPlayer, nullptr);
}

TEST_F(MessageBoxTest, NumbersOutsideTheTableShowNothing) {
    Show(&human, 43);
    gVNGameSceneMessageBox.DisplayChoicePopup(&human, 43, "Yes", "No", 0, nullptr);
    Reset(Vant::eVNGM_Quickplay);
    Show(&human, 77);
    Show(&human, 0xFFFFFFFFu);
    EXPECT_FALSE(gVNGameSceneMessageBox.SetupReminder(&human, 77, 0, nullptr));
    EXPECT_EQ(screens.mPushes, 0);
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bShowingDialog);
    EXPECT_EQ(gVNGameSceneMessageBox.m_pMessageFocusPlayer, nullptr);
}

// A name is a parameter of the text, never part of its template: its own % signs stay as they are.
TEST_F(MessageBoxTest, NamesReachTheTextOnlyAsParameters) {
    strings.mTexts["TurnBegins"] = u"It is %1's turn";
    const Vant::Locale::StringParam name(u"%1%s%d");
    const Vant::Locale::Param* params[] = {&name};
    std::char_traits<char16_t>::copy(human.m_szDisplayName, u"Ann%2", 6);
    gVNGameSceneMessageBox.DisplayGameMessage(Vant::eVNGMPos_DICE_ROLL_SCREEN, &human, 0, 1, params);
    EXPECT_EQ(std::u16string(gVNGameSceneMessageBox.m_paCurrentDialogMessage), u"It is %1%s%d's turn");
    EXPECT_EQ(std::u16string(gVNGameSceneMessageBox.m_paCurrentDialogTitle), u"Ann%2");
    Show(&human, 2);  // no text for the key: the key itself
    EXPECT_EQ(std::u16string(gVNGameSceneMessageBox.m_paCurrentDialogMessage), u"RollingDice");
}

TEST_F(MessageBoxTest, AQuestionsAnswerIsReadOnce) {
    gVNGameSceneMessageBox.DisplayChoicePopup(&human, 3, "Yes", "No", 0, nullptr);
    EXPECT_TRUE(screens.IsPackagePushed(kSmall));
    EXPECT_TRUE(gVnGameSceneBoard.IsModalDialogUp());
    EXPECT_EQ(Record().m_PlayerId, 1);
    EXPECT_EQ(gVNGameSceneMessageBox.GetChoicePopupResult(), DialogResult::UNINITIALISED);
    screens.Close(kSmall, Record(), DialogResult::BUTTON2);
    EXPECT_EQ(gVNGameSceneMessageBox.GetChoicePopupResult(), DialogResult::BUTTON2);
    EXPECT_EQ(gVNGameSceneMessageBox.GetChoicePopupResult(), DialogResult::UNINITIALISED);
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bPausedForMessage);

    // A computer's question goes to the generic pointer; three keys give two buttons and OK, each key
    // without a text showing the key itself.
    gVNGameSceneMessageBox.DisplayChoicePopup(TitleBarType::PayRent, &computer, 3, "A", "B", "C", 0, nullptr);
    EXPECT_EQ(Record().m_PlayerId, -1);
    EXPECT_EQ(Record().m_TitleBarType, TitleBarType::PayRent);
    EXPECT_EQ(std::u16string(Record().m_Button1Text), u"A");
    EXPECT_EQ(std::u16string(Record().m_Button2Text), u"B");
    EXPECT_EQ(std::u16string(Record().m_OkButtonText), u"C");
}

// Over the reminder of a square pick, a question gets a dialog of its own (the reminder's lies under the
// property card, which holds the remote); over any other small dialog it takes that dialog's place.
TEST_F(MessageBoxTest, AQuestionOverTheReminderIsPushedAsItsOwnDialog) {
    ASSERT_TRUE(gVNGameSceneMessageBox.SetupReminder(&human, 3, 0, nullptr));
    gVNGameSceneMessageBox.DisplayReminder();
    const int pushes = screens.mPushes;
    gVNGameSceneMessageBox.DisplayChoicePopup(&human, 3, "Yes", "No", 0, nullptr);
    EXPECT_EQ(screens.mPushes, pushes + 1);
    EXPECT_FALSE(Record().m_Refresh);
    EXPECT_FALSE(gVNGameSceneMessageBox.m_ShowingReminder);
    screens.Close(kSmall, Record(), DialogResult::BUTTON1);
    EXPECT_EQ(gVNGameSceneMessageBox.GetChoicePopupResult(), DialogResult::BUTTON1);

    Show(&human, 0);
    gVNGameSceneMessageBox.DisplayChoicePopup(&human, 3, "Yes", "No", 0, nullptr);
    EXPECT_TRUE(Record().m_Refresh);
}

// A computer's notice whose time ran out has faded and queued its pop when the person's question comes: the
// question gets a dialog of its own, where it used to go to the closing one and leave with it, unshown and
// the game waiting for its answer. The old dialog's close, heard as the push replaces it, changes nothing.
TEST_F(MessageBoxTest, AQuestionPutToANoticeWhosePopIsQueuedGetsADialogOfItsOwn) {
    Show(&computer, 5);
    ASSERT_TRUE(screens.IsPackagePushed(kSmall));
    screens.StartClose(kSmall, Record(), DialogResult::OKBUTTON);
    const int pushes = screens.mPushes;
    gVNGameSceneMessageBox.DisplayChoicePopup(&human, 3, "Accounts", "Nextturn", 0, nullptr);
    EXPECT_EQ(screens.mPushes, pushes + 1);
    EXPECT_FALSE(Record().m_Refresh);
    EXPECT_TRUE(screens.IsPackagePushed(kSmall));
    EXPECT_TRUE(gVnGameSceneBoard.IsModalDialogUp());
    EXPECT_EQ(gVNGameSceneMessageBox.GetChoicePopupResult(), DialogResult::UNINITIALISED);
    screens.FinishClose(kSmall);  // the old pop went with the push
    ASSERT_TRUE(screens.IsPackagePushed(kSmall));
    screens.Close(kSmall, Record(), DialogResult::BUTTON2);
    EXPECT_EQ(gVNGameSceneMessageBox.GetChoicePopupResult(), DialogResult::BUTTON2);

    // A notice put to a dialog on its way out is shown the same way, and holds the game as it says.
    Show(&computer, 0);
    screens.StartClose(kSmall, Record(), DialogResult::UNINITIALISED);
    const int noticePushes = screens.mPushes;
    Show(&computer, 0);
    EXPECT_EQ(screens.mPushes, noticePushes + 1);
    EXPECT_TRUE(gVNGameSceneMessageBox.m_bPausedForMessage);
}

TEST_F(MessageBoxTest, TutorialPopupsShowOncePerProfileButSomeEveryTime) {
    rules_test::FakeSave save;
    const ScopedService<iSaveServices> saveSlot(&save);
    EXPECT_TRUE(gVNGameSceneMessageBox.DisplayGamePopup(10, &human, -1));
    EXPECT_EQ(gVNGameSceneMessageBox.m_eCurrentPopup, 10u);
    EXPECT_TRUE(screens.IsPackagePushed(kTutorial));
    EXPECT_EQ(cFeTutorialSmallScalableDialog::sm_TutorialDialogData.m_PlayerId, 1);
    gVNGameSceneMessageBox.ClearGamePopup();
    EXPECT_EQ(gVNGameSceneMessageBox.m_eCurrentPopup, cVNGameSceneMessageBox::kNoPopup);
    EXPECT_FALSE(gVNGameSceneMessageBox.DisplayGamePopup(10, &human, -1));
    EXPECT_TRUE(gVNGameSceneMessageBox.DisplayGamePopup(5, &computer, -1));
    EXPECT_EQ(cFeTutorialSmallScalableDialog::sm_TutorialDialogData.m_PlayerId, -1);
    EXPECT_TRUE(gVNGameSceneMessageBox.DisplayGamePopup(5, &computer, -1));
    EXPECT_FALSE(gVNGameSceneMessageBox.DisplayGamePopup(42, &human, -1));  // no such popup

    // While the tutorial is up, message popups are dropped and a closing game message leaves the pause.
    const int pushes = screens.mPushes;
    gVNGameSceneMessageBox.DisplayMessagePopup(u"dropped");
    EXPECT_EQ(screens.mPushes, pushes);
}

TEST_F(MessageBoxTest, ASystemNoticeHoldsTheGameFlowUntilAnswered) {
    std::vector<long> answers;
    cVNGameSceneMessageBox::TRCPopup notice;
    notice.pMessage = u"The disc could not be read.";
    notice.pButton0Message = u"Retry";
    notice.OnCloseResponseCallBack = {
        [](void* user, long answer) { static_cast<std::vector<long>*>(user)->push_back(answer); }, &answers};
    gVNGameSceneMessageBox.DisplayTRCPopup(notice);
    gVNGameSceneMessageBox.DisplayTRCPopup(notice);  // shown already: only its texts change
    EXPECT_EQ(screens.mFlowPauses, 1);
    EXPECT_TRUE(screens.mFadesPaused);
    EXPECT_EQ(std::u16string(cTRCScalableDialog::sm_TRCDialogData.m_BodyText), u"The disc could not be read.");
    EXPECT_EQ(cTRCScalableDialog::sm_TRCDialogData.m_PlayerId, 0);
    EXPECT_FALSE(cTRCScalableDialog::sm_TRCDialogData.m_DefaultButtonEnabled);
    gVNGameSceneMessageBox.AnswerTRC(0);
    EXPECT_EQ(screens.mFlowRestores, 1);
    EXPECT_FALSE(screens.mFadesPaused);
    EXPECT_EQ(answers, std::vector<long>{0});
    EXPECT_FALSE(gVNGameSceneMessageBox.IsTRCShown());

    // A notice that refuses to close lets the game run on under it; clearing it gives nothing back twice.
    notice.OnClosingResponseCallBack = [](long) { return false; };
    gVNGameSceneMessageBox.DisplayTRCPopup(notice);
    gVNGameSceneMessageBox.AnswerTRC(1);
    EXPECT_TRUE(gVNGameSceneMessageBox.IsTRCShown());
    EXPECT_EQ(screens.mFlowRestores, 2);
    gVNGameSceneMessageBox.ClearTRC();
    EXPECT_EQ(screens.mFlowRestores, 2);
    EXPECT_EQ(answers, std::vector<long>{0});
}

TEST_F(MessageBoxTest, TheUpdateEndsAPauseOnceNoDialogShows) {
    Show(&computer, 0);
    gVNGameSceneMessageBox.Update();
    EXPECT_TRUE(gVNGameSceneMessageBox.m_bPausedForMessage);  // the dialog is still up
    screens.mUp.clear();
    gVNGameSceneMessageBox.Update();
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bPausedForMessage);
    EXPECT_FALSE(gVNGameSceneMessageBox.m_bShowingDialogLastFrame);

    gVNGameSceneMessageBox.SetupReminder(&human, 3, 0, nullptr);
    gVNGameSceneMessageBox.DisplayReminder();
    EXPECT_TRUE(gVNGameSceneMessageBox.IsReminderVisible());
    gVNGameSceneMessageBox.HideReminder();
    EXPECT_FALSE(gVNGameSceneMessageBox.IsReminderVisible());
    gVNGameSceneMessageBox.ClearReminder();
    EXPECT_FALSE(screens.IsPackagePushed(kSmall));
}

// The screens' overlays and control mask read this box, installed during static construction.
TEST(MessageBoxRecord, TheScreensReadTheOneBox) {
    EXPECT_EQ(&Vant::ShownMessageBox(), &static_cast<const Vant::cMessageBoxRecord&>(gVNGameSceneMessageBox));
}

// With no screens of a test installed the box reads the scene camera's zoom: zoomed in, the zoomed-out
// board's text position is the zoomed-in one.
TEST(MessageBoxZoom, TheSceneCamerasZoomPicksTheTextPosition) {
    cVNGameSceneMessageBox box;
    box.mTextBoxScreenPos[Vant::eVNGMPos_ZOOMED_OUT_BOARD_SCREEN] = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    box.mTextBoxScreenPos[Vant::eVNGMPos_ZOOMED_IN_BOARD_SCREEN] = cVector(2.0f, 0.0f, 0.0f, 0.0f);
    static std::int32_t zoom = 0;
    const auto saved = Vant::gpSceneCameraZoomSetting;
    Vant::gpSceneCameraZoomSetting = [] { return zoom; };
    for (const std::int32_t setting : {0, 1}) {
        zoom = setting;
        EXPECT_FLOAT_EQ(box.GetTextBoxScreenPos(Vant::eVNGMPos_ZOOMED_OUT_BOARD_SCREEN).x, setting == 1 ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(box.GetTextBoxScreenPos(Vant::eVNGMPos_ZOOMED_IN_BOARD_SCREEN).x, 2.0f);
    }
    Vant::gpSceneCameraZoomSetting = saved;
}

}  // namespace
