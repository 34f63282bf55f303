// The music path player's projects: up to four map images registered at once, each with its selector
// (project-id bit 24 + id, instance bit 28 + the number of earlier projects of that id). Every public
// operation takes the player's lock. Tracks, events and the services build on this table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "audio/engine/music/path_map.h"
#include "audio/engine/music/path_track.h"
#include "foundation/memory/allocator.h"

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

namespace Path {
class IPathTrack;  // a track's implementation over the sound engine, made by the sound adapter
}

struct PATHFADESTATS {
    std::int32_t start;     // ms
    std::int32_t duration;  // ms, low 16 bits used
    std::int16_t from;
    std::int16_t target;
    std::int16_t curve;  // -1: no fade
};

enum : int { kPathFadeVolume = 0, kPathFadeSend = 1, kPathFadeDry = 2, kPathFadePitch = 3, kPathFadeStretch = 4 };
inline constexpr std::uint32_t PATH_NO_LOAD = 0xBEDFACED;

struct PATHTRACK {
    std::uint8_t slot;
    std::uint8_t control;      // 0-127
    std::uint8_t volumeScale;  // percent
    std::int8_t volume;        // 0-127
    std::int16_t currentNode;  // -1 none
    std::int16_t loopNode;
    bool mainVoice;
    std::uint8_t bus;
    bool bank;
    bool hold;
    bool paused;
    std::int8_t startBeat;  // -1 none
    std::int8_t loopCounter;
    std::int32_t lead;  // ms
    std::int16_t dry;
    std::int16_t send;
    PATHFADESTATS fades[5];
    const std::uint8_t* section;
    std::int32_t beatMs, barMs;
    std::uint32_t nextSeek, pauseAt, resumeAt;
    std::int32_t lastRequest;
    char path[128];
    char name[32];
    std::int32_t loadingSubBank;  // -1 none
    std::uint32_t loadHandle;
    bool fileLoading;
    std::int32_t attachStatus;  // what attaching the loaded sub-bank answered, handed back to detach its header
    Path::IPathTrack* imp;
    std::int32_t slots;  // sub-bank slots of a bank track
    std::int32_t aramKb, mramKb;
    std::int32_t status;
};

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
// The player's allocations go to the allocator with the tag; without one every allocation fails.
void PATH_setallocator(QV::Allocator::IAllocator* allocator, const QV::TagValuePair& tag);
// Creates the track `sel` names (its lowest track bit, in the first project it matches): 0, -8 for a
// selector without track, project or instance bits or no project, -13 for a taken slot, -108 without room.
int PATH_createstreamtrack(int sel, const char* path, int leadMs);
int PATH_createbanktrack(int sel, const char* path, int slots);
// Every selected track's control value; -8 for 128 or more or when no track is selected.
int PATH_control(int sel, unsigned value);
int PATH_pause(int sel, unsigned char pause);
int PATH_stop(int sel);
// Held to 0-100; -1 also sets the scale of tracks made later.
int PATH_volume(int sel, signed char scale);
// The selected track's status: 0 no track, 1 stopped, 3 paused, 5 playing (4, 2 and 6 need its
// implementation).
int PATH_trackstatus(unsigned sel);
// What the selected track's implementation still has to play, in milliseconds (its status refreshed): a
// track whose walk has ended is stopped while its last node plays out. 0 without a track or implementation.
[[nodiscard]] int PATH_timeremaining(unsigned sel);
[[nodiscard]] Path::IPathTrack* PATH_gettrackimp(int sel);
// A track's status (stored in it): as PATH_trackstatus, for the track itself.
int PATHI_trackstatus(PATHTRACK* track);
// Sets a track's main-voice flag: on clears it on the same slot's track of every other project; off hands
// it to another project's track of that slot, or keeps it when there is none.
void PATHI_mainvoice(PATHTRACK* track, bool on);
// Stores the volume, gives the implementation volume x scale / 100 and ends a running volume fade.
void PATHI_volume(PATHTRACK* track, int volume);
// The file adapter's millisecond clock; 0 while none is installed.
[[nodiscard]] std::uint32_t PATH_milliseconds();
// Install the file adapter over the engine's asynchronous file loads and the sound adapter over the sound
// engine, deleting any earlier one.
void PATH_vectortoorvik6async();
void PATH_vectortosnd();
// The player's allocations, through the installed allocator (null / nothing without one).
[[nodiscard]] void* PATHI_memalloc(std::size_t size);
void PATHI_memfree(void* p);

namespace Path {
// The project at a table position, or null.
[[nodiscard]] const WENDLOSTATE* Project(int position);
[[nodiscard]] bool IsInited();
// A project matches when the selector's project bits hold its id bit and its instance bits are 0 or
// hold its instance bit.
[[nodiscard]] bool Matches(const WENDLOSTATE& project, std::uint32_t sel);
// The track a selector names: the lowest track bit in the first project whose id and instance bits are
// both in it; null when none.
[[nodiscard]] PATHTRACK* TrackOf(std::uint32_t sel);
[[nodiscard]] bool IsPaused();
[[nodiscard]] int VolumeScale();

// The parts of the player built on this table: the player's lock for a scope (recursive; leaving the
// outermost level forgets the current project), the table's projects, the current project and the time of
// the current service.
class PlayerLock {
public:
    PlayerLock();
    ~PlayerLock();
    PlayerLock(const PlayerLock&) = delete;
    PlayerLock& operator=(const PlayerLock&) = delete;
};
// The services' lock: taken only when nobody, this thread included, holds it.
class PlayerTryLock {
public:
    PlayerTryLock();
    ~PlayerTryLock();
    PlayerTryLock(const PlayerTryLock&) = delete;
    PlayerTryLock& operator=(const PlayerTryLock&) = delete;
    [[nodiscard]] bool Held() const { return mHeld; }

private:
    bool mHeld = false;
};
// The kind of the current service: ' ' task, 'B' timer.
void SetBankService(char kind);
[[nodiscard]] char BankService();
[[nodiscard]] WENDLOSTATE* ProjectAt(int position);
[[nodiscard]] WENDLOSTATE* Current();
void SetCurrent(WENDLOSTATE* project);
[[nodiscard]] std::uint32_t Milliseconds();
void SetMilliseconds(std::uint32_t milliseconds);
}  // namespace Path
