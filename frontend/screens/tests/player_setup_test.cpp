/*
 * Drives the player set-up screen by passing messages straight to its handler, then compares the
 * stored load data, the objects in the running package, the sounds played and the package stack
 * with what is expected. PS::mPlayerCount is the seat being set up, counted from 0, while
 * cFeChoosePlayersKPW::mPlayerCount is the number of humans. Both, along with the game type and
 * stored types, are set before the screen opens, because showing a seat reads and repairs them.
 * Stored values are checked right after a message; package changes and colours are checked after a
 * few frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/hash/fnv.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/setup/player_setup.h"
#include "frontend/screens/setup/typewriter.h"
#include "frontend/screens/tests/player_setup_fixture.h"
#include "input/input_manager.h"

namespace player_setup_test {

using namespace ScreenTest;
using PS = cFePlayerSetup;

// Serves the packages the screen can lead to with one picture each, since the tests ask only
// whether they came up. The helpers look objects up anew on each call, so they follow the package
// instance that is running at that moment.
class PlayerSetup : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        ServeDemo(PS::kPackage);
        Serve(PS::kSummaryPackage, {Picture("Summary")});
        Serve(PS::kBackPackage, {Picture("Count")});
        Serve(cFeTypeWriter::kPackage, {Picture("Keys")});
        Serve(cTRCScalableDialog::kPackage, {Picture("Notice")});
    }
    // Uses EXPECT because ASSERT cannot return from a function with a result. The cast gives null
    // if the screen is not there, hence the ASSERT_NE in callers that go on to use it.
    PS* Open() {
        EXPECT_NE(Show(PS::kPackage), nullptr);
        return dynamic_cast<PS*>(ScreenOf(PS::kPackage));
    }
    // Bypasses buttons and focus: the handler gets no sender object, so a message works even while
    // its button is hidden. The parameter matters for name editing, where it carries the asking
    // remote's bit.
    void Send(PS* screen, std::uint32_t msg, std::uint32_t param = 0) {
        screen->BaseNotify(msg, nullptr, param, Running(PS::kPackage));
    }
    [[nodiscard]] FEObject* At(std::uint32_t hash) const { return Running(PS::kPackage)->FindObjectByHash(hash); }
    // Looks only inside the type group, so an arrow or text of the same name elsewhere in the
    // package cannot be picked up by mistake.
    [[nodiscard]] FEObject* InGroup(const char* child) const {
        return static_cast<FEGroup*>(At(PS::kTypeGroup))->FindChildRecursive(FEHashUpper(child));
    }
    [[nodiscard]] std::uint32_t TypeLabel() const { return static_cast<FEString*>(InGroup("TEXT"))->LabelHash; }
    [[nodiscard]] std::uint32_t TitleLabel() const { return static_cast<FEString*>(At(PS::kTitleText))->LabelHash; }
    [[nodiscard]] static bool Hidden(const FEObject* o) { return (o->Flags & cFeMenuScreen::kFlagHide) != 0; }
    // Two frames are run before a test looks at the stack or at colours. Anything read with Queued
    // has to be read before this, while the message is still waiting.
    void Settle() {
        Step();
        Step();
    }
};

TEST_F(PlayerSetup, SeatsBelowTheHumanCountAreHumanAndFixed) {
    // Any value other than 0 would do; it makes the effect of the reset visible.
    PS::mPlayerCount = 3;
    ASSERT_NE(gpResetPlayerSetupSeat, nullptr);
    gpResetPlayerSetupSeat();  // as the controller question does
    EXPECT_EQ(PS::mPlayerCount, 0u);
    cFeChoosePlayersKPW::mPlayerCount = 2;
    // All four types start as ePT_Invalid, so the Human values found below can only have been
    // written by the screen.
    SetTypes({});
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (std::uint32_t seat = 0; seat < 2; ++seat) {
        EXPECT_EQ(Data().mPlayerTypes[seat], LD::ePT_Human) << seat;
        EXPECT_EQ(TypeLabel(), Hash::Fnv1Folded("PlayerTypeHuman"));
        for (const char* arrow : {"LEFT_BUTTON", "RIGHT_BUTTON", "MINUS", "PLUS"}) {
            EXPECT_TRUE(Hidden(InGroup(arrow))) << arrow;
        }
        // The handler is called although the arrow is hidden. With one type to choose from, the
        // step wraps back onto Human.
        Send(screen, PS::kMsgTypePlus);
        EXPECT_EQ(Data().mPlayerTypes[seat], LD::ePT_Human) << "the only choice";
        // Shows the following seat, which is the one the next pass of the loop checks; after the
        // second pass seat 2 is up.
        Send(screen, PS::kMsgNext);
    }
    EXPECT_EQ(TitleLabel(), Hash::Fnv1Folded("Player3Title"));
    EXPECT_FALSE(Hidden(InGroup("PLUS")));
    EXPECT_TRUE(mMiniGames.manager.mabIsPlayerHuman[1]);
    EXPECT_FALSE(mMiniGames.manager.mabIsPlayerHuman[2]);
    // Seat 3 has not been shown yet, and the count reads 3: two humans and the computer seat now
    // on screen.
    EXPECT_EQ(mMiniGames.manager.mu8NumPlayers, 3);
}

// Seat 2 is the first computer seat with two humans. A classic game lets it be empty, so its cycle
// has four steps; quick play leaves None out and has three.
TEST_F(PlayerSetup, ComputerSeatsCycleThroughTheirTypes) {
    struct Case {
        Vantor::EGameType game;
        std::vector<const char*> plus;  // the labels after each press, starting from Easy
    };
    const Case cases[] = {
        {Vantor::EGT_Classic, {"PlayerTypeMediumAI", "PlayerTypeHardAI", "PlayerTypeNone", "PlayerTypeEasyAI"}},
        {Vantor::EGT_QuickPlay, {"PlayerTypeMediumAI", "PlayerTypeHardAI", "PlayerTypeEasyAI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        // Has to precede SetTypes, which writes to the slot that the game type selects.
        gVantor.m_StartGameOptions.m_GameType = c.game;
        cFeChoosePlayersKPW::mPlayerCount = 2;
        PS::mPlayerCount = 2;
        SetTypes({LD::ePT_Human, LD::ePT_Human, LD::ePT_EasyAI});
        PS* screen = Open();
        ASSERT_NE(screen, nullptr);
        for (const char* label : c.plus) {
            Send(screen, PS::kMsgTypePlus);
            EXPECT_EQ(TypeLabel(), Hash::Fnv1Folded(label)) << label;
        }
        // The presses end on Easy again, so one step back lands on the entry before the last:
        // index 2, None, for classic and index 1, Hard, for quick play.
        Send(screen, PS::kMsgTypeMinus);  // the minimum wraps to the maximum
        EXPECT_EQ(TypeLabel(), Hash::Fnv1Folded(c.plus[c.plus.size() - 2]));
        // The step back sounds as well: 4 + 1 = 5 for classic and 3 + 1 = 4 for quick play. The
        // recording is then reset so that the next case counts from zero.
        EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_ArrowSelect), static_cast<int>(c.plus.size() + 1));
        gSoundRecording.Reset();
        VantorFEng::PopPackage(PS::kPackage);
        Settle();
    }
}

TEST_F(PlayerSetup, StoredTypesOutOfTheSeatsRangeAreRepairedWhenShown) {
    cFeChoosePlayersKPW::mPlayerCount = 2;
    // Seat 1 claims to be a computer, seat 2 a human, seat 3 an unknown type.
    SetTypes({LD::ePT_Invalid, LD::ePT_HardAI, LD::ePT_Human, 9});
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    // Repair happens when a seat is shown, so the test walks through to seat 3. Seats 0 and 1
    // become Human, seat 2 falls to Easy, the lowest computer type, and 9 is brought down to None,
    // the highest.
    for (int seat = 0; seat < 3; ++seat) {
        Send(screen, PS::kMsgNext);
    }
    EXPECT_EQ(Data().mPlayerTypes[0], LD::ePT_Human);
    EXPECT_EQ(Data().mPlayerTypes[1], LD::ePT_Human);
    EXPECT_EQ(Data().mPlayerTypes[2], LD::ePT_EasyAI);
    EXPECT_EQ(Data().mPlayerTypes[3], LD::ePT_None);
    EXPECT_EQ(TypeLabel(), Hash::Fnv1Folded("PlayerTypeNone"));
    // A value below the range goes to the other end, Easy. Going back and forward again is what
    // shows seat 3 a second time and triggers the repair.
    Data().mPlayerTypes[3] = -7;
    Send(screen, PS::kMsgBack);
    Send(screen, PS::kMsgNext);
    EXPECT_EQ(Data().mPlayerTypes[3], LD::ePT_EasyAI);
    // Types and seats outside the tables give a fixed text instead of reading past the end; seat 4
    // is the first one beyond the four titles.
    EXPECT_EQ(PS::GetPlayerTypeStringLabel(9), std::string("UNKNOWN"));
    EXPECT_EQ(PS::GetPlayerSetupTitleStringLabel(4), std::string("UNKNOWN"));
}

TEST_F(PlayerSetup, AnEmptySeatHidesItsTokenChoiceAndGoesStraightToTheSummary) {
    // One human and a start at seat 2 put the screen on a computer seat whose stored type is None.
    cFeChoosePlayersKPW::mPlayerCount = 1;
    PS::mPlayerCount = 2;
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_None, LD::ePT_HardAI});
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (const std::uint32_t hash : PS::kTokenChoice) {
        EXPECT_TRUE(Hidden(At(hash))) << std::hex << hash;
    }
    const FEObject* token = At(PS::kPlayerIcon);
    // The hide flags are set at once, but the picture's colour is checked only after two frames.
    Settle();
    EXPECT_EQ(token->GetColor().a, 0) << "an empty seat shows no token's place";
    Send(screen, PS::kMsgTypePlus);  // None wraps to Easy: the choice comes back
    EXPECT_TRUE(Queued(PS::kMsgShowEdit));
    EXPECT_FALSE(Hidden(At(FEHashUpper("ICONPLUS"))));
    Settle();
    EXPECT_EQ(token->GetColor().a, 255);
    Send(screen, PS::kMsgTypeMinus);
    EXPECT_TRUE(Queued(PS::kMsgHideEdit));
    // From an empty seat Next skips the remaining seats and sets the seat back to 0 at once,
    // before the summary comes up, so a later visit starts from the first seat.
    Send(screen, PS::kMsgNext);
    EXPECT_EQ(PS::mPlayerCount, 0u);
    Settle();
    EXPECT_EQ(Stack().back(), PS::kSummaryPackage);
    EXPECT_EQ(Data().mPlayerTypes[3], LD::ePT_HardAI) << "seat 3 is not visited";
}

TEST_F(PlayerSetup, NextAfterTheFourthSeatAndBackFromTheFirstLeaveTheScreen) {
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_EasyAI, LD::ePT_EasyAI});
    PS::mPlayerCount = 3;
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(TitleLabel(), Hash::Fnv1Folded("Player4Title"));
    Send(screen, PS::kMsgBack);
    EXPECT_EQ(PS::mPlayerCount, 2u);
    EXPECT_EQ(TitleLabel(), Hash::Fnv1Folded("Player3Title"));
    // The first Next returns to the fourth seat, the second leaves it for the summary.
    Send(screen, PS::kMsgNext);
    Send(screen, PS::kMsgNext);
    Settle();
    EXPECT_EQ(Stack().back(), PS::kSummaryPackage);
    EXPECT_EQ(PS::mPlayerCount, 0u);

    // Opens at seat 0, since leaving reset the count, so Back has no earlier seat to go to. The
    // pointer is fetched again because the former screen has been left.
    screen = Open();
    ASSERT_NE(screen, nullptr);
    Send(screen, PS::kMsgBack);
    Settle();
    EXPECT_EQ(Stack().back(), PS::kBackPackage);
}

TEST_F(PlayerSetup, TheThemeDecidesHowManyTokensCanBeChosen) {
    struct Case {
        std::int32_t theme;
        std::int32_t icons;
    };
    for (const Case c :
         {Case{LD::THEME_TELLUS, 30}, Case{LD::THEME_CLASSIC, 8}, Case{LD::THEME_ICE, 6}, Case{LD::THEME_SWEET, 6}}) {
        // The theme is stored before opening, as the number of selectable icons is checked right
        // after the screen is shown.
        Data().mVantThemeID = c.theme;
        Data().mPlayerTokenID[0] = 0;
        SetTypes({LD::ePT_Human});
        PS* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(FePlayerSetup_Internal::s_MaxSelectableIcons, c.icons) << c.theme;
        // Stepping down from token 0 wraps to the last one, which shows the limit in use: 29 for
        // 30 icons, 7 for 8 and 5 for 6.
        Send(screen, PS::kMsgIconMinus);
        EXPECT_EQ(Data().mPlayerTokenID[0], c.icons - 1) << c.theme;
        VantorFEng::PopPackage(PS::kPackage);
        Settle();
    }
}

TEST_F(PlayerSetup, TokensOutOfRangeAreRepairedAndStepsWrap) {
    Data().mVantThemeID = LD::THEME_ICE;  // six tokens, 0 to 5
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI});
    // 6 is the first value past the end, so it tests the exact edge of the range; it is repaired
    // to 0 as the seat is shown.
    Data().mPlayerTokenID[0] = 6;
    Data().mPlayerTokenID[1] = 30;
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Data().mPlayerTokenID[0], 0);
    // Gives the thirty source icons distinct handles, so the handle found on the player's icon
    // tells which token's picture was copied: 105 means token 5.
    for (std::int32_t i = 0; i < 30; ++i) {
        screen->mapIcons[i]->Handle = 100u + static_cast<std::uint32_t>(i);
    }
    Send(screen, PS::kMsgIconMinus);
    EXPECT_EQ(Data().mPlayerTokenID[0], 5);
    EXPECT_EQ(At(PS::kPlayerIcon)->Handle, 105u);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Pieces::g_Selected));
    // Wraps upward from 5 to 0, leaving seat 0 on the token that seat 1 is about to ask for.
    Send(screen, PS::kMsgIconPlus);
    EXPECT_EQ(Data().mPlayerTokenID[0], 0);
    Send(screen, PS::kMsgNext);
    // Seat 1's stored 30 is out of range: 0, which seat 0 holds, so the next free token.
    EXPECT_EQ(Data().mPlayerTokenID[1], 1);
    EXPECT_EQ(At(PS::kPlayerIcon)->Handle, 101u);
    Send(screen, PS::kMsgIconMinus);  // 0 is taken: down past it to 5
    EXPECT_EQ(Data().mPlayerTokenID[1], 5);
}

TEST_F(PlayerSetup, ALaterSeatMovesOffAnEarlierSeatsTokenButNeverTheOtherWay) {
    Data().mVantThemeID = LD::THEME_CLASSIC;
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_EasyAI});
    Data().mPlayerTokenID[0] = 4;
    Data().mPlayerTokenID[1] = 5;
    Data().mPlayerTokenID[2] = 4;
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    // Seat 2 also holds 4 at this point. Seat 0 keeps its token because only the seats before the
    // one shown count as taken.
    EXPECT_EQ(Data().mPlayerTokenID[0], 4);
    Send(screen, PS::kMsgNext);
    Send(screen, PS::kMsgNext);
    EXPECT_EQ(Data().mPlayerTokenID[2], 6) << "4 and 5 are held by earlier seats";
    Send(screen, PS::kMsgBack);
    Send(screen, PS::kMsgBack);
    EXPECT_EQ(Data().mPlayerTokenID[0], 4);
}

TEST_F(PlayerSetup, TheNameIsEditedOnTheKeyboardAndTakenBackOnReturn) {
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI});
    FEWideString::CopyString(Data().mPlayerNames[1], u"Orla", LD::kNameLength);
    PS::mPlayerCount = 1;
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::u16string(static_cast<FEString*>(At(PS::kPlayerName))->string.Get()), u"Orla");
    // 0x04 is the bit of channel 2. The same bit is looked for in the keyboard package's
    // controllers below.
    Send(screen, PS::kMsgNameEdit, 0x04);
    EXPECT_EQ(cFeTypeWriter::sCurrPlayerldx, 1u);
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[1]), u"Orla");
    // The flag is already set as the keyboard opens, so accepting leaves it on, and the dropped
    // case below is the one that has it off.
    EXPECT_TRUE(cFeTypeWriter::sHasEnteredName[1]);
    Settle();
    ASSERT_NE(Running(cFeTypeWriter::kPackage), nullptr);
    EXPECT_NE(Running(cFeTypeWriter::kPackage)->Controllers & 0x04u, 0u) << "the asking remote drives the keyboard";

    struct Case {
        const char* what;
        std::u16string typed;
        bool entered;
        std::u16string stored;
        bool refused;
    };
    // The order matters, as the cases share one stored name: the first stores "Tam", which the
    // next two must leave in place. "P1" is seat 0's default name, and the empty text brings back
    // "P2", the default of seat 1.
    const Case cases[] = {
        {"accepted", u"Tam", true, u"Tam", false},
        {"dropped with back", u"Ivo", false, u"Tam", false},
        {"another seat's name", u"P1", true, u"Tam", true},
        {"empty: the default name", u"", true, u"P2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSoundRecording.Reset();
        // Writes the keyboard's buffer and flag directly, as if the player had typed, then
        // switches back; the screen takes the result when it is shown again.
        FEWideString::CopyString(cFeTypeWriter::sPlayerName[1], c.typed.c_str(), 21);
        cFeTypeWriter::sHasEnteredName[1] = c.entered;
        cFePlayerSetup::mPlayerCount = 1;
        VantorFEng::SwitchPackage(PS::kPackage);
        Settle();
        EXPECT_EQ(std::u16string(Data().mPlayerNames[1]), c.stored);
        EXPECT_EQ(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo), c.refused);
        // The flag is off after the return, so showing the screen again would not take the same
        // text twice.
        EXPECT_FALSE(cFeTypeWriter::sHasEnteredName[1]);
    }
}

TEST_F(PlayerSetup, KeyboardResultsAreTrimmedCutToTheBoxAndRefusedWhenTaken) {
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI});
    PS::mPlayerCount = 1;
    PS* screen = Open();
    ASSERT_NE(screen, nullptr);
    // Two leading blanks, one of them a no-break space, 25 letters and two trailing blanks.
    // Trimming has to come before the cut: 20 places then hold A to t, whereas cutting first would
    // lose two places to the blanks and end at r.
    PS::KeyboardResult(screen, u"\u00A0 Abcdefghijklmnopqrstuvwxy  ");
    EXPECT_EQ(std::u16string(Data().mPlayerNames[1]), u"Abcdefghijklmnopqrst") << "20 characters fit the box";
    PS::KeyboardResult(screen, u"P1");
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));
    EXPECT_EQ(std::u16string(Data().mPlayerNames[1]), u"Abcdefghijklmnopqrst");
    // A null result changes nothing, and the name on screen still matches the stored one.
    PS::KeyboardResult(screen, nullptr);
    EXPECT_EQ(std::u16string(static_cast<FEString*>(At(PS::kPlayerName))->string.Get()), u"Abcdefghijklmnopqrst");
}

TEST_F(PlayerSetup, EachSeatIsSetUpByItsOwnRemoteInTheOneRemoteEachMode) {
    for (int chan = 0; chan < 4; ++chan) {
        Plug(chan);
    }
    // Seat 0 holds channel 1, seat 1 channel 3 and seat 2 channel 2. The order is mixed so that a
    // seat number used as a channel would show up as a wrong mask.
    MapPlayers({1, 3, 2});
    cFeChoosePlayersKPW::mPlayerCount = 3;
    SetTypes({});
    FEInterface* fe = gFEngManager.mpFEInterface;
    struct Case {
        std::int32_t mode;
        std::uint32_t seat;
        std::uint32_t mask;
        long pointer;
    };
    // In mode 1, seat 1 gives bits 1 and 3, 0x0A: the first player's remote stays in the mask
    // beside the seat's own. Mode 0 leaves channel 1 alone, 0x02, and so does seat 3, which has no
    // human. Only the pointer of the seat's own remote, or of channel 1 in those two cases, is
    // enabled.
    for (const Case c : {Case{1, 1, 0x0Au, 3}, Case{1, 2, 0x06u, 2}, Case{0, 2, 0x02u, 1}, Case{1, 3, 0x02u, 1}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " seat " << c.seat);
        Data().mControllerMode = c.mode;
        PS::mPlayerCount = c.seat;
        PS* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Running(PS::kPackage)->Controllers, c.mask);
        for (long p = 0; p < 4; ++p) {
            EXPECT_EQ(fe->GetPointerEnabled(p), p == c.pointer) << p;
        }
        VantorFEng::PopPackage(PS::kPackage);
        Settle();
    }
}

TEST_F(PlayerSetup, ShowingTheScreenClearsTheQuickPlaySlotsCustomisedFlag) {
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    gVantor.m_StartGameOptions.m_GameMode = 1;
    // Two flags are set so that clearing one bit can be told from wiping the whole field.
    mProfile.profile.mQuickPlayGameSlots[1].mFlags = cVantorProfile::kSlotCustomised | cVantorProfile::kSlotInProgress;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(mProfile.profile.mQuickPlayGameSlots[1].mFlags, cVantorProfile::kSlotInProgress);
    EXPECT_EQ(PS::mspCurrentPlayerSetupScreen, ScreenOf(PS::kPackage));
    VantorFEng::PopPackage(PS::kPackage);
    Settle();
    // The static pointer has to be dropped with the screen, or later users would reach a destroyed
    // object.
    EXPECT_EQ(PS::mspCurrentPlayerSetupScreen, nullptr);
}

TEST_F(PlayerSetup, TheDisconnectionNoticeReturnsToTheChoiceOfPlayers) {
    FePlayerSetup_Internal::FlowToControllerErrorScreen();
    // A reference to the static dialog data, so the callback called below is the one the notice
    // was opened with.
    const cFeScalableDialog::DialogData& data = cTRCScalableDialog::sm_TRCDialogData;
    EXPECT_EQ(std::u16string(data.m_BodyText), u"CONTROLLER DISCONNECTED");
    EXPECT_EQ(std::u16string(data.m_ButtonText[0]), u"OK");
    EXPECT_EQ(data.m_PlayerId, 0);
    ASSERT_NE(data.m_pCallback, nullptr);
    Settle();
    EXPECT_EQ(Stack().back(), cTRCScalableDialog::kPackage);
    // Plays the dialog's part: OnClosing is asked first and agrees, then OnClose makes the change
    // of package.
    EXPECT_TRUE(data.m_pCallback->OnClosing(nullptr, DialogResult::BUTTON1));
    data.m_pCallback->OnClose(nullptr, DialogResult::BUTTON1);
    Settle();
    EXPECT_EQ(Stack().back(), PS::kBackPackage);
    // The data is static, so without this the callback and texts would carry over into the next
    // test.
    cTRCScalableDialog::sm_TRCDialogData.Clear();
}

}  // namespace player_setup_test
