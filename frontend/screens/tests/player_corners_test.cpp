/*
 * Checks the four player corners of the game display through their static calls and the objects of
 * their package. The static class flags exist without the package, so calls made early are
 * remembered and take effect once LoadCorners() brings it in. After that, the seats and the load
 * options decide which corners show, what their texts say and which icon they have. Corner indexes
 * start at 0 and object names at 1, so corner 2 is CornerGroup3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "platform/os/os_report.h"

namespace {

using namespace ScreenTest;
using Corners = cPlayerCorners;
namespace Sfx = Sounds::SFX::Corners;

class PlayerCornersTest : public CornersFixture {};

TEST_F(PlayerCornersTest, CallsWithoutThePackageChangeOnlyTheClassFlags) {
    Corners::ShowAllCorners();
    Corners::SetCurrentPlayerHighlightIndex(1);
    Corners::RemoveCorner(0);
    Corners::EnableText();
    Corners::EnableOverhead();
    // With no package there is nothing to animate, so the transfer is dropped and not queued,
    // unlike the overhead layout.
    Corners::MoveMoney(-1, 0, 500);
    EXPECT_EQ(Corners::GetPackagePriority(), -1);
    EXPECT_TRUE(Corners::sm_bTextEnabled);
    EXPECT_TRUE(Corners::sm_bQueuedOverheadEnable);
    EXPECT_FALSE(Corners::sm_bMoneyMoving);
    EXPECT_TRUE(gSoundRecording.Events().empty());

    // The queued overhead layout is applied when the package comes.
    Corners* corners = LoadCorners();
    ASSERT_NE(corners, nullptr);
    // Loading uses up the request: the enabled flag is set and the queued one cleared, so a later
    // load does not apply it a second time.
    EXPECT_TRUE(Corners::sm_bOverheadEnabled);
    EXPECT_FALSE(Corners::sm_bQueuedOverheadEnable);
    EXPECT_EQ(CurrentScript("CornerGroup1"), FEHashUpper("OverheadOn"));
    EXPECT_TRUE(Hidden("CornerIcon1"));
    EXPECT_EQ(Corners::GetPackagePriority(), Running(Corners::kPackage)->Priority);
}

TEST_F(PlayerCornersTest, AClassicGameShowsOnlyThePlayersStillIn) {
    struct Case {
        std::uint32_t players;
        Vant::ePlayerStatus secondStatus;
        bool shown[4];
    };
    // A corner shows when its index is below the player count and its player is neither bankrupt
    // nor inactive. A player in jail is still in the game: two players with the second in jail
    // give {true, true, false, false}.
    const Case cases[] = {
        {3, Vant::ePS_OnBoard, {true, true, true, false}},
        {4, Vant::ePS_Bankrupt, {true, false, true, true}},
        {4, Vant::ePS_Inactive, {true, false, true, true}},
        {2, Vant::ePS_InJail, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        mGame.m_uiNumPlayers = c.players;
        mGame.mSeats[1].m_CurrentPlayerStatus = c.secondStatus;
        Corners* corners = LoadCorners();
        ASSERT_NE(corners, nullptr);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << c.players << " players, corner " << i);
            EXPECT_EQ(corners->Corner(i).mShowing, c.shown[i]);
            EXPECT_EQ(Hidden(Numbered("CornerGroup", i + 1)), !c.shown[i]);
            EXPECT_TRUE(Hidden(Numbered("CornerCoins", i + 1)));
        }
        gFEngManager.mpFEngine->QueuePackagePop(Running(Corners::kPackage));
        // The pop is queued, so the test steps until the static instance is gone, with a limit of
        // eight. The next case must start from a fresh load to read the new player count and
        // status.
        for (int step = 0; step < 8 && Corners::m_pPlayerCorners != nullptr; ++step) {
            Step(0);
        }
        ASSERT_EQ(Corners::m_pPlayerCorners, nullptr);
    }
}

TEST_F(PlayerCornersTest, CornersComeAndGoWithOneSoundEachAndRemovedCornersHide) {
    mGame.m_uiNumPlayers = 2;
    ASSERT_NE(LoadCorners(), nullptr);
    // The calls in the next two lines ask for the state the corners already have, and such calls
    // must stay silent.
    Corners::ShowCorner(0);  // already out
    Corners::HideCorner(3);  // already in
    EXPECT_TRUE(gSoundRecording.Events().empty());

    // Corners 0 and 1 are out already with two players, so just corner 2 moves and makes the one
    // sound.
    Corners::ShowCornerUpToPlayer(2);
    EXPECT_EQ(CurrentScript("CornerGroup3"), FEHashUpper("Show"));
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_CornerOut), 1);
    // Corner 1 stays, while corners 0 and 2 go in with a sound each, which makes two.
    Corners::ShowOnlyCorner(1);
    EXPECT_EQ(CurrentScript("CornerGroup1"), FEHashUpper("Hide"));
    EXPECT_EQ(CurrentScript("CornerGroup3"), FEHashUpper("Hide"));
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_CornerIn), 2);
    // One corner is left to hide, so the count rises to three. Index 9 in the next call is outside
    // the four corners and must be ignored.
    Corners::HideAllCorners();
    Corners::ShowCorner(9);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_CornerIn), 3);

    Corners::RemoveCorner(1);
    EXPECT_TRUE(Hidden("CornerGroup2"));
}

TEST_F(PlayerCornersTest, MoneyTextsFollowTheTextSwitchAndShowWealthInQuickPlay) {
    mGame.mSeats[0].m_Money = 1200;
    mGame.mSeats[0].mHoldings = 800;
    ASSERT_NE(LoadCorners(), nullptr);
    Step();
    EXPECT_EQ(TextOf("CornerMoney1"), u"");
    EXPECT_EQ(TextOf("CornerName1"), std::u16string(Vant::GetLoadOptions().mPlayerNames[0]));

    Corners::EnableText();
    Step();
    EXPECT_EQ(TextOf("CornerMoney1"), u"~1,200");  // at once, without counting
    // Corner 4 shows the fixture's money for its seat, and it goes empty below when the player
    // count drops to 3.
    EXPECT_EQ(TextOf("CornerMoney4"), u"~1,500");
    mGame.m_uiNumPlayers = 3;
    Step();
    EXPECT_EQ(TextOf("CornerMoney4"), u"");

    // In this game type the text shows wealth, not cash: 1200 + 800 holdings = 2000.
    mGame.mType = 1;
    // Switching the texts off and on again writes the new amount at once, so the test need not
    // wait for it to count up from 1,200.
    Corners::DisableText();
    Step();
    EXPECT_EQ(TextOf("CornerMoney1"), u"");
    Corners::EnableText();
    Step();
    EXPECT_EQ(TextOf("CornerMoney1"), u"~2,000");
}

TEST_F(PlayerCornersTest, TheOverridePlayerWinsTheLightAndTheCounterLightsItsPlayer) {
    ASSERT_NE(LoadCorners(), nullptr);
    Corners::SetCurrentPlayerHighlightIndex(2);
    EXPECT_EQ(CurrentScript("CornerHighlightA3"), FEHashUpper("Highlight"));
    EXPECT_FALSE(Hidden("CornerHighlightB3"));
    EXPECT_TRUE(Hidden("CornerHighlightB1"));
    Corners::OverrideCurrentPlayerHighlightIndex(0);
    EXPECT_EQ(CurrentScript("CornerIcon1"), FEHashUpper("Highlight"));
    EXPECT_EQ(CurrentScript("CornerIcon3"), FEHashUpper("Unhighlight"));
    // An index of -1 ends the override. Player 2 is lit again without being set anew, so the
    // current player is kept while the override is in force.
    Corners::OverrideCurrentPlayerHighlightIndex(-1);
    EXPECT_EQ(CurrentScript("CornerIcon3"), FEHashUpper("Highlight"));
}

TEST_F(PlayerCornersTest, EachIconTakesItsTokenAndAnOutOfRangeTokenTheFirst) {
    Corners* corners = LoadCorners();
    ASSERT_NE(corners, nullptr);
    for (int t = 1; t <= 30; ++t) {
        // Gives each token picture its own handle, so an icon's handle tells which picture it was
        // given.
        Object(Numbered("TokenImage", t))->Handle = static_cast<std::uint32_t>(100 + t);
    }
    cVantorProfile::LoadData& options = Vant::GetLoadOptions();
    std::int32_t saved[4];
    std::copy(std::begin(options.mPlayerTokenID), std::end(options.mPlayerTokenID), saved);
    // Token n uses TokenImage n + 1 with handle 101 + n: token 29 gives 130 and token 4 gives 105.
    // Both 30 and -1 are outside 0 to 29 and give the first picture, 101.
    const std::int32_t tokens[4] = {30, -1, 29, 4};
    std::copy(std::begin(tokens), std::end(tokens), options.mPlayerTokenID);
    const Host::ReportCapture report;
    // Loading has already read the old tokens, so the icons are set up again by hand. The capture
    // is created before this, to catch the report about token 30.
    corners->Initialize();
    EXPECT_NE(report.Text().find("token 30 of player 0"), std::string::npos);
    // The load options are shared with other tests, so the old tokens go back before the handles
    // are checked.
    std::copy(std::begin(saved), std::end(saved), options.mPlayerTokenID);
    EXPECT_EQ(Object("CornerIcon1")->Handle, 101u);
    EXPECT_EQ(Object("CornerIcon2")->Handle, 101u);
    EXPECT_EQ(Object("CornerIcon3")->Handle, 130u);
    EXPECT_EQ(Object("CornerIcon4")->Handle, 105u);
}

}  // namespace
