// The music path player's services and what they drive: the task service (every 50 ms on the main thread:
// events and stream tracks) and the timer service (100 Hz on the sound thread: bank tracks), fades,
// sub-bank loads, and the operations that give tracks their implementations through the sound adapter.
#pragma once
#include <cstdint>

#include "audio/engine/music/path_player.h"

// The task service and the timer service; each skips its turn while the player is paused or its lock is
// held by anyone.
void PATHI_servicetask();
void PATHI_servicetimer();
// One service of the current project with period P (the task or the timer period).
void PATHI_serviceproject(bool task);

// Starts a fade of one of the track's five records (kPathFadeVolume ...) towards the target over the
// duration; a negative curve keeps the record's previous curve.
void PATHI_startfade(PATHTRACK* track, int which, int target, int durationMs, int curve);

// Sub-banks of a bank track: 0 when the load started, or -14, -8, -188, -13, -39, -9999.
int PATHI_loadbank(PATHTRACK* track, int subbank);
int PATHI_loadbankdata(PATHTRACK* track, int subbank, int size);
// Finishes a sub-bank's load as far as it can: 0 when ready, -9999 while pending, -39 for a failed read
// (slot and buffer freed), -8 for no such load.
int PATHI_subbankready(PATHTRACK* track, int subbank);
int PATHI_unloadbank(PATHTRACK* track, int subbank);

int PATH_loadbank(int sel, int subbank);
// The furthest byte of its file a stream track's nodes start playing at (a node's position word times
// 128), so that a file shorter than that is known cut short before it plays; -1 for no such track.
[[nodiscard]] std::int64_t PATH_streamreach(int sel);
// Gives the track a stream implementation of `requests` request records and a buffer of that many
// seconds at its data rate; the implementation, or null.
Path::IPathTrack* PATH_createstreamimp(int sel, int requests, float bufferSeconds);
Path::IPathTrack* PATH_createbankimp(int sel);
