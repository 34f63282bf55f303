// Levels and their zones: a level is a chapter stream plus visibility zones, each with its own zone
// stream. The zone manager loads and unloads levels, streams the zone under the tracked position onto
// the zone slot, follows which zones and cells are resident, puts the zone buffer to sleep when none
// of it is seen, lets cut-scenes take zone loading over, and relays stream notifications to the game.
#pragma once
#include <array>
#include <cstdint>

#include "assets/stream/stream_buffer.h"
#include "assets/stream/stream_callbacks.h"
#include "assets/zone/debug_camera.h"
#include "assets/zone/zone_visibility.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "foundation/memory/allocator.h"

class cVoskAssetHandler;
struct sRenderScene;
struct sRenderView;

namespace SOV {

class NqZoneManager;
class ZoneManager;

// One entry of the active zone list: the zone, the level name kept with it and a release mark.
struct ZoneInformation {
    ZoneInformation() = default;
    // A memberwise copy would leave levelName pointing into the source's levelNameBuffer, and it
    // would dangle once the source went away; copying therefore runs through the class's own
    // assignment. The default member initialisers have already run by the time the assignment
    // starts.
    ZoneInformation(const ZoneInformation& other) { *this = other; }
    ZoneInformation& operator=(const ZoneInformation& other);

    const Visibility::Zone* mpZone = nullptr;
    const char* levelName = nullptr;  // null or levelNameBuffer
    char levelNameBuffer[128] = {};
    bool mToBeReleased = false;
};

// The state below is public, so the type itself does not keep related fields, such as the zone
// masks and the active entry, in step; code that writes one has to see to the others.
class ZoneManager {
public:
    // The size of the two level name buffers, terminator included, so 127 characters fit.
    // ZoneInformation writes out its own 128 and does not follow a change made here.
    static constexpr std::size_t kNameLength = 128;

    using LoadGameDatabaseFileFunction = bool (*)(const char* path, SlotId baseSlot, long index);
    using BufferCallback = void (*)(BufferId id);
    using StreamFailedCallback = void (*)(BufferId id, StreamError error);
    using LevelStreamCallback = void (*)(ZoneManager* manager, BufferId id);
    using EnteredNewZoneCallback = void (*)(const Visibility::Zone* previous);
    using VoidCallback = void (*)();
    using SOVDataReadyCallback = void (*)(ZoneManager* manager, const Visibility::Level* level);
    using ScriptLoadCallback = bool (*)(const char* zoneName);

    // One switch for the whole program rather than for one manager; being inline, it needs no
    // definition in a source file.
    static inline bool s_SleepZoneEnabled = true;

    [[nodiscard]] static ZoneManager& It();

    // Module calls.
    void AppInit(QV::Allocator::ITaggedAllocator* allocator) { mAllocator = allocator; }
    // Releases nothing, so the allocator pointer stored by AppInit is still set after this call.
    void AppDeInit() {}
    void Init();
    void DeInit();
    void Flush() {}
    void Update(const cTime& time);
    void RenderUpdate(sRenderScene& scene, const cTime& time);
    void Render() {}
    void DeferredDestruction();
    void WaitStreamLoad();

    void LoadLevel(const char* level, const char* language);
    void UnloadLevel(bool wait);
    [[nodiscard]] bool GetUnloadLevelState() const;
    void SetLevel(const Visibility::Level* level);
    void SetLevelName(const char* level, const char* language);
    // The pointer starts out null, so a caller has to test it before using it as a string.
    [[nodiscard]] const char* GetLevelName() const { return mCurrentLevelName; }
    [[nodiscard]] const char* GetLocalisedLevelName() const { return mCurrentLocalisedLevelName; }
    [[nodiscard]] const Visibility::Zone* FindZone(const char* name) const;
    bool LoadZoneFromScript(const char* name);
    void SetZoneFileSubstitute(const Visibility::Zone* zone, const char* name);
    [[nodiscard]] const char* GetZoneFileSubstitute(const Visibility::Zone* zone) const;
    [[nodiscard]] const char* GetZoneFileSubstitute(const char* zoneName) const;
    void ResetZoneFileSubstitutes();
    void EnableCutsceneManagingZones();
    void DisableCutsceneManagingZones();
    [[nodiscard]] const ZoneInformation* GetActiveZones(int& count);
    void SetActiveZones(const ZoneInformation& info, int count, int index);
    [[nodiscard]] const Visibility::Zone* ZoneFromStreamContext(BufferId id) const;
    void RecalculateActiveZoneMask();
    // Stores the point and nothing else: the tracked zone and the active zones are as they were
    // when this returns.
    void SetTrackedPosition(const cVector& position) { mTrackedPosition = position; }

    // Called by the stream for every buffer.
    void ProcessStreamPrepareNotifications(BufferId id);
    void ProcessStreamLoadedNotifications(BufferId id);
    void ProcessStreamPreStartUnloadNotifications(BufferId id);
    void ProcessStreamStartUnloadNotifications(BufferId id);
    void ProcessStreamFinshUnloadNotifications(BufferId id);
    // A stream was cancelled: nothing of it was loaded.
    void ProcessStreamFailedNotifications(BufferId id, StreamError error);

    [[nodiscard]] NqZoneManager* GetSlotManager() const { return mSlotManager; }

    // While enabled, the debug camera is moved each render pass and feeds view slot 0.
    void SetDebugCameraEnable(bool enable) { mDebugCameraEnable = enable; }
    [[nodiscard]] DebugCamera& GetDebugCamera() { return mDebugCamera; }

    // Bit i stands for cell index i of the level, which limits the mask to 128 cells. Cell 70, for
    // example, is bit 6 of the second word, and setting an index outside 0 to 127 changes nothing.
    CellMask mResidentCells;
    cVector mTrackedPosition{0.0f, 0.0f, 0.01f};
    // This and the zone pointers below are raw and keep nothing alive, so they must not be
    // followed once the level data they point into is gone.
    const Visibility::Zone* mTrackedZone = nullptr;
    const Visibility::Zone* mVolatileZone = nullptr;
    const Visibility::Zone* mPreviousVolatileZone = nullptr;
    const Visibility::Zone* mPurgedZone = nullptr;
    // Indexed by zone, not by cell. ZoneMask and CellMask are two names for one type, so the
    // compiler does not object when one is combined with the other.
    ZoneMask mActiveZonesMask;
    ZoneMask mResidentZonesMask;
    std::uint32_t mNumActiveZones = 0;
    std::uint32_t mNumPreviousActiveZones = 0;
    std::array<const Visibility::Zone*, 1> mTrackedZoneHistory{};
    // Room for a single zone. ActiveZone() reads entry 0 without looking at mNumActiveZones, so a
    // null mpZone, which is also the starting value, is what tells that no zone is active.
    std::array<ZoneInformation, 1> mActiveZones{};
    std::uint32_t mRenderVisibleZoneState = 0;  // 1 when the active zone is out of view
    NqZoneManager* mSlotManager = nullptr;
    const Visibility::Zone* mPreloadZone = nullptr;
    bool mForceZoneUpdate = false;
    QV::Allocator::ITaggedAllocator* mAllocator = nullptr;
    const char* mCurrentLevelName = nullptr;
    const char* mCurrentLocalisedLevelName = nullptr;
    cVoskAssetHandler* mpStreamDirectoryHandler = nullptr;
    cVoskAssetHandler* mpLevelHandler = nullptr;

    // This and the callbacks below are plain function pointers that start null, so a call through
    // one needs a test first. They cannot carry captured state; whatever a handler needs has to
    // come through its arguments or from globals.
    LoadGameDatabaseFileFunction mLoadGameDatabaseFileFunction = nullptr;
    BufferCallback mStreamLoadedNotificationCallback = nullptr;
    BufferCallback mStreamUnloadPreStartCallback = nullptr;
    BufferCallback mStreamUnloadStartCallback = nullptr;
    BufferCallback mStreamUnloadCallback = nullptr;
    LevelStreamCallback mLevelStreamCallback = nullptr;
    EnteredNewZoneCallback mEnteredNewZoneCallback = nullptr;
    VoidCallback mUnLoadLevelCallback = nullptr;
    VoidCallback mEnteredNewVolatileZoneCallback = nullptr;
    SOVDataReadyCallback mSOVDataReadyCallback = nullptr;
    ScriptLoadCallback mScriptLoadCallback = nullptr;
    BufferCallback mStreamPrepareNotificationsCallback = nullptr;
    StreamFailedCallback mStreamFailedNotificationCallback = nullptr;

    bool mCameraZoneReady = false;
    bool mCameraResetZoneReady = false;
    bool mZonePrepareDone = false;
    bool mResetZonePrepareDone = false;
    bool mLevelStreamReady = false;
    bool mCutsceneManagingZones = false;
    bool mUpdateActive = false;
    bool mUnloadLevel = false;
    bool mDebugCameraEnable = false;
    std::int32_t mDebugCam = iCameraManServices::kNoCamera;  // its camera slot
    DebugCamera mDebugCamera;
    CellMask mPendingZoneMask;
    char mLevelNameBuffer[kNameLength] = {};
    char mLocalisedLevelNameBuffer[kNameLength] = {};

private:
    void ClearReadiness();
    void UpdateCurrentZone();
    void UpdateResidentCells();
    void BuildZoneList(const Visibility::Zone* zone);
    // Null while the single active entry holds no zone, so callers must allow for that.
    [[nodiscard]] const Visibility::Zone* ActiveZone() const { return mActiveZones[0].mpZone; }
};

}  // namespace SOV
