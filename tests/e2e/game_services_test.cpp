// The game services through the real program's start-up: created and opened in order by the loop's
// opening, and the game flow turning the loop's steps into game events.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>
#include <vector>

#include "framework/chapters/agent_manager.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/commands/command_parser.h"
#include "framework/events/event_manager.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/modules/module_manager.h"
#include "framework/random/random_number.h"
#include "framework/services/game_services.h"
#include "framework/startup/startup.h"
#include "framework/text/locale.h"
#include "physics/dynamics/physics_manager.h"
#include "physics/dynamics/physics_services.h"
#include "platform/os/os_time.h"

namespace {

int gServicesFailures = 0;
void ServicesCheck(bool ok, std::source_location where = std::source_location::current()) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s line %u\n", where.file_name(), static_cast<unsigned>(where.line()));
        ++gServicesFailures;
    }
}

void ServicesStart() {
    static char program[] = "vantor";
    char* argv[] = {program};
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    ZTS::StartUp::Main(1, argv);
}

class ProcessCounter final : public ZTS::CEventHandler {
public:
    ProcessCounter() {
        MessageDataManager::Link(this, EventManager::ms_Process, 1);
        MessageDataManager::Link(this, EventManager::ms_PreProcess, 1);
    }
    void HandleEvents(ZTS::CMsg& msg) override {
        const auto* body = static_cast<const StandardMessageDataHeader*>(msg.pData);
        names.emplace_back(ZTS::GetMsgName(msg.Id));
        nullBodies += body != nullptr && body->m_Type == MESSAGEDATATYPE_NULL ? 1 : 0;
    }
    std::vector<std::string> names;
    int nullBodies = 0;
};

using GameServicesDeathTest = testing::Test;

TEST(GameServicesDeathTest, StartUpCreatesAndOpensEveryGameService) {
    EXPECT_EXIT(
        {
            ServicesStart();
            ServicesCheck(KRELL::GameServices_Created());
            ServicesCheck(ZTPhysicsManager::GetInstance() != nullptr &&
                          ZTPhysicsManager::GetInstance()->GetWorld() != nullptr);
            ServicesCheck(MessageDataManager::GetInstance() != nullptr);
            ServicesCheck(EventManager::GetInstance() != nullptr);
            ServicesCheck(RandomNumberManager::GetInstance() != nullptr);
            ServicesCheck(ChapterData::GetInstance() != nullptr && ChapterManager::GetInstance() != nullptr);
            ServicesCheck(GameFlowStateController::GetInstance() != nullptr &&
                          GameFlowStateController::GetInstance()->GetState() == GAMESTATE_IDLE);
            ServicesCheck(AgentManager::GetInstance() != nullptr && EnvironmentManager::GetInstance() != nullptr);
            for (const EventManager::EventEntry& e : EventManager::kEvents) {
                ServicesCheck(!e.id->IsNull());
            }
            ServicesCheck(KRELL::Modules::CLI::cCommandParser::GetSingletonPtr() != nullptr);
            ServicesCheck(KRELL::Modules::Locale::GetSingletonPtr() != nullptr);
            const iModule* office = cModuleManager::GetMe()->FindByName("PostOffice");
            ServicesCheck(office != nullptr && office->mFuncEntries[eMODULE_INIT].mCalledFlag);
            std::_Exit(gServicesFailures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GameServicesDeathTest, LoopStepsBecomeGameEvents) {
    EXPECT_EXIT(
        {
            ServicesStart();
            ProcessCounter counter;
            for (int i = 0; i < 10; ++i) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
            }
            ServicesCheck(counter.names.size() >= 4);
            ServicesCheck(counter.names.size() % 2 == 0);
            ServicesCheck(counter.names.size() > 1 && counter.names[0] == "PreProcess" &&
                          counter.names[1] == "Process");
            ServicesCheck(counter.nullBodies == static_cast<int>(counter.names.size()));
            ServicesCheck(GameFlowStateController::GetFrameNumber() == counter.names.size() / 2);
            ServicesCheck(MessageDataManager::GetInstance()->HeldCount() == 0);
            std::_Exit(gServicesFailures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
