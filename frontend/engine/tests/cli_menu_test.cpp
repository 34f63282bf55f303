/*
 * Tests the command menu against a real command parser and a fake console. The fixture builds a
 * small command tree and takes over controller 0's menu input and render region 0; the tests then
 * set input flags, step the menu and read what reached the console. Input, region and the menu's
 * current command are global, so they are reset or restored around each test. Expected names are
 * read from the tree, so the tests do not depend on how the parser orders commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commands/command_parser.h"
#include "frontend/engine/cli/cli_menu_screen.h"
#include "input/input_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

namespace {

using KRELL::Modules::CLI::CCLICommandRegInfo;
using KRELL::Modules::CLI::cCommandParser;

struct Printed {
    float y;
    std::uint32_t colour;
    std::string text;
};

// Stands in for the console by recording calls: flags and command line hold the latest state,
// while Enter presses and printed texts add up.
class FakeConsole : public FE::CLIConsole {
public:
    bool GetActiveFlag() override { return mActive; }
    void SetActiveFlag(bool on) override { mActive = on; }
    void SetMenuFlag(bool on) override { mMenu = on; }
    void ClearCommandLine() override { mLine.clear(); }
    void AppendStringToCommandLine(const char* text) override { mLine += text; }
    void OnKeyEnter() override { ++mEnters; }
    // Only the height, colour and text are kept for the checks; the two unnamed floats are
    // dropped.
    void Print(float, float y, std::uint32_t colour, float, const char* text) override {
        mPrinted.push_back({y, colour, text});
    }
    void Backdrop(std::uint32_t) override {}

    bool mActive = false;
    bool mMenu = false;
    std::string mLine;
    int mEnters = 0;
    std::vector<Printed> mPrinted;
};

class CLIMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree has three top commands, cam, debug and render, and only cam is given children.
        parser.CreateRoot();
        parser.SetExtendedDebug(true);
        CCLICommandRegInfo* cam = parser.AddCommand("cam", 0, nullptr, nullptr, true);
        parser.AddChildCommand(cam, "fov", 0, nullptr, nullptr, true);
        parser.AddChildCommand(cam, "pos", 0, nullptr, nullptr, true);
        parser.AddCommand("debug", 0, nullptr, nullptr, true);
        parser.AddCommand("render", 0, nullptr, nullptr, true);
        // This pointer is static, so a node from the previous test's parser would otherwise still
        // be selected.
        FE::CLIMenuObject::pCurrentCommand = nullptr;
        FE::CLIMenuObject::SetConsole(&console);
        InputManager::Init();
        // The old index and region are saved before the fixture overwrites them, and TearDown puts
        // them back.
        savedActive = RenderRegionManager::active_RenderRegion;
        savedRegion = RenderRegionManager::RenderRegionList[0];
        RenderRegionManager::RenderRegionList[0].VirtualHeight = 448;
        RenderRegionManager::active_RenderRegion = 0;
    }
    void TearDown() override {
        Release();
        FE::CLIMenuObject::SetConsole(nullptr);
        FE::CLIMenuObject::pCurrentCommand = nullptr;
        RenderRegionManager::RenderRegionList[0] = savedRegion;
        RenderRegionManager::active_RenderRegion = savedActive;
    }
    static sLocalMenuInput& Menu() { return InputManager::GetControllerMenuInput(0); }
    // Assigning a fresh value drops the held state and the changed flags of all buttons together.
    static void Release() { Menu() = sLocalMenuInput{}; }
    // Names of the root's children in the tree's order.
    std::vector<std::string> TopNames() const {
        std::vector<std::string> names;
        for (const CCLICommandRegInfo* n = parser.Root()->FirstChild(); n != nullptr; n = n->NextCommand()) {
            names.emplace_back(n->GetName());
        }
        return names;
    }

    cCommandParser parser;
    FakeConsole console;
    FE::CLIMenuObject menu;
    long savedActive = 0;
    RenderRegion savedRegion{};
};

TEST_F(CLIMenuTest, WalksTheTreeAndWritesThePathAsTheCommandLine) {
    const std::vector<std::string> top = TopNames();
    // This has to be an ASSERT, because the lines below index up to top[2].
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(menu.Activate(), 1);
    EXPECT_TRUE(console.mActive && console.mMenu);
    EXPECT_EQ(console.mLine, top[0]);

    menu.MenuUp();  // wraps to the last
    menu.UpdateCommandLine();
    EXPECT_EQ(console.mLine, top[2]);
    menu.MenuDown();  // wraps to the first
    menu.UpdateCommandLine();
    EXPECT_EQ(console.mLine, top[0]);

    // The position of cam among its siblings is not assumed, so the test steps down until the
    // command line shows it.
    while (console.mLine != "cam") {
        menu.MenuDown();
        menu.UpdateCommandLine();
    }
    Menu().RightState = Menu().RightChanged = true;  // to the first child
    menu.ProcessInputs(0);
    // rfind with position 0 matches only at the very start, so this accepts either child of cam.
    EXPECT_EQ(console.mLine.rfind("cam.", 0), 0u);
    // Without the release, Right would still be down when Left is pressed.
    Release();
    Menu().LeftState = Menu().LeftChanged = true;  // back up
    menu.ProcessInputs(0);
    EXPECT_EQ(console.mLine, "cam");
    // Left is still set as newly pressed, so this is a second move up, tried from the top level.
    menu.ProcessInputs(0);  // the root has no name: nowhere further
    EXPECT_EQ(console.mLine, "cam");
    Release();
    Menu().SelectState = Menu().SelectChanged = true;
    menu.ProcessInputs(0);
    EXPECT_EQ(console.mEnters, 1);
}

// The press moves at once, from top[0] to top[1]. Nine held steps change nothing, the tenth moves
// to top[2], and from there each further step moves again, so the eleventh wraps to top[0].
TEST_F(CLIMenuTest, HeldDirectionRepeatsAfterTenSteps) {
    const std::vector<std::string> top = TopNames();
    (void)menu.Activate();
    Menu().DownState = Menu().DownChanged = true;
    menu.ProcessInputs(0);
    EXPECT_EQ(console.mLine, top[1]);
    // The button stays down but is no longer newly pressed, which is what tells holding from
    // pressing.
    Menu().DownChanged = false;
    for (int step = 1; step < 10; ++step) {
        menu.ProcessInputs(0);
    }
    EXPECT_EQ(console.mLine, top[1]);
    menu.ProcessInputs(0);
    EXPECT_EQ(console.mLine, top[2]);
    menu.ProcessInputs(0);
    EXPECT_EQ(console.mLine, top[0]);
}

TEST_F(CLIMenuTest, BothTriggersToggleAndInputHoldsTheScreenBack) {
    EXPECT_EQ(menu.Process(nullptr, 0), 1);  // not enabled: the triggers do nothing
    menu.SetEnabled(true);
    // One trigger is held while the other has just gone down. The closing case further on swaps
    // the two, so either may be the last one pressed.
    Menu().DebugL2State = Menu().DebugR2State = Menu().DebugR2Changed = true;
    // Zero holds the screen back, as the step that opens the menu has input in it.
    EXPECT_EQ(menu.Process(nullptr, 0), 0);
    EXPECT_TRUE(menu.m_bActive);
    Release();
    // An open menu without input returns 1, so the screen goes on behind it.
    EXPECT_EQ(menu.Process(nullptr, 0), 1);
    Menu().DebugL2State = Menu().DebugR2State = Menu().DebugL2Changed = true;
    EXPECT_EQ(menu.Process(nullptr, 0), 1);
    EXPECT_FALSE(menu.m_bActive);
    EXPECT_FALSE(console.mActive);
    Release();
    (void)menu.Activate();
    // The menu must notice this by itself at its next step and become inactive too.
    console.mActive = false;  // the console closed itself
    (void)menu.Process(nullptr, 0);
    EXPECT_FALSE(menu.m_bActive);
}

TEST_F(CLIMenuTest, DrawsTheSelectedNodeAndTheSiblingsAfterIt) {
    const std::vector<std::string> top = TopNames();
    (void)menu.Activate();
    menu.MenuDown();
    menu.Render(nullptr, 0);
    // With the second of three nodes selected, the one before it is not drawn. The count is
    // asserted because the entries are indexed below.
    ASSERT_EQ(console.mPrinted.size(), 4u);  // banner, ">", selected, the one after
    EXPECT_EQ(console.mPrinted[1].text, ">");
    EXPECT_EQ(console.mPrinted[2].text, top[1]);
    EXPECT_EQ(console.mPrinted[2].colour, 0x80008000u);
    EXPECT_FLOAT_EQ(console.mPrinted[2].y, 115.0f);
    EXPECT_EQ(console.mPrinted[3].text, top[2]);
    // One row lies 25 below the other: 115 for the selected node, 140 for its sibling.
    EXPECT_FLOAT_EQ(console.mPrinted[3].y, 140.0f);
}

}  // namespace
