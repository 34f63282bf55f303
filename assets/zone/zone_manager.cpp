/*
 * Loads and unloads levels, picks the zones to stream from a tracked position and passes stream
 * events on to the game. LoadLevel requests the chapter files; the level asset reaches SetLevel
 * through its handler, and the chapter's loaded notification sets mLevelStreamReady, without which
 * Update does nothing. UpdateCurrentZone then finds the zone at the tracked position and fills the
 * slot manager's wanted list. The stream notifications move the active zones, the resident masks
 * and the readiness flags that Update and RenderUpdate work from. Init connects the handlers and
 * the slot manager, so it comes before LoadLevel.
 */
#include "assets/zone/zone_manager.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "assets/manager/asset_manager.h"
#include "assets/stream/slot.h"
#include "assets/stream/stream.h"
#include "assets/stream/stream_queue.h"
#include "assets/zone/audio_runtime_services.h"
#include "assets/zone/nq_zone_manager.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread.h"
#include "framework/services/render_framework_services.h"

namespace SOV {

namespace zone_manager {

// "SOV": a level asset, prepared by the visibility module and made current.
class LevelHandler : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        iZoneVisibility* vis = Service<iZoneVisibility>::Get();
        const Visibility::Level* level = vis != nullptr ? vis->LoadLevel(data, size) : nullptr;
        if (level == nullptr) {
            return false;
        }
        ZoneManager::It().SetLevel(level);
        return true;
    }
    bool DeInit(void*, std::uint32_t, cVoskFileIdentifier*) override {
        ZoneManager::It().SetLevel(nullptr);
        return true;
    }
};

// "DIR": the stream directory, accepted and not used.
class StreamDirectoryHandler : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
};

ZoneManager gZoneManager;
LevelHandler gLevelHandler;
StreamDirectoryHandler gStreamDirectoryHandler;
// Static like the handlers above, so DeInit only drops its pointers to them and deletes nothing.
NqZoneManager gNqZoneManager;

iZoneVisibility* Vis() {
    return Service<iZoneVisibility>::Get();
}

bool PrepareComplete() {
    const iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get();
    // With no render service preparation counts as done, or the loops in WaitStreamLoad would not
    // end.
    return render == nullptr || render->ModelRenderIsPrepareComplete();
}

void ModelRenderUpdate() {
    if (iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get()) {
        render->ModelRenderUpdate();
    }
}

}  // namespace zone_manager

// levelName points into the object's own buffer, so a memberwise copy would leave it pointing into
// the other object. A null name in the source is skipped, and the target keeps the name it had.
ZoneInformation& ZoneInformation::operator=(const ZoneInformation& other) {
    if (this == &other) {
        return *this;
    }
    mpZone = other.mpZone;
    mToBeReleased = other.mToBeReleased;
    if (other.levelName != nullptr) {
        std::memcpy(levelNameBuffer, other.levelNameBuffer, sizeof levelNameBuffer);
        levelName = levelNameBuffer;
    }
    return *this;
}

ZoneManager& ZoneManager::It() {
    return zone_manager::gZoneManager;
}

void ZoneManager::Init() {
    mpLevelHandler = &zone_manager::gLevelHandler;
    mpStreamDirectoryHandler = &zone_manager::gStreamDirectoryHandler;
    gVoskAssetManager.AssetHandlerAdd(mpLevelHandler, "SOV");
    gVoskAssetManager.AssetHandlerAdd(mpStreamDirectoryHandler, "DIR");
    mActiveZonesMask.Reset();
    mResidentZonesMask.Reset();
    mResidentCells.Reset();
    mPendingZoneMask.Reset();
    mActiveZones[0] = ZoneInformation{};
    // The assignment above skips a null name, so an old one has to be cleared here.
    mActiveZones[0].levelName = nullptr;
    mRenderVisibleZoneState = 0;
    mNumActiveZones = 0;
    mUpdateActive = false;
    if (iCameraManServices* cameras = Service<iCameraManServices>::Get(); cameras != nullptr) {
        mDebugCam = cameras->CameraCreate();
    }
    mPreloadZone = nullptr;
    mForceZoneUpdate = false;
    GlobalSlotManager::It().LoadSlotLayoutFromFile(nullptr);
    mSlotManager = &zone_manager::gNqZoneManager;
    mSlotManager->Init();
    ResetZoneFileSubstitutes();
}

void ZoneManager::DeInit() {
    gVoskAssetManager.AssetHandlerRemove(mpLevelHandler);
    gVoskAssetManager.AssetHandlerRemove(mpStreamDirectoryHandler);
    mpLevelHandler = nullptr;
    mpStreamDirectoryHandler = nullptr;
    mActiveZonesMask.Reset();
    mResidentZonesMask.Reset();
    if (iCameraManServices* cameras = Service<iCameraManServices>::Get();
        cameras != nullptr && mDebugCam != iCameraManServices::kNoCamera) {
        cameras->CameraDestroy(mDebugCam);
    }
    // Forgetting the number keeps a second DeInit from destroying a slot that may by then belong
    // to another camera.
    mDebugCam = iCameraManServices::kNoCamera;
    if (mSlotManager != nullptr) {
        mSlotManager->UnInit();
        mSlotManager = nullptr;
    }
}

// Clearing mLevelStreamReady stops Update until the chapter buffer reports a load again; the other
// four make the renderer's preparation be awaited anew for the next zone.
void ZoneManager::ClearReadiness() {
    mCameraZoneReady = false;
    mCameraResetZoneReady = false;
    mZonePrepareDone = false;
    mResetZonePrepareDone = false;
    mLevelStreamReady = false;
}

// The strings are copied, so the caller's may go away after the call, and a longer one is cut to
// its buffer. A null level leaves mCurrentLevelName null, which UnloadLevel and GetActiveZones
// read as no level.
void ZoneManager::SetLevelName(const char* level, const char* language) {
    mCurrentLevelName = nullptr;
    mCurrentLocalisedLevelName = nullptr;
    if (level != nullptr) {
        std::snprintf(mLevelNameBuffer, sizeof mLevelNameBuffer, "%s", level);
        mCurrentLevelName = mLevelNameBuffer;
    }
    if (language != nullptr) {
        std::snprintf(mLocalisedLevelNameBuffer, sizeof mLocalisedLevelNameBuffer, "%s", language);
        mCurrentLocalisedLevelName = mLocalisedLevelNameBuffer;
    }
}

void ZoneManager::LoadLevel(const char* level, const char* language) {
    // Zone pointers from the old level must not be compared with zones of the new one, so tracking
    // starts from nothing.
    mTrackedZone = nullptr;
    mVolatileZone = nullptr;
    mPreviousVolatileZone = nullptr;
    mPurgedZone = nullptr;
    mTrackedZoneHistory.fill(nullptr);
    if (iZoneVisibility* vis = zone_manager::Vis()) {
        vis->SetCurrentLevel(nullptr);
    }
    ClearReadiness();
    mRenderVisibleZoneState = 0;
    ResetZoneFileSubstitutes();
    Stream::It().WakeAll();
    SetLevelName(level, language);
    if (mSlotManager != nullptr) {
        // The slot manager keeps the same pointer, not a copy, so it has to follow whenever
        // mCurrentLevelName changes.
        mSlotManager->mCurrentLevelName = mCurrentLevelName;
    }
    if (mLoadGameDatabaseFileFunction != nullptr && level != nullptr) {
        char path[256];
        // Level c1 with language en requests Chapters/c1.str as index 0 and Chapters/c1/en.str as
        // index 1, both with the chapter slot as base.
        std::snprintf(path, sizeof path, "Chapters/%s.str", level);
        (void)mLoadGameDatabaseFileFunction(path, SOV_SLOT_CHAPTER, 0);
        std::snprintf(path, sizeof path, "Chapters/%s/%s.str", level, language != nullptr ? language : "");
        (void)mLoadGameDatabaseFileFunction(path, SOV_SLOT_CHAPTER, 1);
    }
}

void ZoneManager::SetLevel(const Visibility::Level* level) {
    if (iZoneVisibility* vis = zone_manager::Vis()) {
        vis->SetCurrentLevel(level);
    }
    // The level is made current before the callback, which can therefore query it through the
    // visibility service. Clearing the level calls nothing.
    if (level != nullptr && mSOVDataReadyCallback != nullptr) {
        mSOVDataReadyCallback(this, level);
    }
}

// Blocks until the stream queue is empty. The caller's frame does not run meanwhile, so the loop
// itself drives stream processing, synchronous tasks, render preparation, audio and deferred
// stream work.
void ZoneManager::WaitStreamLoad() {
    while (!zone_manager::PrepareComplete()) {
        zone_manager::ModelRenderUpdate();
    }
    AsyncStreamManager& manager = AsyncStreamManager::It();
    while (manager.IsStreaming() || manager.StreamsPending()) {
        manager.Process();
        SYNCTASK_run();
        while (!zone_manager::PrepareComplete()) {
            zone_manager::ModelRenderUpdate();
        }
        if (iAudioRuntimeServices* audio = Service<iAudioRuntimeServices>::Get()) {
            audio->Update();
        }
        Stream::It().DeferredProcessing();
        THREAD_yield(0);
    }
}

void ZoneManager::UnloadLevel(bool wait) {
    if (wait) {
        WaitStreamLoad();
    }
    // Runs while the level is still current and before the slots are reset, so the game can let go
    // of what it holds there.
    if (mUnLoadLevelCallback != nullptr) {
        mUnLoadLevelCallback();
    }
    // Stays set until DeferredDestruction, which calls this method again; one unload can thus run
    // mUnLoadLevelCallback twice.
    mUnloadLevel = true;
    ClearReadiness();
    mCutsceneManagingZones = false;
    if (mSlotManager != nullptr) {
        (void)mSlotManager->Reset(nullptr);
    }
    mNumActiveZones = 0;
    if (iZoneVisibility* vis = zone_manager::Vis()) {
        vis->SetCurrentLevel(nullptr);
    }
    // The name doubles as the mark that the chapter slots are in use: it is nulled here, so the
    // repeat call does not unload them again.
    if (mCurrentLevelName != nullptr) {
        (void)SlotUnload(SOV_SLOT_CHAPTER);
        (void)SlotUnload(SOV_SLOT_CHAPTER_LOCALISED);
        mCurrentLevelName = nullptr;
        if (mSlotManager != nullptr) {
            mSlotManager->mCurrentLevelName = nullptr;
        }
    }
}

bool ZoneManager::GetUnloadLevelState() const {
    for (int id = 0; id < kNumBuffers; ++id) {
        if (Stream::It().GetUnloadState(static_cast<BufferId>(id)) != UNLOADSTATE_NULL) {
            return true;
        }
    }
    return mUnloadLevel;
}

void ZoneManager::DeferredDestruction() {
    if (!mUnloadLevel) {
        return;
    }
    // UnloadLevel sets the flag again, so it can only be cleared after this call.
    UnloadLevel(true);
    if (mNumActiveZones == 0) {
        Stream::It().DeferredProcessing();
        mUnloadLevel = false;
    }
}

// Real names win over substitutes. The substitute table is indexed by zone, so a match at entry 3
// means zone 3 is streamed from that file and is the zone returned; case is ignored there.
const Visibility::Zone* ZoneManager::FindZone(const char* name) const {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (name == nullptr || name[0] == 0 || vis == nullptr) {
        return nullptr;
    }
    if (const Visibility::Zone* zone = vis->FindZone(name)) {
        return zone;
    }
    if (mSlotManager != nullptr) {
        for (int i = 0; i < NqZoneManager::kMaxZones; ++i) {
            const char* substitute = mSlotManager->mZoneSubstitute[static_cast<std::size_t>(i)];
            if (substitute != nullptr && strcasecmp(substitute, name) == 0) {
                return vis->ZoneAt(i);
            }
        }
    }
    return nullptr;
}

bool ZoneManager::LoadZoneFromScript(const char* name) {
    if (mCutsceneManagingZones) {
        return name != nullptr && mScriptLoadCallback != nullptr && mScriptLoadCallback(name);
    }
    // A null name ends the preload. The wanted list needs rebuilding only if there was a zone to
    // drop.
    if (name == nullptr) {
        if (mPreloadZone != nullptr) {
            mForceZoneUpdate = true;
        }
        mPreloadZone = nullptr;
        return true;
    }
    const Visibility::Zone* zone = FindZone(name);
    if (zone == nullptr) {
        return false;
    }
    if (zone != mPreloadZone) {
        mPreloadZone = zone;
        mForceZoneUpdate = true;
    }
    return true;
}

void ZoneManager::SetZoneFileSubstitute(const Visibility::Zone* zone, const char* name) {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (vis == nullptr || vis->GetCurrentLevel() == nullptr || mSlotManager == nullptr || zone == nullptr) {
        return;
    }
    const int index = vis->ZoneIndex(zone);
    if (index < 0 || index >= NqZoneManager::kMaxZones) {
        return;
    }
    // Only the pointer is kept, so the string must outlive its use here, up to the next reset or
    // level load. A null name brings back the zone's own file.
    mSlotManager->mZoneSubstitute[static_cast<std::size_t>(index)] = name;
    // NqZoneManager::Update skips entries that have a slot, so a zone already placed must be
    // requested again here under its new name.
    for (const DesiredZone& desired : mSlotManager->mDesiredZoneList) {
        if (desired.mDesiredZone == zone && desired.mAssignedSlot >= 0) {
            char stream[NqZoneManager::kStreamNameLength];
            mSlotManager->GenerateStreamNameForZone(stream, sizeof stream, zone);
            if (Slot* slot = mSlotManager->GetSlotRef(desired.mAssignedSlot)) {
                (void)slot->LoadFile(FileName(stream), desired.mPriority, const_cast<Visibility::Zone*>(zone));
            }
        }
    }
}

const char* ZoneManager::GetZoneFileSubstitute(const Visibility::Zone* zone) const {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (vis == nullptr || vis->GetCurrentLevel() == nullptr || mSlotManager == nullptr || zone == nullptr) {
        return nullptr;
    }
    const int index = vis->ZoneIndex(zone);
    return index >= 0 && index < NqZoneManager::kMaxZones
               ? mSlotManager->mZoneSubstitute[static_cast<std::size_t>(index)]
               : nullptr;
}

const char* ZoneManager::GetZoneFileSubstitute(const char* zoneName) const {
    const iZoneVisibility* vis = zone_manager::Vis();
    return vis != nullptr && zoneName != nullptr ? GetZoneFileSubstitute(vis->FindZone(zoneName)) : nullptr;
}

void ZoneManager::ResetZoneFileSubstitutes() {
    if (mSlotManager != nullptr) {
        mSlotManager->mZoneSubstitute.fill(nullptr);
    }
}

// The pause stops notifications from changing the active list, which DisableCutsceneManagingZones
// reads back later. Slots reserved for another user keep their mark; the others lose their current
// and wanted zones.
void ZoneManager::EnableCutsceneManagingZones() {
    mCutsceneManagingZones = true;
    if (mSlotManager == nullptr) {
        return;
    }
    mSlotManager->mPause = true;
    for (int s = 0; s < mSlotManager->GetSlotNum(); ++s) {
        if (mSlotManager->mCurrentZoneList[static_cast<std::size_t>(s)] != ReservedZone()) {
            mSlotManager->mCurrentZoneList[static_cast<std::size_t>(s)] = nullptr;
            mSlotManager->mDesiredZoneList[static_cast<std::size_t>(s)] = DesiredZone{};
        }
    }
}

void ZoneManager::DisableCutsceneManagingZones() {
    // Makes UpdateCurrentZone rebuild the wanted list that was emptied, even if the tracked
    // position is still in the same zone.
    mForceZoneUpdate = true;
    mCutsceneManagingZones = false;
    if (mSlotManager == nullptr) {
        return;
    }
    mSlotManager->mPause = false;
    for (int s = 0; s < mSlotManager->GetSlotNum(); ++s) {
        // The zone recorded as active is requested again on its own slot, since the slot's stream
        // may have changed while notifications were ignored.
        const Visibility::Zone* active = mSlotManager->mActiveZoneList[static_cast<std::size_t>(s)];
        if (active != nullptr) {
            char stream[NqZoneManager::kStreamNameLength];
            mSlotManager->GenerateStreamNameForZone(stream, sizeof stream, active);
            if (Slot* slot = mSlotManager->GetSlotRef(s)) {
                (void)slot->LoadFile(FileName(stream), -1, const_cast<Visibility::Zone*>(active));
            }
        }
    }
}

// Reports slot 0 alone and refreshes mActiveZones[0] on the way; UpdateCurrentZone and
// ProcessStreamLoadedNotifications call it just for that refresh and drop the count. The returned
// array belongs to the manager and is rewritten by the next call.
const ZoneInformation* ZoneManager::GetActiveZones(int& count) {
    const Visibility::Zone* zone =
        mSlotManager != nullptr && mSlotManager->GetSlotNum() > 0 ? mSlotManager->mActiveZoneList[0] : nullptr;
    ZoneInformation& info = mActiveZones[0];
    info.mpZone = zone;
    if (mCurrentLevelName != nullptr) {
        std::snprintf(info.levelNameBuffer, sizeof info.levelNameBuffer, "%s", mCurrentLevelName);
        info.levelName = info.levelNameBuffer;
    } else {
        info.levelName = nullptr;
    }
    count = zone != nullptr ? 1 : 0;
    return mActiveZones.data();
}

void ZoneManager::SetActiveZones(const ZoneInformation& info, int count, int index) {
    if (index < 0 || index >= static_cast<int>(mActiveZones.size())) {
        return;
    }
    mActiveZones[static_cast<std::size_t>(index)] = info;
    mNumActiveZones = static_cast<std::uint32_t>(count);
    if (mSlotManager == nullptr) {
        return;
    }
    for (int s = 0; s < mSlotManager->GetSlotNum(); ++s) {
        mSlotManager->mActiveZoneList[static_cast<std::size_t>(s)] =
            mSlotManager->mCurrentZoneList[static_cast<std::size_t>(s)] == ReservedZone() ? nullptr : info.mpZone;
    }
}

const Visibility::Zone* ZoneManager::ZoneFromStreamContext(BufferId id) const {
    return id == SOV_BUFFER_ZONE ? ActiveZone() : nullptr;
}

void ZoneManager::RecalculateActiveZoneMask() {
    mActiveZonesMask.Reset();
    const iZoneVisibility* vis = zone_manager::Vis();
    if (vis != nullptr && ActiveZone() != nullptr) {
        mActiveZonesMask.Set(vis->ZoneIndex(ActiveZone()));
    }
}

// Cells count as resident only once the zone's buffer is fully parsed; in other states the mask is
// emptied rather than kept from the previous zone.
void ZoneManager::UpdateResidentCells() {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (vis != nullptr && vis->GetCurrentLevel() != nullptr && ActiveZone() != nullptr &&
        Stream::It().Buffer(SOV_BUFFER_ZONE).mParseState == PARSESTATE_READ) {
        mResidentCells = vis->Cells(ActiveZone());
    } else {
        mResidentCells.Reset();
    }
}

// Fills the wanted list in order of importance: the zone itself, its neighbours, then the preload
// zone or, without one, the overrides. What does not fit is dropped: with three slots and three
// neighbours, the last neighbour and the preload zone are left out.
void ZoneManager::BuildZoneList(const Visibility::Zone* zone) {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (mSlotManager == nullptr || vis == nullptr) {
        return;
    }
    const int capacity = mSlotManager->GetSlotNum();
    // Slot assignments go too, so NqZoneManager::Update matches the new list against the slots
    // from scratch.
    mSlotManager->ClearDesiredZones();
    int count = 0;
    const auto append = [&](const Visibility::Zone* candidate) {
        if (candidate == nullptr || count >= capacity) {
            return;
        }
        // A zone can be both neighbour and override; a second entry for it would take up another
        // zone's place in the list.
        for (int i = 0; i < count; ++i) {
            if (mSlotManager->mDesiredZoneList[static_cast<std::size_t>(i)].mDesiredZone == candidate) {
                return;
            }
        }
        DesiredZone& entry = mSlotManager->mDesiredZoneList[static_cast<std::size_t>(count)];
        entry.mDesiredZone = candidate;
        // Priorities fall with position: entries 0, 1 and 2 get -40, -48 and -56.
        entry.mPriority = -40 - 8 * count;
        entry.mAssignedSlot = -1;
        ++count;
    };
    append(zone);
    for (int i = 0; i < vis->NeighbourCount(zone); ++i) {
        append(vis->Neighbour(zone, i));
    }
    if (mPreloadZone == nullptr) {
        for (int k = 0; k < 4; ++k) {
            const int index = vis->Override(zone, k);
            if (index != kNoZoneOverride) {
                append(vis->ZoneAt(index));
            }
        }
    } else {
        append(mPreloadZone);
    }
    mNumActiveZones = static_cast<std::uint32_t>(count);
}

void ZoneManager::UpdateCurrentZone() {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (vis == nullptr) {
        return;
    }
    // A position exactly at the origin is taken as not set.
    if (mTrackedPosition.x == 0.0f && mTrackedPosition.y == 0.0f && mTrackedPosition.z == 0.0f) {
        return;
    }
    const int index = vis->ZoneFromPoint(mTrackedPosition);
    if (index < 0) {
        return;
    }
    const Visibility::Zone* zone = vis->ZoneAt(index);
    int count = 0;
    (void)GetActiveZones(count);
    UpdateResidentCells();
    RecalculateActiveZoneMask();
    mResidentZonesMask = mActiveZonesMask;
    const Slot* zoneSlot = GlobalSlotManager::It().GetSlot(SOV_SLOT_ZONE);
    // While the zone slot is loading no zone counts as resident, even if one is already recorded
    // as active from the start of its load.
    if (zoneSlot != nullptr && zoneSlot->GetState() == ssLoading) {
        mResidentZonesMask.Reset();
    }
    if (zone != mVolatileZone) {
        mPreviousVolatileZone = mVolatileZone;
        mVolatileZone = zone;
        if (mEnteredNewVolatileZoneCallback != nullptr) {
            mEnteredNewVolatileZoneCallback();
        }
        // The list is built just below, so the rebuild at the end of the method would repeat the
        // work.
        mForceZoneUpdate = false;
        // This return also skips the tracked zone. As mVolatileZone is already updated, the next
        // call gets past this block and reports the zone then, if the position is still inside it.
        if (mCutsceneManagingZones) {
            return;
        }
        BuildZoneList(zone);
    }
    if (zone != mTrackedZone) {
        const Visibility::Zone* previous = mTrackedZone;
        mTrackedZoneHistory[0] = previous;
        mTrackedZone = zone;
        if (mEnteredNewZoneCallback != nullptr) {
            // mTrackedZone is already the new zone, so the old one is handed over as the argument.
            mEnteredNewZoneCallback(previous);
        }
    }
    if (mForceZoneUpdate) {
        BuildZoneList(zone);
        mForceZoneUpdate = false;
    }
}

void ZoneManager::Update(const cTime&) {
    const iZoneVisibility* vis = zone_manager::Vis();
    if (vis == nullptr || vis->GetCurrentLevel() == nullptr || !mLevelStreamReady) {
        return;
    }
    // Both preparation checks share one renderer update, so this method drives it at most once a
    // call.
    bool rendererUpdated = false;
    if (mCameraZoneReady && !mZonePrepareDone) {
        if (zone_manager::PrepareComplete()) {
            mZonePrepareDone = true;
        } else {
            zone_manager::ModelRenderUpdate();
            rendererUpdated = true;
        }
    }
    if (mCameraResetZoneReady && !mResetZonePrepareDone) {
        if (zone_manager::PrepareComplete()) {
            mResetZonePrepareDone = true;
        } else if (!rendererUpdated) {
            zone_manager::ModelRenderUpdate();
        }
    }
    UpdateCurrentZone();
}

void ZoneManager::RenderUpdate(sRenderScene&, const cTime& time) {
    iCameraManServices* cameras = Service<iCameraManServices>::Get();
    // The debug camera comes before the level checks, so it works with no level loaded.
    if (mDebugCameraEnable && cameras != nullptr && mDebugCam != iCameraManServices::kNoCamera) {
        mDebugCamera.Update(time);
        cameras->CameraUpdate(mDebugCam, mDebugCamera.GetUpdate(), time, false);
        cameras->CameraSelect(mDebugCam, 0, time);
    }
    const iZoneVisibility* vis = zone_manager::Vis();
    if (!s_SleepZoneEnabled || vis == nullptr || vis->GetCurrentLevel() == nullptr || ActiveZone() == nullptr) {
        return;
    }
    // Without cell culling there is no visible-cell mask: the zone stays awake.
    const CellMask resident = vis->Cells(ActiveZone()) & mResidentCells;
    if (!resident.Any()) {
        return;
    }
    // Resident cells 4 and 5 against visible cells 1 and 2 do not overlap, so the zone sleeps;
    // with cell 5 visible it stays awake.
    const bool asleep = vis->CullEnabled() && !(resident & vis->VisibleCells()).Any();
    const std::uint32_t state = asleep ? 1u : 0u;
    // The stream is told only on a change; 1 stands for asleep.
    if (state != mRenderVisibleZoneState) {
        mRenderVisibleZoneState = state;
        Stream::It().SetSleepState(SOV_BUFFER_ZONE, asleep ? SLEEPSTATE_ASLEEP : SLEEPSTATE_AWAKE);
    }
}

// ---- stream notifications ----

void ZoneManager::ProcessStreamPrepareNotifications(BufferId id) {
    if (mSlotManager != nullptr) {
        const int index = mSlotManager->GetSlotIndx(SlotID{id});
        if (index >= 0) {
            mSlotManager->OnSlotStartLoad(id, mSlotManager->GetSlotRef(index)->GetUserData(), nullptr);
        }
    }
    if (mStreamPrepareNotificationsCallback != nullptr) {
        mStreamPrepareNotificationsCallback(id);
    }
}

void ZoneManager::ProcessStreamLoadedNotifications(BufferId id) {
    if (id == SOV_BUFFER_CHAPTER) {
        mLevelStreamReady = true;
        if (mLevelStreamCallback != nullptr) {
            mLevelStreamCallback(this, id);
        }
    } else if (id == SOV_BUFFER_ZONE) {
        // The slot manager has just taken the zone that loaded: read it before the masks.
        int count = 0;
        (void)GetActiveZones(count);
        UpdateResidentCells();
        const iZoneVisibility* vis = zone_manager::Vis();
        if (vis != nullptr && ActiveZone() != nullptr) {
            mResidentZonesMask.Set(vis->ZoneIndex(ActiveZone()));
            mPendingZoneMask &= ~vis->Cells(ActiveZone());
        }
        // Sends Update to wait for the renderer's preparation of the new zone.
        mCameraZoneReady = true;
        mCameraResetZoneReady = true;
    }
    if (mStreamLoadedNotificationCallback != nullptr) {
        mStreamLoadedNotificationCallback(id);
    }
}

void ZoneManager::ProcessStreamPreStartUnloadNotifications(BufferId id) {
    // The slot manager drops the zone first, unless it is paused, so the game's callback finds the
    // active entry already empty.
    if (mSlotManager != nullptr && mSlotManager->GetSlotIndx(SlotID{id}) >= 0) {
        mSlotManager->OnSlotCleared(id, nullptr);
    }
    if (mStreamUnloadPreStartCallback != nullptr) {
        mStreamUnloadPreStartCallback(id);
    }
}

void ZoneManager::ProcessStreamStartUnloadNotifications(BufferId id) {
    if (mStreamUnloadStartCallback != nullptr) {
        mStreamUnloadStartCallback(id);
    }
    if (id == SOV_BUFFER_ZONE) {
        UpdateResidentCells();
        const iZoneVisibility* vis = zone_manager::Vis();
        if (vis != nullptr && ActiveZone() != nullptr) {
            mResidentZonesMask.Clear(vis->ZoneIndex(ActiveZone()));
        }
    }
}

void ZoneManager::ProcessStreamFinshUnloadNotifications(BufferId id) {
    if (mStreamUnloadCallback != nullptr) {
        mStreamUnloadCallback(id);
    }
}

void ZoneManager::ProcessStreamFailedNotifications(BufferId id, StreamError error) {
    // The readiness flags are left alone, so after a failed chapter load Update stays idle.
    if (mStreamFailedNotificationCallback != nullptr) {
        mStreamFailedNotificationCallback(id, error);
    }
}

}  // namespace SOV
