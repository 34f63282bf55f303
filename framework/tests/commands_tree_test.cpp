/*
 * Tests a command tree through its public calls: parsing single parameters, running dotted command
 * lines, linking and removing nodes, printing full names, mirroring nodes as shortcuts and
 * completing partial names. The parameter tests feed a word and a cursor to a parameter object and
 * compare the resulting argument and cursor position. The tree tests build a small hierarchy under
 * a nameless root and then inspect links, log entries or output buffers. Each test makes its own
 * root or command, so no tree is shared between tests.
 */
#include "framework/commands/cli_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace commands_tree_test {

using namespace KRELL::Modules::CLI;  // NOLINT: test-local

// One row of the parsing table. A refused row still states a value and an advance, because a
// failed parse must leave the argument as integer 0 and the cursor at a defined place.
struct ParseCase {
    ECLIParamType type;
    std::string word;
    bool ok;
    std::string value;    // integer, float, bool or text as the test prints it
    std::size_t advance;  // where the cursor stands afterwards
};

// Puts the argument's type into the text, so a right value under a wrong type fails the
// comparison: integer 1 gives "i1", boolean 1 gives "true". Floats print with the six decimals of
// std::to_string, hence "f1.500000" in the table.
std::string Show(const CCLICallBackArg& arg) {
    switch (arg.Type()) {
        case eParamInteger:
            return "i" + std::to_string(arg.Int());
        case eParamFloat:
            return "f" + std::to_string(arg.Float());
        case eParamBool:
            return arg.Bool() ? "true" : "false";
        default:
            return arg.Text() != nullptr ? std::string("s:") + arg.Text() : "s:<null>";
    }
}

TEST(CommandsTree, ParameterRules) {
    // One character more than the longest accepted word of 255, which the last row of the table
    // uses to check the other side of the limit.
    const std::string longWord(256, 'a');
    const std::vector<ParseCase> cases = {
        {eParamInteger, "0x1F rest", true, "i31", 5},
        {eParamInteger, "0xffffffff", true, "i-1", 10},
        {eParamInteger, "+12", true, "i12", 3},
        {eParamInteger, "-7\tx", true, "i-7", 3},
        {eParamInteger, "0X1F", false, "i0", 0},
        {eParamInteger, "1-2", false, "i0", 0},
        {eParamInteger, "0x", false, "i0", 2},  // a failed hexadecimal word leaves the cursor after 0x
        {eParamInteger, "0xG", false, "i0", 2},
        {eParamInteger, "--1", false, "i0", 0},
        {eParamInteger, "+", false, "i0", 0},
        {eParamInteger, "", false, "i0", 0},
        {eParamFloat, "1.5", true, "f1.500000", 3},
        {eParamFloat, ".5 ", true, "f0.500000", 3},
        {eParamFloat, "-2", true, "f-2.000000", 2},
        {eParamFloat, "1.2.3", false, "i0", 0},
        {eParamFloat, "1e3", false, "i0", 0},
        {eParamFloat, ".", false, "i0", 0},
        {eParamBool, "TRUE", true, "true", 4},
        {eParamBool, "1", true, "true", 1},
        {eParamBool, "False x", true, "false", 6},
        {eParamBool, "0", true, "false", 1},
        {eParamBool, "yes", false, "i0", 3},  // a whole unknown word is passed over
        {eParamBool, "ye5", false, "i0", 0},
        {eParamIdentifier, "_name9 x", true, "s:_name9", 7},
        {eParamIdentifier, "9name", false, "i0", 0},
        {eParamString, "word next", true, "s:word", 5},
        {eParamString, "\"two words\" next", true, "s:two words", 12},
        {eParamString, "\"two words", false, "i0", 0},
        {eParamString, "say\\\"hi", true, "s:say\"hi", 7},
        {eParamString, "a\\\\b", true, "s:a\\b", 4},
        {eParamString, "a\\xb", true, "s:ab", 4},
        {eParamString, "a\\", false, "i0", 0},
        {eParamString, "\"\"", false, "i0", 0},
        {eParamString, "\"q\"x", false, "i0", 0},
        {eParamString, "mid\"quote", false, "i0", 0},
        // Words longer than the 255 characters of the word buffer are refused, not copied.
        {eParamString, longWord, false, "i0", 0},
        {eParamString, "\"" + longWord + "\"", false, "i0", 0},
        {eParamIdentifier, longWord, false, "i0", 0},
        {eParamInteger, std::string(300, '1'), false, "i0", 0},
        {eParamString, std::string(255, 'b'), true, "s:" + std::string(255, 'b'), 255},
    };
    CCLICommandRegInfo command("c");
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " [" + c.word.substr(0, 20) + "]");
        std::unique_ptr<CCLIParamRegInfo> param(CCLIParamRegInfo::Create(&command, "p", c.type, false, nullptr));
        // Parse moves this pointer, which points into the row's own string. The row is held by
        // reference, so the characters stay in place until the offset is taken below.
        const char* cursor = c.word.c_str();
        CCLICallBackArg arg;
        arg.SetText("old", 3);  // replaced (and freed) either way
        EXPECT_EQ(param->Parse(cursor, arg), c.ok);
        // The earlier text "old" must be gone even on failure: a refused row shows "i0", not
        // "s:old".
        EXPECT_EQ(Show(arg), c.value);
        // An accepted word also consumes one separator after it: "0x1F rest" is four characters
        // plus the space, so 5, while "+12" ends the string and gives 3. Quotes count too: "two
        // words" in quotes is 11 characters, plus the space 12.
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.word.c_str()), c.advance);
    }
}

// Values added without an explicit number continue from the one before. Low becomes 0 and High 1,
// Max sets 50 itself, and After follows with 51; the 0 passed along with false is not used. Names
// match without regard to case.
TEST(CommandsTree, EnumValuesAndArgumentCopies) {
    CCLICommandRegInfo command("c");
    // The cast relies on AddParam creating the enum class for eParamEnum; the base pointer would
    // not offer AddValue.
    auto* param = static_cast<CCLIEnumParamRegInfo*>(command.AddParam("mode", eParamEnum, false, nullptr));
    param->AddValue("Low", false, 0);
    param->AddValue("High", false, 0);
    param->AddValue("Max", true, 50);
    param->AddValue("After", false, 0);
    const char* words[] = {"low", "HIGH", "max", "after", "none"};
    const std::string expected[] = {"i0", "i1", "i50", "i51", "i0"};
    for (int i = 0; i < 5; ++i) {
        const char* cursor = words[i];
        CCLICallBackArg arg;
        // The first four words are known names; "none" is refused and leaves integer 0, which
        // looks the same as Low, so only the return value tells them apart.
        EXPECT_EQ(param->Parse(cursor, arg), i < 4);
        EXPECT_EQ(Show(arg), expected[i]);
    }
    // A type outside the known ones yields null and must not be added, so the count stays at the
    // single "mode" parameter.
    EXPECT_EQ(command.AddParam("bad", static_cast<ECLIParamType>(9), false, nullptr), nullptr);
    EXPECT_EQ(command.GetNumParams(), 1);

    CCLICallBackArg text;
    text.SetText("abc", 3);
    CCLICallBackArg copy = text;
    // Changing the source drops its text, so a copy that merely shared the pointer would no longer
    // read "abc".
    text.SetInteger(4);
    EXPECT_STREQ(copy.Text(), "abc");  // the copy owns its own text
    // An assignment that freed its own text before copying from the other side would lose it here,
    // as both sides are the same object.
    copy = copy;
    EXPECT_STREQ(copy.Text(), "abc");
}

// Writes each parser callback as one line of text, so a test can compare the order of the calls as
// well as their contents. Success returns 1 and failure 0, the same numbers the tests expect back
// from ParseCommand.
struct Recorder final : ICLICommandParserCallback {
    std::vector<std::string> log;
    std::int32_t OnSuccess(CCLICommandRegInfo* command, std::int32_t remaining, const char* text) override {
        log.push_back("ok " + Name(command) + " " + std::to_string(remaining) + " [" + text + "]");
        return 1;
    }
    std::int32_t OnFailure(CCLICommandRegInfo* command, std::int32_t, const char* text) override {
        log.push_back("fail " + Name(command) + " [" + text + "]");
        return 0;
    }
    [[nodiscard]] std::int32_t GetCommandReturn() const override { return 0; }
    static std::string Name(const CCLICommandRegInfo* c) {
        char buffer[64];
        c->FormatFullName(buffer, sizeof(buffer));
        // The root has no name and formats as an empty string, so it gets a visible label in the
        // log.
        return buffer[0] != 0 ? buffer : "<root>";
    }
};

TEST(CommandsTree, DottedNamesResolveAndFailuresReportEveryLevel) {
    CCLICommandRegInfo root;
    CCLICommandRegInfo* a = root.LinkCommand(new CCLICommandRegInfo("a"), true);
    a->LinkCommand(new CCLICommandRegInfo("child"), true);
    Recorder r;
    // The first argument is the length of the text, here 13 with the two leading blanks. After the
    // name and one space, 3 characters remain: "1 2".
    EXPECT_EQ(root.ParseCommand(13, "  A.CHILD 1 2", r), 1);
    EXPECT_EQ(r.log.back(), "ok a.child 3 [1 2]");
    r.log.clear();
    EXPECT_EQ(root.ParseCommand(3, "a.b", r), 0);
    // Failure travels outwards: the innermost command reached reports first, with only the part it
    // could not resolve, then its parent with the text it was given.
    EXPECT_EQ(r.log, (std::vector<std::string>{"fail a [b]", "fail <root> [a.b]"}));
    r.log.clear();
    EXPECT_EQ(root.ParseCommand(4, "a-b ", r), 0);
    // The hyphen does not split a name the way the dot does, so "a" is never entered and the root
    // alone reports.
    EXPECT_EQ(r.log, (std::vector<std::string>{"fail <root> [a-b ]"}));
}

// Sorted linking ignores case, so "Alpha" precedes "bravo". A duplicate, also judged without case,
// returns the node already present and leaves the list at four entries.
TEST(CommandsTree, LinkingKeepsOrderAndRefusesDuplicateNames) {
    CCLICommandRegInfo root;
    for (const char* name : {"delta", "Alpha", "charlie", "bravo"}) {
        root.LinkCommand(new CCLICommandRegInfo(name), true);
    }
    CCLICommandRegInfo* first = root.FirstChild();
    EXPECT_EQ(root.LinkCommand(new CCLICommandRegInfo("ALPHA"), true), first);  // the existing one stays
    std::string order;
    for (CCLICommandRegInfo* c = root.FirstChild(); c != nullptr; c = c->NextCommand()) {
        order += std::string(c->GetName()) + " ";
    }
    EXPECT_EQ(order, "Alpha bravo charlie delta ");
    root.LinkCommand(new CCLICommandRegInfo("aaa"), false);  // unsorted: appended
    // Four steps from Alpha pass bravo, charlie and delta to reach the new node. Sorted, "aaa"
    // would have come before Alpha.
    EXPECT_STREQ(first->NextCommand()->NextCommand()->NextCommand()->NextCommand()->GetName(), "aaa");

    // Removing finds a command at any depth and takes its subtree with it.
    first->LinkCommand(new CCLICommandRegInfo("inner"), true);
    EXPECT_TRUE(root.RemoveCommand("INNER"));
    EXPECT_EQ(first->FirstChild(), nullptr);
    EXPECT_TRUE(root.RemoveCommand("bravo"));
    // The second removal finds nothing and says so; the list has already been joined from Alpha to
    // charlie.
    EXPECT_FALSE(root.RemoveCommand("bravo"));
    EXPECT_STREQ(first->NextCommand()->GetName(), "charlie");
}

// The return value is the length of the whole name, 10 for "render.fog", even when less fits. With
// a size of 6, five characters and the terminator are written.
TEST(CommandsTree, FullNamesAreBounded) {
    CCLICommandRegInfo root;
    CCLICommandRegInfo* a = root.LinkCommand(new CCLICommandRegInfo("render"), true);
    CCLICommandRegInfo* b = a->LinkCommand(new CCLICommandRegInfo("fog"), true);
    // Two bytes larger than the size passed below, and filled with a marker, so a write past the
    // limit shows up at index 6.
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(b->FormatFullName(buffer, 6), 10u);
    EXPECT_STREQ(buffer, "rende");
    EXPECT_EQ(buffer[6], '#');
    char whole[32];
    b->FormatFullName(whole, sizeof(whole));
    EXPECT_STREQ(whole, "render.fog");
}

// Only its address matters to these tests: "sub" gets this callback while "value" gets none, and
// that difference decides the context of their mirrored nodes.
std::int32_t TreeCallback(CLIContext, std::int32_t, CCLICallBackArg*) {
    return 0;
}

// A shortcut copies the target's parameters in order, with their type and optional flag, and its
// children by name. Its context points at the target, and a mirrored child with a callback points
// at its own original. The child without one receives kValueNodeContext.
TEST(CommandsTree, ShortcutsMirrorParametersAndChildren) {
    CCLICommandRegInfo root;
    CCLICommandRegInfo* target = root.LinkCommand(new CCLICommandRegInfo("target"), true);
    target->AddParam("n", eParamInteger, false, "count");
    target->AddParam("s", eParamString, true, nullptr);
    auto* sub = target->LinkCommand(new CCLICommandRegInfo("sub"), true);
    sub->m_pCallbackFunc = TreeCallback;
    target->LinkCommand(new CCLICommandRegInfo("value"), true);
    CCLICommandRegInfo* shortcut = root.AddShortcut("t", target, TreeCallback, "help", true);
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->m_Context, reinterpret_cast<CLIContext>(target));
    EXPECT_EQ(shortcut->GetNumParams(), 2);
    EXPECT_EQ(shortcut->FirstParam()->m_Type, eParamInteger);
    EXPECT_TRUE(shortcut->FirstParam()->m_pNextParam->m_bOptional);
    ASSERT_NE(shortcut->FirstChild(), nullptr);
    EXPECT_STREQ(shortcut->FirstChild()->GetName(), "sub");
    EXPECT_EQ(shortcut->FirstChild()->m_Context, reinterpret_cast<CLIContext>(sub));
    EXPECT_EQ(shortcut->FirstChild()->NextCommand()->m_Context, kValueNodeContext);
    EXPECT_EQ(root.AddShortcut("none", nullptr, TreeCallback, nullptr, true), nullptr);
    // A shortcut placed inside its own target would mirror itself without end: refused.
    EXPECT_EQ(target->AddShortcut("loop", target, TreeCallback, nullptr, true), nullptr);
    // Sub lies below the target, so mirroring the target there would again include the shortcut
    // itself; the check has to cover descendants as well.
    EXPECT_EQ(sub->AddShortcut("loop", target, TreeCallback, nullptr, true), nullptr);
}

// Matches are numbered in the sorted order of the children, and the index wraps at both ends. For
// "render.f" they are fade at 0 and fog at 1, so -1 also gives fog; for "re", index 2 returns to
// render.
TEST(CommandsTree, AutoCompletionCyclesThroughMatches) {
    CCLICommandRegInfo root;
    CCLICommandRegInfo* render = root.LinkCommand(new CCLICommandRegInfo("render"), true);
    root.LinkCommand(new CCLICommandRegInfo("reset"), true);
    root.LinkCommand(new CCLICommandRegInfo("quit"), true);
    render->LinkCommand(new CCLICommandRegInfo("fog"), true);
    render->LinkCommand(new CCLICommandRegInfo("fade"), true);
    render->LinkCommand(new CCLICommandRegInfo("bloom"), true);
    EXPECT_EQ(root.GetAutoCompleteMatchCount("re"), 2);
    EXPECT_EQ(root.GetAutoCompleteMatchCount("render.f"), 2);
    EXPECT_EQ(root.GetAutoCompleteMatchCount("x"), 0);
    EXPECT_EQ(root.GetAutoCompleteMatchCount("r-"), 0);
    char out[64];
    std::vector<std::string> seen;
    for (int index = 0; index < 3; ++index) {
        // Asserted rather than expected, since the buffer starts uninitialised and must not be
        // read when nothing was written.
        ASSERT_EQ(root.AutoComplete("re", index, out, sizeof(out)), 1);
        seen.emplace_back(out);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"render", "reset", "render"}));
    ASSERT_EQ(root.AutoComplete("render.f", 1, out, sizeof(out)), 1);
    EXPECT_STREQ(out, "render.fog");
    ASSERT_EQ(root.AutoComplete("render.f", -1, out, sizeof(out)), 1);
    EXPECT_STREQ(out, "render.fog");
    EXPECT_EQ(root.AutoComplete("zz", 0, out, sizeof(out)), 0);
    // A size of 3 leaves room for two characters and the terminator; the shortened result still
    // counts as a match.
    ASSERT_EQ(root.AutoComplete("q", 0, out, 3), 1);
    EXPECT_STREQ(out, "qu");  // cut to the output
}

}  // namespace commands_tree_test
