// Curve animations: the "ANIM" asset checked at the boundary and found by name, its curves evaluated
// (segments, steps, infinities, weighted segments and their root search), the player's transform, colour
// and float channels, the springs that ease played values, and the camera player's links into and out of
// an animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animation/anim_manager/anim_manager.h"
#include "animation/anim_manager/anim_smoother.h"
#include "animation/anim_manager/brimbo_anim_player.h"
#include "foundation/hash/elf_hash.h"
#include "platform/os/os_report.h"
#include "tools/formats/anim_writer.h"

namespace {

using Tools::AnimChannelSource;
using Tools::AnimSource;
using Tools::LinearAnimChannel;

// An animKey lists time, value, in tangent x and y, then out tangent x and y. The tests below fill
// keys by position, so a change in that order would silently change what they check.
animCurve MakeCurve(std::vector<animKey> keys, std::uint8_t pre = 0, std::uint8_t post = 0, bool weighted = false) {
    animCurve curve;
    curve.keyList = std::move(keys);
    curve.preInfinity = pre;
    curve.postInfinity = post;
    curve.isWeighted = weighted;
    return curve;
}

// Keys at 0 s and 1 s with tangents (1, slope): a straight line when slope is the rise.
animCurve Line(float v0, float v1, std::uint8_t pre = 0, std::uint8_t post = 0) {
    const float rise = v1 - v0;
    return MakeCurve({{0.0f, v0, 1.0f, rise, 1.0f, rise}, {1.0f, v1, 1.0f, rise, 1.0f, rise}}, pre, post);
}

TEST(AnimCurveTest, SegmentsStepsAndKeys) {
    animCurve single = MakeCurve({{2.0f, 7.0f, 1.0f, 1.0f, 1.0f, 1.0f}}, animCurve::kLinear, animCurve::kOscillate);
    for (const float t : {-5.0f, 2.0f, 9.0f}) {
        EXPECT_FLOAT_EQ(single.Evaluate(t), 7.0f) << "one key holds its value whatever the rules, at " << t;
    }
    EXPECT_FLOAT_EQ(animCurve{}.Evaluate(3.0f), 0.0f) << "no keys";

    // lastInterval remembers the segment last evaluated, so the key's own time has to be asked
    // first, while a fresh curve still holds -1.
    animCurve line = Line(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(line.lastInterval, -1) << "a key's own time builds no segment";
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(0.25f), 0.25f);
    EXPECT_EQ(line.lastInterval, 0);

    // The first key's out tangent is (0, 0), which makes its segment a step from 3 to 5. The later
    // segment is evaluated first, so the step is also checked after another segment has been
    // remembered.
    animCurve stepped = MakeCurve({{0.0f, 3.0f, 1.0f, 1.0f, 0.0f, 0.0f},
                                   {1.0f, 5.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                   {2.0f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f}});
    EXPECT_FLOAT_EQ(stepped.Evaluate(1.5f), 5.5f);
    EXPECT_FLOAT_EQ(stepped.Evaluate(0.999f), 3.0f) << "a flat out tangent holds the key up to the next";
    EXPECT_FLOAT_EQ(stepped.Evaluate(0.2f), 3.0f);
    EXPECT_FLOAT_EQ(stepped.Evaluate(1.0f), 5.0f);

    // Tangents with x 0 and y 1 have no finite slope y / x. The test fixes no value for the curve,
    // only that it stays finite.
    animCurve vertical = MakeCurve({{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}});
    EXPECT_TRUE(std::isfinite(vertical.Evaluate(0.5f))) << "a vertical tangent is a steep slope, not a division by 0";
}

TEST(AnimCurveTest, InfinityRules) {
    animCurve offset = Line(0.0f, 2.0f, animCurve::kCycleRelative, animCurve::kCycleRelative);
    // On a line with a rise of 2 this is 0.5; the cases below are stated relative to it.
    const float quarter = offset.Evaluate(0.25f);
    // The time 1.25 lies 0.25 into the first repeat, so a relative cycle adds one rise of 2, and
    // 2.25 adds two. Before the start, -0.75 lies 0.25 into the previous repeat, one rise lower. A
    // plain cycle adds nothing. Oscillation plays each second repeat backwards, so 1.25 reads the
    // curve at 0.75 and 2.25 reads it at 0.25. A linear rule carries the end slope of 2 on: 6 at 3
    // s and -2 at -1 s.
    const struct {
        animCurve curve;
        float time;
        float expected;
    } cases[] = {
        {Line(0.0f, 2.0f, 0, animCurve::kCycleRelative), 1.25f, quarter + 2.0f},
        {Line(0.0f, 2.0f, 0, animCurve::kCycleRelative), 2.25f, quarter + 4.0f},
        {Line(0.0f, 2.0f, animCurve::kCycleRelative, 0), -0.75f, quarter - 2.0f},
        {Line(0.0f, 2.0f, animCurve::kCycle, animCurve::kCycle), 3.25f, quarter},
        {Line(0.0f, 2.0f, 0, animCurve::kOscillate), 1.25f, offset.Evaluate(0.75f)},
        {Line(0.0f, 2.0f, 0, animCurve::kOscillate), 2.25f, quarter},
        {Line(0.0f, 2.0f, animCurve::kLinear, animCurve::kLinear), 3.0f, 6.0f},
        {Line(0.0f, 2.0f, animCurve::kLinear, animCurve::kLinear), -1.0f, -2.0f},
        {Line(0.0f, 2.0f, 0, 0), 5.0f, 2.0f},
        {Line(0.0f, 2.0f, 9, 9), 5.0f, 2.0f},  // an unknown rule holds the end
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Evaluate stores its remembered segment in the curve, so each case is played on a copy.
        animCurve curve = cases[i].curve;
        EXPECT_NEAR(curve.Evaluate(cases[i].time), cases[i].expected, 1e-5f) << i;
    }
}

TEST(AnimCurveTest, WeightedSegments) {
    // Time control points at exactly 1/3 and 2/3 (as floats): the parameter is the normalised time. The
    // second key's in tangent is one unit short of 1 so that 1 - x/3 rounds to 2/3's float.
    animCurve even =
        MakeCurve({{0.0f, 0.0f, 1.0f, 3.0f, 1.0f, 3.0f}, {1.0f, 1.0f, 0.99999994f, 3.0f, 1.0f, 3.0f}}, 0, 0, true);
    // A third of each tangent gives the value control points 0, 1, 0 and 1, so the cubic at 0.5 is
    // (0 + 3 * 1 + 3 * 0 + 1) / 8 = 0.5.
    EXPECT_NEAR(even.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_TRUE(even.isLinear);
    // Uneven: solved for the parameter; the curve stays between its keys and rises.
    animCurve uneven =
        MakeCurve({{0.0f, 0.0f, 0.3f, 0.9f, 0.3f, 0.9f}, {1.0f, 1.0f, 2.4f, 0.6f, 2.4f, 0.6f}}, 0, 0, true);
    // The inner control points are (0.1, 0.3) and (0.2, 0.8). They rise in both time and value, so
    // the curve has to rise as well. Starting at -1 lets the first sample pass the comparison.
    float previous = -1.0f;
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
        const float v = uneven.Evaluate(t);
        EXPECT_GT(v, previous) << t;
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        previous = v;
    }
    EXPECT_FALSE(uneven.isLinear);
    // An inner time control point past the segment's end is pulled back: still single-valued in time.
    animCurve wild =
        MakeCurve({{0.0f, 0.0f, 6.0f, 3.0f, 6.0f, 3.0f}, {1.0f, 1.0f, 6.0f, 3.0f, 6.0f, 3.0f}}, 0, 0, true);
    // Tangents of 6 put the inner time points at 2 and at 1 - 2 = -1, both outside the segment.
    // The shape after the correction is left open; the samples just have to be finite.
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
        EXPECT_TRUE(std::isfinite(wild.Evaluate(t))) << t;
    }
    // 2 to the power -23 is the gap between 1 and the next float.
    EXPECT_EQ(animCurve::MachineTolerance(), std::ldexp(1.0f, -23));
}

TEST(AnimCurveTest, PolynomialZeroes) {
    float roots[animCurve::kMaxPolyDegree + 1];
    // Coefficients start with the constant term, and the flag after each bound says whether that
    // bound belongs to the interval. A polynomial that is zero everywhere has no countable roots
    // and returns -1, unlike a non-zero constant, which returns 0.
    const float zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(animCurve::polyZeroes(zero, 3, 0.0f, 1, 1.0f, 1, roots), -1);
    const float constant[2] = {2, 0};
    EXPECT_EQ(animCurve::polyZeroes(constant, 1, 0.0f, 1, 1.0f, 1, roots), 0);
    // The curve touches zero here without crossing it, and the root sits on the bound; it must be
    // reported once. The tolerance is wider than for the cubic because near a double root a tiny
    // error in value moves the root a long way.
    const float doubleAtEnd[3] = {1, -2, 1};  // (x - 1)^2
    ASSERT_EQ(animCurve::polyZeroes(doubleAtEnd, 2, 0.0f, 1, 1.0f, 1, roots), 1);
    EXPECT_NEAR(roots[0], 1.0f, 1e-3f);
    // All three roots lie inside the interval and must come back in rising order.
    const float cubic[4] = {-0.06f, 0.82f, -2.4f, 2.0f};  // 2 (x - 0.1)(x - 0.5)(x - 0.6)
    ASSERT_EQ(animCurve::polyZeroes(cubic, 3, 0.0f, 1, 1.0f, 1, roots), 3);
    EXPECT_NEAR(roots[0], 0.1f, 1e-4f);
    EXPECT_NEAR(roots[1], 0.5f, 1e-4f);
    EXPECT_NEAR(roots[2], 0.6f, 1e-4f);
    const float open[2] = {-1, 1};  // x = 1 on [0, 1) is not a root
    EXPECT_EQ(animCurve::polyZeroes(open, 1, 0.0f, 1, 1.0f, 0, roots), 0);
}

// A camera node moving along x from 0 to 10 over 2 s, turning about y; or a partial node.
AnimSource CameraPath(const std::string& node = "cam", bool withRotateZ = true) {
    AnimSource source;
    source.endTime = 2.0f;
    // x covers 5 units a second throughout; the link lengths in the camera player test are worked
    // out from that speed.
    source.channels.push_back(LinearAnimChannel(node + ".translateX", {{0.0f, 0.0f}, {1.0f, 5.0f}, {2.0f, 10.0f}}));
    source.channels.push_back(LinearAnimChannel(node + ".translateY", {{0.0f, 1.0f}, {2.0f, 1.0f}}));
    source.channels.push_back(LinearAnimChannel(node + ".translateZ", {{0.0f, 0.0f}, {2.0f, 0.0f}}));
    source.channels.push_back(LinearAnimChannel(node + ".rotateX", {{0.0f, 0.0f}, {2.0f, 0.0f}}));
    source.channels.push_back(LinearAnimChannel(node + ".rotateY", {{0.0f, 0.0f}, {2.0f, 0.5f}}));
    // Without this channel the node has five of the six curves that a transform needs, which the
    // player has to refuse.
    if (withRotateZ) {
        source.channels.push_back(LinearAnimChannel(node + ".rotateZ", {{0.0f, 0.0f}, {2.0f, 0.0f}}));
    }
    return source;
}

// Overwrites four bytes with the most significant first, so 0x3F800000 is stored as 3F 80 00 00.
// The vector must already reach at + 4.
void AnimPutBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// Starts the animation manager for each test and clears away what the test loaded. The asset
// manager is given pointers to bytes that mLoaded owns, so TearDown unloads each asset while its
// bytes still exist, and only then drops the buffers and shuts the animation manager down.
class AnimAssetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(g_AnimManager.Init(), eCALL_SUCCESS); }
    void TearDown() override {
        for (auto& [bytes, id] : mLoaded) {
            gVoskAssetManager.AssetUnLoad(bytes->data(), static_cast<std::uint32_t>(bytes->size()), id);
        }
        mLoaded.clear();
        EXPECT_EQ(g_AnimManager.DeInit(), eCALL_SUCCESS);
        gVoskAssetManager.Assets().Clear();
    }
    // Loads through the asset manager, as a stream would; the test keeps the bytes.
    std::vector<std::uint8_t>& Load(const char* path, std::vector<std::uint8_t> bytes) {
        // Each buffer sits behind its own pointer, so the reference returned by an earlier Load
        // stays good when mLoaded grows and moves its entries.
        mLoaded.emplace_back(std::make_unique<std::vector<std::uint8_t>>(std::move(bytes)), cVoskFileIdentifier{});
        mLoaded.back().second.SetFileName(path, "ANIM");
        std::vector<std::uint8_t>& kept = *mLoaded.back().first;
        EXPECT_TRUE(
            gVoskAssetManager.AssetLoad(kept.data(), static_cast<std::uint32_t>(kept.size()), mLoaded.back().second));
        return kept;
    }
    std::vector<std::pair<std::unique_ptr<std::vector<std::uint8_t>>, cVoskFileIdentifier>> mLoaded;
};

TEST_F(AnimAssetTest, ALoadedAnimationIsFoundByItsBareNameAndReadsBack) {
    ASSERT_EQ(g_AnimManager.Init(), eCALL_SUCCESS) << "a second start-up registers the handler once";
    Load("cameras/Board/Start_To_Corner.anim", Tools::WriteAnim(CameraPath()));
    // The lookup leaves out folders and the extension and ignores case, so this name and the
    // backslash path below both lead to the one loaded asset.
    AnimAssetClient* client = AnimManager::GetAnimData("start_to_corner");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(AnimManager::GetAnimData("elsewhere\\START_TO_CORNER.xyz"), client);
    EXPECT_EQ(AnimManager::GetAnimData("Corner_To_Start"), nullptr);
    EXPECT_TRUE(client->IsLoaded());
    EXPECT_EQ(client->GetChannelName(), "cam");
    // Curves are found by the hash of the full channel name, node and attribute together, while
    // GetChannelName gives the node part alone.
    animCurve* x = client->FindCurve(ELFHASH::BuildHash("cam.translateX"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x, client->GetCurveAt(0));
    // Halfway between the keys (1 s, 5) and (2 s, 10).
    EXPECT_FLOAT_EQ(x->Evaluate(1.5f), 7.5f);
    // Six channels take the indices 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(client->GetCurveAt(6), nullptr);
    EXPECT_EQ(client->FindCurve(ELFHASH::BuildHash("cam.scaleX")), nullptr);
}

TEST_F(AnimAssetTest, DuplicatesAreFoundInLoadOrderAndAnEmptyAnimationLoads) {
    // The two assets share a file name and are told apart by their node names. The one loaded
    // first answers until it is unloaded; then the other must come forward.
    std::vector<std::uint8_t>& first = Load("Twice", Tools::WriteAnim(CameraPath("one")));
    Load("Twice", Tools::WriteAnim(CameraPath("two")));
    ASSERT_NE(AnimManager::GetAnimData("Twice"), nullptr);
    EXPECT_EQ(AnimManager::GetAnimData("Twice")->GetChannelName(), "one");
    gVoskAssetManager.AssetUnLoad(first.data(), static_cast<std::uint32_t>(first.size()), mLoaded.front().second);
    // The entry has to leave mLoaded too, or TearDown would unload the same asset again. The
    // reference first ends with it and must not be used after this line.
    mLoaded.erase(mLoaded.begin());
    ASSERT_NE(AnimManager::GetAnimData("Twice"), nullptr);
    EXPECT_EQ(AnimManager::GetAnimData("Twice")->GetChannelName(), "two");

    // An asset without channels is still valid: it has to be found by name, with an empty node
    // name and no curve at index 0.
    Load("Empty", Tools::WriteAnim(AnimSource{}));
    AnimAssetClient* empty = AnimManager::GetAnimData("Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetChannelName(), "");
    EXPECT_EQ(empty->GetCurveAt(0), nullptr);
}

TEST(AnimImageTest, HandAssembledImage) {
    // Header, one channel entry, the curve at 0x20 (head, then one key at 0x5C), the name "n.v" at 0x74.
    std::vector<std::uint8_t> bytes(0x78, 0);
    // Bytes placed by hand check the reader independently of the writer that the other tests rely
    // on. The curve's head takes 0x3C bytes from 0x20, its key 0x18 bytes from 0x5C, and the four
    // bytes of the name from 0x74 end exactly at 0x78.
    AnimPutBe32(bytes, 0x00, 0x414E494Du);
    AnimPutBe32(bytes, 0x04, 0x3F800000u);  // 1.0
    AnimPutBe32(bytes, 0x10, 1);
    AnimPutBe32(bytes, 0x14, 0x74);
    AnimPutBe32(bytes, 0x18, 0x12345678u);
    AnimPutBe32(bytes, 0x1C, 0x20);
    AnimPutBe32(bytes, 0x20, 1);            // one key
    AnimPutBe32(bytes, 0x5C, 0x3F000000u);  // time 0.5
    AnimPutBe32(bytes, 0x60, 0x40000000u);  // value 2.0
    std::memcpy(bytes.data() + 0x74, "n.v", 4);
    AnimAssetClient client;
    ASSERT_TRUE(client.Parse(bytes.data(), bytes.size()));
    client.mpData = bytes.data();
    EXPECT_EQ(client.GetChannelName(), "n");
    animCurve* curve = client.FindCurve(0x12345678u);
    ASSERT_NE(curve, nullptr);
    EXPECT_FLOAT_EQ(curve->GetStartTime(), 0.5f);
    // Time 0 lies before the only key, at 0.5 s, whose value holds everywhere.
    EXPECT_FLOAT_EQ(curve->Evaluate(0.0f), 2.0f);
    // The last byte of the image is the zero that ends the name, so taking off one byte spoils
    // nothing else.
    bytes.pop_back();
    EXPECT_FALSE(client.Parse(bytes.data(), bytes.size())) << "the name's terminator cut off";
}

TEST(AnimImageTest, TruncatedOversizedAndMalformedImagesAreRefused) {
    const std::vector<std::uint8_t> good = Tools::WriteAnim(CameraPath());
    AnimAssetClient client;
    for (std::size_t size = 0; size < good.size(); ++size) {
        // The prefix gets a buffer of its own size, so that a read past its end leaves the
        // allocation instead of quietly finding the rest of the good image. Size 0 is passed as a
        // null pointer.
        const std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(client.Parse(prefix.empty() ? nullptr : prefix.data(), prefix.size())) << size;
    }
    std::vector<std::uint8_t> oversized = good;
    // The added bytes are not zero, so a parser that took them for content would not simply see
    // empty fields.
    oversized.resize(good.size() + 4096, 0xEE);
    EXPECT_TRUE(client.Parse(oversized.data(), oversized.size())) << "trailing bytes are ignored";

    // The big-endian word at 0x1C is the first channel's curve offset. From there the keys start
    // at 0x3C and take 0x18 bytes each, so curve0 + 0x3C + 4 is the first key's value and curve0 +
    // 0x3C + 0x18 the second key's time.
    const std::size_t curve0 = (static_cast<std::size_t>(good[0x1C]) << 24) |
                               (static_cast<std::size_t>(good[0x1D]) << 16) |
                               (static_cast<std::size_t>(good[0x1E]) << 8) | good[0x1F];
    // Each case spoils one 32-bit field and leaves the rest good. Read as floats, 0x7F800000 is
    // infinity and 0xBF800000 is -1, which puts the second key before the first at 0.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"magic", 0x00, 0x414E494Eu},
        {"version one unit past 1.0", 0x04, 0x3F800001u},
        {"a huge channel count", 0x10, 0xFFFFFFFFu},
        {"more channels than the data", 0x10, 4000},
        {"a name past the end", 0x14, 0x00FFFFFFu},
        {"a curve past the end", 0x1C, 0x00FFFFF0u},
        {"a misaligned curve", 0x1C, static_cast<std::uint32_t>(curve0 + 2)},
        {"a negative key count", curve0, 0xFFFFFFFFu},
        {"more keys than the data", curve0, 50},
        {"a non-finite key", curve0 + 0x3C + 4, 0x7F800000u},
        {"a key earlier than the one before", curve0 + 0x3C + 0x18, 0xBF800000u},  // 0, -1, 2 s
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        AnimPutBe32(bytes, c.at, c.value);
        // A fresh capture for each case keeps the report of one refusal from satisfying the check
        // of the next.
        const Host::ReportCapture report;
        EXPECT_FALSE(client.Parse(bytes.data(), bytes.size(), "cut.anim")) << c.what;
        EXPECT_NE(report.Text().find("cut.anim: bad "), std::string::npos) << c.what << ": " << report.Text();
    }
    {
        std::vector<std::uint8_t> bytes = good;
        AnimPutBe32(bytes, curve0 + 0x3C + 0x18, 0xBF800000u);
        const Host::ReportCapture report;
        EXPECT_FALSE(client.Parse(bytes.data(), bytes.size(), "back.anim"));
        char expected[96];
        // The report has to give the offset of the offending field itself, here the second key's
        // time, not that of the key or the curve.
        std::snprintf(expected, sizeof expected,
                      "back.anim: bad key time (earlier than the key before) at offset 0x%zX", curve0 + 0x3C + 0x18);
        EXPECT_NE(report.Text().find(expected), std::string::npos) << report.Text();
    }
    std::vector<std::uint8_t> unterminated = good;
    unterminated.resize(unterminated.size() + 3, 'x');
    // The name offset now points at the three added 'x' bytes. They lie inside the image, but no
    // zero follows them before it ends.
    AnimPutBe32(unterminated, 0x14, static_cast<std::uint32_t>(unterminated.size() - 3));
    EXPECT_FALSE(client.Parse(unterminated.data(), unterminated.size())) << "a name without its end";
}

TEST_F(AnimAssetTest, TheTransformPlayerBindsSixCurvesAndReadsFromTheStart) {
    Load("Path", Tools::WriteAnim(CameraPath()));
    Load("NoRoll", Tools::WriteAnim(CameraPath("cam", false)));
    cMatrix target;
    target.BuildIdentity();
    SimpleAnimPlayer partial;
    // Attaching succeeds although the node is incomplete; the missing curve is noticed only when
    // the transform is bound.
    ASSERT_TRUE(partial.AttachAnimation(AnimManager::GetAnimData("NoRoll"), "cam"));
    EXPECT_FALSE(partial.AddTransformAnimation(&target, SimpleAnimPlayer::OVERWRITE)) << "no rotateZ";
    // -1 is not a loop count for a time of 0 or more, so the check for 0 below would notice a
    // count that was never written.
    long loops = -1;
    EXPECT_FALSE(partial.Evaluate(0.5f, loops)) << "nothing bound: duration 0";

    SimpleAnimPlayer player;
    EXPECT_FALSE(player.AttachAnimation(nullptr, "cam"));
    ASSERT_TRUE(player.AttachAnimation(AnimManager::GetAnimData("Path"), "cam"));
    EXPECT_FALSE(player.AttachAnimation(AnimManager::GetAnimData("Path"), "cam")) << "already attached";
    ASSERT_TRUE(player.AddTransformAnimation(&target, SimpleAnimPlayer::OVERWRITE));
    EXPECT_FLOAT_EQ(player.GetAnimDuration(), 2.0f);
    ASSERT_TRUE(player.Evaluate(1.5f, loops));
    EXPECT_EQ(loops, 0);
    EXPECT_FLOAT_EQ(target.wa.x, 7.5f);
    EXPECT_FLOAT_EQ(target.wa.y, 1.0f);
    // The yaw rises by 0.5 radians over 2 s, which makes 0.375 at 1.5 s. The test leaves the
    // sine's sign open, hence the absolute value below.
    const float yaw = 0.375f;
    EXPECT_NEAR(target.xa.x, std::cos(yaw), 1e-5f);
    EXPECT_NEAR(std::fabs(target.xa.z), std::sin(yaw), 1e-5f);
    ASSERT_TRUE(player.Evaluate(cTime(3000), loops));
    EXPECT_FLOAT_EQ(target.wa.x, 5.0f) << "3000 ticks are one second";
    // 5 s over a duration of 2 s make two whole loops. The count goes up, but the pose does not
    // start again.
    ASSERT_TRUE(player.Evaluate(5.0f, loops));
    EXPECT_EQ(loops, 2);
    EXPECT_FLOAT_EQ(target.wa.x, 10.0f) << "past the end the last key holds";

    cMatrix base;
    base.BuildTranslation(cVector(1.0f, 2.0f, 3.0f, 1.0f));
    AnimSource still;
    for (const char* attribute : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ"}) {
        still.channels.push_back(LinearAnimChannel(std::string("n.") + attribute, {{0.0f, 0.0f}, {1.0f, 0.0f}}));
    }
    Load("Still", Tools::WriteAnim(still));
    // With all six curves at 0 the animation is an identity transform, so appending it must leave
    // the translation of base in place. OVERWRITE would have put y at 0.
    cMatrix appended = base;
    SimpleAnimPlayer append;
    ASSERT_TRUE(append.AttachAnimation(AnimManager::GetAnimData("Still"), "n"));
    ASSERT_TRUE(append.AddTransformAnimation(&appended, SimpleAnimPlayer::APPEND));
    ASSERT_TRUE(append.Evaluate(0.5f, loops));
    EXPECT_FLOAT_EQ(appended.wa.y, 2.0f) << "zero curves appended leave the base";

    AnimSource blink;  // a duration of 1e-30 s: seconds of play are more loops than a count holds
    for (const char* attribute : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ"}) {
        blink.channels.push_back(LinearAnimChannel(std::string("b.") + attribute, {{0.0f, 4.0f}, {1e-30f, 4.0f}}));
    }
    Load("Blink", Tools::WriteAnim(blink));
    cMatrix blinked = base;
    SimpleAnimPlayer brief;
    ASSERT_TRUE(brief.AttachAnimation(AnimManager::GetAnimData("Blink"), "b"));
    ASSERT_TRUE(brief.AddTransformAnimation(&blinked, SimpleAnimPlayer::OVERWRITE));
    // 3 s over 1e-30 s would be 3e30 loops, beyond the range of a long. The 7 shows that a refused
    // call leaves the count alone.
    loops = 7;
    EXPECT_FALSE(brief.Evaluate(3.0f, loops));
    EXPECT_EQ(loops, 7);
    EXPECT_FLOAT_EQ(blinked.wa.y, 2.0f) << "nothing written";
    // The refusal came from the time and not from the player: at time 0 the same binding plays.
    ASSERT_TRUE(brief.Evaluate(0.0f, loops));
    EXPECT_EQ(loops, 0);
    EXPECT_FLOAT_EQ(blinked.wa.y, 4.0f);
}

TEST_F(AnimAssetTest, ColourAndFloatChannelsPlayOntoTheirTargets) {
    AnimSource lamp;
    lamp.channels.push_back(LinearAnimChannel("lamp.colorR", {{0.0f, 0.0f}, {1.0f, 1.5f}}));
    lamp.channels.push_back(LinearAnimChannel("lamp.colorA", {{0.0f, 1.0f}, {1.0f, 1.0f}}));
    lamp.channels.push_back(LinearAnimChannel("lamp.glow", {{0.0f, 2.0f}, {1.0f, 4.0f}}));
    Load("Lamp", Tools::WriteAnim(lamp));
    AnimAssetClient* const client = AnimManager::GetAnimData("Lamp");

    SimpleAnimPlayer floatOnly;
    ASSERT_TRUE(floatOnly.AttachAnimation(client, "lamp"));
    float unbound = 0.0f;
    EXPECT_FALSE(floatOnly.AddFloatAnimation("dim", &unbound, SimpleAnimPlayer::OVERWRITE)) << "no such curve";
    // The name that found no curve did not bind the target, so the same variable can be bound to
    // another channel.
    ASSERT_TRUE(floatOnly.AddFloatAnimation("glow", &unbound, SimpleAnimPlayer::OVERWRITE));
    EXPECT_FLOAT_EQ(floatOnly.GetAnimDuration(), 1.0f) << "a float channel alone sets the times";

    SimpleAnimPlayer player;
    ASSERT_TRUE(player.AttachAnimation(client, "lamp"));
    // Red is the lowest byte and alpha the highest, so only 0x11 and the leading 0x00 are replaced
    // as the animation plays.
    std::uint32_t colour = 0x00332211u;  // green and blue have no curves: their bytes stay
    float glow = 0.0f;
    // Appended floats add to the value held when the channel was bound, not to the last result:
    // the three cases give 12, 13 and 14, where adding up from call to call would run away from 12
    // to 15 and 19.
    float glowOnTop = 10.0f;
    ASSERT_TRUE(player.AddColourAnimation(&colour, SimpleAnimPlayer::APPEND));
    EXPECT_FALSE(player.AddColourAnimation(&colour, SimpleAnimPlayer::OVERWRITE)) << "bound already";
    ASSERT_TRUE(player.AddFloatAnimation("glow", &glow, SimpleAnimPlayer::OVERWRITE));
    ASSERT_TRUE(player.AddFloatAnimation("glow", &glowOnTop, SimpleAnimPlayer::APPEND));
    struct Case {
        float time;
        std::uint32_t colour;  // APPEND is not consulted for colours
        float glow;
        float glowOnTop;
    };
    const Case cases[] = {
        {0.0f, 0xFF332200u, 2.0f, 12.0f},
        {0.5f, 0xFF3322BFu, 3.0f, 13.0f},  // 0.75 × 255 = 191.25
        {1.0f, 0xFF33227Eu, 4.0f, 14.0f},  // 1.5 × 255 = 382.5: 382 wraps to 126, no clamping at 255
    };
    for (const Case& c : cases) {
        long loops = -1;
        ASSERT_TRUE(player.Evaluate(c.time, loops));
        EXPECT_EQ(colour, c.colour) << c.time;
        EXPECT_FLOAT_EQ(glow, c.glow) << c.time;
        EXPECT_FLOAT_EQ(glowOnTop, c.glowOnTop) << c.time;
    }
    // Resetting the animation gives each target the value it had when it was bound, the untouched
    // colour bytes included.
    player.ResetAnimation();
    EXPECT_EQ(colour, 0x00332211u);
    EXPECT_FLOAT_EQ(glow, 0.0f);
    EXPECT_FLOAT_EQ(glowOnTop, 10.0f);

    player.Reset();
    EXPECT_FALSE(player.HasColourChannel());
    EXPECT_EQ(player.GetFloatChannelCount(), 0u);
    // After a full reset the player takes a new attachment. The asset has no node called "cam",
    // yet attaching succeeds; it is the binding of a channel that fails.
    ASSERT_TRUE(player.AttachAnimation(client, "cam"));
    EXPECT_FALSE(player.AddColourAnimation(&colour, SimpleAnimPlayer::OVERWRITE)) << "the node has no colour";
}

TEST(AnimSmootherTest, FloatAndColourSpringsStepOncePerTick) {
    // Target 10 from 0 at rest: 2 (error 0.8), then 4.24 (error 0.576). The colour bytes spring alike:
    // alpha 0 to 255 and red 0 to 100, the error being the worst byte's, over 255.
    struct Step {
        std::int64_t ticks;
        float value;
        std::uint32_t colour;
        float error;
    };
    // The error matches the share of the way still to go: (10 - 2) / 10 = 0.8, then (10 - 4.24) /
    // 10 = 0.576. A fifth of the remaining 8 would be 1.6, so 0.64 of the second step of 2.24 is
    // velocity carried over. Colour bytes drop the fraction: 42.4 becomes 0x2A and 108.12 becomes
    // 0x6C.
    const Step steps[] = {
        {100, 2.0f, 0x33000014u, 0.8f},     // red 20, alpha 51
        {100, 2.0f, 0x33000014u, 0.0f},     // a second tick at the same time changes nothing
        {101, 4.24f, 0x6C00002Au, 0.576f},  // red 42.4, alpha 108.12
    };
    AnimPlayer::SimpleSmoother::FloatModifier spring;
    AnimPlayer::SimpleSmoother::RgbaModifier colourSpring;
    float value = 0.0f;
    std::uint32_t colour = 0;
    spring.Attach(cTime(0), &value);
    colourSpring.Attach(cTime(0), &colour);
    spring.m_TargetValue = 10.0f;
    colourSpring.m_TargetValue = 0xFF000064u;
    for (const Step& step : steps) {
        EXPECT_FLOAT_EQ(spring.Tick(cTime(step.ticks)), step.error) << step.ticks;
        EXPECT_FLOAT_EQ(value, step.value) << step.ticks;
        EXPECT_NEAR(colourSpring.Tick(cTime(step.ticks)), step.error, 1e-6f) << step.ticks;
        EXPECT_EQ(colour, step.colour) << step.ticks;
    }
    // Snapping has to clear the velocity as well as set the value, or the tick after it would
    // carry the value past 10.
    spring.Snap(cTime(200));
    colourSpring.Snap(cTime(200));
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(colour, 0xFF000064u);
    EXPECT_FLOAT_EQ(spring.Tick(cTime(201)), 0.0f) << "at rest on the target";
    // With no value bound there is nothing left to move, and a tick reports no error.
    spring.Detach();
    EXPECT_FLOAT_EQ(spring.Tick(cTime(300)), 0.0f);
}

TEST(AnimSmootherTest, TheMatrixSpringScalesItsStepByTheTime) {
    // 300 ticks are 0.1 s: the spring covers half the way (5 × 0.1) and the drag carries the velocity on.
    cMatrix shown;
    shown.BuildIdentity();
    AnimPlayer::SimpleSmoother::TransformModifier spring;
    spring.Attach(cTime(0), &shown);
    spring.m_TargetValue.BuildRotateY(1.0f);
    spring.m_TargetValue.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
    // The return value is the distance still to go. Half of 10 is covered in 0.1 s, which leaves 5
    // and a velocity of 5 / 0.1 = 50.
    EXPECT_FLOAT_EQ(spring.Tick(cTime(300)), 5.0f);
    EXPECT_FLOAT_EQ(shown.wa.x, 5.0f);
    // Takes the angle back out of a matrix that turns about y; the target's angle is 1 radian.
    EXPECT_NEAR(std::atan2(-shown.za.x, shown.za.z), 0.5f, 1e-4f) << "half the turn";
    EXPECT_FLOAT_EQ(spring.m_TranslationVelocity.x, 50.0f);
    EXPECT_FLOAT_EQ(spring.Tick(cTime(300)), 0.0f) << "no time passed";
    EXPECT_NEAR(spring.Tick(cTime(600)), 1.5f, 1e-5f) << "5 + 0.4 × 0.1 × 50 = 7, then half of the 3 left";

    // This modifier has the same calls as the spring but no easing: its first tick puts the whole
    // target in place and leaves no error.
    AnimPlayer::NullModifier::TransformModifier through;
    cMatrix copied;
    copied.BuildIdentity();
    through.Attach(cTime(0), &copied);
    through.m_TargetValue = spring.m_TargetValue;
    EXPECT_FLOAT_EQ(through.Tick(cTime(1)), 0.0f);
    EXPECT_FLOAT_EQ(copied.wa.x, 10.0f) << "straight through";
}

TEST_F(AnimAssetTest, TheCameraPlayerLinksIntoAndOutOfItsAnimation) {
    Load("Path", Tools::WriteAnim(CameraPath()));
    AnimAssetClient* path = AnimManager::GetAnimData("Path");
    BrimboAnimPlayer plain;
    plain.SetAnim(path, nullptr, false, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(plain.GetAnimDuration(), 1.0f) << "2 s at double speed";
    // 0.25 s at double speed is 0.5 s of the path, and at 5 units a second that is 2.5.
    plain.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(plain.GetAnimatedMatrix().wa.x, 2.5f);

    // The path moves 5 units a second (0.05 in its last 0.01 s): a destination 10 units from the position
    // 0.01 s before the end takes 2 s, times the outro's multiplier.
    BrimboAnimPlayer outro;
    outro.SetAnim(path, nullptr, false, 1.0f, 1.0f);
    cMatrix destination;
    destination.BuildIdentity();
    // x is 9.95 at 1.99 s, so the destination lies straight above that point, 11 - 1 = 10 units
    // away: 10 / 5 = 2 s, times 1.5 makes an outro of 3 s.
    destination.wa = cVector(9.95f, 11.0f, 0.0f, 1.0f);
    outro.SetDestination(destination, 1.5f);
    EXPECT_NEAR(outro.GetAnimDuration(), 2.0f + 3.0f, 1e-3f);
    outro.Evaluate(5.0f);
    EXPECT_NEAR(outro.GetAnimatedMatrix().wa.y, 11.0f, 1e-3f) << "the outro ends at the destination";
    // Steps back from the end to the middle of the outro. The link's exact height there is left
    // open; it must lie strictly between the path's 1 and the destination's 11.
    outro.Evaluate(2.0f + 1.5f);
    EXPECT_GT(outro.GetAnimatedMatrix().wa.y, 1.0f);
    EXPECT_LT(outro.GetAnimatedMatrix().wa.y, 11.0f);

    // The intro link runs from the start camera to the animation's first key at the animation's pace.
    BrimboAnimPlayer intro;
    cMatrix from;
    from.BuildIdentity();
    from.wa = cVector(0.0f, 1.0f, -10.0f, 1.0f);
    intro.SetAnim(path, &from, true, 1.0f, 1.0f);
    EXPECT_NEAR(intro.GetAnimDuration(), 2.0f + 2.0f, 1e-3f) << "10 units at 5 a second";
    intro.Evaluate(0.0f);
    EXPECT_NEAR(intro.GetAnimatedMatrix().wa.z, -10.0f, 1e-4f);
    // The link lasts 2 s, and the time 2 itself still belongs to it. At 3 s the animation is 1 s
    // in, hence x = 5.
    intro.Evaluate(2.0f);
    EXPECT_NEAR(intro.GetAnimatedMatrix().wa.z, 0.0f, 1e-4f) << "at the link's length the link player ends";
    intro.Evaluate(3.0f);
    EXPECT_NEAR(intro.GetAnimatedMatrix().wa.x, 5.0f, 1e-4f) << "then the animation from its start";

    // An animation that ends at rest gets an outro of no length: the last pose stays.
    AnimSource restSource = CameraPath();
    // x reaches 10 after 1 s and stays there, so the speed just before the end is 0 and gives no
    // time for an outro.
    restSource.channels[0] = LinearAnimChannel("cam.translateX", {{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 10.0f}});
    Load("Rest", Tools::WriteAnim(restSource));
    BrimboAnimPlayer rest;
    rest.SetAnim(AnimManager::GetAnimData("Rest"), nullptr, false, 1.0f, 1.0f);
    rest.SetDestination(destination, 1.0f);
    EXPECT_FLOAT_EQ(rest.GetAnimDuration(), 2.0f);
    // One call inside the animation, then one past its end, where no outro takes over and the last
    // pose has to hold.
    rest.Evaluate(1.9f);
    rest.Evaluate(2.5f);
    EXPECT_FLOAT_EQ(rest.GetAnimatedMatrix().wa.x, 10.0f);
}

// The disc's camera curves, played as the board plays them: every camera looks along its -z axis; where
// that ray meets the board (y = 0) or passes the presenter says whether a curve shows what it is for.
std::string ReadDemoText(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, so for the board table the count of
    // squares below fails instead.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Square i of the board: 10 apart along the four sides, corners at (+-50, +-50), the start square at (50, 50).
cVector DemoSquare(int i) {
    // k is the step along a side. Square 13 has i / 10 = 1 and k = 3, which gives (-50, 0, 20);
    // squares 0, 10, 20 and 30 are the corners.
    const float k = static_cast<float>(i % 10);
    switch (i / 10) {
        case 0:
            return cVector(50.0f - 10.0f * k, 0.0f, 50.0f, 1.0f);
        case 1:
            return cVector(-50.0f, 0.0f, 50.0f - 10.0f * k, 1.0f);
        case 2:
            return cVector(-50.0f + 10.0f * k, 0.0f, -50.0f, 1.0f);
        default:
            return cVector(50.0f, 0.0f, -50.0f + 10.0f * k, 1.0f);
    }
}

// Where the camera's view ray meets y = height (the camera must look down onto it).
bool GroundHit(const cMatrix& camera, float height, cVector& hit) {
    const cVector& p = camera.wa;
    const cVector look(-camera.za.x, -camera.za.y, -camera.za.z, 0.0f);
    // Written as a negation so that a NaN is refused too. A level ray would divide by 0 below, and
    // from a camera above the plane an upward one would give a negative t, a hit behind the
    // camera.
    if (!(look.y < 0.0f)) {
        return false;
    }
    const float t = (height - p.y) / look.y;
    hit = cVector(p.x + t * look.x, height, p.z + t * look.z, 1.0f);
    return true;
}

float FlatDistance(const cVector& a, const cVector& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(AnimAssetTest, TheDiscCameraCurvesLookAtWhatTheyShow) {
    const std::filesystem::path demo = VANTOR_DEMO_DIR_PATH;
    // Each colour group's squares, in board order, from the board table (group 1 is fly-over 0).
    std::vector<std::vector<int>> groups(8);
    std::istringstream board(ReadDemoText(demo / "board.csv"));
    std::string line;
    int square = -2;  // the comment and the heading come first
    while (std::getline(board, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ',');) {
            fields.push_back(field);
        }
        // The conditions run before std::stoi, which throws on text that is not a number, so the
        // heading and short rows never reach it.
        if (square >= 0 && fields.size() >= 4 && fields[0] == "Property") {
            const int group = std::stoi(fields[3]);
            if (group >= 1 && group <= 8) {
                groups[static_cast<std::size_t>(group - 1)].push_back(square);
            }
        }
        // Counts each line, property or not, so that the number stays the position on the board.
        // Two leading lines and 40 squares bring it from -2 to 40.
        ++square;
    }
    ASSERT_EQ(square, 40);

    // Growing a deque at its end leaves the strings already in it where they are, so the pointers
    // handed to Load stay valid; a vector would move them.
    static std::deque<std::string> names;  // the loaded assets keep their names' text until the tear-down
    names.clear();
    const auto load = [&](const std::string& name) -> AnimAssetClient* {
        names.push_back(name);
        AnimSource source;
        std::string error;
        EXPECT_TRUE(Tools::ParseAnimText(ReadDemoText(demo / "cameras" / (name + ".txt")), source, error))
            << name << ": " << error;
        Load(names.back().c_str(), Tools::WriteAnim(source));
        return AnimManager::GetAnimData((name + ".anim").c_str());
    };
    for (int g = 0; g < 8; ++g) {
        const std::string name = "Vant_cam_" + std::to_string(g);
        AnimAssetClient* const client = load(name);
        ASSERT_NE(client, nullptr) << name;
        BrimboAnimPlayer player;
        player.SetAnim(client, nullptr, false, 1.0f, 1.0f);
        ASSERT_GT(player.GetAnimDuration(), 1.0f) << name;
        const std::vector<int>& squares = groups[static_cast<std::size_t>(g)];
        ASSERT_FALSE(squares.empty());
        for (const float part : {0.01f, 0.5f, 1.0f}) {  // at 0 the (absent) intro link plays
            player.Evaluate(part * player.GetAnimDuration());
            cVector hit;
            ASSERT_TRUE(GroundHit(player.GetAnimatedMatrix(), 0.0f, hit)) << name << " looks down at " << part;
            float nearest = 1e9f;
            // A group's squares lie apart, and the view may be on whichever it likes, so the
            // distance to the closest one counts.
            for (const int s : squares) {
                nearest = std::min(nearest, FlatDistance(hit, DemoSquare(s)));
            }
            // Squares are 10 apart, so 12 allows the view to miss the centre of the nearest one by
            // little more than one square.
            EXPECT_LT(nearest, 12.0f) << name << " at " << part << " looks at (" << hit.x << ", " << hit.z << ")";
            // From outside the board, so the names printed along the squares' outer edges read upright.
            const cVector& at = player.GetAnimatedMatrix().wa;
            // The larger of the two coordinates tells how far out the camera stands from the
            // square board: (56, 0) passes, and (50, 20) does not. Centres lie at 50, so 55 is
            // half a square further out.
            EXPECT_GT(std::max(std::fabs(at.x), std::fabs(at.z)), 55.0f) << name << " at " << part;  // the edge
        }
    }

    // The transition is in the presenter's own space: it keeps him (his chest at 1.5) in view.
    BrimboAnimPlayer transition;
    transition.SetAnim(load("Transition_cam"), nullptr, false, 1.0f, 1.0f);
    ASSERT_GT(transition.GetAnimDuration(), 0.25f);
    for (const float part : {0.01f, 0.5f, 1.0f}) {
        transition.Evaluate(part * transition.GetAnimDuration());
        const cMatrix& camera = transition.GetAnimatedMatrix();
        const cVector toChest(-camera.wa.x, 1.5f - camera.wa.y, -camera.wa.z, 0.0f);
        const cVector look(-camera.za.x, -camera.za.y, -camera.za.z, 0.0f);
        // The length of the way to the chest as seen along the view axis. Above 0.99 of the full
        // distance, the chest is within about 8 degrees of the centre of the view.
        const float along = toChest.x * look.x + toChest.y * look.y + toChest.z * look.z;
        EXPECT_GT(along, 0.99f * toChest.Length()) << "the presenter ahead at " << part;
    }
    // It ends on the board's outer side of him (his x points out of the board), as the squares' cameras stand.
    EXPECT_GT(transition.GetAnimatedMatrix().wa.x, 0.0f);

    // The end game turns once round the board, always looking at its middle.
    BrimboAnimPlayer flyOver;
    flyOver.SetAnim(load("endgame_flyby_cam"), nullptr, false, 2.0f, 1.0f);
    ASSERT_GT(flyOver.GetAnimDuration(), 5.0f);
    float turned = 0.0f;
    float lastAngle = 0.0f;
    for (int step = 0; step <= 48; ++step) {
        // Step 0 is moved to 0.001 s, because time 0 would play the intro link, which is absent
        // here.
        flyOver.Evaluate(std::max(0.001f, flyOver.GetAnimDuration() * static_cast<float>(step) / 48.0f));
        const cMatrix& camera = flyOver.GetAnimatedMatrix();
        cVector hit;
        ASSERT_TRUE(GroundHit(camera, 0.0f, hit)) << step;
        EXPECT_LT(FlatDistance(hit, cVector(0.0f, 0.0f, 0.0f, 1.0f)), 5.0f) << step;
        const float angle = std::atan2(camera.wa.z, camera.wa.x);
        if (step > 0) {
            // The remainder folds each change into half a turn either way, so passing from 3.1 to
            // -3.1 counts as 0.083 and not as -6.2. It works while a step stays under half a turn;
            // 48 even steps of one turn are 7.5 degrees each.
            turned += std::remainder(angle - lastAngle, 6.2831855f);
        }
        lastAngle = angle;
    }
    // The sum keeps its sign, so swinging back and forth would cancel out. The absolute value
    // accepts a turn in either direction.
    EXPECT_NEAR(std::fabs(turned), 6.2831855f, 0.01f) << "one whole turn";
}

TEST(CustomAnimTest, DestinationAnglesWrapTowardsTheFirstKey) {
    const float twoPi = 6.2831855f;
    // The expected value is written as the same sum less whole turns, so that it carries the
    // rounding of the large angle instead of being compared with a plain 0.1.
    EXPECT_FLOAT_EQ(CustomAnim::MinimizeAngle(0.1f + 2.0f * twoPi, 0.0f), 0.1f + 2.0f * twoPi - 2.0f * twoPi);
    EXPECT_FLOAT_EQ(CustomAnim::MinimizeAngle(-0.1f - twoPi, 0.0f), -0.1f - twoPi + twoPi);
    // The reference comes first and the angles to wrap second, the other way round from
    // MinimizeAngle.
    const cVector wrapped =
        CustomAnim::MinimizeEuler(cVector(0.0f, 0.3f, 0.0f, 0.0f), cVector(0.0f, 0.3f + twoPi, 0.0f, 0.0f));
    EXPECT_NEAR(wrapped.y, 0.3f, 1e-5f) << "a yaw a whole turn away comes back to the first key's";
    // CreateKey takes the value before the time, while animKey starts with the time, so (1, 2) and
    // {2, 1} are the same point.
    const animKey flat = CustomAnim::CreateKey(1.0f, 2.0f, animKey{2.0f, 1.0f, 0, 0, 0, 0}, false);
    EXPECT_EQ(flat.outTanX, 0.0f) << "keys at one place and time: flat, not a division by zero";
    EXPECT_EQ(flat.outTanY, 0.0f);
    // From (0, 0) to (3, 4) the distance is 5, which gives components of 0.6 and 0.8. With the
    // last argument true the tangent points from the given key to the new one, hence the minus
    // signs.
    const animKey toward = CustomAnim::CreateKey(0.0f, 0.0f, animKey{3.0f, 4.0f, 0, 0, 0, 0}, true);
    EXPECT_FLOAT_EQ(toward.outTanX, -0.6f);
    EXPECT_FLOAT_EQ(toward.inTanY, -0.8f);
}

}  // namespace
