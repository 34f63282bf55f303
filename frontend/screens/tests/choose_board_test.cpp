#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "entities/presentation/string_manager_services.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/loading_screen.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor_packages.h"
#include "platform/dvd/dvd.h"
#include "tests/support/test_directory.h"

namespace choose_board_test {

using namespace ScreenTest;
using Board = cFeChooseBoard;
using LoadData = cVantorProfile::LoadData;
constexpr const char* kBoard = Board::kPackage;

// Answers every key with the key itself, so the tests can expect names such as BoardName_Classic
// without a string table. The map owns the texts, and its entries do not move when others are
// added, so a returned pointer stays good until the same key is asked for again.
class Names final : public iStringManagerServices {
public:
    const char16_t* GetStringFromDatabase(const char*) override { return nullptr; }
    const char16_t* GetString(const char* key) override {
        std::u16string& text = mTexts[key];
        text.assign(key, key + std::char_traits<char>::length(key));
        return text.c_str();
    }

private:
    std::map<std::string, std::u16string> mTexts;
};

// Global because the passport hook is a plain function pointer, and a lambda that captures
// anything could not be stored in it.
int gPassportOpened = 0;

// The streams a game on a board loads first, as the disc names them.
std::vector<std::string> BoardStreams(LoadData::eTheme theme) {
    const std::string name = VantorPackages::ThemeStreamName(theme);
    // Only the Tellus property stream carries a number. For the classic board the list is
    // THEME_Classic, ENV_Classic, PIECES_Classic and PROPERTY_Classic.
    const std::string property = theme == LoadData::THEME_TELLUS ? name + "_1" : name;
    return {"THEME_" + name, "ENV_" + name, "PIECES_" + name, "PROPERTY_" + property};
}

// Our board package over a profile that has seen the passport and holds no stamps, in a classic game, with
// every board's streams on the disc.
class ChooseBoardTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        mDisc = test_directory::Fresh("boards");
        std::filesystem::create_directories(mDisc / "Chapters" / "Standard");
        for (const Board::BoardSelectInfo& board : Board::mscaBoards) {
            for (const std::string& stream : BoardStreams(board.mTheme)) {
                // The temporary stream closes at the end of the statement, so the file is complete
                // before the disc root is set.
                std::ofstream(mDisc / "Chapters" / "Standard" / (stream + ".rpk")) << "stream";
            }
        }
        Host::Disc::SetRoot(mDisc.string());
        Board::sm_bLoadFailedNotice = false;
        Service<iSaveServices>::Install(&mProfile);
        Service<iStringManagerServices>::Install(&mNames);
        // Saved before being cleared, so TearDown can give later tests the options they would have
        // had.
        mSavedOptions = gVantor.m_StartGameOptions;
        gVantor.m_StartGameOptions = {};
        mSavedPassport = gpSwitchToPassportScreen;
        gPassportOpened = 0;
        gpSwitchToPassportScreen = [] { ++gPassportOpened; };
        gbAutoSetTheme = false;
        gbUnlockAllBoards = false;
        LoadingScreen::sm_DialogData.Clear();
        // The loading package runs without its screen, which would start streaming the theme.
        mLoadingRow = ScreenFactoryData[ScreenRow::kLoading];
        // Kept because one test puts its own constructor in this row; TearDown restores it whether
        // or not that test ran to its end.
        mQuestionRow = ScreenFactoryData[ScreenRow::kHowManyControllers];
        ScreenFactoryData[ScreenRow::kLoading].ConstructorFunction = nullptr;
        // The state tests start from: passport used, no stamps, so nothing is waiting to be seen
        // and the first two boards are open.
        Passport(1, 0, 0);
        ServeDemo(kBoard);
        Serve(LoadingScreen::kPackage, {Picture("Wait")});
        Serve(cFeHowManyControllers::kPackage, {Picture("Remotes")});
        Serve(cFeChoosePlayersKPW::kPackage, {Picture("Count")});
    }
    void TearDown() override {
        Board::sm_bLoadFailedNotice = false;
        Host::Disc::SetRoot("");
        std::filesystem::remove_all(mDisc);
        ScreenFactoryData[ScreenRow::kLoading] = mLoadingRow;
        ScreenFactoryData[ScreenRow::kHowManyControllers] = mQuestionRow;
        gbAutoSetTheme = false;
        gbUnlockAllBoards = false;
        LoadingScreen::sm_DialogData.Clear();
        gpSwitchToPassportScreen = mSavedPassport;
        gVantor.m_StartGameOptions = mSavedOptions;
        // The services point at members of this fixture, which are destroyed after the test, so
        // they must be taken out here.
        Service<iStringManagerServices>::Install(nullptr);
        Service<iSaveServices>::Install(nullptr);
        ScreenFixture::TearDown();
    }
    void Passport(std::int16_t used, std::int16_t viewed, std::int32_t stamps) {
        cVantorProfile::MetaGame& meta = mProfile.profile.mMetaGame;
        meta.mUsedPassport = used;
        meta.mLastViewedPassportLevel = viewed;
        meta.mNumStamps = stamps;
    }
    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After
    // a failed open the test goes on with whatever ScreenOf returns.
    Board* Open() {
        FEPackage* package = Show(kBoard);
        EXPECT_NE(package, nullptr);
        return static_cast<Board*>(ScreenOf(kBoard));
    }
    // Hands the message straight to the screen, so its direct effects can be checked without a
    // step. The board screen must be open, as the pointer is used unchecked.
    void Send(std::uint32_t msg) { ScreenOf(kBoard)->BaseNotify(msg, nullptr, 0, Running(kBoard)); }
    // Gives every board picture a handle of its own and draws the carousel again.
    void MarkPictures(Board* board) {
        const char* names[] = {"TELLUS", "CLASSIC", "RUZUZ", "SWEET",     "CHEESE",
                               "JUNGLE", "ICE",     "DECO",  "CARDBOARD", "LOCKED"};
        for (std::uint32_t n = 0; n < 10; ++n) {
            FEObject* picture = Find(kBoard, names[n]);
            // A failure here ends only this helper, not the test that called it.
            ASSERT_NE(picture, nullptr) << names[n];
            picture->Handle = 100 + n;
            // The reverse table for Carousel, which sees only the handle a slot has taken over
            // from one of these pictures.
            mPictures[100 + n] = names[n];
        }
        board->UpdateBoard();
    }
    // The picture each slot shows: three to the left, the centre, three to the right.
    [[nodiscard]] std::vector<std::string> Carousel() const {
        std::vector<std::string> shown;
        for (const char* slot : {"IMGBOARDLEFT3", "IMGBOARDLEFT2", "IMGBOARDLEFT1", "IMGBOARD", "IMGBOARDRIGHT1",
                                 "IMGBOARDRIGHT2", "IMGBOARDRIGHT3"}) {
            const FEObject* object = Find(kBoard, slot);
            // A missing slot or an unmarked handle becomes a question mark, so the comparison
            // fails with a readable list.
            const auto found = object != nullptr ? mPictures.find(object->Handle) : mPictures.end();
            shown.push_back(found != mPictures.end() ? found->second : "?");
        }
        return shown;
    }
    // True only when both flags are set: an object that is invisible but still answers input does
    // not count as hidden. A missing object gives false, so a misspelt name would satisfy an
    // EXPECT_FALSE.
    [[nodiscard]] bool Hidden(const char* name) const {
        const FEObject* object = Find(kBoard, name);
        return object != nullptr && (object->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) ==
                                        (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore);
    }
    [[nodiscard]] bool Ignored(const FEObject* object) const {
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagIgnore) != 0;
    }
    [[nodiscard]] FEObject* ByHash(std::uint32_t hash) const { return Running(kBoard)->FindObjectByHash(hash); }
    [[nodiscard]] static std::uint32_t ScriptOf(const FEObject* object) {
        // Zero stands for a missing object as well as for one without a running script.
        return object != nullptr && object->pCurrentScript != nullptr ? object->pCurrentScript->ID : 0;
    }
    [[nodiscard]] std::u16string Name() const {
        const FEString* text = FindText(kBoard, "STRBOARDNAME");
        return text != nullptr && text->string.Get() != nullptr ? text->string.Get() : u"";
    }
    LoadData& SetUpData() { return mProfile.profile.mClassicGameSlot.mLoadData; }
    void RemoveFromDisc(const std::string& stream) {
        std::filesystem::remove(mDisc / "Chapters" / "Standard" / (stream + ".rpk"));
    }

    std::filesystem::path mDisc;
    FakeProfile mProfile;
    Names mNames;
    ScreenFactoryDatum mLoadingRow;
    ScreenFactoryDatum mQuestionRow;
    Vantor::StartGameOptions mSavedOptions;
    void (*mSavedPassport)() = nullptr;
    std::map<std::uint32_t, std::string> mPictures;
};

TEST_F(ChooseBoardTest, WithoutStampsOnlyTheFirstTwoBoardsShowAndALockedOneCannotBeTaken) {
    SetDpadMode(false);
    Board* board = Open();
    MarkPictures(board);
    EXPECT_EQ(board->CurrentThemeIdx(), 1u);
    // The centre is board 1 and the slots reach three places each way round nine boards. The left
    // ones are therefore boards 7, 8 and 0, of which only Tellus is open.
    EXPECT_EQ(Carousel(),
              (std::vector<std::string>{"LOCKED", "LOCKED", "TELLUS", "CLASSIC", "LOCKED", "LOCKED", "LOCKED"}));
    EXPECT_EQ(Name(), u"BoardName_Classic");
    EXPECT_FALSE(Hidden("NEXTBUTTONBODY"));

    // The next button has the focus when the carousel turns to a locked board: back takes it.
    Running(kBoard)->SetCurrentButton(Find(kBoard, "NEXTBUTTONBODY"), false, false, nullptr);
    gSoundRecording.Reset();
    Send(Board::kMsgChooseNext);
    EXPECT_EQ(Carousel(),
              (std::vector<std::string>{"LOCKED", "TELLUS", "CLASSIC", "LOCKED", "LOCKED", "LOCKED", "LOCKED"}));
    // A board locked by the passport still shows its own name, unlike one whose streams are not on
    // the disc.
    EXPECT_EQ(Name(), u"BoardName_RuZuz");
    EXPECT_TRUE(Hidden("NEXTBUTTONBODY"));
    EXPECT_TRUE(Hidden("NEXTBUTTONGROUP"));
    EXPECT_EQ(board->InitialButtonHash(), Board::kBackButton);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Frontend::g_Carousel));

    // A theme that neither the carousel's centre nor the default would produce, so a refused
    // accept shows as an unchanged value.
    SetUpData().mVantThemeID = LoadData::THEME_SWEET;
    Send(Board::kMsgNext);
    Step();
    Step();
    EXPECT_NE(Running(kBoard), nullptr);
    EXPECT_EQ(SetUpData().mVantThemeID, LoadData::THEME_SWEET);
    // Still null, which means no switch to another package was asked for.
    EXPECT_EQ(LoadingScreen::sm_DialogData.m_SwitchToPackage, nullptr);

    Send(Board::kMsgChoosePrev);
    EXPECT_FALSE(Hidden("NEXTBUTTONBODY"));
}

TEST_F(ChooseBoardTest, TheCarouselWrapsBothWays) {
    gbUnlockAllBoards = true;
    Board* board = Open();
    MarkPictures(board);
    Send(Board::kMsgChoosePrev);
    EXPECT_EQ(board->CurrentThemeIdx(), 0u);
    Send(Board::kMsgChoosePrev);
    // One step left of board 0 is board 8, the last of nine. Its right-hand slots then carry on
    // with boards 0, 1 and 2.
    EXPECT_EQ(board->CurrentThemeIdx(), 8u);
    EXPECT_EQ(Carousel(),
              (std::vector<std::string>{"JUNGLE", "ICE", "DECO", "CARDBOARD", "TELLUS", "CLASSIC", "RUZUZ"}));
    Send(Board::kMsgChooseNext);
    EXPECT_EQ(board->CurrentThemeIdx(), 0u);
    EXPECT_EQ(Name(), u"BoardName_Tellus");
}

TEST_F(ChooseBoardTest, EachPassportLevelUnlocksOneMoreBoard) {
    struct Case {
        std::int32_t stamps;
        std::uint32_t open;  // boards unlocked, from the first
    };
    // Counts beyond the passport's 252 stamps and below zero stay within the levels.
    const Case cases[] = {{0, 2},   {5, 2},   {6, 3},   {21, 3},  {22, 4},  {56, 5},  {84, 6},
                          {112, 7}, {167, 7}, {168, 8}, {224, 9}, {252, 9}, {300, 9}, {-5, 2}};
    for (const Case& c : cases) {
        // The passport is marked as used in every case, so only the stamp count varies.
        Passport(1, 7, c.stamps);
        for (std::uint32_t n = 0; n < Board::kNumBoards; ++n) {
            // Boards open in list order. With 22 stamps four are open, so boards 0 to 3 pass and
            // board 4 does not; 21 stamps still give three.
            EXPECT_EQ(Board::IsBoardUnlocked(Board::mscaBoards[n]), n < c.open) << c.stamps << " stamps, board " << n;
        }
    }
    gbUnlockAllBoards = true;
    Passport(1, 0, 0);
    // The switch outweighs the passport: without a stamp even the last board opens.
    EXPECT_TRUE(Board::IsBoardUnlocked(Board::mscaBoards[8]));

    gbUnlockAllBoards = false;
    KRELL::Modules::CLI::CCLICallBackArg on;
    on.SetBool(true);
    EXPECT_EQ(CLICheckUnlockBoardsCallback(0, 1, &on), 0);
    EXPECT_TRUE(gbUnlockAllBoards);
    // Called without arguments the command leaves the switch as it was, and must not touch the
    // null pointer.
    EXPECT_EQ(CLICheckUnlockBoardsCallback(0, 0, nullptr), 0);
    EXPECT_TRUE(gbUnlockAllBoards);
}

TEST_F(ChooseBoardTest, UntilThePassportIsSeenItIsTheOnlyWayOn) {
    struct Case {
        std::int16_t used;
        std::int16_t viewed;
        std::int32_t stamps;
        bool forced;
    };
    // The passport is forced when it was never used, or when the stamps have earned a level above
    // the last one viewed. Six stamps earn level 1, so viewed 0 forces it while viewed 1 or 3 does
    // not.
    const Case cases[] = {
        {0, 0, 0, true},                    // never opened
        {0, 0, 6, true},  {1, 0, 6, true},  // a level waits to be seen
        {1, 1, 6, false}, {1, 0, 0, false}, {1, 3, 6, false},
    };
    constexpr std::uint32_t kHighlight = FEHashUpper("HIGHLIGHT");
    SetDpadMode(true);
    for (const Case& c : cases) {
        Passport(c.used, c.viewed, c.stamps);
        gSoundRecording.Reset();
        Board* board = Open();
        // Names the case as used, viewed and stamps, for instance 1/0/6, so a failure inside the
        // loop can be traced.
        const std::string at = std::to_string(c.used) + "/" + std::to_string(c.viewed) + "/" + std::to_string(c.stamps);
        // The d-pad's focus lights the forced passport, after a waiting level's FORCED script.
        EXPECT_EQ(ScriptOf(Find(kBoard, "BTNPASSPORT")) == kHighlight, c.forced) << at;
        EXPECT_EQ(board->InitialButtonHash(), c.forced ? Board::kPassportButton : Board::kBoardButton) << at;
        for (const char* name : {"NEXTBUTTONGROUP", "NEXTBUTTONBODY", "BTNCHOOSEPREV", "BTNCHOOSENEXT"}) {
            EXPECT_EQ(Hidden(name), c.forced) << at << " " << name;
        }
        const FEObject* boardButton = ByHash(Board::kBoardButton);
        // Only the hide flag is compared here, because whether this button ignores input also
        // depends on the d-pad mode.
        EXPECT_EQ((boardButton->Flags & cFeMenuScreen::kFlagHide) != 0, c.forced) << at;
        EXPECT_NE(boardButton->Flags & Board::kBoardFlag, 0u);
        const FEObject* glow = ByHash(Board::kPassportHighlight);
        EXPECT_EQ(ScriptOf(glow) == kHighlight, c.forced) << at;
        // The glow is the opposite of the board button: hidden unless the passport is forced.
        EXPECT_EQ((glow->Flags & cFeMenuScreen::kFlagHide) != 0, !c.forced) << at;
        EXPECT_EQ(gSoundRecording.Played(Sounds::SFX::GUI::g_RenewLoop), c.forced) << at;

        // The passport can be opened in every case, not just when it is forced.
        Send(Board::kMsgPassport);
        EXPECT_EQ(gPassportOpened, 1);
        gPassportOpened = 0;
        // Cleared after the opening sounds, so the recording holds only what closing the screen
        // adds. That must be a single stop, even in the cases where the loop was never started.
        gSoundRecording.Reset();
        VantorFEng::PopPackage(kBoard);
        Step();
        Step();
        // The next case opens the same package again, so it must be gone by now or the test would
        // read the old screen.
        ASSERT_EQ(Running(kBoard), nullptr);
        EXPECT_EQ(gSoundRecording.Events().size(), 1u);
        EXPECT_EQ(gSoundRecording.Events().front().kind, SoundRecording::Kind::StopSFX)
            << "the loop stops with the screen";
    }
}

TEST_F(ChooseBoardTest, ALevelWaitingToBeSeenPlaysThePassportsForcedScript) {
    SetDpadMode(false);  // nothing takes the focus
    Passport(1, 0, 6);
    (void)Open();
    EXPECT_EQ(ScriptOf(Find(kBoard, "BTNPASSPORT")), FEHashUpper("FORCED"));
}

TEST_F(ChooseBoardTest, TheArrowsAnswerThePointerAndTheBoardTheDpad) {
    SetDpadMode(false);
    Board* board = Open();
    const FEObject* boardButton = ByHash(Board::kBoardButton);
    const FEObject* prev = Find(kBoard, "BTNCHOOSEPREV");
    const FEObject* next = Find(kBoard, "BTNCHOOSENEXT");
    EXPECT_TRUE(Ignored(boardButton));
    EXPECT_FALSE(Ignored(prev));
    EXPECT_FALSE(Ignored(next));
    EXPECT_EQ(board->InitialButtonHash(), Board::kNextButton);

    // The mode changes while the screen is open. The step lets its update notice this and swap
    // which buttons answer: the board button for the d-pad, the arrows for the pointer.
    SetDpadMode(true);
    Step();
    EXPECT_FALSE(Ignored(boardButton));
    EXPECT_TRUE(Ignored(prev));
    EXPECT_TRUE(Ignored(next));
    EXPECT_EQ(ScriptOf(prev), FEHashUpper("UNHIGHLIGHT"));
    EXPECT_EQ(board->InitialButtonHash(), Board::kBoardButton);

    // While only the passport is offered the mode changes nothing.
    VantorFEng::PopPackage(kBoard);
    Step();
    Step();
    // A passport that was never opened, so the screen comes up in its forced state and the arrows
    // must stay hidden through the change.
    Passport(0, 0, 0);
    SetDpadMode(false);
    board = Open();
    SetDpadMode(true);
    Step();
    EXPECT_EQ(board->InitialButtonHash(), Board::kPassportButton);
    EXPECT_TRUE(Hidden("BTNCHOOSEPREV"));
}

TEST_F(ChooseBoardTest, AcceptingSetsTheThemeAndInAClassicGameFreshRulesAndStartingCash) {
    struct Case {
        Vantor::EGameType type;
        std::uint32_t steps;  // to the right of the classic board
        std::int32_t theme;
        std::int32_t cash;  // the saved players' money afterwards
        const char* next;
    };
    // The screen opens on board 1, so eight steps right wrap to board 0, Tellus, and seven reach
    // board 8, cardboard. This holds for the third case too, although the one before it left
    // Tellus in the profile. Starting cash follows the board in a classic game, 15000000 on Tellus
    // and 1500 on the others tried, while quick play leaves the saved 777 alone.
    const Case cases[] = {
        {Vantor::EGT_Classic, 0, LoadData::THEME_CLASSIC, 1500, cFeHowManyControllers::kPackage},
        {Vantor::EGT_Classic, 8, LoadData::THEME_TELLUS, 15000000, cFeHowManyControllers::kPackage},
        {Vantor::EGT_Classic, 7, LoadData::THEME_CARDBOARD, 1500, cFeHowManyControllers::kPackage},
        {Vantor::EGT_QuickPlay, 8, LoadData::THEME_TELLUS, 777, cFeChoosePlayersKPW::kPackage},
    };
    gbUnlockAllBoards = true;
    for (const Case& c : cases) {
        gVantor.m_StartGameOptions.m_GameType = c.type;
        cVantorProfile::ClassicGameSlot& classic = mProfile.profile.mClassicGameSlot;
        // Values that fresh classic rules would not contain, set again for each case so that a
        // reset can be told from an untouched profile.
        classic.mHouseRules.mStartCash = 777;
        classic.mHouseRules.mMaxNumTurns = 25;
        for (cVNBoardSaveData::cPlayerInfo& player : gVantor.GetProfileSaveData()->m_pPlayers) {
            player.m_Money = 777;
        }
        Open();
        for (std::uint32_t n = 0; n < c.steps; ++n) {
            Send(Board::kMsgChooseNext);
        }
        Send(Board::kMsgNext);
        EXPECT_EQ(gVantor.GetProfileLoadOptions()->GetTheme(), c.theme);
        for (const cVNBoardSaveData::cPlayerInfo& player : gVantor.GetProfileSaveData()->m_pPlayers) {
            EXPECT_EQ(player.m_Money, c.cash) << c.theme;
        }
        // Fresh rules put -1 here in place of 25; quick play must keep the 25.
        EXPECT_EQ(classic.mHouseRules.mMaxNumTurns, c.type == Vantor::EGT_Classic ? -1 : 25);
        EXPECT_STREQ(LoadingScreen::sm_DialogData.m_SwitchToPackage, c.next);
        Step();
        Step();
        EXPECT_NE(Running(LoadingScreen::kPackage), nullptr);
        // Takes the loading package away again, so each case starts without the one before it on
        // the stack.
        VantorFEng::PopPackage(LoadingScreen::kPackage);
        Step();
        Step();
    }
}

TEST_F(ChooseBoardTest, BackTakesTheFirstBoardAndReturnsToTheGamesSplash) {
    for (const auto type : {Vantor::EGT_Classic, Vantor::EGT_QuickPlay}) {
        gVantor.m_StartGameOptions.m_GameType = type;
        // Neither the first board nor the default, so the change to Tellus can only come from
        // going back.
        gVantor.GetProfileLoadOptions()->mVantThemeID = LoadData::THEME_ICE;
        Open();
        Send(Board::kMsgBack);
        EXPECT_EQ(gVantor.GetProfileLoadOptions()->GetTheme(), LoadData::THEME_TELLUS);
        // Both game types store the same theme and differ only in the package they return to.
        EXPECT_STREQ(LoadingScreen::sm_DialogData.m_SwitchToPackage,
                     type == Vantor::EGT_Classic ? Board::kClassicBackPackage : Board::kQuickPlayBackPackage);
        Step();
        Step();
        EXPECT_NE(Running(LoadingScreen::kPackage), nullptr);
        VantorFEng::PopPackage(LoadingScreen::kPackage);
        Step();
        Step();
    }
}

// Global for the same reason as the passport counter: the constructor in the screen table is a
// plain function pointer.
int gQuestionsMade = 0;

TEST_F(ChooseBoardTest, AThemeChosenOnTheCommandLineMovesOnAtOnceAndStays) {
    gQuestionsMade = 0;
    // Counts each creation and then makes the real screen, so the rest of the switch runs as
    // usual.
    ScreenFactoryData[ScreenRow::kHowManyControllers].ConstructorFunction = [](const ScreenConstructorData& data) {
        ++gQuestionsMade;
        return CreateHowManyControllersScreen(data);
    };
    gbAutoSetTheme = true;
    SetUpData().mVantThemeID = LoadData::THEME_JUNGLE;
    ASSERT_NE(Show(kBoard), nullptr);
    // More steps than the switch needs, so that a second move, from a later update or from the
    // closing screen, would be counted.
    for (int i = 0; i < 6; ++i) {
        Step();
    }
    EXPECT_EQ(gQuestionsMade, 1) << "the updates and the goodbye before the switch move on no further";
    // The question screen is reached directly: no loading package is left on the stack, and none
    // was asked for.
    EXPECT_EQ(Stack(), (std::vector<std::string>{cFeHowManyControllers::kPackage}));
    EXPECT_EQ(SetUpData().mVantThemeID, LoadData::THEME_JUNGLE);
    EXPECT_EQ(LoadingScreen::sm_DialogData.m_SwitchToPackage, nullptr);
}

TEST_F(ChooseBoardTest, ThemesOutsideTheNineNeverReachTheCarouselOrTheSetUp) {
    // The first number past the nine boards, one far outside and one below zero. Each is stored as
    // if it came from a saved profile.
    for (const std::int32_t theme : {9, 1000, -1}) {
        SetUpData().mVantThemeID = theme;
        Board* board = Open();
        MarkPictures(board);
        EXPECT_EQ(Carousel()[3], "CLASSIC") << theme;
        // The drawing call refuses a bad board number by itself: just past the end, and the value
        // -1 takes when it becomes unsigned. The centre keeps its picture.
        board->ReplaceBoardImage(Board::kSlotCentre, 9);
        board->ReplaceBoardImage(Board::kSlotCentre, 0xFFFFFFFFu);
        EXPECT_EQ(Carousel()[3], "CLASSIC") << theme;
        Send(Board::kMsgNext);
        // Accepting writes the board on show, so the bad number does not survive in the profile.
        EXPECT_EQ(SetUpData().mVantThemeID, LoadData::THEME_CLASSIC) << theme;
        EXPECT_EQ(mProfile.profile.mClassicGameSlot.mHouseRules.mStartCash, 1500) << theme;
        Step();
        Step();
        VantorFEng::PopPackage(LoadingScreen::kPackage);
        Step();
        Step();
    }
}

TEST_F(ChooseBoardTest, ABoardWhoseStreamsAreNotOnTheDiscIsLockedAndSaysSo) {
    // Any one of the streams a game loads first missing locks the board, whatever the passport says.
    gbUnlockAllBoards = true;
    // One stream at a time is taken away and put back, so each is shown to lock the board alone.
    // With all boards unlocked, the disc is the only reason left.
    for (const std::string& stream : BoardStreams(LoadData::THEME_CLASSIC)) {
        RemoveFromDisc(stream);
        EXPECT_FALSE(Board::IsBoardOnDisc(Board::mscaBoards[1])) << stream;
        EXPECT_FALSE(Board::IsBoardPlayable(Board::mscaBoards[1])) << stream;
        std::ofstream(mDisc / "Chapters" / "Standard" / (stream + ".rpk")) << "stream";
        EXPECT_TRUE(Board::IsBoardPlayable(Board::mscaBoards[1])) << stream;
    }
    // The board the screen opens on is locked: the locked picture, the name line's notice, no next button,
    // and with the pointer the back button takes the focus the next button would have had.
    RemoveFromDisc("ENV_Classic");
    SetDpadMode(false);
    Board* board = Open();
    MarkPictures(board);
    // Only the centre is locked. The neighbours, boards 7, 8 and 0 on the left and 2, 3 and 4 on
    // the right, still have their streams and show their own pictures.
    EXPECT_EQ(Carousel(),
              (std::vector<std::string>{"DECO", "CARDBOARD", "TELLUS", "LOCKED", "RUZUZ", "SWEET", "CHEESE"}));
    EXPECT_EQ(Name(), std::u16string(u"BoardNotOnDisc"));
    EXPECT_TRUE(Hidden("NEXTBUTTONBODY"));
    EXPECT_TRUE(Hidden("NEXTBUTTONGROUP"));
    EXPECT_EQ(board->InitialButtonHash(), Board::kBackButton);
    Send(Board::kMsgNext);
    Step();
    Step();
    EXPECT_NE(Running(kBoard), nullptr) << "a board not on the disc cannot be accepted";
    EXPECT_EQ(LoadingScreen::sm_DialogData.m_SwitchToPackage, nullptr);

    // One step left, the main board is taken.
    Send(Board::kMsgChoosePrev);
    EXPECT_EQ(Name(), u"BoardName_Tellus");
    EXPECT_FALSE(Hidden("NEXTBUTTONBODY"));
    Send(Board::kMsgNext);
    EXPECT_EQ(gVantor.GetProfileLoadOptions()->GetTheme(), LoadData::THEME_TELLUS);
    EXPECT_STREQ(LoadingScreen::sm_DialogData.m_SwitchToPackage, cFeHowManyControllers::kPackage);
}

TEST_F(ChooseBoardTest, WithNoDiscEveryBoardIsLocked) {
    Host::Disc::SetRoot("");
    // Takes the passport out of the question, so a locked board here can only be due to the disc.
    gbUnlockAllBoards = true;
    for (const Board::BoardSelectInfo& board : Board::mscaBoards) {
        EXPECT_FALSE(Board::IsBoardPlayable(board)) << board.mcpaLocalisedStrName;
    }
}

TEST_F(ChooseBoardTest, AfterAFailedLoadTheNameLineSaysSoUntilTheCarouselMoves) {
    // Set before the screen opens, as the name line is expected to carry the notice from the
    // start.
    Board::sm_bLoadFailedNotice = true;
    Open();
    EXPECT_EQ(Name(), std::u16string(u"BoardLoadFailed"));
    Send(Board::kMsgChoosePrev);
    // Moving the carousel clears the shared flag itself, not just the text, so the notice is not
    // shown again on a later visit.
    EXPECT_FALSE(Board::sm_bLoadFailedNotice);
    EXPECT_EQ(Name(), u"BoardName_Tellus");
}

// The texts of the demo disc's string table, as the game's string manager gives them.
class DemoTexts final : public iStringManagerServices {
public:
    const char16_t* GetStringFromDatabase(const char*) override { return nullptr; }
    const char16_t* GetString(const char* key) override {
        // Looks the key up by its hash in the loaded string table, so the screen shows real
        // wording where Names would show the key.
        return KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key));
    }
};

class ChooseBoardPicture : public ChooseBoardTest {
protected:
    [[nodiscard]] bool DrawsPictures() const override { return true; }
    void SetUp() override {
        ChooseBoardTest::SetUp();
        // Must come after the base SetUp, which installs the service that echoes keys. The base
        // TearDown removes this one too.
        Service<iStringManagerServices>::Install(&mTexts);
    }
    DemoTexts mTexts;
};

// The board the screen opens on is not on this disc: a dark pane in the centre, the name line's notice and
// no way on but back; the main board to its left.
TEST_F(ChooseBoardPicture, TheDefaultBoardNotOnTheDiscLooksLocked) {
    RemoveFromDisc("THEME_Classic");
    SetDpadMode(true);
    Open();
    // The stored picture belongs to this moment. A different number or length of steps could catch
    // the screen's scripts at another point and fail the comparison.
    for (int i = 0; i < 12; ++i) {
        Step(50);
    }
    // The table's wording for BoardNotOnDisc, checked first so that a wrong text is reported as
    // text and not merely as a differing picture.
    EXPECT_EQ(Name(), u"Not on this disc");
    EXPECT_TRUE(MatchesGolden("choose_board_not_on_disc"));
}

}  // namespace choose_board_test
