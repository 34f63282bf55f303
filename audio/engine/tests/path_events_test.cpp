#include "audio/engine/music/path_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/engine/tests/path_fakes.h"
#include "audio/engine/tests/path_map_fixture.h"
#include "audio/engine/tests/path_project.h"
#include "platform/os/os_report.h"
#include "tools/sound/sound_music_map_writer.h"

namespace {

constexpr std::uint32_t kId0 = 1U << 24;
constexpr std::uint32_t kFirstInstance = 1U << 28;

using path_project::Action;
using path_project::Op;
constexpr std::uint32_t kVariableKind = 2;

// A wait of a minute: it holds its event through a test.
std::string Hold() {
    return Action(1, Op(2), 60000U << 16);
}

class PathEventsTest : public testing::Test {
protected:
    // A map of project 0 with three variables and the events of `events` (recipe lines).
    void Load(const std::string& events) {
        Tools::MusicProjectLayout layout;
        std::string error;
        ASSERT_TRUE(Tools::ParseMusicRecipe("project p\nmap id=0\nvariable 0\nvariable 0\nvariable 0\n" + events, "p",
                                            layout, error))
            << error;
        const std::vector<std::uint8_t> bytes = Tools::WriteMusicMap(layout);
        words.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(bytes.size())), 0);
    }
    void TearDown() override {
        PATH_destroy(-1);
        EXPECT_TRUE(PATH_shutdown());
        PATH_setallocator(nullptr, QV::TagValuePair{});
        EXPECT_EQ(allocator.live, 0);
    }
    // The task service's passes at a time: until a pass takes no step.
    static void Passes(std::uint32_t ms) {
        const Path::PlayerLock lock;
        Path::SetMilliseconds(ms);
        Path::SetCurrent(Path::ProjectAt(0));
        for (int n = 0; n < 100 && PATHI_serviceeventqueue() > 0; ++n) {
        }
    }
    static std::int32_t Variable(int index) {
        const Path::PlayerLock lock;
        Path::SetCurrent(Path::ProjectAt(0));
        return PATHI_getvalue(index, 2, nullptr, nullptr);
    }
    static int Queued() { return Path::Project(0)->queued; }
    static std::uint32_t QueuedId(int i) {
        const std::uint8_t* const e = Path::Project(0)->queue[i];
        return ((e[12] << 16) | (e[13] << 8) | e[14]) & 0xFFFFFF;
    }
    // A stream track on slot 0 of the first instance, its implementation recording into `log`.
    PATHTRACK* SlotZeroTrack() {
        PATH_setallocator(&allocator, QV::TagValuePair{});
        if (PATH_createstreamtrack(static_cast<int>(kId0 | kFirstInstance | 1), "t", 0) != 0) {
            return nullptr;
        }
        PATHTRACK* const track = Path::TrackOf(kId0 | kFirstInstance | 1);
        track->imp = new path_fakes::FakeTrack(&log);
        return track;
    }
    std::vector<std::uint32_t> words;
    path_fakes::MallocAllocator allocator;
    std::vector<std::string> log;
    Host::ReportCapture report;
};

// Finished, timed-out and refused events; a full queue; the pool closes up behind a released event.
TEST_F(PathEventsTest, EventsQueueFinishTimeOutAndCloseThePoolUp) {
    Load("event empty id=1\nevent hidden id=2 nostart\n" + std::string("event brief id=3 lifetime=10\n") + Hold() +
         "event held id=4\n" + Hold());
    EXPECT_EQ(PATH_event(static_cast<int>(kId0 | kFirstInstance), kId0 | 2), kPathBadParameter);
    EXPECT_EQ(PATH_event(static_cast<int>(kId0 | kFirstInstance), kId0 | 9), kPathBadParameter);
    EXPECT_EQ(PATH_event(static_cast<int>(kId0 | kFirstInstance), (1U << 25) | 1),
              kPathBadParameter);  // another id's bit
    EXPECT_EQ(PATH_event(static_cast<int>(kId0 | kFirstInstance), kId0 | 1), 0);
    EXPECT_EQ(Queued(), 1);
    Passes(0);
    EXPECT_EQ(Queued(), 0);  // no actions: finished on the first pass

    ASSERT_EQ(PATH_event(static_cast<int>(kId0), kId0 | 3), 0);
    ASSERT_EQ(PATH_event(static_cast<int>(kId0), kId0 | 4), 0);
    const std::uint8_t* const pool = Path::Project(0)->pool;
    EXPECT_EQ(Path::Project(0)->queue[0], pool);
    EXPECT_EQ(Path::Project(0)->queue[1], pool + 32);
    Passes(10);
    EXPECT_EQ(Queued(), 2);  // still within its lifetime
    Passes(11);
    ASSERT_EQ(Queued(), 1);
    EXPECT_EQ(QueuedId(0), 4u);
    EXPECT_EQ(Path::Project(0)->queue[0], pool);  // moved down into the released event's place

    for (int n = 1; n < PATH_EVENT_QUEUE; ++n) {
        ASSERT_EQ(PATH_event(static_cast<int>(kId0), kId0 | 4), 0) << n;
    }
    EXPECT_EQ(PATH_event(static_cast<int>(kId0), kId0 | 4), kPathTooMany);
}

// A positive odd priority displaces later events of equal or lower magnitude, an even one only lower; an
// event gives way to a later one of higher magnitude.
TEST_F(PathEventsTest, PrioritiesDecideWhichEventStays) {
    Load("event two id=2 priority=2\n" + Hold() + "event three id=3 priority=3\n" + Hold() + "event plain id=9\n" +
         Hold());
    struct Case {
        std::vector<std::uint32_t> ids;
        std::vector<std::uint32_t> stay;
    };
    const Case cases[] = {
        {{3, 3}, {3}},        // the later 3 is released
        {{2, 2}, {2, 2}},     // equal even magnitudes both stay
        {{2, 3}, {3}},        // the earlier 2 yields to the later 3
        {{3, 9, 2}, {3, 9}},  // a plain event is no rival
    };
    for (const Case& c : cases) {
        for (const std::uint32_t id : c.ids) {
            ASSERT_EQ(PATH_event(static_cast<int>(kId0), kId0 | id), 0);
        }
        Passes(0);
        ASSERT_EQ(Queued(), static_cast<int>(c.stay.size())) << c.ids.size();
        for (std::size_t i = 0; i < c.stay.size(); ++i) {
            EXPECT_EQ(QueuedId(static_cast<int>(i)), c.stay[i]);
        }
        const Path::PlayerLock lock;
        Path::SetCurrent(Path::ProjectAt(0));
        while (Queued() > 0) {
            PATHI_releaseevent(0, kPathEventFinished);
        }
    }
}

// if / else / end, set value, arithmetic (a divisor of 0 leaves X) and a while loop that runs one
// iteration a millisecond, on project variables through a track of slot 0.
TEST_F(PathEventsTest, ControlFlowAndValues) {
    const std::uint32_t v = kVariableKind << 14;                                // kind A: a project variable
    Load("event script id=7\n" + Action(1, Op(1, kVariableKind, 0, 1, 1), 0) +  // if var0 == 0
         Action(1, Op(8, kVariableKind, 0), (5U << 16) | (1U << 8)) +           //   var1 = 5
         Action(1, Op(1, 0, 0, 3), 0) +                                         // else
         Action(1, Op(8, kVariableKind, 0), (7U << 16) | (1U << 8)) +           //   var1 = 7
         Action(1, Op(1, 0, 0, 4), 0) +                                         // end
         Action(1, Op(14) | v, (1U << 24) | (3U << 16) | 3U) +                  // var1 *= 3
         Action(1, Op(14) | v, (1U << 24) | (4U << 16) | 0U) +                  // var1 /= 0: unchanged
         Action(1, Op(14) | v, (1U << 24) | (0U << 16) | 9U) +                  // operation 0: unchanged
         Action(1, Op(1, kVariableKind, 0, 0, 4), (2U << 16) | 3U) +            // while var2 < 3
         Action(1, Op(14) | v, (2U << 24) | (1U << 16) | 1U) +                  //   var2 += 1
         Action(1, Op(1, 0, 0, 4), 0));                                         // end
    PATHTRACK* const track = SlotZeroTrack();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(PATH_event(static_cast<int>(kId0), kId0 | 7), 0);
    Passes(0);
    EXPECT_EQ(Variable(1), 15);
    EXPECT_EQ(Variable(2), 1);  // one iteration this millisecond
    Passes(0);
    EXPECT_EQ(Variable(2), 1);
    Passes(1);
    EXPECT_EQ(Variable(2), 2);
    Passes(2);
    EXPECT_EQ(Variable(2), 3);
    EXPECT_EQ(Queued(), 1);
    Passes(3);
    EXPECT_EQ(Variable(2), 3);
    EXPECT_EQ(Queued(), 0);  // the while's test failed: finished
}

// An action starts another event of the project and pauses its track now or schedules a resume.
TEST_F(PathEventsTest, ActionsStartEventsAndPauseTracks) {
    Load("event starter id=10\n" + Action(1, Op(9), 11U << 8) + Action(1, Op(15), 1U << 15) +
         Action(1, Op(15), 250U << 16) + "event started id=11\n" + Hold());
    PATHTRACK* const track = SlotZeroTrack();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(PATH_event(static_cast<int>(kId0), kId0 | 10), 0);
    Passes(40);
    ASSERT_EQ(Queued(), 1);
    EXPECT_EQ(QueuedId(0), 11u);
    EXPECT_EQ(Path::Project(0)->queue[0], Path::Project(0)->pool);  // the starter's place, closed up
    EXPECT_TRUE(track->paused);
    EXPECT_EQ(track->resumeAt, 290u);
    EXPECT_EQ(log, std::vector<std::string>{"pause 1"});
}

// Track values as actions read and set them: the current node's section and label, the status, the
// volume (held to 0-127), the pause and the main voice.
TEST_F(PathEventsTest, TrackValuesReadAndSet) {
    std::vector<std::uint8_t> map = path_map_fixture::SmallMap(0);
    path_map_fixture::Put32(map, 88, (1U << 16) | (5U << 5));  // node 1: label 5 in section 0
    words.assign(map.size() / 4 + 1, 0);
    std::memcpy(words.data(), map.data(), map.size());
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(map.size())), 0);
    PATHTRACK* const track = SlotZeroTrack();
    ASSERT_NE(track, nullptr);
    const Path::PlayerLock lock;
    Path::SetCurrent(Path::ProjectAt(0));
    EXPECT_EQ(PATHI_getvalue(3, 1, track, nullptr), -1);  // no current node
    EXPECT_EQ(PATHI_getvalue(4, 1, track, nullptr), -1);
    track->currentNode = 1;
    EXPECT_EQ(PATHI_getvalue(3, 1, track, nullptr), 0);
    EXPECT_EQ(PATHI_getvalue(4, 1, track, nullptr), 5);
    EXPECT_EQ(PATHI_getvalue(17, 1, track, nullptr), 5);  // playing
    PATHI_setvalue(23, 1, 200, track, nullptr);
    EXPECT_EQ(PATHI_getvalue(23, 1, track, nullptr), 127);
    PATHI_setvalue(14, 1, 1, track, nullptr);
    EXPECT_EQ(PATHI_getvalue(17, 1, track, nullptr), 3);
    PATHI_setvalue(10, 1, 0, track, nullptr);
    EXPECT_EQ(PATHI_getvalue(10, 1, track, nullptr), 1);  // no other project's track takes the main voice
    EXPECT_EQ(PATHI_getvalue(99, 1, track, nullptr), 99);
    EXPECT_EQ(log, (std::vector<std::string>{"volume 127", "pause 1"}));
}

}  // namespace
