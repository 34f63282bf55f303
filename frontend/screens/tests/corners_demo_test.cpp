#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/interfaces/fe_text_fit.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "game/rules/board/tile.h"

namespace {

using namespace ScreenTest;
using Corners = cPlayerCorners;

class CornersDemoTest : public CornersFixture {
protected:
    void ServeCorners() override { ServeDemo(Corners::kPackage); }
    // Steps until the flight has landed; false when it did not within three seconds.
    bool Land() {
        for (int i = 0; i < 60 && Corners::sm_bMoneyMoving; ++i) {
            Step();
        }
        return !Corners::sm_bMoneyMoving;
    }
    // Board square 3 as a site of that name and price, the deed the tests fly.
    cVNPropertyTile& SquareThree(const char16_t* name, const std::int32_t value) {
        cVNPropertyTile& square = mGame.m_PropertyTiles[0];
        square.m_TileType = eTT_Property;
        square.m_TileID = 3;
        square.SetName(name);
        square.m_Value = value;
        mGame.m_pTiles[3] = &square;
        return square;
    }
    void NameSeats(const char16_t* const (&names)[4]) {
        for (int i = 0; i < 4; ++i) {
            std::char_traits<char16_t>::copy(mGame.mSeats[i].m_szDisplayName, names[i],
                                             std::char_traits<char16_t>::length(names[i]) + 1);
        }
    }
};

TEST_F(CornersDemoTest, TheDemoPackageHoldsEveryPieceAndItsFlightsLand) {
    ASSERT_NE(LoadCorners(), nullptr);
    for (int i = 1; i <= 4; ++i) {
        for (const char* prefix : {"CornerGroup", "CornerIcon", "CornerCoins", "CornerName", "CornerMoney",
                                   "CornerHighlightA", "CornerHighlightB"}) {
            EXPECT_NE(Object(Numbered(prefix, i)), nullptr) << prefix << i;
        }
    }
    for (int t = 1; t <= 30; ++t) {
        EXPECT_NE(Object(Numbered("TokenImage", t)), nullptr) << t;
    }
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NE(Object("Note" + std::to_string(row) + std::to_string(column)), nullptr);
        }
    }
    for (const char* name : {"Note500Image", "Note1Image", "MoveMoneyText", "PropertyCard", "CardNamePosNormal",
                             "CardNamePosUp", "CardValuePosNormal", "Tile01", "Tile39"}) {
        EXPECT_NE(Object(name), nullptr) << name;
    }

    (void)SquareThree(u"Mill Row", 60);

    Corners::MoveMoney(0, -1, 60);
    Corners::PushMoveProperty(-1, 0, 3);
    ASSERT_TRUE(Land());  // the notes land, then the deed flies
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Corners::g_MoneyOff));
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Corners::g_PropertyOn));
    EXPECT_EQ(TextOf("CardNamePosNormal"), u"Mill Row");
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 0);
    // Once the deed has landed too, nothing of the flight stays over the board.
    ASSERT_TRUE(Land());
    EXPECT_EQ(Object("MoveMoneyGroup")->GetColor().a, 0);
}

class CornersPictureTest : public CornersDemoTest {
protected:
    [[nodiscard]] bool DrawsPictures() const override { return true; }
};

// Shrunk until it fits, a deed's name fits as the front end draws it in the disc's font: no word split
// across lines, every line inside the card's wrap width.
TEST_F(CornersPictureTest, AFlyingDeedsNameFitsTheCardInTheDiscsFont) {
    ASSERT_NE(LoadCorners(), nullptr);
    cVNPropertyTile& square = SquareThree(u"", 900000);
    for (const char16_t* name : {u"Pewter Row", u"Wellspring Pumps", u"Ashvale Crescent"}) {
        square.SetName(name);
        Corners::PushMoveProperty(-1, 0, 3);
        Corners::PlayMoveProperty(3);
        auto* text = static_cast<FEString*>(Object("CardNamePosNormal"));
        ASSERT_EQ(TextOf("CardNamePosNormal"), name);
        const FETextBounds drawn = gFEngManager.mpFEInterface->MeasureString(text, nullptr, nullptr);
        ASSERT_TRUE(drawn.drawn) << "the disc's font is loaded";
        EXPECT_FALSE(drawn.wordBroken);
        EXPECT_GE(drawn.left + FETextFit::kSlack, drawn.boxLeft);
        EXPECT_LE(drawn.right, drawn.boxRight + FETextFit::kSlack);
        ASSERT_TRUE(Land());
    }
}

// A flight starts and ends beside a corner's panel, never on it: frame by frame, from each corner to the one
// across and with a deed from the bank, no text of the flight lies over a corner's name or cash as the front end
// lays them out in the disc's font.
TEST_F(CornersPictureTest, AFlightNeverLiesOverACornersTexts) {
    NameSeats({u"Player 1", u"Player 2", u"Player 3", u"Player 4"});
    for (TestPlayer& seat : mGame.mSeats) {
        seat.m_Money = 8620000;
    }
    (void)SquareThree(u"Wellspring Pumps", 900000);
    ASSERT_NE(LoadCorners(), nullptr);
    Corners::EnableText();
    for (int i = 0; i < 4; ++i) {
        Step();
    }
    FEInterface& fe = *gFEngManager.mpFEInterface;
    const auto fly = [&](const char* what) {
        int frames = 0;
        for (; frames < 60 && Corners::sm_bMoneyMoving; ++frames) {
            Step();
            fe.RenderUpdate();
            gFEngManager.mpFEngine->Render();
            for (const std::string& fault : FETextFit::Faults(fe)) {
                ADD_FAILURE() << what << ", frame " << frames << ": " << fault;
            }
        }
        EXPECT_GT(frames, 10) << what;
    };
    for (const auto& [from, to] : {std::pair{3, 1}, std::pair{1, 3}, std::pair{0, 2}, std::pair{2, 0}}) {
        Corners::MoveMoney(from, to, 900000);
        fly(("notes from " + std::to_string(from) + " to " + std::to_string(to)).c_str());
    }
    Corners::PushMoveProperty(-1, 3, 3);
    Corners::PlayMoveProperty(3);
    fly("a deed from the bank");
}

TEST_F(CornersPictureTest, CornersWithNotesInFlight) {
    NameSeats({u"Ada", u"Bram", u"Cy", u"Dot"});
    ASSERT_NE(LoadCorners(), nullptr);
    Corners::EnableText();
    for (int i = 0; i < 4; ++i) {
        Step();
    }
    Corners::MoveMoney(1, 3, 1250);
    for (int i = 0; i < 12 && Corners::sm_bMoneyMoving; ++i) {
        Step();
    }
    ASSERT_TRUE(Corners::sm_bMoneyMoving);
    EXPECT_TRUE(MatchesGolden("corners_notes_in_flight"));
}

}  // namespace
