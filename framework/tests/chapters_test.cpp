/*
 * Runs the chapter manager, environment manager and agent manager against fakes that write the
 * calls they receive into a shared log. Chapter tests load chapters by id or level name, then read
 * the recorded screen switches, the log and the state controller's loading data. The fade and
 * agent tests build their own log and neighbours without the chapter fixture. First-run state,
 * pause flags and the command line outlive a single test, so they are reset around the tests that
 * touch them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/chapters/agent_manager.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/commandline/command_line.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/services/package_switch_services.h"
#include "framework/tests/flow_fakes.h"

namespace {

using flow_fakes::FakeNeighbours;
using flow_fakes::Log;

// Records each switch as package and decimal mask, so the fixed mask 0x5 shows up as ":5" in the
// expected strings.
class FakeScreens final : public iPackageSwitchServices {
public:
    std::uint32_t DetermineControlMask() override { return 0x5; }
    void SwitchPackage(const char* package, std::uint32_t mask) override {
        switches.push_back(std::string(package) + ":" + std::to_string(mask));
    }
    std::vector<std::string> switches;
};

class ChapterTest : public testing::Test {
protected:
    // The first-run state is reset through the class, not through the data member, so an earlier
    // test could otherwise have used it up.
    void SetUp() override {
        ChapterData::ResetFirstRun();
        chapters.Initialise();
        controller.Initialise();
    }
    void TearDown() override {
        ChapterData::ResetFirstRun();
        GameState::ResetPauseFlags();
    }
    // Members are built in this order and destroyed in reverse. The log must precede the
    // neighbours that hold its address, and the fake screens must outlive the slot that registers
    // them.
    flow_fakes::ResetGameServices reset;
    Log log;
    FakeNeighbours neighbours{&log};
    FakeScreens screens;
    ScopedService<iPackageSwitchServices> screensSlot{&screens};
    ChapterData data;
    ChapterManager chapters;
    GameFlowStateController controller;
};

// Loading by id shows the legal movie and leaves the first run unused. The first load by level
// name uses it up, so the second by name gets the splash screen, while a later load by id shows
// the movie again.
TEST_F(ChapterTest, TheFrontEndByNameShowsTheLegalMovieOnlyTheFirstTime) {
    chapters.LoadChapter("VANT_FRONTEND");  // by id: the first entry, first run not used up
    chapters.LoadChapter("Frontend");
    chapters.LoadChapter("Frontend");
    chapters.LoadChapter("VANT_FRONTEND");
    EXPECT_EQ(screens.switches, (std::vector<std::string>{"QVLegalFMV.fng:5", "QVLegalFMV.fng:5",
                                                          "vant_KPW_splash.fng:5", "QVLegalFMV.fng:5"}));
    EXPECT_EQ(log.Count("SetCurrentChapter9"), 4);
    EXPECT_EQ(controller.GetState(), GAMESTATE_ENTER_LOADING);
    EXPECT_STREQ(controller.GetStateData().m_LoadLevelData.m_LevelName, "Frontend");
    EXPECT_EQ(controller.GetStateData().m_LoadLevelData.m_LoadType, LT_LOADING_LEVEL_ONLY);

    chapters.LoadChapter("VANT_STANDARD");  // no initial screen
    EXPECT_STREQ(controller.GetStateData().m_LoadLevelData.m_LevelName, "Standard");
    // Still the four switches from the front end loads: a chapter without an initial screen starts
    // loading but switches no package.
    EXPECT_EQ(screens.switches.size(), 4u);
}

TEST_F(ChapterTest, UnknownNamesStartNothing) {
    // Near misses matter here: "frontend" differs from the valid "Frontend" in one letter's case
    // and is still unknown.
    for (const char* name : {"NONE", "FRONT_END", "frontend", "Nowhere", ""}) {
        chapters.LoadChapter(name);
    }
    chapters.LoadChapter(nullptr);
    EXPECT_EQ(controller.GetState(), GAMESTATE_IDLE);
    EXPECT_TRUE(screens.switches.empty());
    EXPECT_EQ(log.entries.size(), 0u);

    chapters.LoadChapter("LanguageSelect");  // a level name only
    EXPECT_EQ(screens.switches, std::vector<std::string>{"LanguageSelect.fng:5"});
    EXPECT_EQ(log.Count("SetCurrentChapter0"), 1);
}

TEST_F(ChapterTest, PrefixesQuitAndStartLocation) {
    char prefix[4] = "xx";
    EXPECT_FALSE(chapters.GetChapterPrefix(nullptr));
    // The prefix depends on the script's current chapter, not on a chapter loaded here. The
    // standard chapter has none, so the call returns false.
    neighbours.scriptChapter = ChapterId::VANT_STANDARD;
    EXPECT_FALSE(chapters.GetChapterPrefix(prefix));
    neighbours.scriptChapter = ChapterId::FRONT_END;
    EXPECT_TRUE(chapters.GetChapterPrefix(prefix));
    EXPECT_STREQ(prefix, "FE");
    EXPECT_FALSE(chapters.SetZoneAndPlayerStartLocation());  // no active player in this game

    chapters.LoadLocalizedResource();  // no locale yet: the empty code
    EXPECT_EQ(log.Count("SlotLoad1:Game/Localised/.str"), 1);
    // Cleared so that the exact comparison below sees just the calls made by QuitGame, in their
    // order.
    log.entries.clear();

    chapters.QuitGame("ignored");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"OSDHidden", "ResetGameState", "NotInMinigame",
                                                     "ResetInGamePrompts", "ClearSubtitles", "AudioReset"}));
}

// The colour 0xFF123456 loses its top eight bits and becomes 0x123456, which the log prints as
// decimal 1193046. The digit after "Fade" is 1 for a fade to a colour and 0 for a fade from one.
TEST(EnvironmentManager, FadesKeepTheLowColourBitsAndNofadeIgnoresThemAll) {
    Log log;
    FakeNeighbours neighbours(&log);
    KRELL::Framework::CommandLine::GetSingleton().Clear();
    EnvironmentManager environment;
    environment.Initialise();
    environment.FadeToColour(0.25f, 0xFF123456u);
    EXPECT_EQ(neighbours.lastColour, 0x123456u);
    environment.FadeFromBlack(1.0f);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"Fade1:0.250000:1193046", "Fade0:1.000000:0"}));

    const char* argv[] = {"vantor", "-nofade"};
    KRELL::Framework::CommandLine::GetSingleton().Parse(2, const_cast<char**>(argv));
    // Initialised again now that -nofade has been parsed. The request count then stays at the two
    // fades made before it.
    environment.Initialise();
    environment.FadeToBlack(0.0f);
    environment.FadeFromColour(1.0f, 0xFFFFFF);
    EXPECT_EQ(neighbours.fadeRequests, 2);
    KRELL::Framework::CommandLine::GetSingleton().Clear();
}

TEST(AgentManager, AgentsAreBoundButNeverListed) {
    Log log;
    FakeNeighbours neighbours(&log);
    AgentManager agents;
    AgentInterface agent;
    // The inputs start nonzero so that registration's reset is visible: the move axis and buttons
    // are zeroed, the flight axis is not.
    agent.m_InputData.mAxes[AgentInputData::AXIS_MOVE_X] = 0.5f;
    agent.m_InputData.mAxes[AgentInputData::AXIS_FLIGHT_Y] = 0.25f;
    agent.m_InputData.mButtons = 0xFF;
    EXPECT_EQ(agents.RegisterAgent(42, nullptr, &agent, true), &agent);
    EXPECT_EQ(agent.m_HybridRef, 42u);
    EXPECT_EQ(agent.m_JoypadId, -1);
    EXPECT_TRUE(agent.m_OverridePadCombatStatePeaceful);
    EXPECT_EQ(agent.m_InputData.mAxes[AgentInputData::AXIS_MOVE_X], 0.0f);
    EXPECT_EQ(agent.m_InputData.mAxes[AgentInputData::AXIS_FLIGHT_Y], 0.25f);  // flight axes kept
    EXPECT_EQ(agent.m_InputData.mButtons, 0u);
    agent.m_PlayerControlled = true;
    agent.m_JoypadId = 0;
    // The agent is player controlled and has pad 0, yet the lookup finds nothing, because
    // registering binds an agent without adding it to the list.
    EXPECT_EQ(agents.GetAgentInterfaceFromPlayerContoller(), nullptr);
    agents.UnregisterAgent(&agent);
    EXPECT_TRUE(agent.m_PlayerControlled);  // not found, so nothing detached

    AgentInterface computer;
    agents.RegisterAgent(7, nullptr, &computer, false);
    computer.m_JoypadId = 3;
    // This agent was registered with false and is not marked as player controlled: detaching it
    // returns false and leaves pad 3 in place. The other agent detaches and loses its mark.
    EXPECT_FALSE(computer.DeAttachPlayerController());
    EXPECT_EQ(computer.m_JoypadId, 3);
    EXPECT_TRUE(agent.DeAttachPlayerController());
    EXPECT_FALSE(agent.m_PlayerControlled);
}

}  // namespace
