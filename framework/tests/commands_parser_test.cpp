/*
 * Drives the command parser from registration to running text lines, with callbacks that record
 * what they were given. The fixture builds a small tree holding "add" and "debug.say". RunString
 * finds the command, checks its parameters, calls the callback and hands back its result, or -1
 * when nothing ran. Failures go to an error handler that here appends its text to a string. Later
 * tests cover files of commands, value lists, shortcuts, completion and a parser without a root.
 */
#include "framework/commands/command_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commands_parser_test {

using namespace KRELL::Modules::CLI;  // NOLINT: test-local

struct Calls {
    std::vector<std::string> log;
};
// The callbacks are plain functions with no link to the fixture, so they reach its log through
// this pointer. They use it unchecked: commands may run only between SetUp and TearDown.
Calls* gCalls = nullptr;

// Starts from the context given at registration, so "add 1 2" with context 100 returns 103.
// Arguments of another type are counted but add nothing.
std::int32_t Add(CLIContext context, std::int32_t count, CCLICallBackArg* args) {
    std::int32_t sum = static_cast<std::int32_t>(context);
    for (std::int32_t i = 0; i < count; ++i) {
        sum += args[i].Type() == eParamInteger ? args[i].Int() : 0;
    }
    gCalls->log.push_back("add " + std::to_string(count) + " = " + std::to_string(sum));
    return sum;
}

// This callback form also receives the command node, which lets it log the name. The fixed 5 makes
// its result easy to recognise.
std::int32_t Say(CCLICommandRegInfo* command, CLIContext, std::int32_t count, CCLICallBackArg* args) {
    gCalls->log.push_back(std::string(command->GetName()) + ":" + (count > 0 ? args[0].Text() : ""));
    return 5;
}

class CommandsParser : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls = &calls;
        // The root must exist before any command is added; without it AddCommand returns null.
        parser.CreateRoot();
        add = parser.AddCommand("add", 100, Add, "add <a> [b]", true);
        parser.AddParam(add, "a", eParamInteger, false, "first number");
        parser.AddParam(add, "b", eParamInteger, true, nullptr);
        // A group with no callback of its own: it exists to hold "say", which is reached as
        // "debug.say".
        debug = parser.AddCommand("debug", 0, nullptr, nullptr, true);
        say = parser.AddChildCommand2(debug, "say", 0, Say, nullptr, true);
        parser.AddParam(say, "text", eParamString, false, nullptr);
    }
    void TearDown() override { gCalls = nullptr; }

    // The context is the address of the fixture's string, passed on by the console handler.
    static void Print(void* context, const char* text) { *static_cast<std::string*>(context) += text; }

    Calls calls;
    cCommandParser parser;
    std::string printed;
    cCommandErrorHandlerConsole console{Print, &printed};
    CCLICommandRegInfo* add = nullptr;
    CCLICommandRegInfo* debug = nullptr;
    CCLICommandRegInfo* say = nullptr;
};

TEST_F(CommandsParser, RunsLinesAndReturnsTheCallbackResult) {
    EXPECT_EQ(parser.RunString("add 1 2", console), 103);
    // Names match in any case, and hexadecimal is read: 0x10 is 16, plus the context 100 gives
    // 116. The open quote does no harm because it lies after the comment sign.
    EXPECT_EQ(parser.RunString("  ADD 0x10   # the rest is a comment \"", console), 116);
    EXPECT_EQ(parser.RunString("debug.say \"hello there\"", console), 5);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"add 2 = 103", "add 1 = 116", "say:hello there"}));
    EXPECT_EQ(parser.RunString("debug", console), -1);  // no callbacks
    EXPECT_EQ(parser.RunString("# only a comment", console), -1);
    EXPECT_EQ(parser.RunString("   ", console), -1);
    EXPECT_EQ(parser.RunString("debug.", console), -1);
    // A group, a comment, a blank line and a trailing dot all return -1 without a message.
    EXPECT_EQ(printed, "");
}

TEST_F(CommandsParser, ReportsFailuresInFixedWords) {
    EXPECT_EQ(parser.RunString("add", console), -1);
    EXPECT_EQ(printed,
              "Failed: Bad Params: \"add\" for parameter\n"
              "Command Format:\nadd <a> [b]\n"
              "Parameter name:a\n"
              "Parameter help:\nfirst number\n"
              "Use the Help command for more information\n");
    printed.clear();
    // The command has two parameters, so the third value belongs to none, and the report says the
    // parameter is invalid instead of naming one.
    EXPECT_EQ(parser.RunString("add 1 2 3", console), -1);
    EXPECT_EQ(printed,
              "Failed: Bad Params: \"add 1 2 3\" for parameter\n"
              "Parameter is invalid\n"
              "Use the Help command for more information\n");
    printed.clear();
    EXPECT_EQ(parser.RunString("debug.nothing", console), -1);
    EXPECT_EQ(printed,
              "Failed: Unrecognised Command: \"debug.nothing\".\n"
              "Use the Help command for more information\n"
              "Failed: Unrecognised Command: \"debug.nothing\".\n"
              "Use the Help command for more information\n");
    EXPECT_TRUE(calls.log.empty());

    // This handler leaves the string empty, while the results are still -1.
    cCommandErrorHandlerAssert quiet;
    printed.clear();
    EXPECT_EQ(parser.RunString("add x", quiet), -1);
    EXPECT_EQ(parser.RunString("nothing", quiet), -1);
    EXPECT_EQ(printed, "");
}

TEST_F(CommandsParser, LongLinesAndWordsAreBounded) {
    // The line is 410 characters long and is refused, not cut and run. The report quotes its first
    // 255: ten of "debug.say " and 245 of the word.
    const std::string line = "debug.say " + std::string(400, 'w');
    EXPECT_EQ(parser.RunString(line.c_str(), console), -1);
    // The reported line is the first 255 characters.
    EXPECT_NE(printed.find("\"" + line.substr(0, 255) + "\" for"), std::string::npos);
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(CommandsParser, RunFileDataRunsEveryLine) {
    // Covers both line endings and gaps: the blank line runs nothing, and the last command runs
    // although no line break follows it.
    std::string data = "add 1\r\nadd 2\r\n\r\nadd 3";
    EXPECT_EQ(parser.RunFileData(data.data(), data.size(), console), 1);
    EXPECT_EQ(calls.log.size(), 3u);
    EXPECT_EQ(parser.RunFileData(data.data(), 0, console), 0);
    EXPECT_EQ(parser.RunFile("any.txt", console), 1);
}

TEST_F(CommandsParser, RegistrationForms) {
    // Bool parameters add the value children "true" and "false".
    CCLICommandRegInfo* flag = parser.AddCommand("flag", 0, Add, nullptr, true);
    parser.AddParam(flag, "on", eParamBool, false, nullptr);
    ASSERT_NE(flag->FirstChild(), nullptr);
    EXPECT_STREQ(flag->FirstChild()->GetName(), "false");
    EXPECT_STREQ(flag->FirstChild()->NextCommand()->GetName(), "true");
    char values[] = "zeta||alpha|";
    parser.AddParamDefaultStaticValues(add, "a", values, false, true);
    // "alpha" comes first although "zeta" is written before it, and the empty pieces between the
    // bars do not take the first place.
    EXPECT_STREQ(add->FirstChild()->GetName(), "alpha");
    EXPECT_EQ(add->FirstChild()->m_Context, kValueNodeContext);
    // Debug-only commands need the extended debug heap.
    parser.SetExtendedDebug(false);
    // The last argument marks whether a command is available without extended debug. With false,
    // registration returns null until extended debug is switched on.
    EXPECT_EQ(parser.AddCommand("heapdump", 0, Add, nullptr, false), nullptr);
    parser.SetExtendedDebug(true);
    EXPECT_NE(parser.AddCommand("heapdump", 0, Add, nullptr, false), nullptr);
    // Enumerations.
    CCLIParamRegInfo* mode = parser.AddParam(flag, "mode", eParamEnum, true, nullptr);
    EXPECT_EQ(parser.RegisterParamEnum(mode, "a", false, 0)->m_Value, 0);
    EXPECT_EQ(parser.RegisterParamEnum(mode, "b", true, 7)->m_Value, 7);
    // A value not set explicitly follows the one before it: "a" starts at 0, "b" is set to 7, so
    // "c" becomes 8.
    EXPECT_EQ(parser.RegisterParamEnum(mode, "c", false, 0)->m_Value, 8);
    EXPECT_EQ(parser.RegisterParamEnum(flag->FirstParam(), "x", false, 0), nullptr);  // not an enumeration
    // The enumeration name reaches the callback as its integer value. The context is 0 and the
    // bool adds nothing, so the sum is 8.
    EXPECT_EQ(parser.RunString("flag true c", console), 8);
    EXPECT_TRUE(parser.RemoveCommand("flag"));
    EXPECT_EQ(parser.RunString("flag true", console), -1);
}

TEST_F(CommandsParser, ShortcutsRunTheTargetWithItsArguments) {
    CCLICommandRegInfo* shortcut = parser.AddShortcut(parser.Root(), "a", add);
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(parser.RunString("a 1 2", console), 0);  // a shortcut answers 0
    // The target ran with its own context, as the 103 shows, even though the shortcut's own result
    // is 0.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"add 2 = 103"}));
    EXPECT_EQ(parser.RunString("a", console), -1);  // the same required argument
    EXPECT_NE(printed.find("Parameter name:a"), std::string::npos);
}

// Removing a command disarms every shortcut into it: the shortcut itself and the children mirrored
// below other shortcuts, which point at the removed command's children.
TEST_F(CommandsParser, RemovingATargetDisarmsItsShortcuts) {
    CCLICommandRegInfo* tools = parser.AddCommand("tools", 0, nullptr, nullptr, true);
    ASSERT_NE(parser.AddShortcut(tools, "go", add), nullptr);
    // A shortcut to a group also mirrors the group's children, so "t.go" leads through "tools.go"
    // to "add".
    ASSERT_NE(parser.AddShortcut(parser.Root(), "t", tools), nullptr);  // mirrors "go" as t.go
    ASSERT_NE(parser.AddShortcut(parser.Root(), "a", add), nullptr);
    EXPECT_EQ(parser.RunString("t.go 1", console), 0);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"add 1 = 101"}));

    ASSERT_TRUE(parser.RemoveCommand("tools"));
    EXPECT_EQ(parser.RunString("t", console), -1);  // disarmed: nothing runs
    EXPECT_EQ(parser.RunString("t.go 1", console), -1);
    EXPECT_EQ(parser.RunString("a 1", console), 0);  // untouched: still plays add
    ASSERT_TRUE(parser.RemoveCommand("add"));
    EXPECT_EQ(parser.RunString("a 1", console), -1);
    // The second entry comes from "a 1" while "add" still existed. The runs after each removal
    // logged nothing.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"add 1 = 101", "add 1 = 101"}));
    // A disarmed shortcut returns -1 without reporting an error.
    EXPECT_TRUE(printed.empty());
}

TEST_F(CommandsParser, CompletesNamesThroughTheParser) {
    char out[64];
    EXPECT_EQ(parser.AutoComplete("de", 0, out, sizeof(out)), 1);
    EXPECT_STREQ(out, "debug");
    // The completed text keeps the path before the dot, so it can be run as it stands.
    EXPECT_EQ(parser.AutoComplete("debug.s", 0, out, sizeof(out)), 1);
    EXPECT_STREQ(out, "debug.say");
}

TEST(CommandsParserWithoutRoot, EverythingIsInert) {
    cCommandParser parser;
    cCommandErrorHandlerAssert quiet;
    // Constructing a parser is enough to make it the singleton; CreateRoot is not needed for that.
    EXPECT_EQ(cCommandParser::GetSingletonPtr(), &parser);
    EXPECT_EQ(parser.AddCommand("x", 0, nullptr, nullptr, true), nullptr);
    // A null command is accepted and answered with null, so the result of a failed AddCommand can
    // be passed straight on.
    EXPECT_EQ(parser.AddParam(nullptr, "p", eParamInteger, false, nullptr), nullptr);
    EXPECT_FALSE(parser.RemoveCommand("x"));
    EXPECT_EQ(parser.RunString("x", quiet), -1);
}

}  // namespace commands_parser_test
