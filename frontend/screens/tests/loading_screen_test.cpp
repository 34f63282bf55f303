/*
 * Runs the loading screen between the board choice and the controller question, with the theme
 * streaming replaced by a log that the test controls. Load writes the theme into the profile and
 * names the next package before it shows the screen. The screen then requests the theme and waits
 * until the test sets parsed. A theme that fails is replaced by the main board's, and the way
 * leads back to the board choice with sm_bLoadFailedNotice set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/stream/stream_buffer.h"
#include "frontend/screens/loading_screen.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor.h"
#include "tests/support/quiet_level_streams.h"

namespace loading_screen_test {

using namespace ScreenTest;
using LoadData = cVantorProfile::LoadData;

// The theme slot's requests, by file; a theme whose name holds `refused` is refused when asked for.
class ThemeRequests final : public QuietLevelStreams {
public:
    // Returns 0 for a refusal and 1 for acceptance. Requests for other slots are accepted and not
    // logged, so the counts concern themes only.
    int SlotLoad(std::int32_t slot, const char* fileName) override {
        if (slot != SOV::SOV_BUFFER_VANTOR_THEME) {
            return 1;
        }
        requests.emplace_back(fileName);
        // A new request starts unparsed, so the end of an earlier load cannot pass for the end of
        // this one.
        parsed = false;
        // The check for an empty string comes first because find matches an empty string in any
        // name, which would refuse every theme.
        return !refused.empty() && requests.back().find(refused) != std::string::npos ? 0 : 1;
    }
    [[nodiscard]] bool BufferParsed(std::int32_t slot) const override {
        return parsed && slot == SOV::SOV_BUFFER_VANTOR_THEME;
    }
    std::vector<std::string> requests;
    std::string refused;
    bool parsed = false;
};

// The loading screen on its way from the board choice to the controller question, in a classic game.
class LoadingScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Service<iSaveServices>::Install(&mProfile);
        mSavedOptions = gVantor.m_StartGameOptions;
        gVantor.m_StartGameOptions = {};
        // The classic game type goes with the profile slot that Load fills, mClassicGameSlot.
        gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
        // Emptied here and in TearDown, so no theme name is carried from one test to the next.
        gVantor.m_LoadedTheme[0] = '\0';
        cFeChooseBoard::sm_bLoadFailedNotice = false;
        // The board choice and the question run as plain packages here.
        mBoardRow = ScreenFactoryData[ScreenRow::kSelectBoard];
        mQuestionRow = ScreenFactoryData[ScreenRow::kHowManyControllers];
        ScreenFactoryData[ScreenRow::kSelectBoard].ConstructorFunction = nullptr;
        ScreenFactoryData[ScreenRow::kHowManyControllers].ConstructorFunction = nullptr;
        Serve(LoadingScreen::kPackage, {Picture("Wait")});
        Serve(cFeChooseBoard::kPackage, {Picture("Boards")});
        Serve(cFeHowManyControllers::kPackage, {Picture("Remotes")});
    }
    void TearDown() override {
        ScreenFactoryData[ScreenRow::kSelectBoard] = mBoardRow;
        ScreenFactoryData[ScreenRow::kHowManyControllers] = mQuestionRow;
        cFeChooseBoard::sm_bLoadFailedNotice = false;
        LoadingScreen::sm_DialogData.Clear();
        gVantor.m_LoadedTheme[0] = '\0';
        gVantor.m_StartGameOptions = mSavedOptions;
        // The service must not keep pointing to mProfile, which is destroyed with the fixture.
        Service<iSaveServices>::Install(nullptr);
        ScreenFixture::TearDown();
    }
    // The board choice accepted the board: the loading screen starts on the way to the question.
    void Load(LoadData::eTheme theme) {
        mProfile.profile.mClassicGameSlot.mLoadData.SetTheme(theme);
        // Cleared before the target is set, so nothing from an earlier dialog remains beside it.
        LoadingScreen::sm_DialogData.Clear();
        LoadingScreen::sm_DialogData.m_SwitchToPackage = cFeHowManyControllers::kPackage;
        ASSERT_NE(Show(LoadingScreen::kPackage), nullptr);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Step();
        }
    }

    FakeProfile mProfile;
    ThemeRequests mStreams;
    ScopedService<iLevelStreamServices> mStreamSlot{&mStreams};
    ScreenFactoryDatum mBoardRow;
    ScreenFactoryDatum mQuestionRow;
    Vantor::StartGameOptions mSavedOptions;
};

TEST_F(LoadingScreenTest, ALoadedThemeLeadsOn) {
    Load(LoadData::THEME_TELLUS);
    // parsed is still false, so the screen has to stay however often it is stepped.
    Steps(3);
    EXPECT_NE(Running(LoadingScreen::kPackage), nullptr) << "waiting for the theme";
    mStreams.parsed = true;
    // A few steps are allowed for the screen to see the parsed theme and for the packages to
    // change over.
    Steps(4);
    EXPECT_NE(Running(cFeHowManyControllers::kPackage), nullptr);
    EXPECT_FALSE(cFeChooseBoard::sm_bLoadFailedNotice);
}

TEST_F(LoadingScreenTest, AThemeThatFailsReturnsToTheBoardChoiceWithTheMainBoardsTheme) {
    struct Case {
        const char* name;
        bool refusedAtOnce;  // else the stream system reports the failure later
    };
    for (const Case c : {Case{"refused", true}, Case{"reported", false}}) {
        mStreams.requests.clear();
        // "Classic" matches THEME_Classic but not THEME_Tellus, so the theme asked for is refused
        // and its replacement is accepted.
        mStreams.refused = c.refusedAtOnce ? "Classic" : "";
        Load(LoadData::THEME_CLASSIC);
        Steps(2);
        if (!c.refusedAtOnce) {
            EXPECT_NE(Running(LoadingScreen::kPackage), nullptr) << c.name;
            // The request was accepted and the screen is waiting; the failure now arrives through
            // gVantor.
            gVantor.StreamLoadFailed(SOV::SOV_BUFFER_VANTOR_THEME);
            Steps(2);
        }
        // The main board's theme is asked for again, and waited for like any other.
        ASSERT_FALSE(mStreams.requests.empty()) << c.name;
        EXPECT_NE(mStreams.requests.front().find("THEME_Classic"), std::string::npos) << c.name;
        EXPECT_NE(mStreams.requests.back().find("THEME_Tellus"), std::string::npos) << c.name;
        // The profile is changed as well, so the theme stored there matches the one that gets
        // loaded.
        EXPECT_EQ(mProfile.profile.mClassicGameSlot.mLoadData.GetTheme(), LoadData::THEME_TELLUS) << c.name;
        EXPECT_NE(Running(LoadingScreen::kPackage), nullptr) << c.name;
        // Set only now, because the request for the replacement cleared it.
        mStreams.parsed = true;
        Steps(4);
        EXPECT_NE(Running(cFeChooseBoard::kPackage), nullptr) << c.name;
        EXPECT_EQ(Running(cFeHowManyControllers::kPackage), nullptr) << c.name;
        EXPECT_TRUE(cFeChooseBoard::sm_bLoadFailedNotice) << c.name;
        // Takes the board choice away and clears the notice, so that the second case starts like
        // the first.
        VantorFEng::PopPackage(cFeChooseBoard::kPackage);
        Steps(2);
        cFeChooseBoard::sm_bLoadFailedNotice = false;
    }
}

TEST_F(LoadingScreenTest, WhenNoThemeLoadsAtAllTheBoardChoiceStillComesBack) {
    // This matches both theme names, so the replacement is refused too. The screen goes back
    // without waiting for a load, after exactly two requests: the classic theme and the main
    // board's.
    mStreams.refused = "THEME_";
    Load(LoadData::THEME_CLASSIC);
    Steps(4);
    EXPECT_NE(Running(cFeChooseBoard::kPackage), nullptr);
    EXPECT_TRUE(cFeChooseBoard::sm_bLoadFailedNotice);
    EXPECT_EQ(mStreams.requests.size(), 2u) << "the main board's theme is asked for once";
}

}  // namespace loading_screen_test
