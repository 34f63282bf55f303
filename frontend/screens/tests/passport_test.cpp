/*
 * Drives the passport book, its movie screen and the function that opens them, against save data
 * that the tests set by hand. The fixture puts a profile and a controller mapping into the service
 * slots, serves the packages and loads the strings; a test then opens a screen, sends it messages
 * and reads back objects, texts, sounds and the package stack. Opening the passport writes to the
 * profile and to a static movie list, so the order of openings within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/achievements/achievement_manager.h"
#include "framework/random/random_number.h"
#include "framework/services/input_services.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/menus/passport_info.h"
#include "frontend/screens/menus/passport_movies.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/transition.h"
#include "frontend/screens/vantor_feng.h"
#include "save/save_services.h"

namespace passport_test {

using namespace ScreenTest;
using Book = cFePassportInfo;

// The profile with the save data's answers about its passport given by the test.
class Profile final : public iSaveServices {
public:
    // Hands out the address of the member, so what the screens write to the profile, such as the
    // last viewed level, is still there for the next opening in the same test and can be read
    // through Meta().
    cVantorProfile* GetSlot() override { return &profile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    [[nodiscard]] std::int32_t GetPassportLevel() const override { return level; }
    // Level, needed count and stamps are independent answers. Nothing here derives one from
    // another, so a test that changes the level must also set the other values it relies on.
    [[nodiscard]] std::int32_t GetNumStampsNeededForNextPassportLevel() const override { return needed; }
    // Both halves of the pair must match, so the same property collected under another theme does
    // not count.
    [[nodiscard]] bool IsStampSet(std::int32_t property, std::int32_t theme) const override {
        return std::find(stamps.begin(), stamps.end(), std::pair{property, theme}) != stamps.end();
    }
    cVantorProfile profile;
    std::int32_t level = 0;
    std::int32_t needed = 6;
    std::vector<std::pair<std::int32_t, std::int32_t>> stamps;  // property, theme
};

// Player n holds controller n, so that achievements reach someone.
class Controllers final : public iInputServices {
public:
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    [[nodiscard]] int GetControllerIndexFromPlayerIndex(int player) const override { return player; }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}
};

class Passport : public ScreenFixture {
protected:
    // The service slots are filled before a package is shown, so the screens find the test's
    // profile and controllers from their first call on.
    void SetUp() override {
        ScreenFixture::SetUp();
        mSaveSlot.emplace(&mProfile);
        mInputSlot.emplace(&mControllers);
        Vant::gAchievementManager.Init();
        // Just player 0 is marked as initialised, so an award that goes out once per controller is
        // queued a single time.
        Vant::gAchievementManager.m_bPlayerInitialised[0] = true;
        // The list is static and outlives a test. Left filled, it would carry the movies of an
        // earlier test into this one.
        cFePassportIntroFMV::sm_DialogData = {};
        ServeDemo(Book::kPackage);
        ServeDemo(cFePassportIntroFMV::kPackage);
        ServeDemo(cFeTransition::kPackage);
        Serve(kBoardChoicePackage, {Picture("Boards")});
        LoadStrings({{"PassportBoardName_Tellus", u"Harbour"},
                     {"PassportBoardName_Classic", u"Old Quarter"},
                     {"BoardName_Cardboard", u"Paper Town"},
                     {"PassportNames_Tellus_00", u"First"},
                     {"PassportNames_Tellus_18", u"Eighteen"},
                     {"PassportNames_Tellus_19", u"Nineteen"},
                     {"PassportNames_Tellus_20", u"Twenty"},
                     {"PassportNames_Tellus_21", u"Twenty-one"}});
    }
    // Undoes SetUp in reverse: the slots let go of the profile and the controllers first, then the
    // base fixture shuts down. The transition's self-swap flag is static and has to be cleared by
    // hand.
    void TearDown() override {
        cFeTransition::sSelfSwap = false;
        mInputSlot.reset();
        mSaveSlot.reset();
        ScreenFixture::TearDown();
    }
    cVantorProfile::MetaGame& Meta() { return mProfile.profile.mMetaGame; }
    // The two values are the start and the end of the filled part of the array, so names beyond
    // the count are left out.
    [[nodiscard]] static std::vector<std::string> Movies() {
        const cFePassportIntroFMV::DialogData& list = cFePassportIntroFMV::sm_DialogData;
        return {list.m_MovieNames, list.m_MovieNames + list.m_MovieNameCount};
    }
    // Lists the queued achievements in queue order. The queue is not emptied by reading, so a test
    // that opens the passport several times sees the awards of its earlier openings too.
    [[nodiscard]] static std::vector<std::uint32_t> Awards() {
        std::vector<std::uint32_t> awards;
        for (int i = 0; i < Vant::gAchievementManager.m_NumWaitingUnlocks; ++i) {
            awards.push_back(Vant::gAchievementManager.m_WaitingUnlocks[i].achievement);
        }
        return awards;
    }
    // A failed opening is recorded but does not stop the test, since a function that returns a
    // value cannot use ASSERT. Callers therefore check the result for null before they use it.
    Book* OpenBook() {
        EXPECT_NE(Show(Book::kPackage), nullptr);
        return static_cast<Book*>(ScreenOf(Book::kPackage));
    }
    // Goes straight to the screen's message handler with no sending object, so no button needs to
    // have the focus for the message to arrive.
    void Send(Book* book, const std::uint32_t msg) { book->BaseNotify(msg, nullptr, 0, Running(Book::kPackage)); }
    [[nodiscard]] FEObject* Object(const std::uint32_t hash) const {
        const FEPackage* book = Running(Book::kPackage);
        return book != nullptr ? book->FindObjectByHash(hash) : nullptr;
    }
    // Either flag is enough to count as not shown, and so is an object that cannot be found. A
    // false answer alone does not prove that the object exists.
    [[nodiscard]] bool Shown(const std::uint32_t hash) const {
        const FEObject* object = Object(hash);
        return object != nullptr && (object->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
    // The cast is unchecked, so the hash must belong to a text object. A missing object or string
    // gives "(none)", which makes a failed comparison readable instead of a crash.
    [[nodiscard]] std::u16string TextOf(const std::uint32_t hash) const {
        const auto* text = static_cast<const FEString*>(Object(hash));
        return text != nullptr && text->string.Get() != nullptr ? text->string.Get() : u"(none)";
    }
    [[nodiscard]] static std::uint32_t Stamp(const char* format, const int n) { return Book::FormatHash(format, n); }

    Profile mProfile;
    Controllers mControllers;
    std::optional<ScopedService<iSaveServices>> mSaveSlot;
    std::optional<ScopedService<iInputServices>> mInputSlot;
};

// Opens the passport three times at level 3 and once at level 7. What an opening plays depends on
// what the openings before it wrote to the profile, so the rows of the table cannot be reordered.
TEST_F(Passport, OpeningsPlayTheExplanationFirstThenTheUnlockMoviesOfEveryNewLevelThenTheBook) {
    mProfile.level = 3;
    struct Opening {
        std::vector<std::string> movies;
        const char* shows;
        std::int16_t lastViewed;
        std::vector<std::uint32_t> awards;
    };
    // The first opening plays the explanation and leaves the last viewed level at 0. The second
    // finds levels 1 to 3 unseen, lists their three movies, moves the viewed level to 3 and queues
    // one award. The third has nothing new and goes straight to the book.
    const std::vector<Opening> openings = {
        {{"PassportExplanation"}, cFePassportIntroFMV::kPackage, 0, {}},
        {{"PassportFuture", "PassportSweets", "PassportCheese"}, cFePassportIntroFMV::kPackage, 3, {35}},
        {{"PassportFuture", "PassportSweets", "PassportCheese"}, Book::kPackage, 3, {35}},  // the list is kept
    };
    for (std::size_t i = 0; i < openings.size(); ++i) {
        ASSERT_NE(gpSwitchToPassportScreen, nullptr);
        gpSwitchToPassportScreen();  // as the board choice opens it
        EXPECT_EQ(Movies(), openings[i].movies) << i;
        EXPECT_STREQ(cFeTransition::sPushPackage, openings[i].shows) << i;
        EXPECT_STREQ(cFeTransition::sPopPackage, kBoardChoicePackage) << i;
        EXPECT_EQ(Meta().mUsedPassport, 1) << i;
        EXPECT_EQ(Meta().mLastViewedPassportLevel, openings[i].lastViewed) << i;
        // The list accumulates over the loop, so {35} in both the second and the third row means
        // one award from the second opening and none from the third.
        EXPECT_EQ(Awards(), openings[i].awards) << i;
        // The transition is removed before the next round, so that each opening starts from the
        // same stack.
        VantorFEng::PopDialogPackage(cFeTransition::kPackage);
    }

    // Level 3 was the last one viewed, so levels 4, 5, 6 and 7 are new and give four movies. The
    // award list still holds its single entry.
    mProfile.level = 7;  // the unlocks from level 4 on
    SwitchToPassportScreen();
    EXPECT_EQ(Movies(),
              (std::vector<std::string>{"PassportJungle", "PassportIce", "PassportDeco", "PassportCardboard"}));
    EXPECT_EQ(Awards(), (std::vector<std::uint32_t>{35})) << "once per controller";
}

TEST_F(Passport, TheMoviesPlayInTurnAndTheBookOpensWhenTheListEnds) {
    cFePassportIntroFMV::sm_DialogData = {3, {"PassportFuture", "PassportSweets", "PassportCheese"}};
    ASSERT_NE(Show(kBoardChoicePackage), nullptr);
    // The screen is built and updated directly, without its package being shown, so the test
    // decides when each update happens.
    cFePassportIntroFMV movies(ScreenConstructorData{cFePassportIntroFMV::kPackage, nullptr, 0});
    movies.Initialize();
    EXPECT_EQ(movies.m_CurrentMovieIndex, 0);
    // Movies that do not decode end at once: the next one starts on each update.
    for (const std::int32_t next : {1, 2}) {
        movies.Update();
        EXPECT_EQ(movies.m_CurrentMovieIndex, next);
        EXPECT_TRUE(movies.m_MovieStarted);
    }
    // The third update finds no movie after index 2. It clears the started flag and asks for the
    // book, which reaches the top of the stack within the two steps below.
    movies.Update();
    EXPECT_FALSE(movies.m_MovieStarted);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), Book::kPackage);
    // The index equals the count of 3 by now, and a further update must not move it past the end
    // of the list.
    movies.Update();  // the list stays finished
    EXPECT_EQ(movies.m_CurrentMovieIndex, 3);
}

TEST_F(Passport, ThePagesTurnWithinTheBookAndTheControlsAtEitherEndGoAway) {
    SetDpadMode(true);
    Book* book = OpenBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_Page, 0);
    EXPECT_FALSE(Shown(Book::kPreviousButton));
    EXPECT_TRUE(Shown(Book::kNextButton));
    EXPECT_TRUE(Shown(Book::kOpeningGroup[0]));
    // Clears the sounds made while opening, so that the refusal heard next can come from the page
    // message alone.
    gSoundRecording.Reset();
    Send(book, Book::kMsgPreviousPage);
    EXPECT_EQ(book->m_Page, 0);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));

    Send(book, Book::kMsgNextPage);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_PageForward));
    EXPECT_EQ(book->m_Page, 1);
    EXPECT_TRUE(Shown(Book::kPreviousButton));
    EXPECT_FALSE(Shown(Book::kOpeningGroup[0]));
    EXPECT_TRUE(Shown(Book::kTitleText));
    EXPECT_EQ(TextOf(Book::kTitleText), u"Harbour");
    EXPECT_TRUE(Shown(0x39CCAAC6u)) << "the first board's picture";
    EXPECT_FALSE(Shown(0x5699BB37u));
    // The tint belongs to the page's board, so it is checked after the turn to page 1 and not on
    // the opening page.
    EXPECT_EQ(Object(Book::kTintedBackground[1])->GetColor(), FEColor(0x50345D56u));

    // Backing out of page 1 with the previous button focused moves the focus to the back button.
    Running(Book::kPackage)->SetCurrentButton(Object(Book::kPreviousButton), true, true, nullptr);
    Send(book, Book::kMsgPreviousPage);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_PageBack));
    ASSERT_NE(Running(Book::kPackage)->GetCurrentButton(), nullptr);
    EXPECT_EQ(Running(Book::kPackage)->GetCurrentButton()->NameHash, Book::kInitialButton);

    // The argument is a relative step, not a page number. From page 0 a step of 7 lands on page 7,
    // the title page of the second board, where the first board's picture has to be gone.
    EXPECT_TRUE(book->SwitchPage(7));
    EXPECT_EQ(TextOf(Book::kTitleText), u"Old Quarter");
    EXPECT_TRUE(Shown(0x5699BB37u));
    EXPECT_FALSE(Shown(0x39CCAAC6u));

    // From page 7 a step of kLastPage - 7 lands exactly on the last page.
    EXPECT_TRUE(book->SwitchPage(Book::kLastPage - 7));
    EXPECT_FALSE(Shown(Book::kNextButton));
    EXPECT_EQ(TextOf(Book::kBoardNameTexts[0]), u"Paper Town");
    // A page has six stamp places, but the last page of a board has four properties left for them,
    // so places 5 and 6 stay hidden.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(Shown(Stamp(Book::PALE_STAMP_GROUP_FMT, n)), n <= 4) << "properties 24 to 27 only: " << n;
    }
    // The refusal sound was already recorded at the front of the book. Without this reset the
    // check below would pass on that earlier one.
    gSoundRecording.Reset();
    Send(book, Book::kMsgNextPage);
    EXPECT_EQ(book->m_Page, Book::kLastPage);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));
    // A step past the end is refused with false, and the page stays as it is.
    EXPECT_FALSE(book->SwitchPage(1));

    // The board choice was not on the stack before, so finding it there shows that Back opens it
    // and does not merely close the book. The change needs two steps to go through.
    Send(book, Book::kMsgBack);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), kBoardChoicePackage);
}

TEST_F(Passport, ACollectedStampAddsTheHeavyStampNearItsPaleOne) {
    RandomNumberManager random;
    // The fixed seed makes the draws repeat from run to run, which the checks for a non-zero
    // offset and a non-zero turn rely on.
    random.m_CriticalRand.SetSeed(12345);
    // Property 3 belongs in place 4 of page 2, because places count from 1. Property 4 is held
    // under another theme, so place 5 must stay without a heavy stamp on this board's page.
    mProfile.stamps = {{3, cVantorProfile::LoadData::THEME_TELLUS}, {4, cVantorProfile::LoadData::THEME_CLASSIC}};
    Book* book = OpenBook();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->SwitchPage(2));  // the first board's properties 0 to 5

    for (int n = 1; n <= 6; ++n) {
        EXPECT_NE(Object(Stamp(Book::HEAVY_STAMP_GROUP_FMT, n)), nullptr) << "copied from the first: " << n;
        EXPECT_TRUE(Shown(Stamp(Book::PALE_STAMP_GROUP_FMT, n))) << n;
        EXPECT_EQ(Shown(Stamp(Book::HEAVY_STAMP_GROUP_FMT, n)), n == 4) << n;
    }
    EXPECT_EQ(TextOf(Stamp(Book::PALE_STAMP_TEXT_FMT, 1)), u"First");
    // The zone is an invisible guide: it gives the pale stamp its exact position and limits how
    // far the heavy one may stray.
    const FEObject* zone = Object(Stamp(Book::ZONE_FMT, 4));
    const FEObject* pale = Object(Stamp(Book::PALE_STAMP_GROUP_FMT, 4));
    const FEObject* heavy = Object(Stamp(Book::HEAVY_STAMP_GROUP_FMT, 4));
    ASSERT_TRUE(zone && pale && heavy);
    EXPECT_FALSE(Shown(zone->NameHash));
    EXPECT_EQ(pale->GetPosition().x, zone->GetPosition().x);
    EXPECT_EQ(pale->GetPosition().y, zone->GetPosition().y);
    const float dx = heavy->GetPosition().x - zone->GetPosition().x;
    const float dy = heavy->GetPosition().y - zone->GetPosition().y;
    EXPECT_NE(dx, 0.0f);
    // Half the zone's size is the limit in either direction, so the heavy stamp's position stays
    // within the zone around the pale stamp.
    EXPECT_LE(std::fabs(dx), zone->GetSize().x * 0.5f);
    EXPECT_LE(std::fabs(dy), zone->GetSize().y * 0.5f);
    // For a turn about z the quaternion's z is the sine of half the angle, hence twice the
    // arcsine. A turn of 0.1 radians gives z = sin(0.05), about 0.04998. The small extra in the
    // limit below allows for rounding on the way back.
    const float turn = 2.0f * std::asin(heavy->GetRotation().z);
    EXPECT_NE(turn, 0.0f);
    EXPECT_LE(std::fabs(turn), 0.1f + 1e-5f);
    // Kept as a copy, because the object behind the pointer may be moved by the page turns that
    // follow.
    const FEVector3 placed = heavy->GetPosition();

    // Turning away and back keeps the stamp where it was; properties 19 and 20 read each other's keys.
    ASSERT_TRUE(book->SwitchPage(3));
    // Page 5 starts at property 18, three pages of six after property 0. Places 1 to 4 are
    // properties 18 to 21, with the texts of the middle two exchanged.
    EXPECT_EQ(TextOf(Stamp(Book::PALE_STAMP_TEXT_FMT, 1)), u"Eighteen");
    EXPECT_EQ(TextOf(Stamp(Book::PALE_STAMP_TEXT_FMT, 2)), u"Twenty");
    EXPECT_EQ(TextOf(Stamp(Book::PALE_STAMP_TEXT_FMT, 3)), u"Nineteen");
    EXPECT_EQ(TextOf(Stamp(Book::PALE_STAMP_TEXT_FMT, 4)), u"Twenty-one");
    ASSERT_TRUE(book->SwitchPage(-3));
    // The pointer from before the turns is read again here. The position must match exactly, since
    // a new random draw on the way back would move the stamp.
    EXPECT_EQ(heavy->GetPosition().x, placed.x);
    EXPECT_EQ(heavy->GetPosition().y, placed.y);
}

// The three numbers are set before the book opens, because the texts are read back right after the
// opening, without a step in between.
TEST_F(Passport, TheOpeningPageCountsTheStampsAndACountBeyondTheBookShowsAsFull) {
    struct Case {
        std::int32_t level, stamps, needed;
        std::u16string levelText, heldText, neededText;
    };
    // In the last row 300 stamps are shown as 252, and the needed count of -48, which is 252 -
    // 300, is shown as 0. The level is shown unchanged in all three rows.
    for (const Case& c : {Case{0, 0, 6, u"0", u"0", u"6"}, Case{3, 60, 24, u"3", u"60", u"24"},
                          Case{7, 300, -48, u"7", u"252", u"0"}}) {
        mProfile.level = c.level;
        mProfile.needed = c.needed;
        Meta().mNumStamps = c.stamps;
        Book* book = OpenBook();
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(TextOf(Book::kLevelText), c.levelText) << c.stamps;
        EXPECT_EQ(TextOf(Book::kHeldText), c.heldText) << c.stamps;
        EXPECT_EQ(TextOf(Book::kNeededText), c.neededText) << c.stamps;
        // The book must be gone before the next round, so that the next opening builds its texts
        // from the new numbers. The step lets the pop take effect.
        VantorFEng::PopPackage(Book::kPackage);
        Step();
    }
}

}  // namespace passport_test
