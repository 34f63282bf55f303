// Speech data set and collision table sources: what the writers refuse, naming the line, and what they write.
#include "tools/sound/speech_data_set_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SpeechDataSetWriterTest, BadSourcesAreRefusedNamingTheLine) {
    const std::string patches = "bank b\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\n";
    const struct {
        std::string source;
        const char* error;
    } cases[] = {
        {"", "test.txt:0: no elements"},
        {patches + "line A\nline B\n", "test.txt:5: one root, and each child one level below its parent"},
        {patches + "group R\n    line A\n", "test.txt:5: one root, and each child one level below its parent"},
        {patches + "group R\n line A\n", "test.txt:5: indent by two spaces a level"},
        {patches + "group R\n  line A\n  line A\n", "test.txt: A and A have the same id"},
        {patches + "line A vorble=1\n", "test.txt:4: element A names a patch that is not listed"},
        {patches + "line A speaker=256\n", "test.txt:4: unknown element word speaker=256"},
        {patches + "line A play=sideways\n", "test.txt:4: unknown element word play=sideways"},
        {patches + "silence soon\n", "test.txt:4: a silence is named by its length in ms"},
        {patches + "speech A\n",
         "test.txt:4: expected bank, vorble, brisel or an element (group, line, emote, silence) with its name"},
        {"vorble reset=65536\n",
         "test.txt:1: vorble takes reset=, weight=, priority= and expire= with numbers in range"},
        {"vorble colour=3\n", "test.txt:1: unknown vorble key"},
        {"brisel 0 0 0 0 0 128 0 0 0\n", "test.txt:1: brisel number out of range"},
        {"brisel 0 0 0\n", "test.txt:1: brisel takes nine numbers"},
        {"bank\n", "test.txt:1: bank takes one path prefix"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so no message or element can carry over from the one before.
        Tools::SpeechDataSetSource out;
        std::string error;
        EXPECT_FALSE(Tools::ParseSpeechDataSet(c.source, "test.txt", out, error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(SpeechDataSetWriterTest, TheImageStartsWithItsHeaderAndKeepsConditionTokens) {
    Tools::SpeechDataSetSource source;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseSpeechDataSet("bank ab\nvorble priority=7\nbrisel 1 2 3 4 5 -1 6 7 8\n"
                                  "line L speaker=3 if number 12 # a comment\n",
                                  "t", source, error))
        << error;
    const std::vector<std::uint8_t> image = Tools::WriteSpeechDataSet(source);
    // The big-endian words from byte 12 on are offsets: 0x38 for the line, 0x24 for the vorble,
    // 0x2C for the brisel and 0x54 for the index. The sections between them thus take 8, 12 and 28
    // bytes.
    const std::vector<std::uint8_t> head = {0x20, 'V',  'V', 'V', 27, 0,    0, 0, 0, 0,    0, 0x20, 0, 0,
                                            0,    0x38, 0,   0,   0,  0x24, 0, 0, 0, 0x2C, 0, 0,    0, 0x54};
    // Fatal, because the checks below read at fixed places in the image.
    ASSERT_EQ(image.size(), 0x54u + 12);  // one index node after the line
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 28), head);
    EXPECT_EQ(image[0x24 + 3], 7);     // priority
    EXPECT_EQ(image[0x2C + 5], 0xFF);  // minimum pitch -1
    // The line: flags enabled, line, with conditions; speaker 3; two tokens, 12 as it stands.
    EXPECT_EQ(image[0x38 + 8], 0x48);
    EXPECT_EQ(image[0x38 + 9], 0x01);
    EXPECT_EQ(image[0x38 + 10], 3);
    // The tokens are "number" and "12", 4 bytes each from byte 20 on, so the last byte of the
    // second is at 27. The text after '#' adds none.
    EXPECT_EQ(image[0x38 + 19], 2);
    EXPECT_EQ(image[0x38 + 27], 12);
}

}  // namespace

#include "tools/sound/collision_table_writer.h"

namespace {

TEST(CollisionTableWriterTest, RecordsOfNineNamesAfterTheirCount) {
    std::string error;
    // A table without records is still valid: four bytes holding a count of 0.
    EXPECT_EQ(Tools::WriteCollisionTable("# nothing\n\n", "t", error), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    const std::vector<std::uint8_t> one = Tools::WriteCollisionTable("a b impact m s t 0 0 12\n", "t", error);
    // One record is nine words of 4 bytes behind the count. The ninth ends at byte 35 of the
    // record, where the low byte of 12 is expected.
    ASSERT_EQ(one.size(), 4u + 36);
    EXPECT_EQ(one[3], 1);
    EXPECT_EQ(one[4 + 35], 12);  // a number stands as it is
    // Six names are too few. An empty result means failure, which cannot be confused with an empty
    // table because that still has its count.
    EXPECT_TRUE(Tools::WriteCollisionTable("a b impact m s t\n", "t.txt", error).empty());
    EXPECT_EQ(error, "t.txt:1: a record is nine names");
}

}  // namespace
