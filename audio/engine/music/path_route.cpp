/*
 * Decides which map node a track plays next and hands it to the track's implementation.
 * PATHI_seeknextnode picks a branch of the current node, walks through control nodes to an audio
 * node and lets PATHI_queuenode time and play it, putting the track back if that fails. Tracks of
 * a bank can be timed against a master track, which PATHI_getmastertrack picks and PATHI_beatinfo
 * measures. Most lookups go through the current project, so it has to be set, under the player's
 * lock, before these functions are called.
 */
#include "audio/engine/music/path_route.h"

#include <cstdlib>

#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_track.h"
#include "audio/engine/music/path_util.h"

namespace path_route {

// Without a current project each lookup answers null, which the callers treat like a node that
// does not exist.
const std::uint8_t* Node(int n) {
    const WENDLOSTATE* const p = Path::Current();
    return p != nullptr ? PATHI_nodeptr(*p, n) : nullptr;
}

PATHTRACK* TrackOfSlot(int slot) {
    WENDLOSTATE* const p = Path::Current();
    return p != nullptr && slot >= 0 && slot < PATH_MAX_TRACKS ? p->tracks[slot] : nullptr;
}

// A node that plays no sample counts as 0 ms long.
std::uint32_t NodeDuration(int n) {
    std::uint32_t position = 0;
    std::uint32_t duration = 0;
    const WENDLOSTATE* const p = Path::Current();
    return p != nullptr && PATHI_nodesample(*p, n, position, duration) ? duration : 0;
}

// A walk through control nodes that goes on longer than this has met a cycle of them.
int WalkLimit() {
    const WENDLOSTATE* const p = Path::Current();
    // The limit grows with the map, because a valid walk may pass a node more than once: 10 nodes
    // allow 56 steps.
    return p != nullptr ? 4 * p->counts.nodes + 16 : 0;
}

}  // namespace path_route

// Measures from the control value to the nearer edge of each range. With ranges 0-20 and 60-90 and
// control 35 the distances are 15 and 25, so the first branch wins; on a tie the earlier one
// stays. The target comes back as an unsigned 16-bit number, so the caller has to narrow it before
// testing for a negative node.
int PATHI_pickclosestbranch(int count, int control, const std::uint8_t* branches) {
    if (count <= 0) {
        return -1;
    }
    int best = 0;
    int bestDistance = 127;
    for (int i = 0; i < count; ++i) {
        const auto low = static_cast<std::int8_t>(branches[4 * i]);
        const auto high = static_cast<std::int8_t>(branches[4 * i + 1]);
        const int distance = std::min(std::abs(low - control), std::abs(high - control));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<int>(SNDI_be16(branches + 4 * best + 2));
}

// Picks the first branch whose range holds the control value and falls back on the closest one.
// With commit false it only looks ahead and leaves the loop state as it is.
int PATHI_nextnode(int n, int control, bool commit) {
    const std::uint8_t* const at = path_route::Node(n);
    if (at == nullptr) {
        return -1;
    }
    const PathNode node(at);
    PATHTRACK* const track = path_route::TrackOfSlot(node.Slot());
    if (track == nullptr) {
        return -1;
    }
    // At the track's active loop node the counter takes the place of the control value, so the
    // branches choose between repeating and leaving. The mask keeps it within 0 to 127; a counter
    // of -1 reads as 127.
    if (n == track->loopNode) {
        control = track->loopCounter & 0x7F;
        if (commit && node.Repeat() > 0) {
            // A repeat of 2 gives passes with control 2, 1 and 0, and the last one ends the loop.
            // A negative repeat is not counted down, so that loop has no end of its own.
            if (track->loopCounter-- == 0) {
                track->loopNode = -1;
            }
        }
    }
    for (int i = 0; i < node.Branches(); ++i) {
        const PathBranch b = node.Branch(i);
        if (control >= b.low && control <= b.high) {
            const auto target = static_cast<std::int16_t>(b.target);
            if (target >= 0) {
                return target;
            }
            // The first range that fits settles the search, even when its target is negative; the
            // closest pick then decides.
            break;
        }
    }
    return PATHI_pickclosestbranch(node.Branches(), control, at + PATH_NODE_BYTES);
}

// Replaces the target `to` according to the routing table of node `from`. Routing number k uses
// start words k - 1 and k as the bounds of its entries; each entry holds the old node in its high
// half and the new one in its low half.
int PATHI_routenode(int from, int to) {
    const WENDLOSTATE* const p = Path::Current();
    const std::uint8_t* const at = path_route::Node(from);
    if (at == nullptr || PathNode(at).Routing() == 0) {
        return to;
    }
    const int k = PathNode(at).Routing();
    const std::uint8_t* const image = p->image;
    const auto size = static_cast<std::uint64_t>(p->size);
    // The player writes into the image as it plays, so a table the map's check passed may have moved
    // since: one that no longer lies in the image routes nothing.
    const std::uint64_t starts = SNDI_be32(image + kPathMapRoutingStarts);
    // Both start words have to lie inside the image. The sum is made in 64 bits so that a large
    // offset cannot wrap around and pass.
    if (starts + 4ULL * k + 4 > size) {
        return to;
    }
    const std::uint32_t first = SNDI_be32(image + starts + 4ULL * (k - 1));
    const std::uint32_t last = SNDI_be32(image + starts + 4ULL * k);
    // The bounds count 32-bit words from the start of the image, and `last` is exclusive, so its
    // byte offset may equal the size.
    if (first > last || 4ULL * last > size) {
        return to;
    }
    // The search goes on after a hit, so entries can chain: 5 to 9 followed by 9 to 12 turns node
    // 5 into 12.
    for (std::uint32_t s = first; s < last; ++s) {
        const std::uint32_t entry = SNDI_be32(image + 4 * s);
        if (static_cast<std::int16_t>(entry >> 16) == to) {
            to = static_cast<int>(entry & 0xFFFF);
        }
    }
    return to;
}

// Follows control nodes from `to` until it meets an audio node, and answers -1 when the walk ends
// or runs too long. Only a committed walk changes track state, draws random numbers or starts
// events.
int PATHI_enternode(int from, int to, int control, bool commit) {
    if (to < 0) {
        return -1;
    }
    int n = static_cast<std::int16_t>(PATHI_routenode(from, to));
    const int given = control;
    for (int steps = 0;; ++steps) {
        const std::uint8_t* const at = path_route::Node(n);
        if (at == nullptr || steps > path_route::WalkLimit()) {
            return -1;
        }
        const PathNode node(at);
        if (node.IsAudio()) {
            break;
        }
        PATHTRACK* const track = path_route::TrackOfSlot(node.Slot());
        // The effects go to the track whose slot the control node names, which need not be the
        // track being moved.
        if (commit && track != nullptr) {
            switch (node.Type()) {
                case kPathNodeSection:
                    track->section = at;
                    if (node.RandomMode() == 1) {
                        control = static_cast<int>(PATHI_random() & 0x7F);
                    }
                    break;
                case kPathNodeLoop:
                    // The counter is armed only on first entry. Coming back to the loop node in a
                    // later pass must not reset it, or the loop would never run out.
                    if (node.Repeat() != 0 && track->loopNode != n) {
                        track->loopCounter = static_cast<std::int8_t>(node.Repeat());
                        track->loopNode = static_cast<std::int16_t>(n);
                    }
                    break;
                case kPathNodeRandom:
                    control = static_cast<int>(PATHI_random() & 0x7F);
                    break;
                case kPathNodeEvent:
                    PATHI_startevent(node.EventId(), 0xFFFFFF);
                    break;
                default:
                    break;
            }
        }
        n = PATHI_nextnode(n, control, commit);
        n = n < 0 ? -1 : static_cast<std::int16_t>(PATHI_routenode(from, n));
        // A random value drawn at a node serves that node's branches only; the next node sees the
        // caller's value again.
        control = given;
        if (n < 0) {
            return -1;
        }
    }
    return static_cast<std::int16_t>(PATHI_routenode(from, n));
}

std::uint32_t PATHI_sampleoffset(int node) {
    std::uint32_t position = 0;
    std::uint32_t duration = 0;
    const WENDLOSTATE* const p = Path::Current();
    return p != nullptr && PATHI_nodesample(*p, node, position, duration) ? position : 0;
}

void PATHI_stop(PATHTRACK* track) {
    if (track->imp != nullptr) {
        track->imp->Stop();
    }
    // Without a current node PATHI_seeknextnode returns at once, so the track stays silent until
    // it is given a new node.
    track->currentNode = -1;
    track->startBeat = -1;
}

// Moves a track on by one beat or one node and queues the result. Choosing the node already
// changes loop counters and may queue events, so the state is saved first.
void PATHI_seeknextnode(int slot) {
    WENDLOSTATE* const project = Path::Current();
    PATHTRACK* const track = path_route::TrackOfSlot(slot);
    if (track == nullptr || track->currentNode < 0) {
        return;
    }
    const PATHTRACK saved = *track;
    const int queued = project->queued;
    int give = track->bank ? 1 : -1;
    const int current = track->currentNode;
    int next = -1;
    const std::uint8_t* const at = path_route::Node(current);
    // PATHI_queuenode leaves the number of the next beat in startBeat, and 0 after the last. With
    // 4 beats and 2 bars, values 1 to 8 stay on this node, while 0 lets the walk move on.
    if (at != nullptr && track->startBeat >= 1 && PathNode(at).BeatSliced() &&
        track->startBeat <= PathNode(at).BeatsPerBar() * PathNode(at).Bars()) {
        next = current;  // the next beat of the same node
        give = track->startBeat;
    } else {
        next = PATHI_nextnode(current, track->control, true);
    }
    if (next >= 0) {
        next = PATHI_enternode(current, next, track->control, true);
    }
    track->currentNode = static_cast<std::int16_t>(next < 0 ? -1 : next);
    track->startBeat = static_cast<std::int8_t>(next >= 0 ? give : -1);
    const int result = PATHI_queuenode(track);
    // Pending is no failure: the new node and beat stay in place. Any other negative result
    // restores the track and drops the events this walk added, so a later attempt starts from the
    // same state.
    if (result < 0 && result != kPathPending) {
        *track = saved;
        PATHI_dropeventsafter(queued);
    }
}

// Prepares the track's current node and asks the implementation to play it. It may instead return
// 0 with only a start time set, or kPathPending when the master's beat is too far gone. No request
// is made in either case.
int PATHI_queuenode(PATHTRACK* track) {
    WENDLOSTATE* const project = Path::Current();
    const std::uint8_t* const at = path_route::Node(track->currentNode);
    // The end of the walk counts as success, so PATHI_seeknextnode keeps the cleared state instead
    // of going back.
    if (track->currentNode < 0 || at == nullptr) {
        track->lastRequest = -1;
        track->currentNode = -1;
        track->startBeat = -1;
        track->section = nullptr;
        return 0;
    }
    const PathNode node(at);
    track->section = path_route::Node(node.Section());
    std::uint32_t duration = path_route::NodeDuration(track->currentNode);
    const int beats = node.BeatsPerBar() * node.Bars();
    // A node of 8000 ms with 2 bars of 4 beats gives 4000 ms a bar and 1000 ms a beat. Without
    // bars or beats the whole duration is used, which avoids a division by zero.
    track->barMs =
        static_cast<std::int32_t>(node.Bars() != 0 ? duration / static_cast<std::uint32_t>(node.Bars()) : duration);
    track->beatMs = static_cast<std::int32_t>(beats != 0 ? duration / static_cast<std::uint32_t>(beats) : duration);
    int b = 0;
    // Only bank tracks play beat by beat or against a master; a stream plays the whole node with
    // beat 0.
    if (!track->bank) {
        track->startBeat = -1;
    } else {
        // A node without a section stands in for its own section, so the flags below can be read
        // either way.
        const PathNode section(track->section != nullptr ? track->section : at);
        const int master = project->masterTrack;
        // A track cannot be timed against itself, and the master's slot may have been emptied
        // since it was chosen.
        const bool synchronises = master >= 0 && master != track->slot && project->tracks[master] != nullptr;
        const bool follows = synchronises && section.FollowsMaster();
        const bool sliced = section.BeatSliced();
        PATHBEATINFO info;
        if (synchronises) {
            static_cast<void>(PATHI_beatinfo(project->tracks[master], &info));
        }
        const std::uint32_t period = static_cast<std::uint32_t>(project->timerPeriod);
        if (track->startBeat < 0 && section.SyncMode() != 0 && synchronises) {
            std::uint32_t when = 0;
            track->startBeat =
                static_cast<std::int8_t>(PATHI_choosesynchtime(track->currentNode, section.Bytes(), info, when));
            // No time (on the beat already): now. Never below 1, which would read as no time at all.
            const std::uint32_t start = when != 0 ? when : Path::Milliseconds();
            // The service has to come back five timer periods early: with a period of 10 ms, a
            // start at 2000 gives 1950.
            track->nextSeek = start > 5 * period ? start - 5 * period : 1;
            return 0;  // it starts when the service reaches its time
        }
        // With a beat of 500 ms and a period of 10 ms, 10 to 249 ms left means waiting. Below 10
        // ms the coming beat counts as reached, and the time is extended by a whole beat further
        // down.
        if (track->startBeat >= 0 && follows && info.leftInBeat >= static_cast<std::int32_t>(period) &&
            info.leftInBeat < info.beatDuration / 2) {
            return kPathPending;  // too late in the master's beat
        }
        if (track->startBeat < 1) {
            track->startBeat = 1;
        }
        track->nextSeek = 0;
        b = track->startBeat;
        if (follows && info.beatDuration != 0) {
            std::int32_t left = info.leftInBeat;
            if (left < static_cast<std::int32_t>(period)) {
                left += info.beatDuration;
            }
            // At time 10000 with 4 ms left of a 500 ms beat, left becomes 504, and the next seek
            // falls at 10454.
            track->nextSeek = Path::Milliseconds() + static_cast<std::uint32_t>(left) - 5 * period;
        }
        if (sliced) {
            // Notes the beat to play next, or 0 after the last one, and shortens this request to a
            // single beat.
            track->startBeat = static_cast<std::int8_t>(b >= beats ? 0 : b + 1);
            duration = beats != 0 ? duration / static_cast<std::uint32_t>(beats) : duration;
        } else {
            track->startBeat = 0;
        }
    }
    const int request = track->imp->Play(track->currentNode, PATHI_sampleoffset(track->currentNode), b, 0, duration);
    track->lastRequest = request;
    return request;
}

// Chooses the playing track with the largest lead. The first one that qualifies is taken whatever
// its lead, and later ones must exceed it, so equal leads go to the lowest slot.
void PATHI_getmastertrack() {
    WENDLOSTATE* const project = Path::Current();
    project->masterTrack = -1;
    project->masterLead = 0;
    project->masterLabel = 0;
    for (int slot = 0; slot < PATH_MAX_TRACKS; ++slot) {
        const PATHTRACK* const t = project->tracks[slot];
        // A track has a section only once PATHI_queuenode has given it one, and the label below is
        // read from it.
        if (t == nullptr || t->paused || t->currentNode < 0 || t->section == nullptr) {
            continue;
        }
        if (project->masterTrack < 0 || t->lead > project->masterLead) {
            project->masterTrack = slot;
            project->masterLead = t->lead;
            project->masterLabel = PathNode(t->section).Label();
        }
    }
}

// Returns the beat being played, or -1 with `info` left untouched when there is nothing to
// measure.
int PATHI_beatinfo(PATHTRACK* track, PATHBEATINFO* info) {
    const std::uint8_t* const at = path_route::Node(track->currentNode);
    if (track->currentNode < 0 || at == nullptr || track->imp == nullptr) {
        return -1;
    }
    PATHSTATUS status;
    track->imp->GetPathStatus(&status);
    const PathNode node(at);
    const auto beat = static_cast<std::uint32_t>(status.playingbeat) & 0xFF;
    // Four beats a bar, note value 4 and beat 3 pack to 0x44030000.
    info->word0 = (static_cast<std::uint32_t>(node.BeatsPerBar()) << 28) |
                  (static_cast<std::uint32_t>(node.NoteValue()) << 24) | (beat << 16);
    info->beatDuration = status.beatduration;
    info->barDuration = status.barduration;
    info->nodeDuration = status.nodeduration;
    info->leftInBeat = status.timeleftinbeat;
    info->leftInBar = status.timeleftinbar;
    info->leftInNode = status.timeleftinnode;
    return static_cast<int>(beat);
}

// Returns the beat to enter on and puts the start time in `when`. A `when` of 0 means the master
// is on the beat now, and PATHI_queuenode then starts at the current time.
int PATHI_choosesynchtime(int n, const std::uint8_t* section, const PATHBEATINFO& master, std::uint32_t& when) {
    const std::uint8_t* const at = path_route::Node(n);
    if (section == nullptr || PathNode(section).Section() < 0 || n < 0 || at == nullptr) {
        return 1;
    }
    const PathNode node(at);
    const int bpb = node.BeatsPerBar();
    const int beats = bpb * node.Bars();
    const auto duration = static_cast<std::int64_t>(path_route::NodeDuration(n));
    std::int64_t beat = beats != 0 ? duration / beats : duration;
    // A node that follows the master is counted in the master's beats, not in those of its own
    // sample.
    if (node.FollowsMaster()) {
        beat = master.beatDuration;
    }
    if (beat <= 0 || bpb == 0) {
        // No beat to keep to: start now, on the first beat.
        when = Path::Milliseconds();
        return 1;
    }
    const std::int64_t elapsed = static_cast<std::int64_t>(master.nodeDuration) - master.leftInNode;
    const std::int64_t beatsLeft = master.leftInNode / beat;
    const std::int64_t beatsDone = elapsed / beat;
    int result = -1;
    switch (PathNode(section).SyncMode()) {
        case 1:
        case 3:
            // Waits for the master's next beat. With beats of 500 ms and 1200 ms elapsed, two are
            // done and 300 ms remain; in 4 beats a bar mode 1 enters on beat 4, mode 3 on beat 1.
            when = static_cast<std::uint32_t>((beatsDone + 1) * beat - elapsed);
            result = PathNode(section).SyncMode() == 1 ? static_cast<int>((beatsDone + 1) % bpb) + 1 : 1;
            break;
        case 2:
            if (beatsLeft <= 0) {
                // No whole beat left in the master's node: enter with its next node, on the first beat.
                when = static_cast<std::uint32_t>(std::max<std::int32_t>(master.leftInNode, 0));
                result = 1;
            } else {
                // Counts back from the end of the master's node. With 1700 ms left and beats of
                // 500 ms, three whole beats remain after a wait of 200 ms; entering on beat 2 of 4
                // makes both bars end together.
                when = static_cast<std::uint32_t>(master.leftInNode % (beatsLeft * beat));
                result = bpb - static_cast<int>(beatsLeft % bpb) + 1;
            }
            break;
        default:
            return -1;
    }
    // Turns the wait into a point in time but leaves 0 alone, since 0 has its own meaning for the
    // caller.
    if (when != 0) {
        when += Path::Milliseconds();
    }
    return result;
}

// Finds the wait in ms until the next position of a grid laid over the bar: it begins `offset`
// units in and repeats every `step` units, a unit being the note value divided by `division`, in
// beats.
int PATHI_calcwaitbeat(int step, int division, int offset, const PATHBEATINFO* info) {
    const float unit = static_cast<float>(info->NoteValue()) / static_cast<float>(division);
    const std::int32_t bar = info->barDuration;
    const std::int32_t elapsed = bar - info->leftInBar;
    const auto first =
        static_cast<std::int32_t>(unit * static_cast<float>(offset) * static_cast<float>(info->beatDuration));
    const auto stride =
        static_cast<std::int32_t>(unit * static_cast<float>(step) * static_cast<float>(info->beatDuration));
    std::int32_t w = first;
    // Steps through the bar until a position lies after the present one. With beats of 500 ms, a
    // stride of 500 and 1200 ms elapsed, w reaches 1500 and the wait is 300. A stride of 0 would
    // never get there, so it is kept out.
    if (w < elapsed && stride > 0) {
        while (w < bar) {
            w += stride;
            if (w > elapsed) {
                break;
            }
        }
    }
    // With a first position of 250, a stride of 500 and 1900 ms of a 2000 ms bar gone, w reaches
    // 2250 and is past the bar. The grid starts anew in the next bar, also at 2250, so the wait is
    // 350.
    if (w > bar || (w < elapsed && stride <= 0)) {
        w = bar + first;  // the first position of the next bar
    }
    return w - elapsed;
}
