/*
 * Keeps the table of registered map projects and their tracks, together with the lock, allocator,
 * adapters and clock value that the music path code shares. Callers address it with a bit
 * selector: low bits name track slots, bits 24 to 27 project ids and bits 28 to 31 instances. A
 * map has to be registered before tracks can be created in its slots; later operations reach those
 * tracks through ForSelected or TrackOf. Adding, creating, destroying and selector-wide changes
 * run under PlayerLock, which nests, so one may call another. A project leaves the table once a
 * matching destroy finds it without tracks, and shutdown succeeds only when the table is empty.
 */
#include "audio/engine/music/path_player.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_route.h"
#include "audio/engine/music/path_track.h"
#include "platform/os/os_mutex.h"
#include "platform/os/os_report.h"

namespace path_player {

// Projects stay where they are made (events queued in one project point into another's pool); the table
// of pointers is what gets sorted.
struct Player {
    WENDLOSTATE storage[PATH_MAX_PROJECTS] = {};
    WENDLOSTATE* projects[PATH_MAX_PROJECTS] = {};
    std::uint32_t milliseconds = 0;
    char bankservice = ' ';
    // The project that node and track lookups work on. It holds only while the lock is held,
    // because leaving the outermost level clears it.
    WENDLOSTATE* current = nullptr;
    bool inited = false;
    std::atomic<bool> paused{false};  // read by the services before they try the lock
    // Percent, copied into each track as it is created; PATH_volume changes it only for the
    // selector -1.
    int volscale = 100;
};

Player gPlayer;
OSMutex gLock;
// Set once the mutex is initialised, so that PlayerTryLock backs off instead of trying a mutex
// that does not exist yet.
std::atomic<bool> gLockMade{false};
std::atomic<int> gLockDepth{0};  // read by a service on another thread before it tries the lock
Path::IPathToOrvik* gFiles = nullptr;
Path::IPathToSnd* gSound = nullptr;
QV::Allocator::IAllocator* gAllocator = nullptr;
// Handed to the allocator by address with each allocation, so it has to live as long as the player
// does.
QV::TagValuePair gTag;

int ProjectId(const WENDLOSTATE& p) {
    return p.counts.projectId;
}

void* MemAlloc(std::size_t size) {
    return gAllocator != nullptr ? gAllocator->Alloc(size, &gTag) : nullptr;
}
// Blocks go back to whichever allocator is installed now, so the allocator may change only while
// no block from the earlier one is still held.
void MemFree(void* p) {
    if (gAllocator != nullptr && p != nullptr) {
        gAllocator->Free(p, 0);
    }
}

// The lowest set bit wins: 0x11000006 has bits 1 and 2 set and gives slot 1. A selector without
// track bits gives -1.
int LowestTrack(std::uint32_t sel) {
    for (int t = 0; t < PATH_MAX_TRACKS; ++t) {
        if ((sel & (1U << t)) != 0) {
            return t;
        }
    }
    return -1;
}

// Every created track of the projects the selector matches whose slot bit it holds.
template <typename Each>
int ForSelected(std::uint32_t sel, Each each) {
    // The count lets a caller tell a selector that reached no track from one that did;
    // PATH_control turns 0 into an error.
    int n = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (gPlayer.projects[k] == nullptr || !Path::Matches(*gPlayer.projects[k], sel)) {
            continue;
        }
        for (int t = 0; t < PATH_MAX_TRACKS; ++t) {
            if ((sel & (1U << t)) != 0 && gPlayer.projects[k]->tracks[t] != nullptr) {
                each(*gPlayer.projects[k]->tracks[t]);
                ++n;
            }
        }
    }
    return n;
}

// The instance number in hexadecimal, then the file name without its folders: after the first
// character lower case, anything but letters and digits a space, 11 characters in all.
void DisplayName(PATHTRACK& t, int instance, const char* path) {
    // For instance 0 and "music/Boss_01.mus" the folder is dropped, "0Boss_01.mus" is cut to 11
    // characters and the result is "0boss 01 mu".
    const char* file = path;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '/' || *p == '\\') {
            file = p + 1;
        }
    }
    std::snprintf(t.name, sizeof(t.name), "%X%s", static_cast<unsigned>(instance), file);
    t.name[11] = 0;
    for (char* c = t.name + 1; *c != 0; ++c) {
        // The character functions are undefined for negative values, which a plain char above 127
        // can be, hence the unsigned copy.
        const auto u = static_cast<unsigned char>(*c);
        *c = std::isalnum(u) != 0 ? static_cast<char>(std::tolower(u)) : ' ';
    }
}

// Sets a track's main-voice flag: on clears it on the same slot's track of every other project; off
// hands it to another project's track of that slot, or keeps it when there is none.
void MainVoice(PATHTRACK& track, bool on) {
    PATHTRACK* other = nullptr;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        PATHTRACK* const t = gPlayer.projects[k] != nullptr ? gPlayer.projects[k]->tracks[track.slot] : nullptr;
        if (t != nullptr && t != &track) {
            if (on) {
                t->mainVoice = false;
            } else if (other == nullptr) {
                // Only the first candidate in table order is kept, so exactly one track receives
                // the flag.
                other = t;
            }
        }
    }
    track.mainVoice = on || other == nullptr;
    if (!on && other != nullptr) {
        other->mainVoice = true;
    }
}

// All checks come before the allocation, so a refused call leaves neither a block nor a changed
// slot behind, and `made` is written only on success.
int CreateTrack(std::uint32_t sel, const char* path, PATHTRACK*& made) {
    const int slot = LowestTrack(sel);
    WENDLOSTATE* project = nullptr;
    for (int k = 0; k < PATH_MAX_PROJECTS && project == nullptr; ++k) {
        // Matches accepts a selector without instance bits as any instance, so creation asks for
        // them separately: 0x01000001 is refused, while 0x11000001 names the first instance of
        // project 0.
        if (gPlayer.projects[k] != nullptr && (sel & 0xF0000000U) != 0 && Path::Matches(*gPlayer.projects[k], sel)) {
            project = gPlayer.projects[k];
        }
    }
    if (slot < 0 || project == nullptr) {
        return kPathBadParameter;
    }
    if (project->tracks[slot] != nullptr) {
        return kPathTooMany;
    }
    void* const block = MemAlloc(sizeof(PATHTRACK));
    if (block == nullptr) {
        return kPathNoMemory;
    }
    // The block comes from the installed allocator, so the track is built in place and
    // DestroyTrack runs the destructor by hand. Everything starts at zero; the fields below are
    // those where zero would mean something, such as node 0 or sub-bank 0.
    auto* t = new (block) PATHTRACK{};
    t->slot = static_cast<std::uint8_t>(slot);
    t->volume = 127;
    t->volumeScale = static_cast<std::uint8_t>(gPlayer.volscale);
    t->currentNode = -1;
    t->loopNode = -1;
    t->startBeat = -1;
    for (PATHFADESTATS& f : t->fades) {
        f = {0, 0, -1, -1, -1};  // off
    }
    t->loadingSubBank = -1;
    t->loadHandle = PATH_NO_LOAD;
    t->status = 1;
    // A path longer than the field is cut to 127 characters, and a null path becomes an empty one.
    std::snprintf(t->path, sizeof(t->path), "%s", path != nullptr ? path : "");
    int instance = 0;
    // Recovers the instance number from the project's selector: 0x21000000 has bit 29 set, which
    // gives 1.
    while (instance < 4 && (project->selector & (1U << (28 + instance))) == 0) {
        ++instance;
    }
    DisplayName(*t, instance, t->path);
    project->tracks[slot] = t;
    // A track in the first instance takes the main voice from the same slot of the other projects;
    // tracks of later instances start without it.
    if (instance == 0) {
        MainVoice(*t, true);
    }
    made = t;
    return 0;
}

// Takes the project's own slot pointer by reference, so the slot reads as empty afterwards. The
// pending load has to be abandoned before anything is freed.
void DestroyTrack(PATHTRACK*& t) {
    if (t->fileLoading && t->imp != nullptr && gFiles != nullptr) {
        gFiles->AbandonLoad(t->loadHandle);  // the read fills a buffer that goes with the track
    }
    delete t->imp;
    t->~PATHTRACK();
    MemFree(t);
    t = nullptr;
}

}  // namespace path_player

using path_player::gPlayer;

namespace Path {

const WENDLOSTATE* Project(int position) {
    return position >= 0 && position < PATH_MAX_PROJECTS ? gPlayer.projects[position] : nullptr;
}

bool IsInited() {
    return gPlayer.inited;
}

// For a project with selector 0x21000000, 0x01000001 matches because it names no instance, whereas
// 0x11000001 does not because it names another one.
bool Matches(const WENDLOSTATE& project, std::uint32_t sel) {
    const std::uint32_t id = project.selector & 0x0F000000U;
    const std::uint32_t instance = project.selector & 0xF0000000U;
    return (sel & id) != 0 && ((sel & 0xF0000000U) == 0 || (sel & instance) != 0);
}

}  // namespace Path

int PATHI_init() {
    const Path::PlayerLock lock;
    if (gPlayer.inited) {
        return kPathTooMany;
    }
    // Only the pointers are cleared here; a storage entry is reset when PATH_addmapfile takes it.
    std::fill(gPlayer.projects, gPlayer.projects + PATH_MAX_PROJECTS, nullptr);
    gPlayer.inited = true;
    gPlayer.paused = false;
    return 0;
}

// Checks the image before touching the table, so a refused map changes no entry. On success the
// player keeps the caller's pointer, and the image must stay in place for as long as the project
// is registered.
int PATH_addmapfile(std::uint8_t* image, int size) {
    const Path::PlayerLock lock;
    if (!gPlayer.inited) {
        static_cast<void>(PATHI_init());
    }
    PathMapCounts counts;
    std::string error;
    if (!PATHI_checkmap(image, size, counts, error)) {
        OSReport("PATH_addmapfile: %s; refused\n", error.c_str());
        return kPathFailed;
    }
    // One pass finds the first free entry and counts the loaded projects of the same id; that
    // count picks the new project's instance bit.
    int empty = -1;
    int same = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (gPlayer.projects[k] == nullptr) {
            empty = empty < 0 ? k : empty;
            continue;
        }
        const WENDLOSTATE& p = *gPlayer.projects[k];
        if (path_player::ProjectId(p) == counts.projectId) {
            if (p.counts.compatibility != counts.compatibility) {
                OSReport("PATH_addmapfile: project %d is loaded with another compatibility word; refused\n",
                         counts.projectId);
                return kPathFailed;
            }
            ++same;
        }
    }
    if (empty < 0) {
        return kPathFailed;
    }
    // A free table entry does not tell which storage is free, since sorting moves only the
    // pointers. The search takes the first storage no entry points to; with as many storages as
    // entries, a free entry guarantees one.
    WENDLOSTATE* storage = nullptr;
    for (WENDLOSTATE& candidate : gPlayer.storage) {
        if (std::find(gPlayer.projects, gPlayer.projects + PATH_MAX_PROJECTS, &candidate) ==
            gPlayer.projects + PATH_MAX_PROJECTS) {
            storage = &candidate;
            break;
        }
    }
    WENDLOSTATE& p = *storage;
    p = WENDLOSTATE{};
    gPlayer.projects[empty] = &p;
    // With project id 2 and one project of that id already loaded, this gives bit 29 and bit 26,
    // or 0x24000000.
    p.selector = (1U << (28 + same)) | (1U << (24 + counts.projectId));
    p.image = image;
    p.size = size;
    p.counts = counts;
    p.masterTrack = -1;
    p.taskPeriod = 50;
    p.timerPeriod = 10;
    // This outlasts the call only when the caller already holds the lock, because the outermost
    // unlock clears the current project.
    gPlayer.current = &p;
    return counts.projectId;
}

// Works in two steps for each matching project: the selected tracks go first, then the project
// itself if no slot is still filled. A selector with project bits but no track bits therefore
// frees only projects that are already empty.
int PATH_destroy(int sel) {
    const Path::PlayerLock lock;
    if (!gPlayer.inited) {
        return 0;
    }
    int destroyed = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = gPlayer.projects[k];
        if (p == nullptr || !Path::Matches(*p, static_cast<std::uint32_t>(sel))) {
            continue;
        }
        bool holds = false;
        for (int t = 0; t < PATH_MAX_TRACKS; ++t) {
            if (p->tracks[t] != nullptr && (static_cast<std::uint32_t>(sel) & (1U << t)) != 0) {
                path_player::DestroyTrack(p->tracks[t]);
                ++destroyed;
            }
            // Looks at every slot, selected or not, so one remaining track keeps the project and
            // its events.
            holds = holds || p->tracks[t] != nullptr;
        }
        if (!holds) {
            // Events in its pool leave every queue (other instances may hold them); events of another
            // project's pool only leave its own queue.
            Path::SetCurrent(p);
            // The loop runs until the queue is empty, so either branch has to take an entry off.
            // This must be done before the storage is wiped, or other queues would keep pointers
            // into a cleared pool.
            while (p->queued > 0) {
                const std::uint8_t* const e = p->queue[0];
                if (e >= p->pool && e < p->pool + PATH_EVENT_POOL) {
                    PATHI_releaseevent(0, 2);
                } else {
                    // Closes the gap by moving the rest down one place, then clears the entry left
                    // over at the end.
                    std::copy(p->queue + 1, p->queue + p->queued, p->queue);
                    p->queue[--p->queued] = nullptr;
                }
            }
            gPlayer.projects[k] = nullptr;
            *p = WENDLOSTATE{};
        }
    }
    // Occupied entries first, their selectors ascending: the table's order is the projects' priority.
    WENDLOSTATE** const end = std::remove(gPlayer.projects, gPlayer.projects + PATH_MAX_PROJECTS, nullptr);
    // std::remove only moves the kept pointers forward. From A, null, B, null it leaves A, B, B,
    // null, and without this fill B would stand in the table twice.
    std::fill(end, gPlayer.projects + PATH_MAX_PROJECTS, nullptr);
    // Instance bits lie above the id bits, so all first instances sort before all second ones:
    // 0x12000000 comes before 0x21000000.
    std::stable_sort(gPlayer.projects, end,
                     [](const WENDLOSTATE* a, const WENDLOSTATE* b) { return a->selector < b->selector; });
    return destroyed;
}

bool PATH_shutdown() {
    // No track bits are given, so this drops projects that hold no tracks and leaves playing ones
    // alone.
    static_cast<void>(PATH_destroy(0x0F000000));
    const Path::PlayerLock lock;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (gPlayer.projects[k] != nullptr) {
            return false;  // tracks remain
        }
    }
    // The adapters go last, once no project and so no track is left that could still use them.
    delete path_player::gFiles;
    delete path_player::gSound;
    path_player::gFiles = nullptr;
    path_player::gSound = nullptr;
    gPlayer.inited = false;
    return true;
}

int PATH_numtracks(unsigned sel) {
    int count = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        // Bit 24 + k stands for table position k here, not for a project id: 0x01000000 counts the
        // tracks of the first entry whatever its id is.
        if (gPlayer.projects[k] != nullptr && (sel & (1U << (24 + k))) != 0) {
            for (const PATHTRACK* t : gPlayer.projects[k]->tracks) {
                count += t != nullptr ? 1 : 0;
            }
        }
    }
    return count;
}

void PATH_setallocator(QV::Allocator::IAllocator* allocator, const QV::TagValuePair& tag) {
    const Path::PlayerLock lock;
    path_player::gAllocator = allocator;
    path_player::gTag = tag;
    // Cuts the link to the rest of the caller's tag list, so the player keeps no pointer into
    // memory it does not own.
    path_player::gTag.mNext = nullptr;
}

int PATH_createstreamtrack(int sel, const char* path, int leadMs) {
    const Path::PlayerLock lock;
    PATHTRACK* t = nullptr;
    const int result = path_player::CreateTrack(static_cast<std::uint32_t>(sel), path, t);
    // The pointer stays null when creation fails, so the lead is stored only in a new track.
    if (t != nullptr) {
        t->lead = leadMs;
    }
    return result;
}

int PATH_createbanktrack(int sel, const char* path, int slots) {
    const Path::PlayerLock lock;
    PATHTRACK* t = nullptr;
    const int result = path_player::CreateTrack(static_cast<std::uint32_t>(sel), path, t);
    if (t != nullptr) {
        t->bank = true;
        t->slots = slots;
    }
    return result;
}

int PATH_control(int sel, unsigned value) {
    const Path::PlayerLock lock;
    // The limit keeps the value within the 0 to 127 that the branch ranges, read as signed bytes,
    // can express.
    if (value >= 128) {
        return kPathBadParameter;
    }
    const int n = path_player::ForSelected(static_cast<std::uint32_t>(sel),
                                           [&](PATHTRACK& t) { t.control = static_cast<std::uint8_t>(value); });
    return n == 0 ? kPathBadParameter : 0;
}

int PATH_pause(int sel, unsigned char pause) {
    const Path::PlayerLock lock;
    path_player::ForSelected(static_cast<std::uint32_t>(sel), [&](PATHTRACK& t) {
        if (t.imp != nullptr) {
            t.imp->Pause(pause);
        }
        t.paused = pause != 0;
    });
    // Only -1 sets the player-wide flag the services read; pausing tracks through any other
    // selector leaves it alone.
    if (sel == -1) {
        gPlayer.paused = pause != 0;
    }
    return 0;
}

int PATH_stop(int sel) {
    const Path::PlayerLock lock;
    path_player::ForSelected(static_cast<std::uint32_t>(sel), [](PATHTRACK& t) { PATHI_stop(&t); });
    return 0;
}

int PATH_volume(int sel, signed char scale) {
    const Path::PlayerLock lock;
    const int held = std::clamp<int>(scale, 0, 100);
    path_player::ForSelected(static_cast<std::uint32_t>(sel), [&](PATHTRACK& t) {
        t.volumeScale = static_cast<std::uint8_t>(held);
        // While a volume fade runs, only the scale is stored and the implementation is left alone.
        // Otherwise volume 127 at scale 50 becomes 63.
        if (t.imp != nullptr && t.fades[kPathFadeVolume].curve < 0) {
            t.imp->SetVolume(t.volume * held / 100);
        }
    });
    if (sel == -1) {
        gPlayer.volscale = held;
    }
    return 0;
}

int PATH_trackstatus(unsigned sel) {
    const Path::PlayerLock lock;
    return PATHI_trackstatus(Path::TrackOf(sel));
}

int PATH_timeremaining(unsigned sel) {
    const Path::PlayerLock lock;
    const PATHTRACK* const t = Path::TrackOf(sel);
    if (t == nullptr || t->imp == nullptr) {
        return 0;
    }
    PATHSTATUS status{};
    (void)t->imp->GetPathStatus(&status);
    return std::max(status.timeremaining, 0);
}

// The tests run in order of precedence: paused hides everything else, then a track without a node
// is stopped, and only a playing track is looked at more closely.
int PATHI_trackstatus(PATHTRACK* t) {
    if (t == nullptr) {
        return 0;
    }
    if (t->paused) {
        t->status = 3;
    } else if (t->currentNode < 0) {
        t->status = 1;
    } else {
        t->status = 5;
        if (t->imp != nullptr) {
            int remaining = 0;
            // Adds up the time of the requests from index 0 until one answers with a negative
            // value, looking at no more than 64.
            for (int r = 0, left = t->imp->TimeRemaining(0); left >= 0 && r < 64; left = t->imp->TimeRemaining(++r)) {
                remaining += left;
            }
            // With a lead of 500 ms and requests of 300 and 150 ms, 450 ms remain, so a track that
            // accepts another request reports 4.
            if (t->imp->ReadyForNewRequest() != 0 && remaining <= t->lead) {
                t->status = 4;
            } else if (t->imp->TimeBuffered() < t->imp->TimeRemaining(-1)) {
                t->status = 2;
            }
        }
        // Tested last, so a running volume fade replaces whichever playing status was found above.
        if (t->fades[kPathFadeVolume].target != -1) {
            t->status = 6;
        }
    }
    return t->status;
}

void PATHI_mainvoice(PATHTRACK* track, bool on) {
    path_player::MainVoice(*track, on);
}

void PATHI_volume(PATHTRACK* track, int volume) {
    track->volume = static_cast<std::int8_t>(volume);
    if (track->imp != nullptr) {
        track->imp->SetVolume(volume * track->volumeScale / 100);
    }
    track->fades[kPathFadeVolume] = {0, 0, -1, -1, -1};  // a running volume fade ends
}

Path::IPathTrack* PATH_gettrackimp(int sel) {
    const Path::PlayerLock lock;
    const PATHTRACK* const t = Path::TrackOf(static_cast<std::uint32_t>(sel));
    return t != nullptr ? t->imp : nullptr;
}

std::uint32_t PATH_milliseconds() {
    return path_player::gFiles != nullptr ? path_player::gFiles->GetMilliseconds() : 0;
}

void* PATHI_memalloc(std::size_t size) {
    return path_player::MemAlloc(size);
}

void PATHI_memfree(void* p) {
    path_player::MemFree(p);
}

namespace Path {

// Stricter than Matches, since both the id and the instance bit must be present: 0x01000001 finds
// nothing in project 0x11000000. The search ends at the first project that fits, even if its slot
// is empty.
PATHTRACK* TrackOf(std::uint32_t sel) {
    const int slot = path_player::LowestTrack(sel);
    for (int k = 0; slot >= 0 && k < PATH_MAX_PROJECTS; ++k) {
        const WENDLOSTATE* const p = gPlayer.projects[k];
        if (p != nullptr && (sel & p->selector) == p->selector) {
            return p->tracks[slot];
        }
    }
    return nullptr;
}

bool IsPaused() {
    return gPlayer.paused.load();
}

int VolumeScale() {
    return gPlayer.volscale;
}

}  // namespace Path

namespace Path {

PlayerLock::PlayerLock() {
    if (!path_player::gLockMade) {
        OSInitMutex(&path_player::gLock);
        path_player::gLockMade = true;
    }
    OSLockMutex(&path_player::gLock);
    path_player::gLockDepth.fetch_add(1);
}

PlayerLock::~PlayerLock() {
    // The value before the subtraction is tested, so 1 means the outermost level. The current
    // project is cleared while the mutex is still held, so the next holder starts without one.
    if (path_player::gLockDepth.fetch_sub(1) == 1) {
        gPlayer.current = nullptr;
    }
    OSUnlockMutex(&path_player::gLock);
}

WENDLOSTATE* ProjectAt(int position) {
    return position >= 0 && position < PATH_MAX_PROJECTS ? gPlayer.projects[position] : nullptr;
}

PlayerTryLock::PlayerTryLock() {
    // A cheap refusal before the mutex is touched; the depth has to be read again below, since it
    // may change in between.
    if (!path_player::gLockMade || path_player::gLockDepth.load() > 0) {
        return;
    }
    if (OSTryLockMutex(&path_player::gLock)) {
        // The mutex is recursive, so trying it succeeds for the thread that already owns it. Only
        // the depth tells that case apart.
        if (path_player::gLockDepth.load() > 0) {
            OSUnlockMutex(&path_player::gLock);  // this thread held it already
            return;
        }
        path_player::gLockDepth.fetch_add(1);
        mHeld = true;
    }
}

PlayerTryLock::~PlayerTryLock() {
    if (mHeld) {
        if (path_player::gLockDepth.fetch_sub(1) == 1) {
            gPlayer.current = nullptr;
        }
        OSUnlockMutex(&path_player::gLock);
    }
}

void SetBankService(char kind) {
    gPlayer.bankservice = kind;
}

char BankService() {
    return gPlayer.bankservice;
}

// The player owns the adapter from here on and deletes it at the next install or in PATH_shutdown.
// Null leaves none installed.
void InstallFileAdapter(IPathToOrvik* adapter) {
    const PlayerLock lock;
    delete path_player::gFiles;
    path_player::gFiles = adapter;
}

void InstallSoundAdapter(IPathToSnd* adapter) {
    const PlayerLock lock;
    delete path_player::gSound;
    path_player::gSound = adapter;
}

IPathToOrvik* FileAdapter() {
    return path_player::gFiles;
}

IPathToSnd* SoundAdapter() {
    return path_player::gSound;
}

WENDLOSTATE* Current() {
    return gPlayer.current;
}

void SetCurrent(WENDLOSTATE* project) {
    gPlayer.current = project;
}

std::uint32_t Milliseconds() {
    return gPlayer.milliseconds;
}

void SetMilliseconds(std::uint32_t milliseconds) {
    gPlayer.milliseconds = milliseconds;
}

}  // namespace Path
