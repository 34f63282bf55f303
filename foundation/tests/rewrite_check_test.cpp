/*
 * Runs a table of rewrite offsets and kept byte ranges through RewritesAreSound and checks both
 * the verdict and the message left in the view.
 */
#include "foundation/image/rewrite_check.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct RewriteCase {
    const char* name;
    std::vector<std::uint32_t> words;
    Image::ByteRanges kept;
    const char* error;  // nullptr: sound
};

TEST(RewriteCheck, RefusesASharedWordOrOneReachingIntoAKeptRange) {
    // A rewritten word is four bytes and a range excludes its end: against {0x10, 0x14}, 0x0C ends
    // at 0x10 and passes, while 0x0D covers byte 0x10 and fails.
    const std::vector<RewriteCase> cases = {
        {"apart", {0x20, 0x10, 0x14}, {{0x00, 0x10}, {0x18, 0x20}}, nullptr},
        {"shared", {0x10, 0x20, 0x10}, {}, "offset 0x10: twice"},
        {"ends where the range begins", {0x0C}, {{0x10, 0x14}}, nullptr},
        {"starts where the range ends", {0x14}, {{0x10, 0x14}}, nullptr},
        {"reaches in from below", {0x0D}, {{0x10, 0x14}}, "offset 0xD: inside"},
        {"inside", {0x12}, {{0x10, 0x20}}, "offset 0x12: inside"},
        {"range at zero", {0x02}, {{0x00, 0x04}}, "offset 0x2: inside"},
    };
    std::array<std::byte, 64> bytes{};
    for (const RewriteCase& c : cases) {
        // Made anew for each case, because the check leaves its message in the view.
        const Image::ImageView view("image", bytes.data(), bytes.size(), 0);
        const bool sound = Image::RewritesAreSound(view, c.words, c.kept, "twice", "inside");
        EXPECT_EQ(sound, c.error == nullptr) << c.name;
        if (c.error != nullptr) {
            EXPECT_NE(view.Error().find(c.error), std::string::npos) << c.name << ": " << view.Error();
        }
    }
}

}  // namespace
