/*
 * Checks that text holding frame numbers joined by commas becomes an ascending list without
 * repeats, and that refused text leaves the caller's list alone.
 */
#include "framework/commandline/frame_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using ZTS::StartUp::ParseFrameList;

TEST(FrameListTest, NumbersComeBackAscendingWithoutRepeats) {
    std::vector<std::uint32_t> frames;
    ASSERT_TRUE(ParseFrameList("900,12,4000,12", frames));
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{12, 900, 4000}));
    // The vector still holds three numbers from the parse above, so this also shows that a
    // successful parse replaces the list and does not add to it.
    ASSERT_TRUE(ParseFrameList("0", frames));
    EXPECT_EQ(frames, std::vector<std::uint32_t>{0});
    // The largest value that 32 bits hold. The refused texts below include the next one up,
    // 4294967296, and a twenty-digit number too big even for 64 bits.
    ASSERT_TRUE(ParseFrameList("4294967295", frames));
    EXPECT_EQ(frames, std::vector<std::uint32_t>{4294967295u});
}

TEST(FrameListTest, AnythingButWholeNumbersJoinedByCommasIsRefusedAndKeepsTheList) {
    for (const std::string_view text : {"", ",", "12,", ",12", "12,,13", "12 13", " 12", "-1", "+5", "1.5",
                                        "4294967296", "12,x", "99999999999999999999"}) {
        // Starts with a 7 so that a parser which cleared or partly filled the list before
        // refusing, say after the 12 in "12,x", would be noticed.
        std::vector<std::uint32_t> frames{7};
        EXPECT_FALSE(ParseFrameList(text, frames)) << text;
        EXPECT_EQ(frames, std::vector<std::uint32_t>{7}) << text;
    }
}

}  // namespace
