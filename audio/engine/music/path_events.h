// Music path events: copied out of the map into their project's pool and queued; the queue service steps
// each through its actions, releases it when finished, timed out or pre-empted, and closes the pool up
// behind it. The interpreter runs the control flow (while, if, else-if, else, end), waits for times and
// beat positions, go-to-node, fades, set value, arithmetic, start event, sub-bank loads and pauses.
#pragma once
#include <cstdint>

#include "audio/engine/music/path_player.h"

enum : int { kPathEventTimedOut = 1, kPathEventPreempted = 2, kPathEventFinished = 3 };

// Queues the event `ref` (id in bits 0-23, project-id bits 24-27) in the projects `sel` matches: 0, -8 for
// no such event or one that may not be started directly, -13 for a full queue.
int PATH_event(int sel, unsigned ref);
// Events queued and not yet finished in the projects `sel` matches: music asked for that has not started
// yet, or is still being started.
[[nodiscard]] int PATH_eventsqueued(int sel);
// The copy of an event at the end of the current project's pool, or null when it does not fit.
std::uint8_t* PATHI_copyevent(const std::uint8_t* event);
// Numbers the event's nesting levels and queues it in every project whose selector bits all lie in sel.
int PATHI_addevent(std::uint32_t sel, std::uint8_t* event);
// One pass over the current project's queue: the number of action steps taken.
int PATHI_serviceeventqueue();
void PATHI_releaseevent(int index, int result);
[[nodiscard]] bool PATHI_eventtakespriority(int index);
// A value by kind: 0 and 3 the index itself, 1 a track value, 2 a project variable.
[[nodiscard]] std::int32_t PATHI_getvalue(int index, int kind, PATHTRACK* track, std::uint8_t* event);
void PATHI_setvalue(int index, int kind, std::int32_t value, PATHTRACK* track, std::uint8_t* event);
// Starts the current project's last event whose id matches under the mask: copied into its pool and
// queued in every loaded project of its id.
void PATHI_startevent(std::uint32_t id, std::uint32_t mask);
// Releases the current project's events queued after the first `count` (a failed node queue takes back
// the events its walk started).
void PATHI_dropeventsafter(int count);
