// The music path player's projects: up to four map images registered at once, each with its selector
// (project-id bit 24 + id, instance bit 28 + the number of earlier projects of that id). Every public
// operation takes the player's lock. Tracks, events and the services build on this table.
#pragma once
#include <cstdint>

#include "audio/engine/music/path_map.h"

inline constexpr int PATH_MAX_PROJECTS = 4;
inline constexpr int PATH_EVENT_QUEUE = 16;
inline constexpr int PATH_EVENT_POOL = 4096;

enum : int {
    kPathFailed = -1,
    kPathBadParameter = -8,
    kPathTooMany = -13,
    kPathNoImplementation = -14,
    kPathNoLock = -18,
    kPathNoFile = -39,
    kPathNoMemory = -108,
    kPathAlreadyLoaded = -188,
    kPathPending = -9999,
};

struct PATHTRACK;

struct WENDLOSTATE {
    std::int32_t masterTrack;  // -1 when none
    std::int32_t masterLead;
    std::int32_t masterLabel;
    std::int32_t taskPeriod;   // ms
    std::int32_t timerPeriod;  // ms
    std::uint32_t selector;
    std::uint8_t* image;
    std::int32_t size;
    PathMapCounts counts;
    PATHTRACK* tracks[PATH_MAX_TRACKS];
    std::uint8_t* queue[PATH_EVENT_QUEUE];
    std::int32_t queued;
    alignas(4) std::uint8_t pool[PATH_EVENT_POOL];
};

// Once only: -13 when already initialised.
int PATHI_init();
// Registers a map image of `size` bytes (the caller keeps it; the player writes its variables): the
// image's project id, or -1 for no free entry, an image that does not hold together (named on the
// console) or a project of the same id with another compatibility word; -18 without the lock.
int PATH_addmapfile(std::uint8_t* image, int size);
// Frees the projects `sel` matches once they hold no track and sorts the table by selector: the number
// of tracks destroyed.
int PATH_destroy(int sel);
// Frees every project without tracks; true when the player is shut down.
bool PATH_shutdown();
// Created tracks in the projects at the table positions k whose bit 24 + k is in sel.
[[nodiscard]] int PATH_numtracks(unsigned sel);

namespace Path {
// The project at a table position, or null.
[[nodiscard]] const WENDLOSTATE* Project(int position);
[[nodiscard]] bool IsInited();
// A project matches when the selector's project bits hold its id bit and its instance bits are 0 or
// hold its instance bit.
[[nodiscard]] bool Matches(const WENDLOSTATE& project, std::uint32_t sel);
}  // namespace Path
