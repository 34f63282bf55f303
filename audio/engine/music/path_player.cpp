#include "audio/engine/music/path_player.h"

#include <algorithm>
#include <string>

#include "platform/os/os_mutex.h"
#include "platform/os/os_report.h"

namespace path_player {

struct Player {
    WENDLOSTATE projects[PATH_MAX_PROJECTS] = {};
    bool used[PATH_MAX_PROJECTS] = {};
    WENDLOSTATE* current = nullptr;
    bool inited = false;
    bool paused = false;
    int volscale = 100;
};

Player gPlayer;
OSMutex gLock;
bool gLockMade = false;

// The player's lock for a scope; public operations wait until they get it.
class Locked {
public:
    Locked() {
        if (!gLockMade) {
            OSInitMutex(&gLock);
            gLockMade = true;
        }
        OSLockMutex(&gLock);
        ++gDepth;
    }
    ~Locked() {
        if (--gDepth == 0) {
            gPlayer.current = nullptr;  // leaving the outermost level forgets the current project
        }
        OSUnlockMutex(&gLock);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    static inline int gDepth = 0;
};

int ProjectId(const WENDLOSTATE& p) {
    return p.counts.projectId;
}

}  // namespace path_player

using path_player::gPlayer;

namespace Path {

const WENDLOSTATE* Project(int position) {
    return position >= 0 && position < PATH_MAX_PROJECTS && gPlayer.used[position] ? &gPlayer.projects[position]
                                                                                   : nullptr;
}

bool IsInited() {
    return gPlayer.inited;
}

bool Matches(const WENDLOSTATE& project, std::uint32_t sel) {
    const std::uint32_t id = project.selector & 0x0F000000U;
    const std::uint32_t instance = project.selector & 0xF0000000U;
    return (sel & id) != 0 && ((sel & 0xF0000000U) == 0 || (sel & instance) != 0);
}

}  // namespace Path

int PATHI_init() {
    const path_player::Locked lock;
    if (gPlayer.inited) {
        return kPathTooMany;
    }
    std::fill(gPlayer.used, gPlayer.used + PATH_MAX_PROJECTS, false);
    gPlayer.inited = true;
    gPlayer.paused = false;
    return 0;
}

int PATH_addmapfile(std::uint8_t* image, int size) {
    const path_player::Locked lock;
    if (!gPlayer.inited) {
        static_cast<void>(PATHI_init());
    }
    PathMapCounts counts;
    std::string error;
    if (!PATHI_checkmap(image, size, counts, error)) {
        OSReport("PATH_addmapfile: %s; refused\n", error.c_str());
        return kPathFailed;
    }
    int empty = -1;
    int same = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (!gPlayer.used[k]) {
            empty = empty < 0 ? k : empty;
            continue;
        }
        const WENDLOSTATE& p = gPlayer.projects[k];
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
    WENDLOSTATE& p = gPlayer.projects[empty];
    p = WENDLOSTATE{};
    gPlayer.used[empty] = true;
    p.selector = (1U << (28 + same)) | (1U << (24 + counts.projectId));
    p.image = image;
    p.size = size;
    p.counts = counts;
    p.masterTrack = -1;
    p.taskPeriod = 50;
    p.timerPeriod = 10;
    gPlayer.current = &p;
    return counts.projectId;
}

int PATH_destroy(int sel) {
    const path_player::Locked lock;
    if (!gPlayer.inited) {
        return 0;
    }
    int destroyed = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE& p = gPlayer.projects[k];
        if (!gPlayer.used[k] || !Path::Matches(p, static_cast<std::uint32_t>(sel))) {
            continue;
        }
        bool holds = false;
        for (int t = 0; t < PATH_MAX_TRACKS; ++t) {
            holds = holds || p.tracks[t] != nullptr;  // no track kind is made yet: none to destroy
        }
        if (!holds) {
            gPlayer.used[k] = false;
            p = WENDLOSTATE{};
        }
    }
    // Occupied entries first, their selectors ascending: the table's order is the projects' priority.
    WENDLOSTATE sorted[PATH_MAX_PROJECTS] = {};
    int n = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (gPlayer.used[k]) {
            sorted[n++] = gPlayer.projects[k];
        }
    }
    std::stable_sort(sorted, sorted + n,
                     [](const WENDLOSTATE& a, const WENDLOSTATE& b) { return a.selector < b.selector; });
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        gPlayer.used[k] = k < n;
        gPlayer.projects[k] = k < n ? sorted[k] : WENDLOSTATE{};
    }
    return destroyed;
}

bool PATH_shutdown() {
    static_cast<void>(PATH_destroy(0x0F000000));
    const path_player::Locked lock;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (gPlayer.used[k]) {
            return false;  // tracks remain
        }
    }
    gPlayer.inited = false;
    return true;
}

int PATH_numtracks(unsigned sel) {
    int count = 0;
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        if (gPlayer.used[k] && (sel & (1U << (24 + k))) != 0) {
            for (const PATHTRACK* t : gPlayer.projects[k].tracks) {
                count += t != nullptr ? 1 : 0;
            }
        }
    }
    return count;
}
