/*
 * Runs the timed work of the music player and the sub-bank loads and implementations that this
 * work relies on. A service turn takes the lock if it is free, stores the time, refreshes the
 * implementations, then walks the projects, making each one current before its events and tracks
 * are handled. For a track, fades come first, then due pauses and resumes, then a pending sub-bank
 * load, and last the step to the next node. A sub-bank load starts in one call and is finished by
 * later task turns, with its progress held in the track's loadingSubBank, fileLoading, loadHandle
 * and attachStatus.
 */
#include "audio/engine/music/path_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_route.h"
#include "audio/engine/music/path_track.h"
#include "audio/engine/music/path_util.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

namespace path_service {

// The fade's value applied to the implementation where it differs.
void ApplyFade(PATHTRACK& t, int which, int value) {
    Path::IPathTrack& imp = *t.imp;
    switch (which) {
        // The volume is a percentage of the track's own scale: a fade value of 50 on a scale of 80
        // gives 50 * 80 / 100 = 40. The comparison is made on the scaled figure, so an unchanged
        // volume causes no call.
        case kPathFadeVolume: {
            const int v = value * t.volumeScale / 100;
            if (v != imp.GetVolume()) {
                imp.SetVolume(v);
            }
            break;
        }
        case kPathFadeSend:
            if (value != imp.GetFXSendLevel(0)) {
                imp.SetFXSendLevel(t.bus, value);
            }
            break;
        case kPathFadeDry:
            if (value != imp.GetDryLevel()) {
                imp.SetDryLevel(value);
            }
            break;
        case kPathFadePitch:
            if (value != imp.GetPitchMult()) {
                imp.SetPitchMult(value);
            }
            break;
        default:
            if (value != imp.GetStretchMult()) {
                imp.SetStretchMult(value);
            }
            break;
    }
}

// Milliseconds left over the implementation's queued requests, added up from record 0 until the
// first negative answer or 64 records. Times of 300, 1200 and then -1 give 1500; a negative first
// answer gives 0. The sum is held in 64 bits and capped so that it fits the unsigned comparison in
// ServiceTrack.
std::uint32_t RemainingSum(Path::IPathTrack& imp) {
    std::int64_t sum = 0;
    for (int r = 0; r < 64; ++r) {
        const int left = imp.TimeRemaining(r);
        if (left < 0) {
            break;
        }
        sum += left;
    }
    return static_cast<std::uint32_t>(std::min<std::int64_t>(sum, 0x7FFFFFFF));
}

void ServiceTrack(WENDLOSTATE& project, PATHTRACK& t, bool task) {
    const std::uint32_t now = Path::Milliseconds();
    // Half a service period is the tolerance for timed pauses and resumes, so that each falls on
    // the nearest turn. With a period of 50, a turn at 1000 takes a pause set for 1020 (1020 <=
    // 1025) but leaves one set for 1030 to the turn at 1050.
    const std::uint32_t half = static_cast<std::uint32_t>(task ? project.taskPeriod : project.timerPeriod) / 2;
    const bool playing = t.currentNode >= 0 && t.section != nullptr;
    if (playing) {
        for (int which = 0; which < 5; ++which) {
            // A negative curve marks a record with no fade running, and -1 from PATHI_calcfade
            // means there is no value to apply this turn.
            if (t.fades[which].curve >= 0) {
                const int value = PATHI_calcfade(&t.fades[which], now);
                if (value != -1) {
                    ApplyFade(t, which, value);
                }
            }
        }
    }
    // Zero means no pause is set, so the field is cleared once the pause is done. The resume is
    // tested afterwards, so a track with both due in one turn ends up running.
    if (t.pauseAt != 0 && t.pauseAt <= now + half) {
        t.imp->Pause(1);
        t.paused = true;
        t.pauseAt = 0;
    }
    if (t.resumeAt != 0 && t.resumeAt <= now + half) {
        t.imp->Pause(0);
        t.paused = false;
        t.resumeAt = 0;
    }
    // This stands before the early return below, so a load moves on even while its track is paused
    // or has no current node. The timer service leaves loads alone.
    if (task && t.loadingSubBank >= 0) {
        static_cast<void>(PATHI_subbankready(&t, t.loadingSubBank));
    }
    // The equality splits the tracks between the services: the task turn (true) passes over bank
    // tracks, and the timer turn (false) passes over stream tracks. A pause applied just above
    // already counts here.
    if (t.bank == task || !playing || t.paused) {
        return;  // not this service's kind, or nothing to move on
    }
    // A track whose sub-bank is still loading is held on its current node until the load ends.
    const bool ready = t.loadingSubBank < 0 && t.imp->ReadyForNewRequest() != 0;
    if (!ready) {
        return;
    }
    // Without a set time the track moves on once less than its lead is queued: with a lead of 10,
    // 12 ms left waits and 2 ms left seeks. A negative lead counts as 0, which the unsigned sum
    // cannot be below. A nonzero nextSeek replaces this test with a fixed time.
    if (t.nextSeek == 0 ? RemainingSum(*t.imp) < static_cast<std::uint32_t>(std::max(t.lead, 0)) : t.nextSeek <= now) {
        PATHI_seeknextnode(t.slot);
    }
}

template <typename Each>
void EachImplementation(Each each) {
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        for (int slot = 0; p != nullptr && slot < PATH_MAX_TRACKS; ++slot) {
            if (p->tracks[slot] != nullptr && p->tracks[slot]->imp != nullptr) {
                each(*p->tracks[slot]->imp);
            }
        }
    }
}

void Service(bool task) {
    if (Path::IsPaused()) {
        return;
    }
    // The lock is only tried, so a busy player costs this service one turn instead of blocking its
    // thread. The pause is tested again once the lock is held, because it may have been set since
    // the first test.
    const Path::PlayerTryLock lock;
    if (!lock.Held() || Path::IsPaused()) {
        return;
    }
    Path::SetBankService(task ? ' ' : 'B');
    // The clock is stored once per turn, ahead of the fades, pauses and seeks that read it.
    Path::SetMilliseconds(PATH_milliseconds());
    // Status is checked on the implementations of all projects before any track is serviced, and
    // updated only after the last project is done.
    EachImplementation([](Path::IPathTrack& imp) { imp.CheckStatus(); });
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        if (p != nullptr) {
            // The master track search and the project service both work on the current project, so
            // it has to be set first.
            Path::SetCurrent(p);
            PATHI_getmastertrack();
            PATHI_serviceproject(task);
        }
    }
    EachImplementation([](Path::IPathTrack& imp) { imp.UpdateStatus(); });
}

// Reads a sub-bank's priority and its two sizes in kilobytes from big-endian words in the project
// data. A sub-bank with no entry gets a default record.
PATHSUBBANKINFO SubBankInfo(const PATHTRACKINFO& info, int n) {
    const std::uint8_t* const at = info.SubBank(n);
    PATHSUBBANKINFO s;
    if (at != nullptr) {
        s.priority = SNDI_be32(at + 4);
        s.aramsize = SNDI_be32(at + 8);
        s.mramsize = SNDI_be32(at + 12);
    }
    return s;
}

// Evicts one loaded sub-bank by the purge mode: 2 the lowest priority, then the oldest play; 1 the
// oldest play at 0 or later.
void Evict(PATHTRACK* track, int mode) {
    Path::IPathTrack& imp = *track->imp;
    int victim = -1;
    const PATHSUBBANKSTATUS* best = nullptr;
    for (int n = 0; n < imp.GetNumSubBanks(); ++n) {
        const PATHSUBBANKSTATUS* const s = imp.GetSubBankPtr(n);
        // Only finished sub-banks can be chosen, so one still loading is not evicted.
        if (s == nullptr || !s->ready) {
            continue;
        }
        bool better = false;
        if (mode == 2) {
            // Both modes compare strictly, so among equals the lowest number goes. Priorities 3,
            // 1, 1 with last plays 50, 90, 40 make sub-bank 2 the victim.
            better = best == nullptr || s->info.priority < best->info.priority ||
                     (s->info.priority == best->info.priority && s->lastplaytime < best->lastplaytime);
        } else {
            better = s->lastplaytime >= 0 && (best == nullptr || s->lastplaytime < best->lastplaytime);
        }
        if (better) {
            best = s;
            victim = n;
        }
    }
    if (victim >= 0) {
        static_cast<void>(PATHI_unloadbank(track, victim));
    }
}

// The file of a bank track's sub-bank n: the track's file without its ".mus", then n and ".mus".
void SubBankFile(const PATHTRACK& track, int n, char (&name)[160]) {
    // Four characters are dropped whatever they are: "town.mus" with n = 3 becomes "town3.mus". A
    // path shorter than four characters keeps nothing and leaves just the number and the
    // extension.
    const int keep = std::max(static_cast<int>(std::strlen(track.path)) - 4, 0);
    std::snprintf(name, sizeof(name), "%.*s%d.mus", keep, track.path, n);
}

// A failed file load gives its buffer and slot back.
int LoadFailed(PATHTRACK* track, PATHSUBBANKSTATUS* slot) {
    PATHI_memfree(slot->filedata);
    slot->filedata = nullptr;
    slot->subbanknum = -1;
    slot->ready = false;
    track->loadingSubBank = -1;
    track->fileLoading = false;
    track->loadHandle = PATH_NO_LOAD;
    return kPathNoFile;
}

PATHTRACK* Selected(int sel) {
    return Path::TrackOf(static_cast<std::uint32_t>(sel));
}

// The project holding a track.
WENDLOSTATE* ProjectOf(const PATHTRACK* track) {
    for (int k = 0; k < PATH_MAX_PROJECTS; ++k) {
        WENDLOSTATE* const p = Path::ProjectAt(k);
        if (p != nullptr && p->tracks[track->slot] == track) {
            return p;
        }
    }
    return nullptr;
}

// Gives the implementation its track info, name and path before the track starts using it. The
// track takes ownership: the implementation it had before is deleted here, so pointers to that one
// must not be kept.
Path::IPathTrack* Attach(PATHTRACK* track, Path::IPathTrack* imp) {
    const WENDLOSTATE* const project = ProjectOf(track);
    imp->SetTrackInfo(project != nullptr ? PATHI_trackinfo(*project, track->slot) : PATHTRACKINFO{});
    imp->SetName(track->name);
    imp->SetFilePath(track->path);
    delete track->imp;
    track->imp = imp;
    return imp;
}

}  // namespace path_service

void PATHI_servicetask() {
    path_service::Service(true);
}

void PATHI_servicetimer() {
    path_service::Service(false);
}

void PATHI_serviceproject(bool task) {
    WENDLOSTATE* const project = Path::Current();
    // Events run ahead of the tracks, so what they change is seen by the track pass of the same
    // turn. Only the task service runs them.
    if (task) {
        static_cast<void>(PATHI_serviceeventqueue());
    }
    for (int slot = 0; slot < PATH_MAX_TRACKS; ++slot) {
        PATHTRACK* const t = project->tracks[slot];
        if (t != nullptr && t->imp != nullptr) {
            path_service::ServiceTrack(*project, *t, task);
        }
    }
    // Passes until one takes no step; a while without a wait steps once a millisecond, so this ends.
    for (int pass = 0; task && pass < 256 && PATHI_serviceeventqueue() > 0; ++pass) {
    }
}

void PATHI_startfade(PATHTRACK* track, int which, int target, int durationMs, int curve) {
    if (track->imp == nullptr || which < 0 || which > kPathFadeStretch) {
        return;
    }
    Path::IPathTrack& imp = *track->imp;
    if (which == kPathFadePitch) {
        target = std::clamp(target, 0, 16384);
    } else if (which == kPathFadeStretch) {
        target = std::clamp(target, 2048, 8192);
    }
    PATHFADESTATS& f = track->fades[which];
    f.start = static_cast<std::int32_t>(Path::Milliseconds());
    f.duration = durationMs;
    // The fade starts from what the implementation reports now, so a new fade begun in the middle
    // of another carries on from the level reached.
    f.from = static_cast<std::int16_t>(which == kPathFadeVolume  ? imp.GetVolume()
                                       : which == kPathFadeSend  ? imp.GetFXSendLevel(0)
                                       : which == kPathFadeDry   ? imp.GetDryLevel()
                                       : which == kPathFadePitch ? imp.GetPitchMult()
                                                                 : imp.GetStretchMult());
    f.target = static_cast<std::int16_t>(target);
    if (curve >= 0) {
        f.curve = static_cast<std::int16_t>(curve);
    }
    if (which == kPathFadeVolume) {
        // The track records the level it is heading for, not the one currently heard.
        track->volume = static_cast<std::int8_t>(target);
    }
}

int PATHI_loadbank(PATHTRACK* track, int n) {
    if (track->imp == nullptr) {
        return kPathNoImplementation;
    }
    Path::IPathTrack& imp = *track->imp;
    if (n < 0 || n >= imp.GetNumSubBanks()) {
        return kPathBadParameter;
    }
    if (imp.GetSubBankPtr(n) != nullptr) {
        return kPathAlreadyLoaded;
    }
    const WENDLOSTATE* const project = path_service::ProjectOf(track);
    const PATHTRACKINFO info = project != nullptr ? PATHI_trackinfo(*project, track->slot) : PATHTRACKINFO{};
    const PATHSUBBANKINFO sub = path_service::SubBankInfo(info, n);
    // A limit of 0 means no limit. With a limit of 512, 400 in use and a sub-bank of 128, the
    // total of 528 is over. The sums are made in 64 bits so that large sizes cannot wrap.
    const bool over =
        (info.MaxAram() != 0 && static_cast<std::uint64_t>(track->aramKb) + sub.aramsize > info.MaxAram()) ||
        (info.MaxMram() != 0 && static_cast<std::uint64_t>(track->mramKb) + sub.mramsize > info.MaxMram());
    // At most one sub-bank is evicted, for want of memory or of a free slot, and the load is then
    // tried whether or not that made enough room. Purge mode 0 evicts nothing.
    if ((over || imp.GetAvailSubBankPtr() == nullptr) && info.PurgeMode() != 0) {
        path_service::Evict(track, info.PurgeMode());
    }
    // The two sizes become one byte count: 100 and 28 kilobytes give 128 * 1024 = 131072, capped
    // at the largest int.
    const int result =
        PATHI_loadbankdata(track, n,
                           static_cast<int>(std::min<std::uint64_t>(
                               (static_cast<std::uint64_t>(sub.aramsize) + sub.mramsize) * 1024, 0x7FFFFFFF)));
    // Memory is counted from the start of the load, not from its end, so a following request
    // already sees it as used.
    if (result >= 0) {
        track->aramKb += static_cast<std::int32_t>(sub.aramsize);
        track->mramKb += static_cast<std::int32_t>(sub.mramsize);
        // The slot keeps the sizes just counted, because PATHI_unloadbank subtracts them from
        // there.
        if (PATHSUBBANKSTATUS* const slot = imp.GetSubBankPtr(n)) {
            slot->info = sub;
        }
    }
    return result;
}

int PATHI_loadbankdata(PATHTRACK* track, int n, int size) {
    Path::IPathTrack& imp = *track->imp;
    if (n < 0 || n >= imp.GetNumSubBanks()) {
        return kPathBadParameter;
    }
    // A track loads one sub-bank at a time, since it has a single set of load fields.
    if (track->loadingSubBank >= 0) {
        return kPathPending;
    }
    if (imp.GetSubBankPtr(n) != nullptr) {
        return kPathAlreadyLoaded;
    }
    PATHSUBBANKSTATUS* const slot = imp.GetAvailSubBankPtr();
    Path::IPathToOrvik* const files = Path::FileAdapter();
    if (slot == nullptr) {
        return kPathTooMany;
    }
    slot->ready = false;
    slot->subbanknum = n;
    char name[160];
    path_service::SubBankFile(*track, n, name);
    std::uint32_t handle = PATH_NO_LOAD;
    slot->filedata = files != nullptr ? files->LoadFile(name, handle, size) : nullptr;
    // The map's size is rounded up to whole kilobytes: the bank is no more than the file holds, so that a
    // file cut short is found short rather than read on into the buffer's spare bytes.
    const int fileSize = files != nullptr ? files->FileSize(name) : 0;
    // With both sizes known the smaller is taken: 131072 from the map and 130500 in the file give
    // 130500. If only one is known, that one is used.
    slot->filesize = size > 0 && fileSize > 0 ? std::min(size, fileSize) : (size > 0 ? size : fileSize);
    if (slot->filedata == nullptr) {
        slot->subbanknum = -1;  // nothing read: the slot is free again
        return kPathNoFile;
    }
    track->loadingSubBank = n;
    track->fileLoading = true;
    track->loadHandle = handle;
    // A read that is already complete is attached at once. The answer is dropped because later
    // task turns ask again while loadingSubBank is set; the 0 returned says only that the load
    // began.
    static_cast<void>(PATHI_subbankready(track, n));
    return 0;
}

// Works in two stages that may fall in different calls: first the file read, guarded by
// fileLoading, then the attachment, guarded by loadingSubBank. Each stage clears its guard when
// done, so a repeated call picks up where the last one stopped, and a call for a finished sub-bank
// just returns 0.
int PATHI_subbankready(PATHTRACK* track, int n) {
    Path::IPathTrack& imp = *track->imp;
    PATHSUBBANKSTATUS* const slot = n >= 0 && n < imp.GetNumSubBanks() ? imp.GetSubBankPtr(n) : nullptr;
    if (slot == nullptr || slot->filedata == nullptr) {
        return kPathBadParameter;
    }
    if (track->fileLoading) {
        Path::IPathToOrvik* const files = Path::FileAdapter();
        const int done = files != nullptr ? files->LoadFileDone(track->loadHandle, slot->filedata) : Path::kLoadFailed;
        if (done == Path::kLoadPending) {
            return kPathPending;
        }
        if (done != Path::kLoadDone) {
            return path_service::LoadFailed(track, slot);
        }
        track->loadHandle = PATH_NO_LOAD;
        // The status is stored on the track because the attachment may finish in a later call,
        // where DetachSubBankHeader needs it.
        track->attachStatus = imp.AddSubBank(n, slot->filedata);
        track->fileLoading = false;
        if (track->attachStatus < 0) {
            // The game plays on without the bank's sounds.
            char name[160];
            path_service::SubBankFile(*track, n, name);
            // A refused bank does not end the load: it is reported once per file name, and the
            // steps below still run.
            if (Host::FirstReportOf(name)) {
                OSReport("music: the bank file %s is refused (error %d); its sounds are left out\n", name,
                         track->attachStatus);
            }
        }
    }
    if (track->loadingSubBank == n) {
        if (!imp.AddSubBankDone(n)) {
            return kPathPending;
        }
        static_cast<void>(imp.DetachSubBankHeader(n, track->attachStatus));
        track->attachStatus = 0;
        track->loadingSubBank = -1;
    }
    // From here on Evict may choose this sub-bank.
    slot->ready = true;
    slot->subbanknum = n;
    return 0;
}

int PATHI_unloadbank(PATHTRACK* track, int n) {
    if (track->imp == nullptr) {
        return kPathNoImplementation;
    }
    Path::IPathTrack& imp = *track->imp;
    PATHSUBBANKSTATUS* const slot = n >= 0 && n < imp.GetNumSubBanks() ? imp.GetSubBankPtr(n) : nullptr;
    if (slot == nullptr) {
        return kPathBadParameter;
    }
    if (track->fileLoading && track->loadingSubBank == n) {
        return kPathPending;  // its file is still being read into the buffer
    }
    // The upper 16 bits of the sample position word hold the sub-bank number: 0x00030005 belongs
    // to sub-bank 3. A track playing from the sub-bank is stopped before its data is removed.
    if (track->currentNode >= 0 && static_cast<int>(PATHI_sampleoffset(track->currentNode) >> 16) == n) {
        PATHI_stop(track);
    }
    // Copied before the removal, so that the sizes subtracted below do not depend on what
    // RemoveSubBank leaves in the slot.
    const PATHSUBBANKINFO info = slot->info;
    const int result = imp.RemoveSubBank(n);
    track->aramKb -= static_cast<std::int32_t>(info.aramsize);
    track->mramKb -= static_cast<std::int32_t>(info.mramsize);
    // The file is read but the attachment was still pending; clearing the field ends that wait and
    // lets the track load and seek again.
    if (track->loadingSubBank == n) {
        track->loadingSubBank = -1;
    }
    return result;
}

int PATH_loadbank(int sel, int subbank) {
    const Path::PlayerLock lock;
    PATHTRACK* const track = path_service::Selected(sel);
    if (track == nullptr) {
        return kPathBadParameter;
    }
    // An eviction during the load can look up the track's current node and stop the track, and
    // that works on the current project.
    Path::SetCurrent(path_service::ProjectOf(track));
    return PATHI_loadbank(track, subbank);
}

std::int64_t PATH_streamreach(int sel) {
    const Path::PlayerLock lock;
    const PATHTRACK* const track = path_service::Selected(sel);
    const WENDLOSTATE* const project = track != nullptr ? path_service::ProjectOf(track) : nullptr;
    if (project == nullptr) {
        return -1;
    }
    std::int64_t reach = 0;
    for (int node = 0; node < project->counts.nodes; ++node) {
        const std::uint8_t* const at = PATHI_nodeptr(*project, node);
        std::uint32_t position = 0;
        std::uint32_t duration = 0;
        if (at != nullptr && PathNode(at).Slot() == track->slot &&
            PATHI_nodesample(*project, node, position, duration)) {
            // The product is made in 64 bits: a position of 0x02000000 times 128 is 4294967296,
            // one more than 32 bits can hold. A track with no playing nodes gives 0.
            reach = std::max<std::int64_t>(reach, std::int64_t{position} * 128);
        }
    }
    return reach;
}

Path::IPathTrack* PATH_createstreamimp(int sel, int requests, float bufferSeconds) {
    const Path::PlayerLock lock;
    PATHTRACK* const track = path_service::Selected(sel);
    Path::IPathToSnd* const sound = Path::SoundAdapter();
    const WENDLOSTATE* const project = track != nullptr ? path_service::ProjectOf(track) : nullptr;
    if (project == nullptr || sound == nullptr) {
        return nullptr;
    }
    Path::IPathTrack* imp = nullptr;
    // The creation counts as failed on a negative result or a null pointer, and Attach is then not
    // reached, so the track keeps the implementation it had.
    if (sound->CreateStreamTrack(imp, requests, bufferSeconds, PATHI_bytesperms(*project, track->slot)) < 0 ||
        imp == nullptr) {
        return nullptr;
    }
    return path_service::Attach(track, imp);
}

Path::IPathTrack* PATH_createbankimp(int sel) {
    const Path::PlayerLock lock;
    PATHTRACK* const track = path_service::Selected(sel);
    WENDLOSTATE* const project = track != nullptr ? path_service::ProjectOf(track) : nullptr;
    Path::IPathToSnd* const sound = Path::SoundAdapter();
    if (project == nullptr || sound == nullptr) {
        return nullptr;
    }
    Path::IPathTrack* imp = nullptr;
    if (sound->CreateBankTrack(imp, track->slots) < 0 || imp == nullptr) {
        return nullptr;
    }
    // The lead is one timer period, so ServiceTrack looks for the next node on the first timer
    // turn that finds less than a period of sound left.
    track->lead = project->timerPeriod;
    return path_service::Attach(track, imp);
}
