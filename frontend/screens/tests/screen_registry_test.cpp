/*
 * Checks the table that leads from a package's file name to the screen object built for it. Names
 * are hashed, the hash finds a row of ScreenFactoryData, and ScreenFactory builds the screen from
 * that row. One test fits a creator for the mini-game rows, and another replaces a row's
 * constructor to log when its screens are made and deleted. Both change global state that outlives
 * a test, so both put it back before the next test runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/minigame_fe_screen.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/tests/screen_fixture.h"

namespace {

using namespace ScreenTest;

TEST(ScreenRegistry, HoldsSixtyFiveRowsInOrderFoundInAnyCase) {
    // A sample of rows pins the order, since a row inserted or moved in the table would shift the
    // names behind it.
    const std::vector<std::pair<std::size_t, const char*>> rows = {{0, "PlayersNames.fng"},
                                                                   {12, "LanguageSelect.fng"},
                                                                   {16, "DoctorsFee_KPW_169.fng"},
                                                                   {25, "game_select_KPW.fng"},
                                                                   {36, "WrapperScalableDialog.fng"},
                                                                   {40, "TutorialSmallScalableDialog.fng"},
                                                                   {57, "Transition.fng"},
                                                                   {61, "Loading.fng"},
                                                                   {64, "Credits.fng"}};
    for (const auto& [row, name] : rows) {
        EXPECT_STREQ(ScreenFactoryData[row].FEngPackageFilename, name) << row;
    }
    // Comparing addresses rather than names catches two rows with the same hash: the lookup can
    // return just one of them, so the other row would fail here.
    for (std::size_t row = 0; row < kScreenFactoryEntries; ++row) {
        const char* name = ScreenFactoryData[row].FEngPackageFilename;
        ASSERT_NE(name, nullptr) << row;
        EXPECT_EQ(FindScreenCreateData(FEPackageNameHash(name)), &ScreenFactoryData[row]) << name;  // no duplicates
    }
    // Both spellings lead to row 49, so the hash must ignore case.
    EXPECT_EQ(FindScreenCreateData(FEPackageNameHash("OPTIONS.FNG")), &ScreenFactoryData[49]);
    EXPECT_EQ(FindScreenCreateData(FEPackageNameHash("options.fng")), &ScreenFactoryData[49]);
    EXPECT_EQ(FindScreenCreateData(FEPackageNameHash("Nowhere.fng")), nullptr);
    EXPECT_EQ(ScreenFactory(FEPackageNameHash("Nowhere.fng"), nullptr, 0), nullptr);
}

// Adds nothing but a type of its own, by which a dynamic_cast can tell that the fitted creator
// built the screen.
class Marked : public cFeMenuScreen {
public:
    explicit Marked(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
};

using ScreenRegistryHeap = FEHeapTest;

// With no creator fitted these rows fall back to a plain cFeMenuScreen. The typeid comparison
// demands exactly that class, where a cast to the base would accept a derived one too. The caller
// owns what ScreenFactory returns, hence the deletes.
TEST_F(ScreenRegistryHeap, MiniGameRowsUseTheMiniGamesCreatorOnceItIsThere) {
    for (const char* name : {"GoToJail.fng", "gotohospital.fng", "GetOutOfJail.fng", "DoctorsFee_KPW_169.fng"}) {
        cFeMenuScreen* screen = ScreenFactory(FEPackageNameHash(name), nullptr, 0);
        ASSERT_NE(screen, nullptr) << name;
        EXPECT_EQ(typeid(*screen), typeid(cFeMenuScreen)) << name;
        delete screen;
    }
    gpCreateMiniGameFEngScreen = [](const ScreenConstructorData& data) -> cFeMenuScreen* { return new Marked(data); };
    cFeMenuScreen* screen = ScreenFactory(FEPackageNameHash("GoToJail.fng"), nullptr, 7);
    // Reset before the first ASSERT, which would leave the test on failure and let the creator
    // reach later tests.
    gpCreateMiniGameFEngScreen = nullptr;
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(dynamic_cast<Marked*>(screen), nullptr);
    EXPECT_STREQ(screen->PackageFilename, "GoToJail.fng");
    // The factory's third argument comes through to the screen as Arg.
    EXPECT_EQ(screen->ConstructData.Arg, 7u);
    delete screen;
}

// Birth and death of the screens of one row, in order.
std::vector<std::string> gLife;

// Numbers its instances from 1 and logs their making and deletion in gLife, so a test can compare
// the whole sequence.
class Mortal : public cFeMenuScreen {
public:
    explicit Mortal(const ScreenConstructorData& data) : cFeMenuScreen(data), mId(++sCount) {
        gLife.push_back("made " + std::to_string(mId));
    }
    ~Mortal() override { gLife.push_back("deleted " + std::to_string(mId)); }
    static inline int sCount = 0;

private:
    int mId;
};

class RegistryLifeTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Row 1 belongs to RollDice.fng. The row is saved whole, but only its constructor is
        // replaced, so the lookup by name still finds it.
        saved = ScreenFactoryData[1];
        ScreenFactoryData[1].ConstructorFunction = [](const ScreenConstructorData& data) -> cFeMenuScreen* {
            return new Mortal(data);
        };
        gLife.clear();
        // The counter is static, so without this the numbers in the expected log would depend on
        // earlier tests.
        Mortal::sCount = 0;
    }
    void TearDown() override {
        ScreenFactoryData[1] = saved;
        ScreenFixture::TearDown();
    }
    ScreenFactoryDatum saved;
};

TEST_F(RegistryLifeTest, APackagePushedAgainGetsANewScreenAfterTheOldOneIsDeleted) {
    Serve("RollDice.fng", {Picture("Dice")});
    Serve("Unlisted.fng", {Picture("Plain")});
    ASSERT_NE(Show("rolldice.fng"), nullptr);
    cFeMenuScreen* first = ScreenOf("RollDice.fng");
    ASSERT_NE(first, nullptr);
    // The pop is only queued here; the Step that follows carries it out.
    gFEngManager.mpFEngine->QueuePackagePop(Running("RollDice.fng"));
    Step();
    EXPECT_EQ(Running("RollDice.fng"), nullptr);
    ASSERT_NE(Show("RollDice.fng"), nullptr);
    // "deleted 1" must stand between the two makings: the old screen goes with its package and is
    // not kept for the next push.
    EXPECT_EQ(gLife, (std::vector<std::string>{"made 1", "deleted 1", "made 2"}));

    ASSERT_NE(Show("Unlisted.fng"), nullptr);  // runs on its own scripts
    EXPECT_EQ(ScreenOf("Unlisted.fng"), nullptr);
}

}  // namespace
