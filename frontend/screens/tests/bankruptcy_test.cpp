/*
 * Checks the bankruptcy screen from outside: what it shows, which sounds it starts and when it
 * goes away. A test first sets the static player index, seats, theme or clock and then calls Show,
 * so the screen starts from that state. The results are read back from the running package and the
 * sound recording, and two tests also move the clock on to watch the screen close.
 */
#include <gtest/gtest.h>

#include "audio/game/end_game_sounds.h"
#include "audio/game/sound_recording.h"
#include "frontend/screens/tests/end_game_fixture.h"

namespace {

using namespace ScreenTest;
using Bankruptcy = cFeBankruptcy;

class BankruptcyTest : public EndGameFixture {
protected:
    void SetUp() override {
        EndGameFixture::SetUp();
        Bankruptcy::m_sPlayerIdx = -1;
        std::vector<ScreenTest::Object> objects = PiecePictures();
        ScreenTest::Object text = Text("Announcement", u"as packaged");
        // Replaces the hash with the constant the screen class declares, while Announcement()
        // below still asks for the object by name.
        text.hash = Bankruptcy::kAnnouncementText;
        objects.push_back(text);
        Serve(Bankruptcy::kPackage, objects);
        for (int i = 0; i < 4; ++i) {
            // Seats 0 to 3 get tokens 4 to 7, so a seat index mistaken for a token would pick the
            // wrong piece.
            mGame.mSeats[i].m_TokenID = i + 4;
        }
        std::u16string name = u"Wren";
        // Copies the four letters without a terminator, so the name ends at the zero already in
        // the seat's buffer.
        std::copy(name.begin(), name.end(), mGame.mSeats[1].m_szDisplayName);
    }
    void TearDown() override {
        // The two statics outlive the fixture and would otherwise carry over into the next test.
        EndGameFixture::TearDown();
        Bankruptcy::m_sPlayerIdx = -1;
        Bankruptcy::ms_bScreenStarted = false;
    }
    [[nodiscard]] std::u16string Announcement() const { return TextIn(Bankruptcy::kPackage, "Announcement"); }
    [[nodiscard]] FEObject* Piece(int token) const {
        // Tokens count from 0 and piece names from 1, so token 5 is "Piece6".
        return Find(Bankruptcy::kPackage, Numbered("Piece", token + 1).c_str());
    }
};

TEST_F(BankruptcyTest, ShowsThePlayersTokenAndLineThenClosesAfterFourSeconds) {
    LoadStrings({{"$BadLuckPlayer", u"Bad luck, %1!"}});
    // Seat 1 holds token 5 and the name Wren, which gives the piece and the line expected below.
    Bankruptcy::m_sPlayerIdx = 1;
    ASSERT_NE(Show(Bankruptcy::kPackage), nullptr);
    EXPECT_TRUE(Bankruptcy::ms_bScreenStarted);
    EXPECT_EQ(Announcement(), u"Bad luck, Wren!");
    EXPECT_TRUE(HiddenIn(Bankruptcy::kPackage, "Piece1"));
    ASSERT_NE(Piece(5), nullptr);
    EXPECT_FALSE(HiddenIn(Bankruptcy::kPackage, "Piece6"));
    EXPECT_EQ(Piece(5)->GetPosition().x, 0.0f);  // moved onto entry 0's stage
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::EndGame::g_EndGameThunder), 1);

    SetGameMilliseconds(5000);  // exactly 4000 after the start: still up
    Step();
    EXPECT_NE(Running(Bankruptcy::kPackage), nullptr);
    EXPECT_TRUE(Bankruptcy::ms_bScreenStarted);
    // The limit has to be passed, not just reached: 5001 - 1000 = 4001. The close then gets four
    // steps to finish.
    SetGameMilliseconds(5001);
    for (int i = 0; i < 4; ++i) {
        Step();
    }
    EXPECT_EQ(Running(Bankruptcy::kPackage), nullptr);
    EXPECT_FALSE(Bankruptcy::ms_bScreenStarted);
    // The screen clears the index itself, so a later showing needs it set again.
    EXPECT_EQ(Bankruptcy::m_sPlayerIdx, -1);
}

TEST_F(BankruptcyTest, MusicFollowsThemeAndGameTypeAndABadThemeUsesTheFirst) {
    struct Case {
        Vantor::EGameType type;
        std::int32_t theme;
        const char* music;
    };
    // Theme 2 gives the same music in both game types, while 9 and -1 lie outside the table and
    // both fall back to main_tellus_bankrupt.
    const Case cases[] = {
        {Vantor::EGT_Classic, 2, "main_classic_bankrupt"},  {Vantor::EGT_QuickPlay, 2, "main_classic_bankrupt"},
        {Vantor::EGT_QuickPlay, 7, "main_future_bankrupt"}, {Vantor::EGT_Classic, 8, "main_sweetie_bankrupt"},
        {Vantor::EGT_Classic, 9, "main_tellus_bankrupt"},   {Vantor::EGT_QuickPlay, -1, "main_tellus_bankrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        // Music() is compared as a whole list, so an earlier case's entry would break the match.
        gSoundRecording.Reset();
        gVantor.m_StartGameOptions.m_GameType = c.type;
        Vant::GetLoadOptions().mVantThemeID = c.theme;
        ASSERT_NE(Show(Bankruptcy::kPackage), nullptr);
        EXPECT_EQ(Music(), std::vector<std::string>{c.music});
        Close(Bankruptcy::kPackage);
    }
    EXPECT_NE(Traces().find("theme 9 is outside"), std::string::npos);
}

TEST_F(BankruptcyTest, WithoutAPlayerThePackageStaysAsItIsAndStillCloses) {
    LoadStrings({{"$BadLuckPlayer", u"Bad luck, %1!"}});
    // -1 is the unset index, 4 is one past the last of the four seats, and 100 is far outside.
    for (const std::int32_t player : {-1, 4, 100}) {
        SCOPED_TRACE(player);
        gSoundRecording.Reset();
        // Set on every pass because closing puts the index back to -1.
        Bankruptcy::m_sPlayerIdx = player;
        // The previous pass left the clock at 5001; starting again from 1000 makes 5001 count as
        // 4001 elapsed.
        SetGameMilliseconds(1000);
        ASSERT_NE(Show(Bankruptcy::kPackage), nullptr);
        EXPECT_EQ(Announcement(), u"as packaged");
        EXPECT_TRUE(HiddenIn(Bankruptcy::kPackage, "Piece1"));
        EXPECT_EQ(Piece(0)->GetPosition().x, 0.0f);
        EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::EndGame::g_EndGameThunder));
        EXPECT_EQ(Music().size(), 1u);
        SetGameMilliseconds(5001);
        for (int i = 0; i < 4; ++i) {
            Step();
        }
        EXPECT_EQ(Running(Bankruptcy::kPackage), nullptr);
    }
}

TEST_F(BankruptcyTest, TokenZeroStaysVisibleABadTokenShowsTokenZeroAndAMissingKeyLeavesTheText) {
    // 0 is a valid token, while 30 and -3 fall back to it, so "Piece1" must be visible on all
    // three passes. No strings are loaded here, which is why the packaged text stays.
    for (const std::int32_t token : {0, 30, -3}) {
        SCOPED_TRACE(token);
        mGame.mSeats[1].m_TokenID = token;
        Bankruptcy::m_sPlayerIdx = 1;
        ASSERT_NE(Show(Bankruptcy::kPackage), nullptr);
        EXPECT_FALSE(HiddenIn(Bankruptcy::kPackage, "Piece1"));
        EXPECT_EQ(Piece(0)->GetPosition().x, 0.0f);
        EXPECT_EQ(Announcement(), u"as packaged");
        Close(Bankruptcy::kPackage);
    }
    EXPECT_NE(Traces().find("token 30 is outside"), std::string::npos);
}

}  // namespace
