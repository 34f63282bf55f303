/*
 * Checks the summary shown after the seats are set up: names, types and token pictures per seat,
 * the messages that tell the package how many play, and where its buttons lead. Each test stores
 * the seats in the slot of the current game type, opens the screen and reads the objects by name.
 * Queued messages are read before a frame runs, colours and most changes of package after it. The
 * game type comes first, since it decides the slot, the visible buttons and the next package.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/hash/fnv.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/setup/player_summary.h"
#include "frontend/screens/tests/player_setup_fixture.h"
#include "frontend/screens/vantor_feng.h"

namespace player_summary_test {

using namespace ScreenTest;
using Summary = cFePlayerSummary;

// Serves the screens that the summary can go on or back to with one picture each, so a change of
// package can be seen on the stack without their real contents.
class PlayerSummary : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        ServeDemo(Summary::kPackage);
        for (const char* next : {Summary::kHouseRulesPackage, Summary::kQuickPlayIntroPackage,
                                 Summary::kClassicIntroPackage, cFePlayerSetup::kPackage}) {
            Serve(next, {Picture("Next")});
        }
    }
    Summary* Open() {
        EXPECT_NE(Show(Summary::kPackage), nullptr);
        auto* screen = dynamic_cast<Summary*>(ScreenOf(Summary::kPackage));
        if (screen != nullptr) {
            // Shown once more so that the messages it queues can be read before the engine delivers them.
            screen->Initialize();
        }
        return screen;
    }
    void Send(Summary* screen, std::uint32_t msg) { screen->BaseNotify(msg, nullptr, 0, Running(Summary::kPackage)); }
    [[nodiscard]] FEObject* At(const std::string& name) const {
        return Running(Summary::kPackage)->FindObjectByHash(FEHashUpper(name.c_str()));
    }
    // Seats count from 0 but object names from 1, so seat 0 reads PLAYER1TYPE.
    [[nodiscard]] std::uint32_t TypeLabel(int seat) const {
        return static_cast<FEString*>(At("PLAYER" + std::to_string(seat + 1) + "TYPE"))->LabelHash;
    }
    // A text that was never set may have a null string. It is turned into an empty one, because
    // building a std::u16string from null is undefined.
    [[nodiscard]] std::u16string Name(int seat) const {
        const FEString* text = static_cast<FEString*>(At("PLAYER" + std::to_string(seat + 1) + "NAME"));
        return text->string.Get() != nullptr ? std::u16string(text->string.Get()) : std::u16string();
    }
    // Counts as hidden only when both flags are set, so a button that is out of sight but still
    // takes input does not pass.
    [[nodiscard]] static bool Hidden(const FEObject* o) {
        return (o->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) ==
               (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore);
    }
};

TEST_F(PlayerSummary, AClassicGameShowsTheSeatsUpToTheFirstEmptyOne) {
    // Reading stops at the None of seat 2, so two players are counted although seat 3 holds a
    // type. That leftover HardAI is what shows whether the screen read too far.
    SetTypes({LD::ePT_Human, LD::ePT_MediumAI, LD::ePT_None, LD::ePT_HardAI});
    FEWideString::CopyString(Data().mPlayerNames[1], u"Wren", LD::kNameLength);
    Summary* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(TypeLabel(0), Hash::Fnv1Folded("PlayerTypeHuman"));
    EXPECT_EQ(TypeLabel(1), Hash::Fnv1Folded("PlayerTypeMediumAI"));
    EXPECT_EQ(Name(1), u"Wren");
    EXPECT_NE(TypeLabel(3), Hash::Fnv1Folded("PlayerTypeHardAI")) << "seat 3 is not read";
    EXPECT_EQ(Name(3), u"");
    EXPECT_TRUE(Queued(Summary::kMsgTwoPlayers));
    EXPECT_FALSE(Queued(Summary::kMsgFourPlayers));
    EXPECT_TRUE(Queued(Summary::kMsgClassicMode));
    EXPECT_FALSE(Hidden(At("OKBUTTONBODY")));
    EXPECT_EQ(screen->InitialButtonHash(), Summary::kNextButton);
    EXPECT_EQ(Summary::mspCurrentPlayerSummaryScreen, screen);

    // No frame is run before the stack is checked, unlike for the other buttons.
    Send(screen, Summary::kMsgOk);
    EXPECT_EQ(Stack().back(), Summary::kHouseRulesPackage) << "the house rules open at once as a dialog";
}

// An empty seat shows no token: its picture's place, the plain swatch until a token is copied in, goes clear
// when the package hears how many play, and comes back when a later count fills the seat.
TEST_F(PlayerSummary, AnEmptySeatShowsNoTokenPicture) {
    struct Case {
        std::vector<std::int32_t> types;
        bool seat3, seat4;  // shown
    };
    // The counts rise from 2 to 4, so seat 3 is first made clear and then has to be brought back,
    // and likewise seat 4. Seat 2 plays in all three cases and stays at full alpha.
    for (const Case& c : {Case{{LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_None, LD::ePT_None}, false, false},
                          Case{{LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_EasyAI, LD::ePT_None}, true, false},
                          Case{{LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_EasyAI, LD::ePT_EasyAI}, true, true}}) {
        SCOPED_TRACE(testing::Message() << "seats shown: 2" << (c.seat3 ? "+3" : "") << (c.seat4 ? "+4" : ""));
        SetTypes(c.types);
        ASSERT_NE(Open(), nullptr);
        // The player count message is still waiting after Open; the frames deliver it, and only
        // then do the alphas change.
        Step();
        Step();
        EXPECT_EQ(At("PLAYER3ICON")->GetColor().a, c.seat3 ? 255 : 0);
        EXPECT_EQ(At("PLAYER4ICON")->GetColor().a, c.seat4 ? 255 : 0);
        EXPECT_EQ(At("PLAYER2ICON")->GetColor().a, 255);
    }
}

TEST_F(PlayerSummary, AQuickPlayGameHidesTheHouseRulesAndFillsEverySeat) {
    // Set before SetTypes and the flag below, so that both go to a quick-play slot.
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_EasyAI, LD::ePT_HardAI});
    mProfile.profile.mQuickPlayGameSlots[gVantor.m_StartGameOptions.m_GameMode].mFlags =
        cVantorProfile::kSlotCustomised;
    Summary* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Hidden(At("OKBUTTONGROUP")));
    EXPECT_TRUE(Hidden(At("OKBUTTONBODY")));
    EXPECT_FALSE(Queued(Summary::kMsgClassicMode));
    EXPECT_TRUE(Queued(Summary::kMsgFourPlayers));
    EXPECT_EQ(TypeLabel(3), Hash::Fnv1Folded("PlayerTypeHardAI"));
    // Customised was the only flag set, so clearing it on showing the screen leaves 0.
    EXPECT_EQ(mProfile.profile.mQuickPlayGameSlots[gVantor.m_StartGameOptions.m_GameMode].mFlags, 0u);
}

TEST_F(PlayerSummary, TokenPicturesFollowTheStoredTokensAndAnOutOfRangeTokenShowsTheFirst) {
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_EasyAI, LD::ePT_EasyAI});
    // Tokens run from 0 to 29: 29 is the last good one, 30 and -1 lie just outside at either end,
    // and 7 is an ordinary one.
    const std::int32_t tokens[4] = {29, 30, -1, 7};
    std::copy(std::begin(tokens), std::end(tokens), std::begin(Data().mPlayerTokenID));
    Summary* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 30; ++i) {
        // The pieces are named from 1, so token 29 is MEDIUM_PIECE_30 and gets handle 129. Both
        // bad tokens fall back to token 0 and handle 100.
        At("MEDIUM_PIECE_" + std::to_string(i + 1))->Handle = 100u + static_cast<std::uint32_t>(i);
    }
    // Open has already copied the pictures with their former handles, so the screen is initialised
    // again to copy the numbered ones.
    screen->Initialize();
    const std::uint32_t shown[4] = {At("PLAYER1ICON")->Handle, At("PLAYER2ICON")->Handle, At("PLAYER3ICON")->Handle,
                                    At("PLAYER4ICON")->Handle};
    EXPECT_EQ(shown[0], 129u);
    EXPECT_EQ(shown[1], 100u);
    EXPECT_EQ(shown[2], 100u);
    EXPECT_EQ(shown[3], 107u);
}

TEST_F(PlayerSummary, AcceptGoesOnByGameTypeAndBackResumesAtTheLastSeat) {
    struct Case {
        Vantor::EGameType type;
        const char* next;  // null: the game loads at once
    };
    for (const Case c :
         {Case{Vantor::EGT_Classic, Summary::kClassicIntroPackage},
          Case{Vantor::EGT_QuickPlay, Summary::kQuickPlayIntroPackage}, Case{Vantor::EGT_MiniGames, nullptr}}) {
        SCOPED_TRACE(c.type);
        gVantor.m_StartGameOptions.m_GameType = c.type;
        // Set in each pass, because accepting can leave the state at LOAD_GAME and the check for
        // FRONTEND would then fail.
        gVantor.m_State = Vantor::FRONTEND;
        SetTypes({LD::ePT_Human, LD::ePT_EasyAI});
        Summary* screen = Open();
        ASSERT_NE(screen, nullptr);
        Send(screen, Summary::kMsgNext);
        Step();
        Step();
        if (c.next != nullptr) {
            EXPECT_EQ(Stack().back(), c.next);
            EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND);
            // Takes the next package off the stack so that the following case does not find it
            // there. The mini-games case brings up none, so there the summary itself is popped.
            VantorFEng::PopPackage(c.next);
            Step();
        } else {
            EXPECT_EQ(gVantor.m_State, Vantor::LOAD_GAME);
            VantorFEng::PopPackage(Summary::kPackage);
            Step();
        }
    }
    // The loop ended on mini-games, whose seats live in another slot; the type goes back to
    // classic before the seats are stored.
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
    SetTypes({LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_None});
    Summary* screen = Open();
    ASSERT_NE(screen, nullptr);
    // The seat is written as the message is handled, ahead of the change of package, so the set-up
    // screen finds it when it is shown.
    Send(screen, Summary::kMsgBack);
    EXPECT_EQ(cFePlayerSetup::mPlayerCount, 3u) << "the fourth seat, even though it is empty";
    Step();
    Step();
    EXPECT_EQ(Stack().back(), cFePlayerSetup::kPackage);
}

}  // namespace player_summary_test
