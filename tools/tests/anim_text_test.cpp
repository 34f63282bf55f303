// The text source of curve animations: channels, keys and their tangents read into the writer's records,
// refusals naming the line, and the packer's "anim" mode writing the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/formats/anim_writer.h"
#include "tools/formats/pack_command.h"

namespace anim_text_test {
namespace {

// Three channels that between them use each feature the tests look at: no options at all, linear
// tangents with both infinity options, and flat tangents on a weighted static channel whose last
// key brings its own tangents. The cut test and the packer test reuse this text, so a change here
// moves the channel count and key values they expect.
constexpr const char* kCameraSource =
    "# a camera move\n"
    "channel cam.translateX\n"
    "key 0 0\n"
    "key 1 4\n"
    "key 3 6\n"
    "channel cam.translateY tangents linear pre linear post cycle_offset\n"
    "key 0 1\n"
    "key 2 5\n"
    "channel cam.rotateY tangents flat weighted static\n"
    "key 0.5 2\n"
    "key 1.5 3 1 0.5 2 1\n";

TEST(AnimText, ChannelsKeysAndTangentsAreRead) {
    Tools::AnimSource source;
    std::string error;
    ASSERT_TRUE(Tools::ParseAnimText(kCameraSource, source, error)) << error;
    // The range spans the keys of all channels together: the earliest key is at 0 and the latest,
    // at 3, belongs to the first channel only.
    EXPECT_FLOAT_EQ(source.startTime, 0.0f) << "the keys' range without an 'anim' line";
    EXPECT_FLOAT_EQ(source.endTime, 3.0f);
    // An assertion that ends the test, since the checks below index channels 0 to 2.
    ASSERT_EQ(source.channels.size(), 3u);

    // Smooth: flat at the ends, through the neighbours inside ((6 - 0) / (3 - 0) = 2).
    const Tools::AnimChannelSource& x = source.channels[0];
    EXPECT_EQ(x.name, "cam.translateX");
    ASSERT_EQ(x.keys.size(), 3u);
    const float slopes[3] = {0.0f, 2.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // A smooth tangent is stored as a run of 1 with the slope as its rise, so outTanY can be
        // compared with the slope directly.
        EXPECT_FLOAT_EQ(x.keys[i].outTanX, 1.0f) << i;
        EXPECT_FLOAT_EQ(x.keys[i].outTanY, slopes[i]) << i;
        EXPECT_FLOAT_EQ(x.keys[i].inTanY, slopes[i]) << i;
    }
    EXPECT_EQ(x.preInfinity, 0);
    EXPECT_FALSE(x.weighted);

    const Tools::AnimChannelSource& y = source.channels[1];
    // The infinity words become numbers: linear is 1, cycle_offset is 3, and a channel that names
    // none keeps 0, as the first one does.
    EXPECT_EQ(y.preInfinity, 1);
    EXPECT_EQ(y.postInfinity, 3);
    // A linear tangent is the whole step to the next key, not a slope over 1: from (0, 1) to (2,
    // 5) gives (2, 4).
    EXPECT_FLOAT_EQ(y.keys[0].outTanX, 2.0f) << "linear: towards the next key";
    EXPECT_FLOAT_EQ(y.keys[0].outTanY, 4.0f);

    const Tools::AnimChannelSource& turn = source.channels[2];
    EXPECT_TRUE(turn.weighted);
    EXPECT_TRUE(turn.isStatic);
    EXPECT_FLOAT_EQ(turn.keys[0].outTanY, 0.0f);
    // After time and value, the four further numbers are in x, in y, out x and out y. They win
    // over the channel's flat tangents, which still apply to the key at 0.5.
    EXPECT_FLOAT_EQ(turn.keys[1].inTanX, 1.0f) << "a key's own tangents stay";
    EXPECT_FLOAT_EQ(turn.keys[1].inTanY, 0.5f);
    EXPECT_FLOAT_EQ(turn.keys[1].outTanX, 2.0f);
    EXPECT_FLOAT_EQ(turn.keys[1].outTanY, 1.0f);

    // An explicit range wins over the keys: the only key is at 1, yet the end is 10.
    ASSERT_TRUE(Tools::ParseAnimText("anim 0 10\nchannel a.b\nkey 1 1\n", source, error)) << error;
    EXPECT_FLOAT_EQ(source.endTime, 10.0f);
}

TEST(AnimText, MalformedSourcesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Messages are matched by substring, so a case may give only the start of one. A channel
    // without keys is reported at the line where the next channel opens, or at the last line if
    // the text ends. A key takes two numbers or six, and 1e39 is refused because it overflows a
    // float.
    const Case cases[] = {
        {"", "no channels"},
        {"# only a comment\n", "no channels"},
        {"key 0 1\n", "line 1: a key before any channel"},
        {"channel cam\nkey 0 1\n", "line 1: 'channel' takes a name NODE.ATTRIBUTE"},
        {"channel .x\nkey 0 1\n", "line 1: 'channel' takes a name"},
        {"channel a.b\n", "line 1: channel 'a.b' has no keys"},
        {"channel a.b\nchannel a.c\nkey 0 0\n", "line 2: channel 'a.b' has no keys"},
        {"channel a.b\nkey 0 0\nchannel a.b\nkey 0 0\n", "line 3: channel 'a.b' named twice"},
        {"channel a.b pre sideways\nkey 0 0\n", "line 1: unknown channel option 'pre'"},
        {"channel a.b tangents\nkey 0 0\n", "line 1: unknown channel option 'tangents'"},
        {"channel a.b\nkey 0\n", "line 2: 'key' takes a time and a value"},
        {"channel a.b\nkey 0 1 2\n", "line 2: 'key' takes"},
        {"channel a.b\nkey 0 nan\n", "line 2: 'key' takes"},
        {"channel a.b\nkey 0 1e39\n", "line 2: 'key' takes"},
        {"channel a.b\nkey 1 0\nkey 1 2\n", "line 3: key times must increase"},
        {"channel a.b\nkey 1 0\nkey 0.5 2\n", "line 3: key times must increase"},
        {"channel a.b\nkey 0 0\nanim 0 1\n", "line 3: 'anim' takes"},
        {"anim 0\nchannel a.b\nkey 0 0\n", "line 1: 'anim' takes"},
        {"channel a.b\nkey 0 0\nwobble\n", "line 3: unknown word 'wobble'"},
    };
    for (const Case& c : cases) {
        Tools::AnimSource source;
        std::string error;
        EXPECT_FALSE(Tools::ParseAnimText(c.text, source, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
    // Every cut of a good source is read or refused, never more.
    const std::string good = kCameraSource;
    // The bound is inclusive, so both the empty text and the whole source are tried. The view has
    // no terminator at the cut, so the parser has to stop by length alone.
    for (std::size_t n = 0; n <= good.size(); ++n) {
        Tools::AnimSource source;
        std::string error;
        if (!Tools::ParseAnimText(std::string_view(good).substr(0, n), source, error)) {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
}

TEST(AnimText, ThePackerWritesTheAnimationAndNamesTheFileOfAFault) {
    const std::string dir = testing::TempDir();
    const std::string input = dir + "/anim_text_test.txt";
    // ASSERT_NE returns from this lambda only, not from the test. Mode "wb" truncates, so a second
    // call replaces the earlier text, and it keeps line ends as written.
    const auto write = [&](const char* text) {
        std::FILE* f = std::fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write(kCameraSource);
    Tools::PackCommand command;
    std::string error;
    // "out" and "in" are placeholders that let the command line be parsed. The real paths are put
    // in afterwards, before the command runs.
    const std::vector<std::string_view> args = {"anim", "out", "in"};
    ASSERT_TRUE(Tools::ParsePackCommand(args, command, error)) << error;
    EXPECT_EQ(command.mode, Tools::PackMode::Anim);
    command.output = dir + "/anim_text_test.anim";
    command.inputs[0].path = input;
    std::string report;
    ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;
    EXPECT_NE(report.find("animation of 3 channels"), std::string::npos) << report;
    std::FILE* f = std::fopen(command.output.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Zeroed first, so a short read cannot match by chance. The array has no terminator, hence the
    // explicit length of 4 in the comparison.
    unsigned char magic[4] = {};
    EXPECT_EQ(std::fread(magic, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(magic), 4), "ANIM");

    // The same command runs again on the rewritten input. The parser knows only the line, so the
    // message must gain the file's name in front of it.
    write("channel a.b\nkey 0\n");
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("anim_text_test.txt: line 2"), std::string::npos) << error;
    const std::vector<std::string_view> two = {"anim", "out", "a", "b"};
    EXPECT_FALSE(Tools::ParsePackCommand(two, command, error));
    EXPECT_NE(error.find("anim takes exactly one input"), std::string::npos) << error;
}

}  // namespace
}  // namespace anim_text_test
