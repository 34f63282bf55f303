#include "audio/engine/music/path_route.h"

#include <gtest/gtest.h>

#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_map.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/tests/path_project.h"

namespace {

using path_project::ProjectTest;

// Nodes of slot 0: branches by control value, a branch to -1, routing tables chained, a node without
// branches, and a loop of two repeats.
constexpr const char* kGraph = R"(track music selector=0x11000001 first=0
sample position=0 ms=1000
sample position=8 ms=1000
node section
branch 0-127 1
node audio sample=0 section=0
branch 0-10 2
branch 20-30 3
node audio sample=0 section=0
node audio sample=1 section=0
node audio sample=0 section=0
branch 0-127 65535
node audio sample=0 section=0 routing=1
branch 0-127 6
node audio sample=0 section=0
node audio sample=0 section=0
node audio sample=0 section=0
node audio sample=0 section=0
node loop repeat=2 section=0
branch 1-7 11
branch 0-0 12
node audio sample=0 section=0
branch 0-127 10
node audio sample=1 section=0
node audio sample=0 section=0
branch 0-127 10
node section
branch 0-127 14
routing
route 6 7
route 7 8
)";

using RouteTest = ProjectTest;

TEST_F(RouteTest, BranchesRoutingTablesAndTheWalksEnd) {
    Load(kGraph);
    Track(0, false);
    const Inside inside;
    struct Case {
        int node, control, next;
    };
    const Case cases[] = {
        {1, 5, 2},      {1, 25, 3},   // ranges hold the value
        {1, 16, 3},     {1, 15, 2},   // the closest range; the first of equals
        {1, 127, 3},                  // far from both: the nearer range
        {4, 50, 65535},               // a -1 target passes to the closest branch, read unsigned
        {9, 50, -1},    {-1, 0, -1},  // no branches; no node
        {99, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PATHI_nextnode(c.node, c.control, false), c.next) << c.node << " at " << c.control;
    }
    EXPECT_EQ(PATHI_enternode(4, 65535, 0, true), -1);  // the walk ends
    EXPECT_EQ(PATHI_enternode(5, 6, 0, true), 8);       // 6 -> 7 -> 8, chained
    EXPECT_EQ(PATHI_enternode(1, 6, 0, true), 6);       // node 1 has no routing table
    EXPECT_EQ(PATHI_enternode(1, 0, 25, false), 1);     // through the section node to its audio node
    EXPECT_EQ(PATHI_enternode(1, 14, 0, true), -1);     // a section leading only to itself ends the walk
}

// The player writes into its image as it plays (an event's action index, variables), so header words the
// map's check passed can change under it: tables that no longer lie in the image are not read.
TEST_F(RouteTest, HeaderWordsRewrittenWhilePlayingAreNotReadPast) {
    Load(kGraph);
    Track(0, false);
    const auto put = [this](std::uint32_t at, std::uint32_t value) {
        auto* b = reinterpret_cast<std::uint8_t*>(words.data()) + at;
        b[0] = static_cast<std::uint8_t>(value >> 24);
        b[1] = static_cast<std::uint8_t>(value >> 16);
        b[2] = static_cast<std::uint8_t>(value >> 8);
        b[3] = static_cast<std::uint8_t>(value);
    };
    const Inside inside;
    put(kPathMapRoutingStarts, 0x010001F0);        // an event's action index written over it
    EXPECT_EQ(PATHI_enternode(5, 6, 0, true), 6);  // no routing: node 6 itself
    put(kPathMapNodeIndex, 0x7FFFFFF0);
    EXPECT_EQ(PATHI_enternode(5, 6, 0, true), -1);  // no node
}

// Repeat 2: the choices use the counter values 2, 1 and 0, so the body plays twice and the third visit
// takes the exit, disarming the loop.
TEST_F(RouteTest, ALoopPlaysItsBodyAsOftenAsItRepeats) {
    Load(kGraph);
    Track(0, false);
    const Inside inside;
    PATHTRACK* const t = TrackAt(0);
    t->currentNode = 13;
    std::vector<int> played;
    for (int i = 0; i < 3; ++i) {
        PATHI_seeknextnode(0);
        played.push_back(t->currentNode);
        if (i == 0) {
            EXPECT_EQ(t->loopNode, 10);
        }
    }
    EXPECT_EQ(played, (std::vector<int>{11, 11, 12}));
    EXPECT_EQ(t->loopNode, -1);
    EXPECT_EQ(log.back(), "play 12 at 8 beat 0 for 1000");
}

// A failed queue leaves the track as it was; the walk's end leaves it without a node.
TEST_F(RouteTest, AFailedQueueRestoresTheTrack) {
    Load(std::string(kGraph) + "node event event=2\nbranch 0-127 12\nnode audio sample=0 section=0\nbranch 0-127 15\n" +
         "event held id=2\n" + path_project::Action(2, path_project::Op(2), 60000U << 16));
    path_project::ProjectTest::Track(0, false)->playResult = -5;
    const Inside inside;
    PATHTRACK* const t = TrackAt(0);
    t->currentNode = 13;
    PATHI_seeknextnode(0);
    EXPECT_EQ(t->currentNode, 13);
    EXPECT_EQ(t->loopNode, -1);  // the loop's arming is taken back too
    t->currentNode = 16;         // through an event node: the event it started goes again
    PATHI_seeknextnode(0);
    EXPECT_EQ(t->currentNode, 16);
    EXPECT_EQ(Path::ProjectAt(0)->queued, 0);
    t->currentNode = 9;
    PATHI_seeknextnode(0);
    EXPECT_EQ(t->currentNode, -1);
    EXPECT_EQ(t->section, nullptr);
}

// A stream master (500 ms beats, 100 ms into its node) and a sliced bank track entering with sync mode 1.
constexpr const char* kSynced = R"(track music selector=0x11000001 first=0
track perc selector=0x11000002 first=1
sample position=0 ms=2000
sample position=0x00010000 ms=2000
sample position=0 ms=0
node section beats=4 bars=1 note=4
node audio sample=0 section=0 beats=4 bars=1 note=4
node section slot=1 sync=1 sliced
node audio sample=1 slot=1 section=2 beats=4 bars=1 note=4 sliced
node audio sample=1 slot=1 section=2 bars=1
)";

TEST_F(RouteTest, ABankTrackEntersOnTheMastersNextBeat) {
    Load(kSynced);
    path_fakes::FakeTrack* const master = Track(0, false);
    path_fakes::FakeTrack* const perc = Track(1, true);
    perc->ready = 1;
    master->status.nodeduration = 2000;
    master->status.beatduration = 500;
    master->status.timeleftinnode = 1900;
    master->status.timeleftinbeat = 400;
    const Inside inside(10000);
    TrackAt(0)->currentNode = 1;
    TrackAt(0)->section = PATHI_nodeptr(*Path::ProjectAt(0), 0);
    PATHI_getmastertrack();
    EXPECT_EQ(Path::ProjectAt(0)->masterTrack, 0);
    PATHTRACK* const bank = TrackAt(1);
    bank->currentNode = 3;
    EXPECT_EQ(PATHI_queuenode(bank), 0);  // nothing plays yet
    EXPECT_EQ(bank->nextSeek, 10000u + 400 - 50);
    EXPECT_EQ(bank->startBeat, 2);

    // At its time the service plays beat 2 alone, then beat 3.
    Path::SetMilliseconds(10350);
    PATHI_seeknextnode(1);
    EXPECT_EQ(log.back(), "play 3 at 65536 beat 2 for 500");
    EXPECT_EQ(bank->startBeat, 3);
    PATHI_seeknextnode(1);
    EXPECT_EQ(log.back(), "play 3 at 65536 beat 3 for 500");
}

// The start beat and time of each sync mode against a master of 500 ms beats in a 2000 ms node; a node
// with no beat, or no whole beat left in the master's node, enters on beat 1.
TEST_F(RouteTest, SyncModesChooseTheirStartBeat) {
    Load(kSynced);
    Track(0, false);
    Track(1, true);
    const Inside inside(10000);
    struct Case {
        int mode, node, leftInNode;
        std::uint32_t when;
        int beat;
    };
    const Case cases[] = {
        {1, 3, 1900, 10400, 2}, {3, 3, 1900, 10400, 1},  // the next beat; mode 3 counts it as beat 1
        {1, 3, 600, 10100, 4},                           // 1400 in: the fourth beat is next
        {1, 3, 100, 10100, 1},                           // 1900 in: the next bar's first
        {2, 3, 1900, 10400, 2},                          // aligned to the master's end: 3 beats left
        {2, 3, 300, 10300, 1},                           // no whole beat left: at the master's end
        {1, 4, 1900, 10000, 1},                          // no beats per bar: now
    };
    for (const Case& c : cases) {
        std::uint8_t section[PATH_NODE_BYTES] = {};
        section[11] = static_cast<std::uint8_t>(c.mode << 2);  // word 2's sync mode, section node 0
        PATHBEATINFO master;
        master.beatDuration = 500;
        master.nodeDuration = 2000;
        master.leftInNode = c.leftInNode;
        std::uint32_t when = 0;
        EXPECT_EQ(PATHI_choosesynchtime(c.node, section, master, when), c.beat) << c.mode << " " << c.leftInNode;
        EXPECT_EQ(when, c.when) << c.mode << " " << c.leftInNode;
    }
}

TEST(PathBeats, WaitsToBeatPositions) {
    struct Case {
        int step, division, offset, leftInBar, wait;
    };
    const Case cases[] = {
        {1, 8, 0, 1400, 150},   // half beats: 750 is next after 600
        {2, 4, 0, 1400, 400},   // every second beat: 1000
        {1, 4, 0, 100, 100},    // the bar's end is the next bar's first beat
        {4, 4, 1, 1000, 1500},  // past the bar's last position: the next bar's first (2500)
        {0, 4, 0, 1000, 1000},  // no step: the next bar
        {1, 4, 2, 2000, 1000},  // from the bar's start, the first position is ahead
    };
    for (const Case& c : cases) {
        PATHBEATINFO info;
        info.word0 = (4U << 28) | (4U << 24);
        info.beatDuration = 500;
        info.barDuration = 2000;
        info.leftInBar = c.leftInBar;
        EXPECT_EQ(PATHI_calcwaitbeat(c.step, c.division, c.offset, &info), c.wait) << c.step << "/" << c.division;
    }
}

}  // namespace
