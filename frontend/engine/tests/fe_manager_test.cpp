/*
 * Drives the front end module from an arriving asset to a screen that hears the engine, after
 * smaller tests of asset lookup, base names and time conversion. Packages are built in memory,
 * handed over with handler.Init and then started with Show, while recording screens append what
 * they are told to gHeard. The fixture works on state that outlives a test: the screen table, the
 * asset manager singleton, the simulation rate and the paused tick message. SetUp fills or saves
 * these and TearDown clears or restores them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory/local_heap.h"
#include "framework/clocks/dispatcher.h"
#include "framework/loop/loop_messages.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_asset_manager.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/engine/tests/fe_engine_fixture.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "frontend/screens/screen_registry.h"
#include "platform/os/os_report.h"

namespace {

// What the screens of the test packages were told, in order.
std::vector<std::pair<std::string, std::uint32_t>> gHeard;

class RecordingScreen : public cFeMenuScreen {
public:
    explicit RecordingScreen(const char* name) : mName(name) {}
    // Destruction is logged as message 0, so a test can see when the screen went away relative to
    // its messages.
    ~RecordingScreen() override { gHeard.emplace_back(mName, 0); }
    void NotificationMessage(std::uint32_t msg, FEObject*, std::uint32_t param1, FEPackage*) override {
        // The elapsed units are added to the update message, so one number records both. An update
        // of 60 units is logged as kMsgUpdate + 60, and LastUpdate subtracts the base again.
        gHeard.emplace_back(mName, msg == kMsgUpdate ? kMsgUpdate + param1 : msg);
    }
    std::string mName;
};

cFeMenuScreen* MakeScreen(const ScreenConstructorData& data) {
    return new RecordingScreen(data.PackageFilename);
}

// A one-object package whose own name is its file name, as the game's packages are named.
std::vector<std::uint8_t> Package(const std::string& name) {
    std::string hex;
    // Builds a field of 16 bytes, padded with zeros: "Menu.fng" takes 8 and leaves 8. A name must
    // stay under 16 characters to keep a terminating zero.
    for (std::size_t i = 0; i < 16; ++i) {
        char byte[3];
        // The cast to unsigned char stops a byte from 0x80 up being sign-extended into more than
        // two digits, for which the buffer has no room.
        std::snprintf(byte, sizeof(byte), "%02X", i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
        hex += byte;
    }
    std::string text = FEPackageText("X", FEObjectText(1, 1, 0x10, 0));
    // The length, the padded bytes and the string all describe the same name and are replaced
    // together. The searched text must match what FEPackageText writes character for character.
    text = FEReplace(text, "u32 8 u32 0 bytes \"5800000000000000\" str \"X.fng\"",
                     "u32 16 u32 0 bytes \"" + hex + "\" str \"" + name + "\"");
    return FEWrite(text);
}

cVoskFileIdentifier Id(const char* path) {
    cVoskFileIdentifier id;
    id.mpFileName = path;
    return id;
}

TEST(FEAssetManager, FindsPackagesByFileNameAlone) {
    cFEngAssetManager assets;
    ASSERT_EQ(assets.PreInit(nullptr), eCALL_SUCCESS);
    const char a[] = "a";
    const char b[] = "b";
    const char c[] = "c";
    const cVoskFileIdentifier first = Id("data\\ui\\Menu.fng");
    const cVoskFileIdentifier second = Id("other/MENU.pkg");
    EXPECT_EQ(assets.RegisterPackage(a, 1, &first), 1);
    EXPECT_EQ(assets.RegisterPackage(a, 1, &second), 0);  // the same memory again
    EXPECT_EQ(assets.RegisterPackage(b, 2, &second), 1);
    // Directory, extension and case are ignored, so both files are known as "menu". The one
    // registered first is found, and the second only once that one is gone.
    EXPECT_EQ(assets.FindPackage("menu"), a);
    EXPECT_EQ(assets.FindPackage("x/y\\Menu.fng"), a);
    EXPECT_EQ(assets.FindPackage("Nothing"), nullptr);

    // Only the first 57 characters of a name count.
    const std::string longName = std::string(57, 'L') + "tail.fng";
    const cVoskFileIdentifier third = Id(longName.c_str());
    EXPECT_EQ(assets.RegisterPackage(c, 3, &third), 1);
    std::uint32_t size = 0;
    // The two names differ only after the 57th character, so they count as the same name.
    EXPECT_EQ(assets.FindPackage((std::string(57, 'L') + "other").c_str(), &size), c);
    EXPECT_EQ(size, 3u);

    assets.UnRegisterPackage(&first, a, 1);
    assets.UnRegisterPackage(&first, a, 1);  // never registered now: nothing happens
    EXPECT_EQ(assets.FindPackage("Menu"), b);
    EXPECT_EQ(assets.Count(), 2u);
}

TEST(FEPackageManager, BaseNamesAreCutAtTheLastBackslash) {
    EXPECT_STREQ(cFEPackageManager::GetBasePkgName("ui\\menus\\Main.fng"), "Main.fng");
    EXPECT_STREQ(cFEPackageManager::GetBasePkgName("Main.fng"), "Main.fng");
    // A backslash in first place is not treated as a cut, and the name comes back whole.
    EXPECT_STREQ(cFEPackageManager::GetBasePkgName("\\Main.fng"), "\\Main.fng");
}

TEST(FEManagerTime, FiftyMillisecondsAreSixtyUnits) {
    // Three ticks make a millisecond and a millisecond is 1.2 units: 150 ticks are 50 ms, or 60
    // units. Two ticks round down to 0 ms and so give nothing.
    EXPECT_EQ(cFEngManager::TicksToUnits(150), 60);
    EXPECT_EQ(cFEngManager::TicksToUnits(2), 0);  // under a millisecond
    EXPECT_EQ(cFEngManager::TicksToUnits(3000), 1200);
    EXPECT_EQ(cFEngManager::TicksToUnits(-150), -60);
}

// The module over its own engine, with package assets arriving through the asset handler.
class FEManagerTest : public FEHeapTest {
protected:
    void SetUp() override {
        FEHeapTest::SetUp();
        gHeard.clear();
        ScreenFactoryData[0] = {"Menu.fng", &MakeScreen};
        // With a null constructor the package is listed but gets no screen.
        ScreenFactoryData[1] = {"Quiet.fng", nullptr};
        savedRate = KRELL::Clocks::Dispatcher::GetSimRate();
        // The message may already be registered in this process. The flag makes TearDown remove it
        // only if this fixture added it.
        if (ZTS::iMsgPausedTick.IsNull()) {
            ASSERT_TRUE(ZTS::CEventHandler::RegisterMsg(ZTS::iMsgPausedTick, "iMsgPausedTick", "ZtUInt32"));
            registered = true;
        }
        ASSERT_EQ(cFEngAssetManager::mSingleton.PreInit(nullptr), eCALL_SUCCESS);
        ASSERT_EQ(manager.PreInit(&heap), eCALL_SUCCESS);
        ASSERT_EQ(manager.Init(), eCALL_SUCCESS);
        ASSERT_TRUE(manager.mbSetupComplete);
        menu = Package("Menu.fng");
        quiet = Package("Quiet.fng");
    }
    void TearDown() override {
        // Deinit and DeInit are two different methods whose names differ only in case, and both
        // are called.
        manager.Deinit();
        (void)manager.DeInit();
        cFEngAssetManager::mSingleton.PreInit(nullptr);
        ScreenFactoryData[0] = {};
        ScreenFactoryData[1] = {};
        KRELL::Clocks::Dispatcher::SetSimRate(savedRate);
        if (registered) {
            ZTS::CEventHandler::UnRegisterMsg(ZTS::iMsgPausedTick);
        }
        FEHeapTest::TearDown();
    }
    FEPackage* Show(const char* name) {
        FEPackage* p = manager.mpFEngine->PushPackage(name, 1, 1, false, nullptr, nullptr);
        // Updates with zero time let the engine bring the package up without advancing its clock.
        // The limit of eight stops a package that never starts from hanging the test; if the push
        // gave no pointer either, the result is then null.
        for (int i = 0; i < 8 && manager.mpFEngine->FindRunningPackage(name) == nullptr; ++i) {
            manager.mpFEngine->Update(0, 0);
        }
        return p != nullptr ? p : manager.mpFEngine->FindRunningPackage(name);
    }
    void PausedTick() {
        // The message carries no data, so the length of the step has to come from the simulation
        // rate.
        ZTS::CMsg msg{ZTS::iMsgPausedTick.pEventId, nullptr};
        manager.HandleEvents(msg);
    }
    [[nodiscard]] std::uint32_t LastUpdate() const {
        // Searches from the newest entry back. A result of 0 means either that no update was heard
        // or that the last one had no elapsed time.
        for (auto it = gHeard.rbegin(); it != gHeard.rend(); ++it) {
            if (it->second >= cFeMenuScreen::kMsgUpdate) {
                return it->second - cFeMenuScreen::kMsgUpdate;
            }
        }
        return 0;
    }

    cFEngManager manager;
    cFEngAssetHandler handler;
    // The asset manager returns the same pointer it was given, so these buffers must not be
    // resized or freed while registered.
    std::vector<std::uint8_t> menu;
    std::vector<std::uint8_t> quiet;
    cVoskFileIdentifier menuId = Id("ui\\frontend\\Menu.fng");
    cVoskFileIdentifier quietId = Id("ui/Quiet.fng");
    float savedRate = 0.0f;
    bool registered = false;
};

TEST_F(FEManagerTest, ArrivingPackagesGetScreensThatHearTheEngine) {
    manager.SimUpdate(cTime(150));
    EXPECT_TRUE(gHeard.empty());

    ASSERT_TRUE(handler.Init(menu.data(), static_cast<std::uint32_t>(menu.size()), &menuId));
    ASSERT_NE(cFEPackageManager::mInstance->FindFEPackageData("Menu.fng"), nullptr);
    FEPackage* package = Show("Menu.fng");
    ASSERT_NE(package, nullptr);
    ASSERT_FALSE(gHeard.empty());
    EXPECT_EQ(gHeard.front(), (std::pair<std::string, std::uint32_t>{"Menu.fng", cFeMenuScreen::kMsgInitialize}));
    EXPECT_NE(cFEPackageManager::mInstance->mpCurrentScreen, nullptr);
    EXPECT_EQ(manager.mpFEInterface->GetRenderInfo(package)->pScreen, cFEPackageManager::mInstance->mpCurrentScreen);

    // Setting the previous time by hand fixes the step at 1150 - 1000 = 150 ticks, which is 60
    // units.
    manager.mPrevTime = cTime(1000);
    manager.SimUpdate(cTime(1150));
    EXPECT_EQ(LastUpdate(), 60u);

    // The asset leaving takes the package and its screen with it.
    ASSERT_TRUE(handler.DeInit(menu.data(), static_cast<std::uint32_t>(menu.size()), &menuId));
    EXPECT_EQ(manager.mpFEngine->FindRunningPackage("Menu.fng"), nullptr);
    EXPECT_EQ(cFEPackageManager::mInstance->FindFEPackageData("Menu.fng"), nullptr);
    EXPECT_EQ(cFEngAssetManager::mSingleton.FindPackage("Menu"), nullptr);
    ASSERT_GE(gHeard.size(), 2u);
    EXPECT_EQ(gHeard.back(), (std::pair<std::string, std::uint32_t>{"Menu.fng", 0}));  // destroyed
    EXPECT_EQ(cFEPackageManager::mInstance->mpCurrentScreen, nullptr);
}

TEST_F(FEManagerTest, PackagesWithoutAScreenRunWithoutOne) {
    ASSERT_TRUE(handler.Init(quiet.data(), static_cast<std::uint32_t>(quiet.size()), &quietId));
    ASSERT_NE(Show("Quiet.fng"), nullptr);
    EXPECT_EQ(cFEPackageManager::mInstance->mpCurrentScreen, nullptr);
    EXPECT_TRUE(gHeard.empty());
}

TEST_F(FEManagerTest, TheEngineAllocatesFromTheModulesOwnHeap) {
    auto* own = dynamic_cast<KRELL::LocalAllocator*>(manager.mpAllocator);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->GetName(), "cFEngManager__Static__MISC");  // the heap keeps a name safe for its command line
    ASSERT_TRUE(handler.Init(quiet.data(), static_cast<std::uint32_t>(quiet.size()), &quietId));
    FEPackage* package = Show("Quiet.fng");
    ASSERT_NE(package, nullptr);
    // Checked from both sides: the package lies inside the module's own heap, and the allocator
    // passed to PreInit holds nothing.
    EXPECT_TRUE(own->IsPartOfCore(package));
    EXPECT_TRUE(heap.live.empty());  // nothing from the allocator the module was handed
}

TEST_F(FEManagerTest, PausedTicksAdvanceUnlessTheSystemMenuPaused) {
    // A twentieth of a second is 50 ms, so one step is 60 units. TearDown puts the saved rate
    // back.
    KRELL::Clocks::Dispatcher::SetSimRate(1.0f / 20.0f);
    EXPECT_EQ(cFEngManager::SimStepUnits(), 60);
    ASSERT_TRUE(handler.Init(menu.data(), static_cast<std::uint32_t>(menu.size()), &menuId));
    ASSERT_NE(Show("Menu.fng"), nullptr);

    PausedTick();
    EXPECT_EQ(LastUpdate(), 60u);
    const std::size_t heard = gHeard.size();
    manager.mbPausedForSystemInterrupt = true;
    PausedTick();
    // The count must not change at all: with the flag set, the tick isn't passed on even as an
    // update of zero length.
    EXPECT_EQ(gHeard.size(), heard);
    ASSERT_TRUE(handler.DeInit(menu.data(), static_cast<std::uint32_t>(menu.size()), &menuId));
}

}  // namespace
