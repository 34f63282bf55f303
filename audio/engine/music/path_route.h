// Music path routing and beat synchronisation: the walk from a track's current node to its next audio
// node through branches, routing tables and control nodes, and the beat arithmetic that lets a bank track
// enter on the beat grid of its project's master track. All of it works on the current project under the
// player's lock.
#pragma once
#include <cstdint>

#include "audio/engine/music/path_player.h"

// Beat information of a playing track: beats per bar (bits 28-31), note value (24-27) and the playing
// beat (16-23) in word 0; then durations and times left in ms.
struct PATHBEATINFO {
    std::uint32_t word0 = 0;
    std::int32_t beatDuration = 0;
    std::int32_t barDuration = 0;
    std::int32_t nodeDuration = 0;
    std::int32_t leftInBeat = 0;
    std::int32_t leftInBar = 0;
    std::int32_t leftInNode = 0;
    [[nodiscard]] int BeatsPerBar() const { return static_cast<int>(word0 >> 28); }
    [[nodiscard]] int NoteValue() const { return static_cast<int>((word0 >> 24) & 0xF); }
    [[nodiscard]] int PlayingBeat() const { return static_cast<int>((word0 >> 16) & 0xFF); }
};

// The node after n for the control value: its loop counter on the track's loop node, the first branch
// holding the value, else the closest branch; -1 at the walk's end.
int PATHI_nextnode(int node, int control, bool commit);
// The branch closest to the control value (the first of equals; the first when none is nearer than 127);
// its target read unsigned, or -1 without branches.
int PATHI_pickclosestbranch(int count, int control, const std::uint8_t* branches);
// `to` through the routing table of node `from`, entries chained in order.
int PATHI_routenode(int from, int to);
// The audio node entered from `from` towards `to`, through control nodes (whose effects apply only with
// commit); -1 at the walk's end.
int PATHI_enternode(int from, int to, int control, bool commit);
// Moves a track that is ready for more on to its next node and queues it; a failed queue leaves the track
// as it was.
void PATHI_seeknextnode(int slot);
// Queues the track's current node on its implementation: the request, 0 when it waits for its beat,
// -9999 when it is too late in the master's beat, or the implementation's error.
int PATHI_queuenode(PATHTRACK* track);
// Chooses the current project's master track.
void PATHI_getmastertrack();
// The playing beat, with the record filled; -1 for a track with no current node.
int PATHI_beatinfo(PATHTRACK* track, PATHBEATINFO* info);
// The start beat of node n entering on the master's grid, with `when` (absolute ms) the time to start.
int PATHI_choosesynchtime(int node, const std::uint8_t* section, const PATHBEATINFO& master, std::uint32_t& when);
// Milliseconds to the next beat position (every `step` units of a note of 1/division, from `offset`).
int PATHI_calcwaitbeat(int step, int division, int offset, const PATHBEATINFO* info);
// The sample position word of an audio node (0 for a node that plays none).
[[nodiscard]] std::uint32_t PATHI_sampleoffset(int node);
// Stops the track: its implementation stops and it has no node.
void PATHI_stop(PATHTRACK* track);
