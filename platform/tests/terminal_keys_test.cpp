/*
 * Feeds terminal input to TerminalKeyParser a byte at a time and checks the button, shake and
 * pointer events that come out. The parser keeps its place in an escape sequence between bytes,
 * and the event comes with the byte that completes it. Parse starts a new parser for each string
 * and leaves out the None results, so an unfinished or refused sequence shows as an empty list. A
 * test of recovery must therefore put the bad bytes and the next key in one string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wpad/terminal_keys.h"
#include "platform/wpad/wpad.h"

namespace {

using Host::Wpad::TerminalEvent;
using Host::Wpad::TerminalKeyParser;
using Kind = TerminalEvent::Kind;

std::vector<TerminalEvent> Parse(const std::string& bytes) {
    TerminalKeyParser parser;
    std::vector<TerminalEvent> events;
    for (const char c : bytes) {
        const TerminalEvent e = parser.Feed(static_cast<std::uint8_t>(c));
        if (e.kind != Kind::None) {
            events.push_back(e);
        }
    }
    return events;
}

TEST(TerminalKeys, KeysArrowsAndMouseReportsBecomeRemoteEvents) {
    // Several inputs may stand for one button: "+" and "=" both give plus, and "h" and two escape
    // sequences give home. Arrows are tried in both forms terminals send, ESC [ and ESC O.
    const struct {
        const char* bytes;
        std::uint16_t buttons;
    } keys[] = {
        {"a", WPAD_BUTTON_A},          {"B", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},
        {"2", WPAD_BUTTON_2},          {"+", WPAD_BUTTON_PLUS},      {"=", WPAD_BUTTON_PLUS},
        {"-", WPAD_BUTTON_MINUS},      {"h", WPAD_BUTTON_HOME},      {"\x1b[H", WPAD_BUTTON_HOME},
        {"\x1b[1~", WPAD_BUTTON_HOME}, {"\x1b[A", WPAD_BUTTON_UP},   {"\x1b[B", WPAD_BUTTON_DOWN},
        {"\x1b[C", WPAD_BUTTON_RIGHT}, {"\x1bOD", WPAD_BUTTON_LEFT}, {"z", WPAD_BUTTON_Z},
    };
    for (const auto& key : keys) {
        const std::vector<TerminalEvent> events = Parse(key.bytes);
        ASSERT_EQ(events.size(), 1u) << key.bytes;
        EXPECT_EQ(events[0].kind, Kind::Buttons);
        EXPECT_EQ(events[0].buttons, key.buttons) << key.bytes;
    }
    EXPECT_EQ(Parse("s")[0].kind, Kind::Shake);
    // The second and third numbers are the column and row, passed on as sent with no shift to
    // zero: 12 and 7.
    const std::vector<TerminalEvent> mouse = Parse("\x1b[<35;12;7M");
    ASSERT_EQ(mouse.size(), 1u);
    EXPECT_EQ(mouse[0].kind, Kind::Pointer);
    EXPECT_EQ(mouse[0].column, 12);
    EXPECT_EQ(mouse[0].row, 7);
}

TEST(TerminalKeys, BrokenTruncatedAndOverlongSequencesAreDroppedAndParsingGoesOn) {
    const char* dropped[] = {
        "\x1b[<35;12M",                         // two numbers
        "\x1b[<35;12;M",                        // empty third
        "\x1b[<35;123456;7M",                   // a number too long
        "\x1b[<35;0;7M",                        // column 0
        "\x1b[<3:1;1M",                         // not a number
        "\x1b[99;99;99;99;99;99;99;99;99;99Z",  // overlong
        "\x1b[\x01",                            // control byte inside
        "\x1b[5~",                              // an unmapped key
        "x",
    };
    for (const char* bytes : dropped) {
        EXPECT_TRUE(Parse(bytes).empty()) << bytes;
        // The parser recovers: the next key still reads.
        const std::vector<TerminalEvent> after = Parse(std::string(bytes) + "a");
        // A letter can itself end an escape sequence, so a parser still inside the bad one would
        // swallow this "a".
        ASSERT_FALSE(after.empty()) << bytes;
        EXPECT_EQ(after.back().buttons, WPAD_BUTTON_A) << bytes;
    }
    // Every prefix of a mouse report gives nothing.
    const std::string report = "\x1b[<0;40;20M";
    // Runs from the empty string to the report that lacks just its final M.
    for (std::size_t n = 0; n < report.size(); ++n) {
        EXPECT_TRUE(Parse(report.substr(0, n)).empty()) << n;
    }
    // A lone escape then a key.
    ASSERT_EQ(Parse("\x1b"
                    "b")
                  .size(),
              1u);
    // The literal is split because a hex escape takes every hex digit after it: "\x1bb" would read
    // as one number, not as escape and b.
    EXPECT_EQ(Parse("\x1b"
                    "b")[0]
                  .buttons,
              WPAD_BUTTON_B);
}

}  // namespace
