/*
 * Streams event files and zones for cut-scenes by keeping two parallel tables, what is desired and
 * what is loaded, and bringing the second into line with the first. Requests change the desired
 * slots; LoadUpdate compares them by index, flushes what no longer matches and then starts at most
 * one load. The stream callbacks record completion in the loaded slots, which the next LoadUpdate
 * reads. Zone streaming must first be taken from the zone manager under a bit of the control
 * bitfield. When the last holder returns it, the cut-scene zones are flushed before the remaining
 * ones are handed back.
 */
#include "world/corvel_igc/cutscene_memory_manager.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "assets/stream/slot.h"
#include "assets/stream/stream.h"
#include "assets/stream/stream_queue.h"
#include "assets/zone/zone_visibility.h"
#include "foundation/core/service.h"
#include "foundation/hash/elf_hash.h"

// Constant initialisation binds the object and the reference below before any dynamic initialiser
// runs, so start-up code elsewhere can use the reference whatever the order.
constinit StartUpObject<CutsceneMemoryManager> gCutsceneMemoryManagerStartUp{"gCutsceneMemoryManager"};
constinit CutsceneMemoryManager& gCutsceneMemoryManager = gCutsceneMemoryManagerStartUp.Object();
namespace {
const StartUpFallback gCutsceneMemoryManagerOwnStartUp(gCutsceneMemoryManagerStartUp);
}  // namespace

namespace {

using SOV::ZoneManager;

// Leaves room for the terminator: at most 128 bytes are written in SetLevelName.
constexpr std::size_t kLevelNameCopy = 127;

// A null name matches nothing, not even another null, but two empty names do match, so a caller
// must rule out free slots itself where that matters.
[[nodiscard]] bool SameName(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

// Null when there is no zone or no visibility service to ask.
[[nodiscard]] const char* ZoneName(const Visibility::Zone* zone) {
    const SOV::iZoneVisibility* vis = Service<SOV::iZoneVisibility>::Get();
    return zone != nullptr && vis != nullptr ? vis->ZoneName(zone) : nullptr;
}

// Bounded copy that always ends the text.
void CopyName(char* to, std::size_t size, const char* from) {
    std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

// The level name pointer and a copy of at most 127 characters.
void SetLevelName(SOV::ZoneInformation& info, const char* level) {
    if (level == nullptr) {
        info.levelName = nullptr;
        info.levelNameBuffer[0] = '\0';
        return;
    }
    std::snprintf(info.levelNameBuffer, kLevelNameCopy + 1, "%s", level);
    // The pointer refers to the information's own buffer, so the level text passed in need not
    // outlive the call.
    info.levelName = info.levelNameBuffer;
}

void ClearZoneInformation(SOV::ZoneInformation& info) {
    info.mpZone = nullptr;
    info.levelName = nullptr;
    info.levelNameBuffer[0] = '\0';
    info.mToBeReleased = false;
}

// The streaming library still has queued requests or a stream in flight.
[[nodiscard]] bool StreamingBusy() {
    const SOV::AsyncStreamManager& async = SOV::AsyncStreamManager::It();
    return async.StreamsPending() || async.IsStreaming() || SOV::Stream::It().GetState() != SOV::STREAMSTATE_NULL;
}

// The zone's file substitute when one is set, else its own name.
[[nodiscard]] const char* ZoneFileName(const Visibility::Zone* zone) {
    const char* substitute = ZoneManager::It().GetZoneFileSubstitute(zone);
    return substitute != nullptr ? substitute : ZoneName(zone);
}

}  // namespace

void CutsceneMemoryManager::DesiredZoneSlot::Reset() {
    // An empty name is what marks a desired slot as free.
    mDesiredZoneNameString[0] = '\0';
    ClearZoneInformation(mDesiredZoneInformation);
    mIsCutsceneZone = false;
}

void CutsceneMemoryManager::LoadedZoneSlot::Reset() {
    mLoadedZoneNameString[0] = '\0';
    ClearZoneInformation(mLoadedZoneInformation);
    mIsCutsceneZone = false;
    mPurge = false;
    // SLOT_EMPTY is also how ProcessWaitForSOV recognises a finished unload. The streaming slot
    // number is left alone, which is why Init can assign it before resetting.
    mStatus = SLOT_EMPTY;
}

CutsceneMemoryManager::CutsceneMemoryManager() {
    SetInstance(this);
}

eCallResult CutsceneMemoryManager::Init() {
    for (LoadedEventSlot& slot : mLoadedEventSlot) {
        slot.mSasSlotNumber = SOV::SOV_SLOT_EVENT;
        slot.Reset();
    }
    for (DesiredEventSlot& slot : mDesiredEventSlot) {
        slot.Reset();
    }
    for (LoadedZoneSlot& slot : mLoadedZoneSlot) {
        // The zone slots share one streaming slot number, so a buffer number alone does not tell
        // them apart. The callbacks use mpInProgressZone for that.
        slot.mSasSlotNumber = SOV::SOV_SLOT_ZONE;
        slot.Reset();
    }
    for (DesiredZoneSlot& slot : mDesiredZoneSlot) {
        slot.Reset();
    }
    mUnloadingPendingReturnOfControl = false;
    m_EnableFastBatchUnloading = false;
    mpEventSlotLoadFailureCallback = nullptr;
    mpOneShotReturnedControlCallback = nullptr;
    mCurrentTrident = -1;
    return eCALL_SUCCESS;
}

eCallResult CutsceneMemoryManager::DeInit() {
    // Deliberately only a slot that holds no stream is flushed: a resident event stream stays at shutdown.
    for (LoadedEventSlot& slot : mLoadedEventSlot) {
        if (slot.mStreamHash == 0) {
            (void)SOV::SlotFlush(slot.mSasSlotNumber);
            slot.Reset();
        }
    }
    for (DesiredEventSlot& slot : mDesiredEventSlot) {
        slot.Reset();
    }
    return eCALL_SUCCESS;
}

// mBusy means that work was asked for or is in flight. Each update first checks the running
// request, then looks for the next one, and only when neither keeps it busy declares both tables
// matched.
eCallResult CutsceneMemoryManager::LoadUpdate(const cTime& /*time*/) {
    if (mBusy) {
        mBusy = ProcessWaitForSOV();
    }
    // Tested anew and not as an else, so a request that has just finished is followed by the next
    // one in the same update.
    if (!mBusy) {
        mBusy = DispatchPendingSOVRequests();
    }
    if (!mBusy) {
        mEventDesiredLoadedMatch = true;
        mZoneDesiredLoadedMatch = true;
        // Reached only when no purge remains to be flushed, so the zones handed over are the ones
        // that stay.
        if (mUnloadingPendingReturnOfControl) {
            mUnloadingPendingReturnOfControl = false;
            SetZoneManagerActiveZones();
            if (OneShotReturnedControlCallback callback = mpOneShotReturnedControlCallback) {
                // Cleared before the call, so a callback that takes control again is not told a
                // second time that the return failed.
                mpOneShotReturnedControlCallback = nullptr;
                callback(true);
            }
        }
    }
    return eCALL_SUCCESS;
}

// Returns whether to go on waiting. The request in progress is finished when its slot reads loaded
// or empty; otherwise the streaming library's own state decides.
bool CutsceneMemoryManager::ProcessWaitForSOV() {
    const auto settled = [](SlotStatus status) { return status == SLOT_LOADED || status == SLOT_EMPTY; };
    if (mpInProgressEvent != nullptr && settled(mpInProgressEvent->mStatus)) {
        mpInProgressEvent = nullptr;
        return false;
    }
    if (mpInProgressZone != nullptr && settled(mpInProgressZone->mStatus)) {
        mpInProgressZone = nullptr;
        return false;
    }
    // A slot that has not settled is given up only after the library has neither queue nor stream
    // left.
    if (StreamingBusy()) {
        return true;
    }
    // Streaming is idle, yet what was asked for never reported loaded: the request is dropped, not retried.
    if (m_EnableFastBatchUnloading) {
        // Batch unloading flushes several zones without recording them in mpInProgressZone, so
        // they are found by their status.
        for (LoadedZoneSlot& slot : mLoadedZoneSlot) {
            if (slot.mStatus == SLOT_UNLOADING) {
                slot.Reset();
            }
        }
    }
    if (mpInProgressZone != nullptr) {
        if (mpInProgressZone->mStatus == SLOT_LOADING) {
            // The pointer difference is the slot index. The desired slot must be cleared too, or
            // the next dispatch would ask for the failed load again. After a failed unload it is
            // kept, as it may name the zone that comes next.
            mDesiredZoneSlot[mpInProgressZone - mLoadedZoneSlot].Reset();
        }
        mpInProgressZone->Reset();
        mpInProgressZone = nullptr;
    }
    if (mpInProgressEvent != nullptr) {
        if (mpInProgressEvent->mStatus == SLOT_LOADING) {
            DesiredEventSlot& desired = mDesiredEventSlot[mpInProgressEvent - mLoadedEventSlot];
            if (mpEventSlotLoadFailureCallback != nullptr) {
                // Called before the reset, while the desired slot still holds the user data and
                // type to report.
                mpEventSlotLoadFailureCallback(desired.mpUserData, desired.mType);
            }
            desired.Reset();
        }
        mpInProgressEvent->Reset();
        mpInProgressEvent = nullptr;
    }
    return false;
}

// Unloads go first because a load needs an empty loaded slot. While control is being returned no
// load is started at all.
bool CutsceneMemoryManager::DispatchPendingSOVRequests() {
    const bool busy = DispatchPendingUnload();
    if (busy || mUnloadingPendingReturnOfControl) {
        return busy;
    }
    return DispatchPendingLoad();
}

// Flushes loaded slots whose desired partner at the same index is empty or names something else.
// Returns whether it flushed anything; without batch unloading it stops at the first.
bool CutsceneMemoryManager::DispatchPendingUnload() {
    bool busy = false;
    for (int i = 0; i < kEventSlots; ++i) {
        LoadedEventSlot& loaded = mLoadedEventSlot[i];
        const DesiredEventSlot& desired = mDesiredEventSlot[i];
        // A slot in transition is left alone until a callback or the timeout-free wait above
        // settles it.
        if (loaded.mStreamHash == 0 || loaded.mStatus == SLOT_LOADING || loaded.mStatus == SLOT_UNLOADING) {
            continue;
        }
        if (desired.mStreamHash == 0 || desired.mStreamHash != loaded.mStreamHash) {
            loaded.mStatus = SLOT_UNLOADING;
            (void)SOV::SlotFlush(loaded.mSasSlotNumber);
            busy = true;
            if (!m_EnableFastBatchUnloading) {
                return true;
            }
        }
    }
    // ReturnControlToZoneManager drops the control bits at once, so the pending flag is what keeps
    // the purge running afterwards.
    if (!IsControllingZones() && !mUnloadingPendingReturnOfControl) {
        return busy;
    }
    for (int i = 0; i < kZoneSlots; ++i) {
        LoadedZoneSlot& loaded = mLoadedZoneSlot[i];
        const DesiredZoneSlot& desired = mDesiredZoneSlot[i];
        if (loaded.mLoadedZoneNameString[0] == '\0' || loaded.mStatus == SLOT_LOADING ||
            loaded.mStatus == SLOT_UNLOADING) {
            continue;
        }
        // With "A" loaded and "B" desired at the same index, this pass flushes "A"; "B" is loaded
        // by a later one, once the slot is empty.
        const bool unwanted = desired.mDesiredZoneNameString[0] == '\0' ||
                              !SameName(desired.mDesiredZoneNameString, loaded.mLoadedZoneNameString);
        // During the return every desired slot has been reset and each loaded zone looks unwanted.
        // mPurge singles out those that must really go.
        if (!unwanted || (mUnloadingPendingReturnOfControl && !loaded.mPurge)) {
            continue;
        }
        loaded.mStatus = SLOT_UNLOADING;
        (void)SOV::SlotFlush(loaded.mSasSlotNumber);
        // The status is already SLOT_UNLOADING, so the zone leaves the zone manager's active list
        // when the flush is asked for, not when it ends.
        UpdateZonemanagerActiveZones();
        busy = true;
        if (!m_EnableFastBatchUnloading) {
            // StreamUnloadCallback resets a zone slot outside batch mode only if it is the one
            // recorded here.
            mpInProgressZone = &loaded;
            return true;
        }
    }
    return busy;
}

// Starts the first load whose loaded slot is free and returns true at once, so loads run one after
// another with events ahead of zones.
bool CutsceneMemoryManager::DispatchPendingLoad() {
    mEventDesiredLoadedMatch = true;
    for (int i = 0; i < kEventSlots; ++i) {
        LoadedEventSlot& loaded = mLoadedEventSlot[i];
        const DesiredEventSlot& desired = mDesiredEventSlot[i];
        // A stream that replaces another waits here until the old one's unload has emptied the
        // slot.
        if (loaded.mStreamHash == 0 && loaded.mStatus == SLOT_EMPTY && desired.mStreamHash != 0) {
            mpInProgressEvent = &loaded;
            mEventDesiredLoadedMatch = false;
            loaded.mStatus = SLOT_LOADING;
            loaded.mStreamHash = desired.mStreamHash;
            (void)SOV::SlotLoad(loaded.mSasSlotNumber, desired.mStreamName, nullptr, nullptr);
            return true;
        }
    }
    if (!IsControllingZones()) {
        return false;
    }
    mZoneDesiredLoadedMatch = true;
    for (int i = 0; i < kZoneSlots; ++i) {
        LoadedZoneSlot& loaded = mLoadedZoneSlot[i];
        const DesiredZoneSlot& desired = mDesiredZoneSlot[i];
        // The loaded name stays set while a zone is loading or unloading, so such a slot does not
        // count as free.
        if (loaded.mLoadedZoneNameString[0] != '\0' || desired.mDesiredZoneNameString[0] == '\0') {
            continue;
        }
        char file[kFileNameLength] = {};
        CreateZoneFileName(file, sizeof file, desired);
        // Status, in-progress pointer and zone details are all set before SlotLoad, so a
        // completion notice finds a fully described slot.
        loaded.mStatus = SLOT_LOADING;
        mpInProgressZone = &loaded;
        mZoneDesiredLoadedMatch = false;
        SetLevelName(loaded.mLoadedZoneInformation, desired.mDesiredZoneInformation.levelName);
        loaded.mLoadedZoneInformation.mToBeReleased = desired.mDesiredZoneInformation.mToBeReleased;
        loaded.mLoadedZoneInformation.mpZone = desired.mDesiredZoneInformation.mpZone;
        CopyName(loaded.mLoadedZoneNameString, kNameLength, desired.mDesiredZoneNameString);
        loaded.mIsCutsceneZone = desired.mIsCutsceneZone;
        // The visibility zone travels as the load's user data, read back by whoever hears of the load.
        (void)SOV::SlotLoad(loaded.mSasSlotNumber, file,
                            const_cast<Visibility::Zone*>(desired.mDesiredZoneInformation.mpZone), nullptr);
        UpdateZonemanagerActiveZones();
        return true;
    }
    return false;
}

// Builds the path of a zone's stream file. For level "L1", a cut-scene zone "Intro" unknown to the
// zone manager gives "Chapters/L1/Cutscenes/Zones/Intro.str"; a zone it knows gives
// "Chapters/L1/Zones/" plus its file name. Null parts are skipped and text that does not fit is
// cut off.
void CutsceneMemoryManager::CreateZoneFileName(char* buffer, std::size_t size, const DesiredZoneSlot& slot) const {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const auto append = [buffer, size](const char* text) {
        // Each piece is written at the current end of the text, so the buffer must start as an
        // empty string.
        const std::size_t used = std::strlen(buffer);
        if (text != nullptr && used + 1 < size) {
            std::snprintf(buffer + used, size - used, "%s", text);
        }
    };
    const Visibility::Zone* zone = slot.mDesiredZoneInformation.mpZone;
    append("Chapters/");
    append(mCurrentLevelName);
    if (slot.mIsCutsceneZone && zone == nullptr) {
        append("/Cutscenes");
    }
    append("/Zones/");
    append(zone != nullptr ? ZoneFileName(zone) : slot.mDesiredZoneNameString);
    append(".str");
}

// Adds the caller's bits as a holder of zone control. The first holder copies the zone manager's
// active zones into both tables; later ones share the tables as they stand.
void CutsceneMemoryManager::TakeControlFromZoneManager(const std::uint32_t bits) {
    ZoneManager& zones = ZoneManager::It();
    int count = 0;
    const SOV::ZoneInformation* active = zones.GetActiveZones(count);
    // Nothing happens without active zones, or when one of the bits is already held.
    if (count == 0 || (mZoneControlReferenceBitfield & bits) != 0) {
        return;
    }
    // A return still in progress is cancelled by this call, so whoever waited for it hears false.
    if (OneShotReturnedControlCallback callback = mpOneShotReturnedControlCallback) {
        mpOneShotReturnedControlCallback = nullptr;
        callback(false);
    }
    mZoneControlReferenceBitfield |= bits;
    if (mUnloadingPendingReturnOfControl) {
        for (LoadedZoneSlot& slot : mLoadedZoneSlot) {
            // Without this, zones marked by the cancelled return could still be flushed by a later
            // one.
            slot.mPurge = false;
        }
        mUnloadingPendingReturnOfControl = false;
    }
    if (zones.mCutsceneManagingZones) {
        return;
    }
    mBusy = true;
    zones.EnableCutsceneManagingZones();
    // Both tables receive the same names and the loaded side is marked loaded, so the first
    // comparison finds no difference and nothing is streamed again.
    for (int i = 0; i < kZoneSlots; ++i) {
        DesiredZoneSlot& desired = mDesiredZoneSlot[i];
        LoadedZoneSlot& loaded = mLoadedZoneSlot[i];
        const SOV::ZoneInformation& entry = active[i];
        if (entry.levelName == nullptr || entry.mpZone == nullptr) {
            desired.Reset();
            loaded.Reset();
            continue;
        }
        for (SOV::ZoneInformation* info : {&desired.mDesiredZoneInformation, &loaded.mLoadedZoneInformation}) {
            SetLevelName(*info, entry.levelName);
            info->mpZone = entry.mpZone;
            info->mToBeReleased = entry.mToBeReleased;
        }
        // The substitute's name is stored where there is one, matching what RequestZoneLoad stores
        // for a known zone.
        CopyName(desired.mDesiredZoneNameString, kNameLength, ZoneFileName(entry.mpZone));
        CopyName(loaded.mLoadedZoneNameString, kNameLength, desired.mDesiredZoneNameString);
        loaded.mStatus = SLOT_LOADED;
        // The first usable entry names the level for file paths and later requests. It is kept
        // until the zone manager has its zones back.
        if (mCurrentLevelName == nullptr) {
            CopyName(mCurrentLevelNameBuffer, kNameLength, entry.levelName);
            mCurrentLevelName = mCurrentLevelNameBuffer;
        }
    }
}

// Gives up the caller's bits. If they are the only ones held, or with force, it marks zones for
// purging and leaves the rest to LoadUpdate, which calls back with true. If control is not held or
// others still hold it, the callback gets false at once.
void CutsceneMemoryManager::ReturnControlToZoneManager(
    const std::uint32_t bitfield, const bool forceExitUnloadAll,
    const OneShotReturnedControlCallback oneShotReturnedControlCallback) {
    // A call during a pending return changes nothing and its callback is not kept.
    if (mUnloadingPendingReturnOfControl) {
        return;
    }
    if (!IsControllingZones()) {
        if (oneShotReturnedControlCallback != nullptr) {
            oneShotReturnedControlCallback(false);
        }
    } else if (mZoneControlReferenceBitfield == bitfield || forceExitUnloadAll) {
        // With bits 0x48 held, returning 0x8 does not get here: only that bit is dropped and the
        // holder of 0x40 keeps the zones. Returning 0x40 afterwards starts the purge.
        const ZoneManager& zones = ZoneManager::It();
        for (LoadedZoneSlot& loaded : mLoadedZoneSlot) {
            if (loaded.mLoadedZoneNameString[0] == '\0') {
                continue;
            }
            if (!forceExitUnloadAll && zones.FindZone(loaded.mLoadedZoneNameString) != nullptr) {
                continue;  // a zone of the level itself stays for the zone manager
            }
            (void)UnloadDesiredZone(loaded.mLoadedZoneNameString);
            // The mark has to be on the loaded slot, as the desired table is wiped just below.
            loaded.mPurge = true;
        }
        for (DesiredZoneSlot& desired : mDesiredZoneSlot) {
            desired.Reset();
        }
        mUnloadingPendingReturnOfControl = true;
        mpOneShotReturnedControlCallback = oneShotReturnedControlCallback;
    } else if (oneShotReturnedControlCallback != nullptr) {
        oneShotReturnedControlCallback(false);
    }
    // Done last because the branches above compare against the bits still held.
    mZoneControlReferenceBitfield &= forceExitUnloadAll ? 0u : ~bitfield;
}

void CutsceneMemoryManager::SetZoneManagerActiveZones() {
    ZoneManager& zones = ZoneManager::It();
    // Skips the hand-over if somebody holds a bit again or the zone manager already runs its own
    // zones.
    if (mZoneControlReferenceBitfield != 0 || !zones.mCutsceneManagingZones) {
        return;
    }
    // The next taker copies the level name afresh.
    mCurrentLevelName = nullptr;
    int loadedCount = 0;
    for (const LoadedZoneSlot& loaded : mLoadedZoneSlot) {
        loadedCount += loaded.mStatus == SLOT_LOADED ? 1 : 0;
    }
    for (int i = 0; i < kZoneSlots; ++i) {
        // Every index is passed, empty ones included, with the total of loaded zones as the count.
        // The slot is reset only after its information has been handed over.
        zones.SetActiveZones(mLoadedZoneSlot[i].mLoadedZoneInformation, loadedCount, i);
        mDesiredZoneSlot[i].Reset();
        mLoadedZoneSlot[i].Reset();
    }
    zones.RecalculateActiveZoneMask();
    zones.DisableCutsceneManagingZones();
    zones.mTrackedZone = nullptr;
}

// Mirrors the loaded table into the zone manager during cut-scene control, so it must follow each
// change of a zone slot's status.
void CutsceneMemoryManager::UpdateZonemanagerActiveZones() {
    ZoneManager& zones = ZoneManager::It();
    if (!zones.mCutsceneManagingZones) {
        return;
    }
    int count = 0;
    for (int i = 0; i < kZoneSlots; ++i) {
        const LoadedZoneSlot& loaded = mLoadedZoneSlot[i];
        // Cut-scene zones the zone manager does not know appear to it as empty entries, and so do
        // zones being unloaded.
        if ((loaded.mStatus == SLOT_LOADING || loaded.mStatus == SLOT_LOADED) &&
            zones.FindZone(loaded.mLoadedZoneNameString) != nullptr) {
            // The count runs along with the index: known zones that are loaded, unloading and
            // loaded are passed with the counts 1, 1 and 2.
            zones.SetActiveZones(loaded.mLoadedZoneInformation, ++count, i);
        } else {
            zones.SetActiveZones(SOV::ZoneInformation{}, count, i);
        }
    }
    zones.RecalculateActiveZoneMask();
}

// Clears every desired slot of that name and returns whether there was one. The flush itself comes
// from LoadUpdate, which is set to compare again even when nothing matched.
bool CutsceneMemoryManager::UnloadDesiredZone(const char* name) {
    bool reset = false;
    for (DesiredZoneSlot& desired : mDesiredZoneSlot) {
        if (SameName(desired.mDesiredZoneNameString, name)) {
            desired.Reset();
            reset = true;
        }
    }
    mBusy = true;
    mZoneDesiredLoadedMatch = false;
    return reset;
}

// Puts a zone into the desired table; streaming starts in a later LoadUpdate. Returns true if it
// was placed or already asked for, and false without zone control, without a name or with no slot
// to use.
bool CutsceneMemoryManager::RequestZoneLoad(std::uint32_t /*bits*/, const char* pZoneName, const bool isCutsceneZone,
                                            int* pLoadedZoneIndex0To3) {
    if (!IsControllingZones() || pZoneName == nullptr) {
        return false;
    }
    if (pLoadedZoneIndex0To3 != nullptr) {
        *pLoadedZoneIndex0To3 = -1;
    }
    const ZoneManager& zones = ZoneManager::It();
    // Null for a zone the zone manager does not know; the requested name is then used as the file
    // name.
    const Visibility::Zone* found = zones.FindZone(pZoneName);
    int target = -1;
    for (int i = 0; i < kZoneSlots; ++i) {
        const DesiredZoneSlot& desired = mDesiredZoneSlot[i];
        if (SameName(desired.mDesiredZoneNameString, pZoneName)) {
            if (pLoadedZoneIndex0To3 != nullptr) {
                *pLoadedZoneIndex0To3 = i;
            }
            return true;  // already asked for
        }
        if (desired.mDesiredZoneNameString[0] == '\0') {
            // The search goes on, so the last free slot wins: with 1 and 3 free the target is 3.
            target = i;
            if (pLoadedZoneIndex0To3 != nullptr) {
                *pLoadedZoneIndex0To3 = i;
            }
        } else if (found != nullptr && SameName(ZoneName(desired.mDesiredZoneInformation.mpZone), ZoneName(found))) {
            // The same zone is already desired under another file name, as after a change of
            // substitute. Its slot is reused so the zone does not take up two.
            target = i;
            break;
        }
    }
    if (target < 0) {
        return false;
    }
    DesiredZoneSlot& slot = mDesiredZoneSlot[target];
    slot.mDesiredZoneInformation.mpZone = found;
    SetLevelName(slot.mDesiredZoneInformation, mCurrentLevelName);
    slot.mDesiredZoneInformation.mToBeReleased = false;
    CopyName(slot.mDesiredZoneNameString, kNameLength, found == nullptr ? pZoneName : ZoneFileName(found));
    slot.mIsCutsceneZone = isCutsceneZone;
    mBusy = true;
    mZoneDesiredLoadedMatch = false;
    // Line the desired slot up with a loaded slot that already holds the zone.
    for (int i = 0; i < kZoneSlots; ++i) {
        // Dispatching compares equal indices only. If the target is 3 and the zone still sits in
        // loaded slot 1, swapping desired 1 and 3 avoids flushing it and loading it again.
        if (i != target && SameName(mLoadedZoneSlot[i].mLoadedZoneNameString, slot.mDesiredZoneNameString)) {
            const DesiredZoneSlot swap = mDesiredZoneSlot[i];
            mDesiredZoneSlot[i] = slot;
            slot = swap;
            break;
        }
    }
    return true;
}

bool CutsceneMemoryManager::RequestZoneUnload(std::uint32_t /*bits*/, const char* name) {
    return IsControllingZones() && UnloadDesiredZone(name);
}

bool CutsceneMemoryManager::RequestUnloadAllZones(std::uint32_t /*bits*/) {
    if (!IsControllingZones()) {
        return false;
    }
    // Stays true when nothing was desired, so an empty table counts as success.
    bool all = true;
    for (DesiredZoneSlot& desired : mDesiredZoneSlot) {
        if (desired.mDesiredZoneNameString[0] != '\0') {
            // The name is copied because UnloadDesiredZone blanks the slot it came from while
            // still comparing against it.
            char name[kNameLength];
            CopyName(name, sizeof name, desired.mDesiredZoneNameString);
            all = UnloadDesiredZone(name) && all;
        }
    }
    return all;
}

bool CutsceneMemoryManager::RequestZoneUnloadUntracked(std::uint32_t /*bits*/, int* pLoadedZoneIndex0To3) {
    if (pLoadedZoneIndex0To3 != nullptr) {
        *pLoadedZoneIndex0To3 = -1;
    }
    if (!IsControllingZones()) {
        return false;
    }
    const Visibility::Zone* tracked = ZoneManager::It().mTrackedZone;
    bool all = true;
    for (int i = 0; i < kZoneSlots; ++i) {
        DesiredZoneSlot& desired = mDesiredZoneSlot[i];
        if (desired.mDesiredZoneNameString[0] == '\0') {
            continue;
        }
        // The tracked zone stays and its index is reported. With no tracked zone, every desired
        // zone is dropped and the index stays -1.
        if (tracked != nullptr && desired.mDesiredZoneInformation.mpZone == tracked) {
            if (pLoadedZoneIndex0To3 != nullptr) {
                *pLoadedZoneIndex0To3 = i;
            }
            continue;
        }
        char name[kNameLength];
        CopyName(name, sizeof name, desired.mDesiredZoneNameString);
        all = UnloadDesiredZone(name) && all;
    }
    return all;
}

void* CutsceneMemoryManager::RequestForceLoadZones(std::uint32_t /*bits*/, const char* /*zone1*/, const char* /*zone2*/,
                                                   const char* /*zone3*/, const char* /*zone4*/, bool /*flag*/) {
    return nullptr;
}

// Returns kZoneSlots, one past the last index, when no loaded slot holds the tracked zone, so
// check before indexing.
int CutsceneMemoryManager::GetTrackedZoneIndex() const {
    const Visibility::Zone* tracked = ZoneManager::It().mTrackedZone;
    for (int i = 0; i < kZoneSlots; ++i) {
        if (tracked != nullptr && mLoadedZoneSlot[i].mLoadedZoneInformation.mpZone == tracked) {
            return i;
        }
    }
    return kZoneSlots;
}

// Looks at the desired table only: a zone still in memory but no longer wanted gives false.
bool CutsceneMemoryManager::IsZoneLoadedOrPending(const char* name) const {
    for (const DesiredZoneSlot& desired : mDesiredZoneSlot) {
        if (SameName(desired.mDesiredZoneNameString, name)) {
            return true;
        }
    }
    return false;
}

bool CutsceneMemoryManager::IsZoneLoaded(const char* name) const {
    for (const LoadedZoneSlot& loaded : mLoadedZoneSlot) {
        // The name is filled in when the load starts, so the status has to be checked as well.
        if (loaded.mStatus == SLOT_LOADED && SameName(loaded.mLoadedZoneNameString, name)) {
            return true;
        }
    }
    return false;
}

int CutsceneMemoryManager::GetNumDesiredZones() const {
    int count = 0;
    for (const DesiredZoneSlot& desired : mDesiredZoneSlot) {
        count += desired.mDesiredZoneNameString[0] != '\0' ? 1 : 0;
    }
    return count;
}

bool CutsceneMemoryManager::IsZoneSlotUnloadingFinished() const {
    if (!IsControllingZones()) {
        return true;
    }
    for (int i = 0; i < kZoneSlots; ++i) {
        // Counts only slots that should end up empty; one waiting to swap its zone for another
        // does not hold up the answer.
        if (mDesiredZoneSlot[i].mDesiredZoneNameString[0] == '\0' && mLoadedZoneSlot[i].mStatus != SLOT_EMPTY) {
            return false;
        }
    }
    return true;
}

bool CutsceneMemoryManager::IsZoneOneOfThese4(const char* zone, const char* a, const char* b, const char* c,
                                              const char* d) {
    if (zone == nullptr) {
        return false;
    }
    for (const char* name : {a, b, c, d}) {
        if (SameName(zone, name)) {
            return true;
        }
    }
    return false;
}

// Nothing is written to the buffer: the result is the substitute's text or the very pointer passed
// in.
const char* CutsceneMemoryManager::AddAlternateEnding(const char* name, char* /*buffer*/, std::size_t /*size*/) {
    const char* substitute = ZoneManager::It().GetZoneFileSubstitute(name);
    return substitute != nullptr ? substitute : name;
}

const Visibility::Zone* CutsceneMemoryManager::ResolveZoneFromBufferId(const SOV::BufferId bufferId) const {
    if (mZoneControlReferenceBitfield != 0) {
        for (const LoadedZoneSlot& loaded : mLoadedZoneSlot) {
            if (static_cast<SOV::BufferId>(loaded.mSasSlotNumber) == bufferId) {
                const SOV::ZoneInformation& info = loaded.mLoadedZoneInformation;
                // A zone marked for release gives null here and does not fall through to the zone
                // manager's lookup.
                return info.mToBeReleased ? nullptr : info.mpZone;
            }
        }
    }
    return ZoneManager::It().ZoneFromStreamContext(bufferId);
}

bool CutsceneMemoryManager::RequestEventSlotLoad(const char* pStreamName, const EventSlotType type, void* pUserData) {
    return PrioritisedEventSlotLoad(nullptr, pStreamName, type, pUserData);
}

// Chooses a desired event slot by score and overwrites it. Without a scoring callback only free
// slots qualify, and a stream already requested with the same type returns true unchanged. With
// one, slots of the same type compete too, so a request can displace an earlier one.
bool CutsceneMemoryManager::PrioritisedEventSlotLoad(const EventSlotScore callback, const char* pStreamName,
                                                     const EventSlotType type, void* pUserData) {
    const std::uint32_t hash = pStreamName != nullptr ? ELFHASH::BuildHash(pStreamName) : 0;
    bool already = false;
    int best = -1;
    int bestScore = 0;
    for (int i = 0; i < kEventSlots && !already; ++i) {
        const DesiredEventSlot& slot = mDesiredEventSlot[i];
        int score = 0;
        // A slot is free only if it has neither hash nor type; AreEventSlotsFull uses the same
        // test.
        if (slot.mStreamHash == 0 && slot.mType == EVENT_SLOT_UNUSED) {
            score = callback != nullptr ? callback(pUserData, already, nullptr) : 1000;
        } else if (slot.mType == type) {
            if (callback != nullptr) {
                score = callback(pUserData, already, slot.mpUserData);
            } else if (slot.mStreamHash == hash) {
                already = true;
            }
        }
        // Scores of 0 or less never win and the earlier slot wins a tie: 0, 5, 5 picks index 1.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (already) {
        return true;
    }
    if (best < 0) {
        return false;
    }
    DesiredEventSlot& slot = mDesiredEventSlot[best];
    slot.mStreamHash = hash;
    slot.mpUserData = pUserData;
    slot.mStreamName = pStreamName;
    slot.mType = type;
    mBusy = true;
    mEventDesiredLoadedMatch = false;
    return true;
}

void CutsceneMemoryManager::RequestEventSlotUnload(const char* name) {
    const std::uint32_t hash = name != nullptr ? ELFHASH::BuildHash(name) : 0;
    for (DesiredEventSlot& slot : mDesiredEventSlot) {
        // The test for 0 keeps a null name from matching slots that hold no stream.
        if (hash != 0 && slot.mStreamHash == hash) {
            slot.Reset();
            mBusy = true;
            mEventDesiredLoadedMatch = false;
        }
    }
}

// Only the desired side is cleared; the streams are flushed when LoadUpdate next dispatches.
void CutsceneMemoryManager::RequestEventSlotUnloadAll(const EventSlotType type) {
    for (DesiredEventSlot& slot : mDesiredEventSlot) {
        if (slot.mType == type) {
            slot.Reset();
        }
    }
    mCurrentTrident = -1;
}

void CutsceneMemoryManager::RequestEventSlotUnloadAll() {
    for (DesiredEventSlot& slot : mDesiredEventSlot) {
        slot.Reset();
    }
    mCurrentTrident = -1;
}

bool CutsceneMemoryManager::AreEventSlotsFull() const {
    for (const DesiredEventSlot& slot : mDesiredEventSlot) {
        if (slot.mStreamHash == 0 && slot.mType == EVENT_SLOT_UNUSED) {
            return false;
        }
    }
    return true;
}

bool CutsceneMemoryManager::IsEventSlotRequested(const char* name) const {
    const std::uint32_t hash = name != nullptr ? ELFHASH::BuildHash(name) : 0;
    for (const DesiredEventSlot& slot : mDesiredEventSlot) {
        if (slot.mStreamHash == hash) {
            return true;
        }
    }
    return false;
}

bool CutsceneMemoryManager::IsEventSlotLoadComplete(const char* name) const {
    const std::uint32_t hash = name != nullptr ? ELFHASH::BuildHash(name) : 0;
    for (const LoadedEventSlot& slot : mLoadedEventSlot) {
        if (slot.mStreamHash == hash) {
            // The first slot with the hash decides, and a stream still loading gives false.
            // IsEventSlotLoadedOrLoading differs by accepting that state.
            return slot.mStatus == SLOT_LOADED;
        }
    }
    return false;
}

bool CutsceneMemoryManager::IsEventSlotLoadedOrLoading(const char* name) const {
    const std::uint32_t hash = name != nullptr ? ELFHASH::BuildHash(name) : 0;
    for (const LoadedEventSlot& slot : mLoadedEventSlot) {
        if (slot.mStreamHash == hash) {
            return slot.mStatus == SLOT_LOADED || slot.mStatus == SLOT_LOADING;
        }
    }
    return false;
}

// Marks the request in progress as loaded, which lets ProcessWaitForSOV finish. Zones are checked
// first, and a buffer that belongs to neither request is ignored.
void CutsceneMemoryManager::StreamLoadedNotificationCallback(const SOV::BufferId bufferId) {
    if (mpInProgressZone != nullptr && static_cast<SOV::BufferId>(mpInProgressZone->mSasSlotNumber) == bufferId) {
        mpInProgressZone->mStatus = SLOT_LOADED;
        UpdateZonemanagerActiveZones();
    } else if (mpInProgressEvent != nullptr &&
               static_cast<SOV::BufferId>(mpInProgressEvent->mSasSlotNumber) == bufferId) {
        mpInProgressEvent->mStatus = SLOT_LOADED;
    }
}

void CutsceneMemoryManager::StreamUnloadCallback(const SOV::BufferId bufferId) {
    if (ZoneManager::It().mCutsceneManagingZones) {
        for (LoadedZoneSlot& loaded : mLoadedZoneSlot) {
            if (static_cast<SOV::BufferId>(loaded.mSasSlotNumber) != bufferId) {
                continue;
            }
            // Outside batch mode only the zone being flushed may be reset, since the other zone
            // slots answer to the same buffer number.
            if (m_EnableFastBatchUnloading || &loaded == mpInProgressZone) {
                loaded.Reset();
                // Runs after the reset, so the zone manager sees the slot as empty.
                UpdateZonemanagerActiveZones();
            }
        }
    }
    // Event unloads are not recorded in mpInProgressEvent, so these slots are matched by buffer
    // number alone.
    for (LoadedEventSlot& loaded : mLoadedEventSlot) {
        if (static_cast<SOV::BufferId>(loaded.mSasSlotNumber) == bufferId) {
            loaded.Reset();
        }
    }
}
