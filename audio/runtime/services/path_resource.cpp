/*
 * Turns a loaded music project into tracks of the music player and plays its events. OnLoaded
 * takes the file in, RegisterTrack adds the map and builds the stream track and then the bank
 * track, and IsReady polls until the first sub-bank has arrived; PlayEvent refuses until then. Two
 * flags carry the state: mRegistered without mLoaded means that the bank is still awaited. When a
 * step of the registration fails after the map was added, UnRegisterAll takes down what was built.
 */
#include "audio/runtime/services/path_resource.h"

#include <cstdio>
#include <cstring>

#include "assets/file/file_operations.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_player.h"
#include "audio/engine/music/path_service.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

namespace audio {

namespace {

constexpr int kErrorText = 64;
// The player keeps a track's file name in 128 characters; a longer one would name another file.
constexpr std::size_t kPlayerPathBytes = kMusicFolderBytes;

struct PathError {
    int code;
    const char* text;
};

// Codes not listed here are reported as "Unknown error".
constexpr PathError kPathErrors[] = {
    {-1, "General failure performing function"},
    {-8, "Error in parameter passed to function"},
    {-13, "Too many sequences have been added"},
    {-14, "Library/module not initialized."},
    {-18, "Device/Module already in use"},
    {-39, "Can't open file or other i/o"},
    {-43, "Couldn't find what was requested"},
    {-108, "Could not allocate memory"},
    {-9999, "Pending"},
};

// dir + name + suffix into out; false when it does not fit the player's file name.
bool JoinName(char (&out)[kPathNameBytes], const char* dir, const char* name, const char* suffix) {
    // snprintf returns the length the whole name needs, even when it was cut. The limit is the
    // player's 128 and not the buffer's 256: 127 characters pass, 128 are refused, and the buffer
    // is emptied so that no partial path is left in it.
    const int written = std::snprintf(out, sizeof out, "%s%s%s", dir, name != nullptr ? name : "", suffix);
    if (written < 0 || static_cast<std::size_t>(written) >= kPlayerPathBytes) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

void PathResource::ResolvePathError(const int code, char* out) {
    const char* text = "Unknown error";
    for (const PathError& e : kPathErrors) {
        if (e.code == code) {
            text = e.text;
        }
    }
    std::snprintf(out, kErrorText, "%s", text);
}

// The constant false lets a caller report an error and fail in one statement.
bool PathResource::Failed(const char* what, const int code) const {
    char text[kErrorText];
    ResolvePathError(code, text);
    OSReport("music project %s: %s: %s (%d)\n", mProject.Name() != nullptr ? mProject.Name() : "", what, text, code);
    return false;
}

bool PathResource::FileExists(const char* name) {
    return name != nullptr && FILE_exists(name);
}

bool PathResource::OnLoaded(void* data, const std::uint32_t size, const char* dir) {
    // A second project is refused without touching the first; OnUnloaded has to come between.
    if (mProject.IsSet()) {
        return false;
    }
    const char* const folder = dir != nullptr ? dir : "";
    if (!TakeInProject(mProject, data, size, folder)) {
        return false;
    }
    // TakeInProject has limited the folder to 127 characters, so these copies are not cut. Both
    // file names begin as the bare folder and get their full form during registration.
    std::snprintf(mDir, sizeof mDir, "%s", folder);
    std::snprintf(mpMusName, sizeof mpMusName, "%s", folder);
    std::snprintf(mpBankMusName, sizeof mpBankMusName, "%s", folder);
    return true;
}

// Unregistering comes first because the selector for the player is built from the project's first
// track. After Clear it would name project 0 instead.
void PathResource::OnUnloaded() {
    (void)UnRegisterTrack();
    mProject.Clear();
}

int PathResource::AllTracksInProject() const {
    if (mProject.TrackCount() == 0) {
        return 0x00FFFFFF;
    }
    // Keeps the project bits of track 0 and sets all the track bits: an id of 0x03000002 gives
    // 0x03FFFFFF.
    return static_cast<int>((mProject.Track(0).mTrackId & 0x0F000000U) | 0x00FFFFFFU);
}

// Calling it again after success changes nothing. A failure leaves mRegistered false, so a later
// call starts over from the first step.
bool PathResource::RegisterTrack() {
    if (mRegistered) {
        return true;
    }
    if (!mProject.IsSet() || mProject.MapImage() == nullptr || mProject.TrackCount() == 0) {
        return false;
    }
    const PathTrackInfo stream = mProject.Track(0);
    if (!JoinName(mpMusName, mDir, stream.mName, ".mus")) {
        return Failed("its stream's file name is too long", -8);
    }
    if (!FileExists(mpMusName)) {
        return Failed(mpMusName, -39);
    }
    const auto sel = static_cast<int>(stream.mTrackId);
    {
        // Held from adding the map to the check of the stream file. UnRegisterAll enters the
        // section again on the failure paths inside, so this relies on the section being able to
        // nest.
        const SNDSYSCRITICAL critical;
        const int added = PATH_addmapfile(mProject.MapImage(), static_cast<int>(mProject.MapSize()));
        // Nothing has been added yet, so there is nothing to take down; the later failures have to
        // call UnRegisterAll.
        if (added < 0) {
            return Failed("its map", added);
        }
        const int made = PATH_createstreamtrack(sel, mpMusName, kPathStreamLeadMs);
        if (made < 0) {
            UnRegisterAll();
            return Failed("its stream track", made);
        }
        // A stream file cut short would play its lost part as silence: the project goes without its music.
        const std::int64_t reach = PATH_streamreach(sel);
        const int size = FILE_size(mpMusName);
        // Byte positions count from 0: a file of 1000 bytes ends at byte 999, so a reach of 999
        // passes and 1000 is cut short. A size of 0 or less skips the test.
        if (size > 0 && reach >= size) {
            UnRegisterAll();
            if (Host::FirstReportOf(mpMusName)) {
                OSReport(
                    "music project %s: its stream file %s is cut short (%d bytes, its music reaches byte %lld); "
                    "its music is left out\n",
                    mProject.Name() != nullptr ? mProject.Name() : "", mpMusName, size, static_cast<long long>(reach));
            }
            return false;
        }
    }
    if (PATH_createstreamimp(sel, kPathStreamRequests, kPathStreamSeconds) == nullptr) {
        UnRegisterAll();
        return Failed("its stream", -1);
    }
    mRegistered = LoadStaticBank();
    if (!mRegistered) {
        UnRegisterAll();
    }
    return mRegistered;
}

// Its failures return without cleaning up, because RegisterTrack takes everything down when it
// gets false. A project without a bank counts as loaded at once.
bool PathResource::LoadStaticBank() {
    if (mProject.TrackCount() < 2 || mProject.Track(1).mTrackId == 0) {
        mLoaded = true;
        return true;
    }
    const PathTrackInfo bank = mProject.Track(1);
    char first[kPathNameBytes];
    // The bank's name stands for numbered files. For a bank "amb", "amb0.mus" is the file looked
    // for on disk, while the player is given "amb.mus".
    if (!JoinName(first, mDir, bank.mName, "0.mus") || !JoinName(mpBankMusName, mDir, bank.mName, ".mus")) {
        return Failed("its bank's file name is too long", -8);
    }
    if (!FileExists(first)) {
        return Failed(first, -39);
    }
    const auto sel = static_cast<int>(bank.mTrackId);
    int result = 0;
    {
        const SNDSYSCRITICAL critical;
        result = PATH_createbanktrack(sel, mpBankMusName, 1);
    }
    if (result < 0) {
        return Failed("its bank track", result);
    }
    if (PATH_createbankimp(sel) == nullptr) {
        return Failed("its bank", -1);
    }
    {
        const SNDSYSCRITICAL critical;
        result = PATH_loadbank(sel, 0);
    }
    if (result < 0) {
        return Failed("its first sub-bank", result);
    }
    // The load has been requested but may not be finished; IsReady sets the flag once the sub-bank
    // reports ready.
    mLoaded = false;
    return true;
}

bool PathResource::IsReady() {
    // Once mLoaded is set the player is not asked again. A project without a bank never gets here,
    // since LoadStaticBank has set the flag already.
    if (mRegistered && !mLoaded) {
        const SNDSYSCRITICAL critical;
        Path::IPathTrack* const bank = PATH_gettrackimp(static_cast<int>(mProject.Track(1).mTrackId));
        const PATHSUBBANKSTATUS* const slot = bank != nullptr ? bank->GetSubBankPtr(0) : nullptr;
        if (slot != nullptr && slot->ready) {
            mLoaded = true;
        }
    }
    return mRegistered && mLoaded;
}

bool PathResource::BankLoadFailed() const {
    if (!mRegistered || mLoaded) {
        return false;
    }
    const SNDSYSCRITICAL critical;
    const Path::PlayerLock lock;
    const PATHTRACK* const bank = Path::TrackOf(mProject.Track(1).mTrackId);
    if (bank == nullptr || bank->imp == nullptr) {
        return true;
    }
    const PATHSUBBANKSTATUS* const slot = bank->imp->GetSubBankPtr(0);
    // A negative loadingSubBank means no load is under way. If the sub-bank is ready but IsReady
    // has not noticed it yet, the answer is still false.
    return bank->loadingSubBank < 0 && (slot == nullptr || !slot->ready);
}

// Works by selector and not by a list of tracks, so it can be called however far the registration
// got. The flags are left to the caller.
void PathResource::UnRegisterAll() {
    const SNDSYSCRITICAL critical;
    (void)PATH_stop(AllTracksInProject());
    (void)PATH_destroy(AllTracksInProject());
}

bool PathResource::UnRegisterTrack() {
    if (mRegistered) {
        UnRegisterAll();
    }
    mRegistered = false;
    mLoaded = false;
    return true;
}

int PathResource::PlayEvent(const int event) {
    if (!IsReady()) {
        return -1;
    }
    if (!mProject.IsSet()) {
        return 0;
    }
    std::uint32_t ref = 0;
    // The first entry with the hash wins if two events share one. A reference of 0 is treated like
    // an unknown event.
    for (std::uint32_t i = 0; i < mProject.EventCount(); ++i) {
        const PathEventInfo info = mProject.Event(i);
        if (info.mNameHash == static_cast<std::uint32_t>(event)) {
            ref = info.mPathEvent;
            break;
        }
    }
    if (ref == 0) {
        return kPathBadParameter;
    }
    const SNDSYSCRITICAL critical;
    return PATH_event(AllTracksInProject(), ref);
}

void PathResource::DeleteMe() {
    // The player's tracks are removed while the project is still there to name them; the
    // destructor has no such step.
    OnUnloaded();
    delete this;
}

}  // namespace audio
