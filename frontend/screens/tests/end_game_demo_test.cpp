#include <gtest/gtest.h>

#include <string>

#include "audio/game/end_game_sounds.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/hud/payoff_screen.h"
#include "frontend/screens/hud/podium.h"
#include "frontend/screens/tests/quick_play_fixture.h"

namespace {

using namespace ScreenTest;

// The demo disc's end-of-round and end-of-game packages, with the disc's own texts.
class EndGameDemoTest : public QuickPlayFixture {
protected:
    void SetUp() override {
        QuickPlayFixture::SetUp();
        for (const char* package : {cFeBankruptcy::kPackage, cFePodium::kPackage, cFeQVEditionLeaderboardKPW::kPackage,
                                    cPayOff_Screen::kPackage}) {
            ServeDemo(package);
        }
        LoadStrings({{"$BadLuckPlayer", u"Hard luck, %1"}, {"$PlayerXWins", u"%1 wins"}});
        const char16_t* names[4] = {u"Ash", u"Birch", u"Cedar", u"Damson"};
        for (int i = 0; i < 4; ++i) {
            std::u16string name = names[i];
            std::copy(name.begin(), name.end(), Seat(i).m_szDisplayName);
            Seat(i).m_iDieValue = 10;
        }
    }
    void TearDown() override {
        QuickPlayFixture::TearDown();
        cFeBankruptcy::m_sPlayerIdx = -1;
        cFePodium::mCurrentCardResultIdx = -1;
    }
    // Steps until the condition holds; false when it did not within ten seconds.
    template <class Condition>
    bool StepUntil(Condition done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            Step();
        }
        return done();
    }
};

TEST_F(EndGameDemoTest, BankruptcyShowsTheTokenAndTheLine) {
    cFeBankruptcy::m_sPlayerIdx = 2;
    ASSERT_NE(Show(cFeBankruptcy::kPackage), nullptr);
    const auto* screen = dynamic_cast<cFeBankruptcy*>(ScreenOf(cFeBankruptcy::kPackage));
    ASSERT_NE(screen, nullptr);
    const FEObject* token = screen->FindObject(cFeBankruptcy::m_sPieceHashes[5]);  // seat 2's token 5
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->Flags & cFeMenuScreen::kFlagHide, 0u);
    const FEString* line = screen->FindString(cFeBankruptcy::kAnnouncementText);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::u16string(line->string.Get()), u"Hard luck, Cedar");
}

TEST_F(EndGameDemoTest, ThePodiumsScriptsCarryTheResultsAndTheCardsThrough) {
    mQuick.SetState(Vant::eVNQP_PodiumResults);
    ASSERT_NE(Show(cFePodium::kPackage), nullptr);
    ASSERT_NE(cFePodium::mspCurrentPodiumScreen, nullptr);
    // The results move one after another until the package says the podium may play on.
    ASSERT_TRUE(StepUntil([&] { return mQuick.GetCurrentState() == Vant::eVNQP_BeginRound; }));
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Podium::g_ScoreHit));

    const unsigned long tiles[3] = {1, 3, 6};
    cFePodium::ShowPlayerCardResult(1, 3, tiles);
    // The board reports each counter's landing at once.
    int dealt = 0;
    ASSERT_TRUE(StepUntil([&] {
        if (Seat(1).m_iCurrentCounter != dealt) {
            dealt = Seat(1).m_iCurrentCounter;
            cFePodium::CounterPlacedCallback();
        }
        return cFePodium::mCurrentCardResultIdx == -1;
    }));
    EXPECT_EQ(Seat(1).m_iCurrentCounter, 3);
}

TEST_F(EndGameDemoTest, TheLeaderboardSortsAndOffersTheContinueButton) {
    LoadDemoStrings();  // the button's label comes from the disc's table
    Seat(0).m_Money = 100;
    Seat(1).m_Money = 4000;
    ASSERT_NE(Show(cFeQVEditionLeaderboardKPW::kPackage), nullptr);
    auto* board = dynamic_cast<cFeQVEditionLeaderboardKPW*>(ScreenOf(cFeQVEditionLeaderboardKPW::kPackage));
    ASSERT_NE(board, nullptr);
    const FEObject* first = board->FindObject(cFeQVEditionLeaderboardKPW::kPanels[0]);
    ASSERT_NE(first, nullptr);
    const FEVector3 top = first->GetPosition();
    // Until the panels are sorted and the presenter has spoken, nothing of the button shows: its prompt is its
    // bar and its word together.
    const FEObject* prompt = board->FindObject(cFeQVEditionLeaderboardKPW::kContinuePrompt);
    ASSERT_NE(prompt, nullptr);
    EXPECT_NE(prompt->Flags & cFeMenuScreen::kFlagHide, 0u);
    ASSERT_TRUE(StepUntil([&] { return board->FinishedSorting() && board->SpeechToWaitFor() == 0; }));
    EXPECT_EQ(board->SlotPlayers()[0], 1);
    // The richer seat's panel has moved up to the top slot, carrying its name, wealth and token with it.
    const auto* panel = dynamic_cast<const FEGroup*>(board->FindObject(cFeQVEditionLeaderboardKPW::kPanels[1]));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(StepUntil([&] { return panel->GetPosition().y == top.y; })) << panel->GetPosition().y;
    for (const std::uint32_t child :
         {cFeQVEditionLeaderboardKPW::kFirstNameText + 1, cFeQVEditionLeaderboardKPW::kFirstWealthText + 1,
          cFeQVEditionLeaderboardKPW::kFirstTokenIcon + 1}) {
        EXPECT_NE(panel->FindChild(child), nullptr) << std::hex << child;
    }
    const FEObject* button = board->FindObject(cFeQVEditionLeaderboardKPW::kContinueButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Flags & cFeMenuScreen::kFlagIgnore, 0u);
    EXPECT_EQ(prompt->Flags & cFeMenuScreen::kFlagHide, 0u);
    const auto* group = dynamic_cast<const FEGroup*>(prompt);
    ASSERT_NE(group, nullptr);
    constexpr std::uint32_t kPromptWord = 0x3C0A7B02u;  // the disc's word under the prompt
    const auto* word = dynamic_cast<const FEString*>(group->FindChild(kPromptWord));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(std::u16string(word->string.Get()), u"Continue");  // the button says what it does
    // Accepting the button confirms the screen.
    cFeQVEditionLeaderboardKPW::sm_IsFinished = false;
    gFEngManager.mpFEngine->QueueMessage(cFeMenuScreen::kMsgAccept, nullptr,
                                         Running(cFeQVEditionLeaderboardKPW::kPackage), const_cast<FEObject*>(button),
                                         FEMsgTarget::kPackageObjects, 0);
    ASSERT_TRUE(StepUntil([] { return cFeQVEditionLeaderboardKPW::sm_IsFinished; }));
}

TEST_F(EndGameDemoTest, ThePayoffNamesTheWinnerAndFinishesByItself) {
    Seat(3).m_Money = 5000;
    gVantor.m_State = Vantor::IN_GAME;
    ASSERT_NE(Show(cPayOff_Screen::kPackage), nullptr);
    const auto* payoff = dynamic_cast<cPayOff_Screen*>(ScreenOf(cPayOff_Screen::kPackage));
    ASSERT_NE(payoff, nullptr);
    EXPECT_EQ(std::u16string(payoff->m_WinnerText), u"Damson wins");
    ASSERT_TRUE(StepUntil([&] { return Running(cPayOff_Screen::kPackage) == nullptr; }));
    EXPECT_EQ(gVantor.m_State, Vantor::DEINIT_GAME);
}

}  // namespace
