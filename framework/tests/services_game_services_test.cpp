/*
 * Checks the order in which the game's services are created, closed and reopened, and how archive
 * mounts and their failures are counted. Hooks installed for each ExternalService value append a
 * line to gServicesOrder with the service number, the allocation name and the framework singletons
 * that exist at that moment. The physics fake writes to the same list, so one comparison covers
 * the sequence and the dependencies. The fixture resets the services and installs the hooks before
 * each test, then resets and removes them afterwards.
 */
#include "framework/services/game_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/chapters/agent_manager.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/events/event_manager.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/loop/main_loop.h"
#include "framework/random/random_number.h"
#include "framework/services/archive_services.h"
#include "framework/services/physics_services.h"
#include "framework/services/service_hooks.h"
#include "platform/os/os_report.h"

namespace {

using KRELL::ExternalService;

// Global because the hooks are plain functions that get no pointer to a test object. SetUp empties
// it before each test.
std::vector<std::string> gServicesOrder;

// An archive device whose table holds a given number of archives.
class FakeArchives final : public iArchiveServices {
public:
    explicit FakeArchives(int capacity) : mCapacity(capacity) {}
    bool UsingBigVfs() const override { return true; }
    int AddBigFile(const char* name, bool flag) override {
        EXPECT_FALSE(flag);
        mounts.emplace_back(name);
        // The name is recorded before the capacity is checked, so refused mounts show up in the
        // list too. The result is a zero-based index: with a capacity of 8 the eighth file gets 7
        // and the ninth gets -1.
        return static_cast<int>(mounts.size()) <= mCapacity ? static_cast<int>(mounts.size()) - 1 : -1;
    }
    std::vector<std::string> mounts;

private:
    int mCapacity;
};

class FakePhysics final : public iPhysicsServices {
public:
    void ZTPhysicsManager_Open(float value) override {
        opened = value;
        // Notes whether framework services were already there when physics opened. The member
        // starts as true, so a test that expects false also fails if this method is never called.
        servicesExistedAtOpen = MessageDataManager::GetInstance() != nullptr;
        gServicesOrder.push_back("Physics");
    }
    void PhysicsHelperInitialise() override {}
    void PhysicsHelperDeInitialise() override {}
    float opened = 0.0f;
    bool servicesExistedAtOpen = true;
};

// Every hook records its service, the allocation name, and which framework services exist already.
std::string ServicesTestState() {
    // Builds five characters, one per singleton in a fixed order, with a dash for one that doesn't
    // exist: "-----" before any of them is created, "MERCG" once all five are.
    std::string s;
    s += MessageDataManager::GetInstance() != nullptr ? "M" : "-";
    s += EventManager::GetInstance() != nullptr ? "E" : "-";
    s += RandomNumberManager::GetInstance() != nullptr ? "R" : "-";
    s += ChapterManager::GetInstance() != nullptr ? "C" : "-";
    s += GameFlowStateController::GetInstance() != nullptr ? "G" : "-";
    return s;
}

// The service is a template argument because the hook receives just a name; each instantiation
// therefore knows its own number. A null name is logged as a dash, and returning true reports that
// the service opened.
template <ExternalService S>
bool ServicesTestOpen(const char* name) {
    gServicesOrder.push_back(std::to_string(static_cast<int>(S)) + ":" + (name != nullptr ? name : "-") + ":" +
                             ServicesTestState());
    return true;
}

template <ExternalService S>
void ServicesTestClose() {
    gServicesOrder.push_back("close" + std::to_string(static_cast<int>(S)));
}

// The fold over the comma operator makes one InstallServiceHook call for each index, in rising
// order. The indices have to be compile-time constants because each selects its own pair of hook
// functions.
template <int... I>
void ServicesTestInstallAll(std::integer_sequence<int, I...>) {
    (KRELL::InstallServiceHook(static_cast<ExternalService>(I), {&ServicesTestOpen<static_cast<ExternalService>(I)>,
                                                                 &ServicesTestClose<static_cast<ExternalService>(I)>}),
     ...);
}

class GameServicesTest : public testing::Test {
protected:
    void SetUp() override {
        KRELL::GameServices_ResetForTests();  // services a main-loop test created
        gServicesOrder.clear();
        ZTS::MainLoop::Logic::Open();
        ServicesTestInstallAll(std::make_integer_sequence<int, static_cast<int>(ExternalService::Count)>());
    }
    void TearDown() override {
        KRELL::GameServices_ResetForTests();
        // Replaces each hook with an empty one, so that services created by later tests don't
        // write into this log. The services are reset first, while the hooks are still in place.
        for (int i = 0; i < static_cast<int>(ExternalService::Count); ++i) {
            KRELL::InstallServiceHook(static_cast<ExternalService>(i), {});
        }
        GameState::ResetPauseFlags();
    }
    // Must be declared before physicsSlot: the slot takes its address, and members are destroyed
    // in reverse order, so the slot ends while the fake still exists.
    FakePhysics physics;
    ScopedService<iPhysicsServices> physicsSlot{&physics};
};

// Gives the same text as ServicesTestOpen, so the two formats have to change together. Service 3
// with no name and all singletons present is "3:-:MERCG".
std::string Row(ExternalService s, const char* name, const char* state) {
    return std::to_string(static_cast<int>(s)) + ":" + name + ":" + state;
}

TEST_F(GameServicesTest, CreatesEveryServiceOnceInOrder) {
    FakeArchives archives(9);
    ScopedService<iArchiveServices> slot(&archives);
    KRELL::GameServices_Create();
    KRELL::GameServices_Create();  // does nothing
    ASSERT_TRUE(KRELL::GameServices_Created());
    EXPECT_EQ(physics.opened, 1500.0f);
    EXPECT_FALSE(physics.servicesExistedAtOpen);
    // The state column fixes when the five framework singletons appear: the rows up to
    // PresentationTaskHandler see none of them, and those from ScreenFlowController on see all
    // five. The list also shows that the second Create call opened nothing again.
    const std::vector<std::string> expected{
        "Physics",
        Row(ExternalService::QRTDataManager, "GameServices::QRTDataManager", "-----"),
        Row(ExternalService::ResourceHandlers, "PAV::ResourceHandlers::Vorble::Initialise", "-----"),
        Row(ExternalService::PresentationSTLAllocator, "PAV::GameServicesCreate::PresentationSTLAllocatorModule",
            "-----"),
        Row(ExternalService::FontDataManager, "-", "-----"),
        Row(ExternalService::FMVDataManager, "PAV::GameServicesCreate::FMVDataManager", "-----"),
        Row(ExternalService::StringTableDataManager, "PAV::GameServicesCreate::StringTableDataManager", "-----"),
        Row(ExternalService::PopupManager, "-", "-----"),
        Row(ExternalService::UIComponentsManager, "PAV::GameServicesCreate::UIComponentManager", "-----"),
        Row(ExternalService::PresentationTaskHandler, "PAV::GameServicesCreate::PresentationTaskHandler", "-----"),
        Row(ExternalService::ScreenFlowController, "PAV::GameServicesCreate::ScreenFlowController", "MERCG"),
        Row(ExternalService::PresentationManager, "PAV::GameServicesCreate::PresentationManager", "MERCG"),
        Row(ExternalService::StorageSystem, "PAV::NStorage::System", "MERCG"),
        Row(ExternalService::CameraManager, "PAV::GameServicesCreate::CameraManager", "MERCG"),
    };
    EXPECT_EQ(gServicesOrder, expected);
    EXPECT_EQ(archives.mounts, (std::vector<std::string>{"data.big", "data2.big", "data3.big", "data4.big", "data5.big",
                                                         "music.big", "movies.big", "movies2.big", "movies3.big"}));
    // movies3.big is the ninth mount, so its zero-based index is 8.
    EXPECT_EQ(KRELL::GetMoviesBIGFile(2), 8);
    EXPECT_EQ(KRELL::GetFailedArchiveMounts(), 0);
    EXPECT_EQ(GameFlowStateController::GetInstance()->GetState(), GAMESTATE_IDLE);
    // The constant doesn't fit a signed 32-bit integer; the cast gives the negative value with the
    // same bits, -17891602, which is how the seed is compared.
    EXPECT_EQ(RandomNumberManager::GetInstance()->m_CriticalRand.GetSeed(), static_cast<std::int32_t>(0xFEEEFEEEu));
}

TEST_F(GameServicesTest, AMountThatFailsIsReported) {
    FakeArchives archives(8);  // a table one short of the mount list
    ScopedService<iArchiveServices> slot(&archives);
    Host::ReportCapture capture;
    KRELL::GameServices_Create();
    // A refused mount doesn't shorten the list: all nine files are still offered. movies2.big
    // takes the last free place, index 7, and movies3.big gets -1.
    EXPECT_EQ(archives.mounts.size(), 9u);
    EXPECT_EQ(KRELL::GetMoviesBIGFile(1), 7);
    EXPECT_EQ(KRELL::GetMoviesBIGFile(2), -1);
    EXPECT_EQ(KRELL::GetFailedArchiveMounts(), 1);
    EXPECT_NE(capture.Text().find("\"movies3.big\" could not be mounted"), std::string::npos) << capture.Text();
}

TEST_F(GameServicesTest, LevelServicesCloseAndReopenInTheirOwnOrders) {
    KRELL::GameServices_Create();
    // Drops the entries made by Create, so that the list below holds just the level services.
    gServicesOrder.clear();
    KRELL::GameServices_Open();
    ASSERT_NE(AgentManager::GetInstance(), nullptr);
    ASSERT_NE(EnvironmentManager::GetInstance(), nullptr);
    PAVLevelServicesClose();
    EXPECT_EQ(AgentManager::GetInstance(), nullptr);
    EXPECT_EQ(EnvironmentManager::GetInstance(), nullptr);
    PAVLevelServicesOpen();
    // Closing isn't the mirror of opening: FadableGeometryManager closes before GameCamera, and
    // CameraManagerClean has no close entry. The reopening repeats the first three rows exactly.
    const std::vector<std::string> expected{
        Row(ExternalService::FadableGeometryManager, "PAV::GameServicesCreate::FadableGeometryManager", "MERCG"),
        Row(ExternalService::CameraManagerClean, "-", "MERCG"),
        Row(ExternalService::GameCamera, "PAV::GameServicesCreate::CorvelGameCamera", "MERCG"),
        "close" + std::to_string(static_cast<int>(ExternalService::FadableGeometryManager)),
        "close" + std::to_string(static_cast<int>(ExternalService::GameCamera)),
        Row(ExternalService::FadableGeometryManager, "PAV::GameServicesCreate::FadableGeometryManager", "MERCG"),
        Row(ExternalService::CameraManagerClean, "-", "MERCG"),
        Row(ExternalService::GameCamera, "PAV::GameServicesCreate::CorvelGameCamera", "MERCG"),
    };
    EXPECT_EQ(gServicesOrder, expected);
    // If closing left the first agent manager's link behind, the reopened one would make this 2.
    EXPECT_EQ(ZTS::GetMsgLinkCount(EventManager::ms_Process.pEventId), 1u);  // one agent manager
}

// No archive service is installed here. A file that was not mounted has index -1, but it doesn't
// count as a failed mount.
TEST_F(GameServicesTest, WithoutArchivedDataNothingIsMounted) {
    KRELL::GameServices_Create();
    EXPECT_EQ(KRELL::GetDataBIGFile(0), -1);
    EXPECT_EQ(KRELL::GetFailedArchiveMounts(), 0);
}

}  // namespace
