// The music path player's small computations: a fade's value at a time, its random numbers, and a
// stream track's data rate from its sample table.
#pragma once
#include <cstdint>

#include "audio/engine/music/path_player.h"

// The fade's value at `milliseconds`, or -1 when it is not to change now; a fade at or past its end
// gives its target and is cleared (start, target and curve -1, start time 0).
int PATHI_calcfade(PATHFADESTATS* fade, std::uint32_t milliseconds);
// The next of the player's process-wide random numbers.
std::uint32_t PATHI_random();
// The largest bytes a millisecond between two sample entries of a track (the stream's offsets are in
// 128-byte units), rounded; 0 for a slot without track info. Entries of no duration are passed over.
[[nodiscard]] int PATHI_bytesperms(const WENDLOSTATE& project, int slot);
