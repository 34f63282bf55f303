// Recorded inputs: the file's column layout, byte order, playback length and the refusals of bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/minigames/tracker/variable_tracker.h"
#include "platform/os/os_report.h"
#include "tools/formats/vts_writer.h"

namespace {

// Four floats make 16 bytes, the size of one frame of the recorded vector column, so a whole frame
// is copied into it at once.
struct Vec4 {
    float x, y, z, w;
};

// A tracker with fresh streams, the recordings kept alive by the fixture.
class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override { tracker.Create(); }

    void Load(const char* path, std::vector<std::uint8_t> bytes) {
        // The buffer is stored before its address is handed over, and the assets go on pointing
        // into it. An empty buffer is accepted here as well; a recording's length is judged only
        // when playback starts.
        files.push_back(std::move(bytes));
        cVoskFileIdentifier id;
        id.mpFileName = path;
        id.mNameHash = cVoskFileIdentifier::NameHashOf(path);
        ASSERT_TRUE(tracker.Assets().Init(files.back().data(), static_cast<std::uint32_t>(files.back().size()), &id));
    }

    cVariableTracker tracker;
    // Growing the outer vector moves the inner ones without moving their bytes, so addresses given
    // to the tracker earlier stay valid.
    std::vector<std::vector<std::uint8_t>> files;
    Host::ReportCapture report;
};

// Two columns of 16 and 1 bytes over 300 frames, behind a header of a 4-byte and a 2-byte value.
Tools::VtsRecording VectorAndFlag() {
    // The finished file has 16 bytes in front, 6 of header values, 300 * 16 = 4800 of vectors and
    // 300 of flags, 5122 in all. The tests below work out their offsets from these sizes.
    Tools::VtsRecording r;
    r.frames = 300;
    r.header.push_back({Tools::VtsType::U32, 1, {70000}});
    r.header.push_back({Tools::VtsType::I16, 1, {-3}});
    Tools::VtsVariable vec{Tools::VtsType::F32, 4, {}};
    Tools::VtsVariable flag{Tools::VtsType::U8, 1, {}};
    for (int k = 0; k < 300; ++k) {
        // Each component has a formula of its own, so a swapped component or a wrong frame shows
        // up. All the values are exact as floats and can be compared with ==.
        vec.values.insert(vec.values.end(), {k * 1.0, k + 0.5, -k * 1.0, 2.0});
        flag.values.push_back(k % 3 == 0 ? 1 : 0);
    }
    r.columns = {vec, flag};
    return r;
}

TEST_F(TrackerTest, PlaysEachFrameOnceThenHoldsTheLast) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Tools::BuildVts(VectorAndFlag(), bytes, error)) << error;
    Load("Data\\MiniGames\\GoToJail_Fast.vts", bytes);

    Vec4 stick{};
    // 7 is never recorded, so it shows below whether the variable has been written yet.
    std::uint8_t jump = 7;
    std::uint32_t wealth = 0;
    std::int16_t lane = 0;
    const char* stream = "GoToJail_Player1";
    // The file carries no names for its values: variables are matched to it by the order in which
    // they are registered, so these calls follow the order used in VectorAndFlag. The last
    // argument is the width of one element, the unit in which bytes are put in order; the vector
    // is 16 bytes of 4-byte elements.
    tracker.AddHeaderVariable(&wealth, 4, "wealth", stream, 4);
    tracker.AddHeaderVariable(&lane, 2, "lane", stream, 2);
    tracker.SetIsRecordedVariable(&stick, sizeof stick, "stick", stream, 4);
    tracker.SetIsRecordedVariable(&jump, 1, "jump", stream, 1);
    tracker.SetPlaybackFile(stream, "GoToJail_Fast");
    tracker.StartPlaybackRecord(stream);

    const cVariableTrackerStream& s = *tracker.FindStream(stream);
    ASSERT_EQ(s.Status(), eVariableTrackerStreamStatus_Playback);
    // Header values are copied once, by StartPlaybackRecord itself, while the columns wait for the
    // first update. 70000 needs more than 16 bits and -3 needs its sign, so a wrong width would
    // show.
    EXPECT_EQ(wealth, 70000u);
    EXPECT_EQ(lane, -3);
    EXPECT_EQ(s.PlaybackOffset(0), 16 + 6);
    // Columns are stored one after another, not frame by frame: the flags begin only after all 300
    // vectors of 16 bytes.
    EXPECT_EQ(s.PlaybackOffset(1), 16 + 6 + 4800);
    EXPECT_EQ(jump, 7) << "nothing is fed before the first update";

    for (int k = 0; k < 300; ++k) {
        tracker.UpdatePlaybackVariables();
        ASSERT_EQ(stick.x, k * 1.0f);
        ASSERT_EQ(stick.y, k + 0.5f);
        ASSERT_EQ(stick.z, -k * 1.0f);
        ASSERT_EQ(stick.w, 2.0f);
        ASSERT_EQ(jump, k % 3 == 0 ? 1 : 0) << "frame " << k;
    }
    EXPECT_EQ(s.CurrentUpdateRecord(), 300u);
    // Clearing the variable tells "left alone" from "written again with the last frame". The last
    // frame is held only because nothing writes to the variable any more.
    stick = {};
    tracker.UpdatePlaybackVariables();
    tracker.UpdatePlaybackVariables();
    EXPECT_EQ(stick.x, 0.0f) << "after the last frame nothing is copied";
    // Running out of frames does not end playback by itself; the stream stays in this state until
    // StopPlaybackRecord.
    EXPECT_EQ(s.Status(), eVariableTrackerStreamStatus_Playback);

    tracker.StopPlaybackRecord(stream);
    EXPECT_EQ(s.Status(), eVariableTrackerStreamStatus_Inactive);
    tracker.FreeStream(stream);
    EXPECT_EQ(tracker.FindStream(stream), nullptr);
}

// Hand-assembled: the bytes 01 02 03 04 are one big-endian value, whatever the host's order.
TEST_F(TrackerTest, ConvertsEachElementByItsRegisteredWidth) {
    // The first 12 bytes are filler, which playback must not depend on. The frame count follows at
    // offset 12 and the header at 16.
    std::vector<std::uint8_t> bytes(12, 0xEE);
    bytes.insert(bytes.end(), {0, 0, 0, 2});                                      // two frames
    // A header of one byte puts the pairs at offset 17 and the floats at 25, so values have to be
    // read from odd offsets too.
    bytes.insert(bytes.end(), {0xAB});                                            // header: one byte
    bytes.insert(bytes.end(), {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});  // u16 pair, frames 0 and 1
    bytes.insert(bytes.end(), {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00});  // float, frames 0 and 1
    Load("Rec.vts", bytes);

    std::uint8_t head = 0;
    std::uint16_t pair[2] = {};
    float speed = 0;
    tracker.AddHeaderVariable(&head, 1, "head", "S", 1);
    // Four bytes of 2-byte elements are turned round two at a time. Treated as one 4-byte value on
    // a little-endian host, the two halves would change places.
    tracker.SetIsRecordedVariable(pair, 4, "pair", "S", 2);
    tracker.SetIsRecordedVariable(&speed, 4, "speed", "S", 4);
    tracker.SetPlaybackFile("S", "Rec");
    tracker.StartPlaybackRecord("S");
    EXPECT_EQ(head, 0xAB);
    tracker.UpdatePlaybackVariables();
    EXPECT_EQ(pair[0], 0x0102);
    EXPECT_EQ(pair[1], 0x0304);
    EXPECT_EQ(speed, 1.0f);
    tracker.UpdatePlaybackVariables();
    EXPECT_EQ(pair[0], 0x0506);
    EXPECT_EQ(pair[1], 0x0708);
    EXPECT_EQ(speed, -2.0f);
}

TEST_F(TrackerTest, RegistrationsAreKeptOnceAndCapped) {
    int a = 0;
    const char* name = "a";
    // Same text as name but held in another buffer, so its pointer differs.
    const std::string other = "a";
    tracker.SetIsRecordedVariable(&a, 4, name, "S", 4);
    tracker.SetIsRecordedVariable(&a, 4, name, "S", 4);
    EXPECT_EQ(tracker.FindStream("S")->NumTrackedVariables(), 1u) << "same address, name pointer and size";
    tracker.SetIsRecordedVariable(&a, 4, other.c_str(), "S", 4);
    EXPECT_EQ(tracker.FindStream("S")->NumTrackedVariables(), 2u) << "another name pointer is another variable";

    // Twenty distinct addresses are more than the room left beside the two variables already held;
    // those beyond the limit are dropped and the count stays at the limit.
    std::uint8_t many[20] = {};
    for (std::uint8_t& v : many) {
        tracker.SetIsRecordedVariable(&v, 1, "v", "S", 1);
    }
    EXPECT_EQ(tracker.FindStream("S")->NumTrackedVariables(), cVariableTrackerStream::kMaxTrackedVariables);
    tracker.SetIsRecordedVariable(&a, 3, "odd", "T", 2);
    // The stream itself is made even though its only variable is refused, so T takes up one of the
    // places counted below.
    EXPECT_EQ(tracker.FindStream("T")->NumTrackedVariables(), 0u) << "3 bytes are no whole 2-byte elements";

    // S, T, U and V fill the four places, and W finds none left. The report is cleared just
    // before, so the text found can only come from that call.
    tracker.SetIsRecordedVariable(&a, 4, name, "U", 4);
    tracker.SetIsRecordedVariable(&a, 4, name, "V", 4);
    report.Clear();
    tracker.SetIsRecordedVariable(&a, 4, name, "W", 4);
    EXPECT_EQ(tracker.FindStream("W"), nullptr);
    EXPECT_NE(report.Text().find("streams are taken"), std::string::npos);

    // A place is freed first, so that the long name is refused for its length and not for want of
    // room. The refusal uses up nothing: the 255-character name takes that same place afterwards.
    tracker.FreeStream("V");
    const std::string longName(256, 'n');
    report.Clear();
    tracker.SetIsRecordedVariable(&a, 4, name, longName.c_str(), 4);
    EXPECT_EQ(tracker.FindStream(longName.c_str()), nullptr);
    EXPECT_NE(report.Text().find("longer than 255"), std::string::npos);
    const std::string longest(255, 'n');
    tracker.SetIsRecordedVariable(&a, 4, name, longest.c_str(), 4);
    EXPECT_NE(tracker.FindStream(longest.c_str()), nullptr);
}

TEST_F(TrackerTest, AssetsAreNamedByTheirBaseAndCapped) {
    const std::vector<std::uint8_t> bytes(16, 0);
    Load("Data\\MiniGames\\GoToJail_Fast.vts", bytes);
    EXPECT_EQ(tracker.Assets().GetStreamData("GoToJail_Fast").size(), 16u);
    // Both the folder and the extension are left out of the name, so a lookup that includes the
    // extension finds nothing.
    EXPECT_TRUE(tracker.Assets().GetStreamData("GoToJail_Fast.vts").empty());

    std::vector<std::string> names;
    // 31 more recordings join the one already loaded and fill all 32 slots.
    for (int i = 1; i < 32; ++i) {
        names.push_back("Rec" + std::to_string(i) + ".vts");
    }
    for (const std::string& n : names) {
        Load(n.c_str(), bytes);
    }
    EXPECT_EQ(tracker.Assets().NumAssets(), 32u);
    cVoskFileIdentifier id;
    id.mpFileName = "Rec33.vts";
    id.mNameHash = cVoskFileIdentifier::NameHashOf(id.mpFileName);
    std::vector<std::uint8_t> extra(bytes);
    report.Clear();
    // Init is called directly because Load asserts success, and here a refusal is expected.
    EXPECT_FALSE(tracker.Assets().Init(extra.data(), 16, &id));
    EXPECT_NE(report.Text().find("slots are held"), std::string::npos);
    EXPECT_TRUE(tracker.Assets().GetStreamData("Rec33").empty());

    id.mpFileName = "Rec5.vts";
    id.mNameHash = cVoskFileIdentifier::NameHashOf(id.mpFileName);
    EXPECT_TRUE(tracker.Assets().DeInit(nullptr, 0, &id));
    EXPECT_TRUE(tracker.Assets().GetStreamData("Rec5").empty());
    id.mpFileName = "Unknown.vts";
    id.mNameHash = cVoskFileIdentifier::NameHashOf(id.mpFileName);
    // Removing a recording that is not held succeeds and changes nothing, so the count drops only
    // by Rec5, from 32 to 31.
    EXPECT_TRUE(tracker.Assets().DeInit(nullptr, 0, &id));
    EXPECT_EQ(tracker.Assets().NumAssets(), 31u);

    // A slot is free at this point, so it is the base name of 256 characters that gets this
    // refused.
    const std::string longPath = "Data\\" + std::string(256, 'x') + ".vts";
    id.mpFileName = longPath.c_str();
    EXPECT_FALSE(tracker.Assets().Init(extra.data(), 16, &id));
}

// A missing recording, and every recording shorter than its header and frames need, leave the stream
// unstarted; the variables keep their values.
TEST_F(TrackerTest, RefusesMissingAndShortRecordings) {
    std::vector<std::uint8_t> good;
    std::string error;
    ASSERT_TRUE(Tools::BuildVts(VectorAndFlag(), good, error)) << error;

    Vec4 stick{};
    std::uint8_t jump = 0;
    // 9 differs from the recorded 70000, so a header copied from a refused recording would be
    // noticed.
    std::uint32_t wealth = 9;
    std::int16_t lane = 0;
    tracker.AddHeaderVariable(&wealth, 4, "wealth", "S", 4);
    tracker.AddHeaderVariable(&lane, 2, "lane", "S", 2);
    tracker.SetIsRecordedVariable(&stick, sizeof stick, "stick", "S", 4);
    tracker.SetIsRecordedVariable(&jump, 1, "jump", "S", 1);
    tracker.SetPlaybackFile("S", "Missing");
    tracker.StartPlaybackRecord("S");
    EXPECT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Unused);
    EXPECT_NE(report.Text().find("no recording \"Missing\""), std::string::npos);

    // Every length up to 40 is tried, which covers each cut through the 22 bytes before the
    // columns and the start of the first column. Beyond that, steps of 97 are enough, and the cut
    // of a single byte is tested separately below.
    for (std::size_t length = 0; length < good.size(); length += (length < 40 ? 1 : 97)) {
        // The assets are emptied on each round so that "Short" means the newest bytes; without
        // this the rounds would also run out of the 32 slots.
        tracker.Assets().Reset();
        Load("Short.vts", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(length)));
        tracker.SetPlaybackFile("S", "Short");
        tracker.StartPlaybackRecord("S");
        tracker.UpdatePlaybackVariables();
        ASSERT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Unused) << length;
        ASSERT_EQ(wealth, 9u) << length;
    }
    tracker.Assets().Reset();
    good.pop_back();
    Load("Short.vts", good);
    // The stream still has "Short" as its playback file, and the name is looked up again at each
    // start, so swapping the asset is enough.
    tracker.StartPlaybackRecord("S");
    EXPECT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Unused) << "one byte short";
    // The last byte is the flag of frame 299, which is 0 because 299 does not divide by 3, so this
    // restores the recording exactly. The stream plays it although all the earlier starts were
    // refused.
    good.push_back(0);
    tracker.Assets().Reset();
    Load("Short.vts", good);
    tracker.StartPlaybackRecord("S");
    EXPECT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Playback);

    // A frame count whose frames would pass the 32-bit range is refused, not wrapped.
    std::vector<std::uint8_t> huge(good.begin(), good.begin() + 16 + 6);
    // The frame count sits at offsets 12 to 15. In 32 bits, 0xFFFFFFFF * 16 wraps to 0xFFFFFFF0,
    // and adding the 16 bytes in front gives 0, which would seem to fit into these 22 bytes.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    // Freeing the stream drops its header variables and the flag, leaving the vector as the only
    // column in that sum.
    tracker.FreeStream("S");
    tracker.SetIsRecordedVariable(&stick, sizeof stick, "stick", "S", 4);
    tracker.Assets().Reset();
    Load("Huge.vts", huge);
    tracker.SetPlaybackFile("S", "Huge");
    tracker.StartPlaybackRecord("S");
    EXPECT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Unused);
}

// A value its variable cannot take (a flag other than 0 or 1, a float that is not finite) anywhere in a
// recording refuses the whole recording before any value is copied, naming the file and the offset.
TEST_F(TrackerTest, RefusesRecordingsHoldingValuesTheirVariablesCannotTake) {
    std::vector<std::uint8_t> good;
    std::string error;
    ASSERT_TRUE(Tools::BuildVts(VectorAndFlag(), good, error)) << error;
    constexpr std::size_t kStick = 16 + 6;            // after the header
    constexpr std::size_t kFlag = kStick + 300 * 16;  // after the vector column
    struct Case {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    // The offsets come to 4829, 5121, 74 and 4818. They include the last flag of the file and the
    // last component of the last vector, so a check that stops early or looks only at a vector's
    // first component would miss them.
    const Case cases[] = {
        {"a flag of 2", kFlag + 7, {2}},
        {"a flag of 255 in the last frame", kFlag + 299, {0xFF}},
        {"a NaN", kStick + 3 * 16 + 4, {0x7F, 0xC0, 0x00, 0x00}},
        {"an infinity", kStick + 299 * 16 + 12, {0xFF, 0x80, 0x00, 0x00}},
    };
    Vec4 stick{};
    // A real bool, unlike the byte used for this column elsewhere: it may hold only 0 or 1, so the
    // byte has to be checked before it is copied in.
    bool jump = false;
    std::uint32_t wealth = 9;
    std::int16_t lane = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.at));
        // New streams for each case mean that the variables are registered once per recording and
        // no status is left from the case before.
        tracker.Create();
        tracker.Assets().Reset();
        Load("Data\\MiniGames\\Damaged.vts", bad);
        tracker.AddHeaderVariable(&wealth, 4, "wealth", "S", 4);
        tracker.AddHeaderVariable(&lane, 2, "lane", "S", 2);
        // The last argument says which values the variable can take: finite floats here, and 0 or
        // 1 for the flag below.
        tracker.SetIsRecordedVariable(&stick, sizeof stick, "stick", "S", 4, eTrackedValue::Float);
        tracker.SetIsRecordedVariable(&jump, 1, "jump", "S", 1, eTrackedValue::Bool);
        report.Clear();
        tracker.SetPlaybackFile("S", "Damaged");
        tracker.StartPlaybackRecord("S");
        tracker.UpdatePlaybackVariables();
        EXPECT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Unused);
        // The header comes before the damaged byte in the file, so its value staying at 9 shows
        // that the columns are checked before even the header is copied.
        EXPECT_EQ(wealth, 9u) << "nothing is copied from a refused recording";
        EXPECT_NE(report.Text().find("\"Damaged\""), std::string::npos) << report.Text();
        // The offset reported counts from the start of the file and points at the first byte of
        // the bad element.
        EXPECT_NE(report.Text().find("offset " + std::to_string(c.at)), std::string::npos) << report.Text();
    }
    // The undamaged recording plays under the same checks.
    tracker.Assets().Reset();
    Load("Data\\MiniGames\\Good.vts", good);
    tracker.SetPlaybackFile("S", "Good");
    tracker.StartPlaybackRecord("S");
    EXPECT_EQ(tracker.FindStream("S")->Status(), eVariableTrackerStreamStatus_Playback);
}

}  // namespace
