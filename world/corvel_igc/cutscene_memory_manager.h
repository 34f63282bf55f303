// Lets cut-scenes and their preloads borrow zone streaming from the streaming zone manager. A client takes
// control with a control bit; while any bit is held the zone manager runs in its cut-scene-managing mode and
// this module decides which zone file is resident in the zone stream slot. When the last bit comes back,
// zones the level itself does not know are purged and the zone manager gets its own zone handling back. One
// event slot streams a named stream file of a given kind. One stream operation at a time, on the load pass.
#pragma once
#include <cstdint>

#include "assets/stream/stream_buffer.h"
#include "assets/zone/zone_manager.h"
#include "foundation/core/singleton.h"
#include "foundation/core/start_up_object.h"
#include "framework/modules/module.h"

class CutsceneMemoryManager final : public BasicSingleton<CutsceneMemoryManager>, public iModule {
public:
    enum ZmcBitfield : std::uint32_t { ZMC_CORVEL = 0x8, ZMC_FMV = 0x20, ZMC_CORVEL_PRELOAD = 0x40 };
    enum EventSlotType : std::int32_t {
        EVENT_SLOT_UNUSED = 0,
        EVENT_SLOT_FRONT_END = 1,
        EVENT_SLOT_SCENERY = 2,
        EVENT_SLOT_CUTSCENE = 3,
        EVENT_SLOT_SCRIPT = 4,
        EVENT_SLOT_MODEL = 5,
        EVENT_SLOT_AUDIO = 6,
        EVENT_SLOT_AUDIO_LOCALISED = 7,
    };
    enum SlotStatus : std::int32_t { SLOT_EMPTY = 0, SLOT_LOADING = 1, SLOT_UNLOADING = 2, SLOT_LOADED = 3 };

    static constexpr int kEventSlots = 1;
    static constexpr int kZoneSlots = 1;
    static constexpr std::size_t kNameLength = 128;
    static constexpr std::size_t kFileNameLength = 150;

    using EventSlotLoadFailureCallback = void (*)(void* userData, EventSlotType type);
    using OneShotReturnedControlCallback = void (*)(bool returned);
    // Scores a desired event slot for a request: (requester's data, already requested, the slot's data or null
    // for an empty slot).
    using EventSlotScore = int (*)(void* userData, bool& already, void* slotUserData);

    struct DesiredEventSlot {
        void Reset() { *this = DesiredEventSlot{}; }
        void* mpUserData = nullptr;
        const char* mStreamName = nullptr;
        EventSlotType mType = EVENT_SLOT_UNUSED;
        std::uint32_t mStreamHash = 0;  // 0: empty
    };
    struct LoadedEventSlot {
        void Reset() {
            mStatus = SLOT_EMPTY;
            mStreamHash = 0;
        }
        SOV::SlotId mSasSlotNumber = SOV::SOV_SLOT_INVALID_ID;
        SlotStatus mStatus = SLOT_EMPTY;
        std::uint32_t mStreamHash = 0;
    };
    struct DesiredZoneSlot {
        void Reset();
        char mDesiredZoneNameString[kNameLength] = {};  // empty: no zone wanted
        SOV::ZoneInformation mDesiredZoneInformation;
        bool mIsCutsceneZone = false;
    };
    struct LoadedZoneSlot {
        void Reset();
        SOV::SlotId mSasSlotNumber = SOV::SOV_SLOT_INVALID_ID;
        char mLoadedZoneNameString[kNameLength] = {};
        SOV::ZoneInformation mLoadedZoneInformation;
        bool mIsCutsceneZone = false;
        bool mPurge = false;
        SlotStatus mStatus = SLOT_EMPTY;
    };

    CutsceneMemoryManager();
    ~CutsceneMemoryManager() override = default;

    [[nodiscard]] const char* GetpModuleName() const override { return "CutsceneMemoryManager"; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult LoadUpdate(const cTime& time) override;

    void TakeControlFromZoneManager(std::uint32_t bits);
    void ReturnControlToZoneManager(std::uint32_t bitfield, bool forceExitUnloadAll,
                                    OneShotReturnedControlCallback oneShotReturnedControlCallback);

    bool RequestZoneLoad(std::uint32_t bits, const char* pZoneName, bool isCutsceneZone, int* pLoadedZoneIndex0To3);
    bool RequestZoneUnload(std::uint32_t bits, const char* name);
    bool RequestUnloadAllZones(std::uint32_t bits);
    bool RequestZoneUnloadUntracked(std::uint32_t bits, int* pLoadedZoneIndex0To3);
    // Does nothing: the force loads of the earlier product's levels are not kept.
    void* RequestForceLoadZones(std::uint32_t bits, const char* zone1, const char* zone2, const char* zone3,
                                const char* zone4, bool flag);
    [[nodiscard]] int GetTrackedZoneIndex() const;
    [[nodiscard]] bool IsZoneLoadedOrPending(const char* name) const;
    [[nodiscard]] bool IsZoneLoaded(const char* name) const;
    [[nodiscard]] int GetNumDesiredZones() const;
    [[nodiscard]] bool IsZoneSlotUnloadingFinished() const;
    [[nodiscard]] static bool IsZoneOneOfThese4(const char* zone, const char* a, const char* b, const char* c,
                                                const char* d);
    [[nodiscard]] static const char* AddAlternateEnding(const char* name, char* buffer, std::size_t size);
    [[nodiscard]] const Visibility::Zone* ResolveZoneFromBufferId(SOV::BufferId bufferId) const;

    bool RequestEventSlotLoad(const char* pStreamName, EventSlotType type, void* pUserData);
    bool PrioritisedEventSlotLoad(EventSlotScore callback, const char* pStreamName, EventSlotType type,
                                  void* pUserData);
    void RequestEventSlotUnload(const char* name);
    void RequestEventSlotUnloadAll(EventSlotType type);
    void RequestEventSlotUnloadAll();
    [[nodiscard]] bool AreEventSlotsFull() const;
    [[nodiscard]] bool IsEventSlotRequested(const char* name) const;
    [[nodiscard]] bool IsEventSlotLoadComplete(const char* name) const;
    [[nodiscard]] bool IsEventSlotLoadedOrLoading(const char* name) const;
    void RegisterEventSlotFailureCallback(EventSlotLoadFailureCallback fn) { mpEventSlotLoadFailureCallback = fn; }

    void StreamLoadedNotificationCallback(SOV::BufferId bufferId);
    void StreamUnloadCallback(SOV::BufferId bufferId);

    // The zone file of a desired slot: "Chapters/<level>[/Cutscenes]/Zones/<zone>.str", cut to the buffer.
    void CreateZoneFileName(char* buffer, std::size_t size, const DesiredZoneSlot& slot) const;
    [[nodiscard]] bool IsControllingZones() const {
        return mZoneControlReferenceBitfield != 0 && mCurrentLevelName != nullptr;
    }

    int mCurrentTrident = -1;
    DesiredEventSlot mDesiredEventSlot[kEventSlots];
    LoadedEventSlot mLoadedEventSlot[kEventSlots];
    DesiredZoneSlot mDesiredZoneSlot[kZoneSlots];
    LoadedZoneSlot mLoadedZoneSlot[kZoneSlots];
    LoadedEventSlot* mpInProgressEvent = nullptr;
    LoadedZoneSlot* mpInProgressZone = nullptr;
    bool mBusy = true;
    bool mEventDesiredLoadedMatch = false;
    bool mZoneDesiredLoadedMatch = false;
    bool m_EnableFastBatchUnloading = false;
    bool mUnloadingPendingReturnOfControl = false;
    std::uint32_t mZoneControlReferenceBitfield = 0;
    EventSlotLoadFailureCallback mpEventSlotLoadFailureCallback = nullptr;
    OneShotReturnedControlCallback mpOneShotReturnedControlCallback = nullptr;
    const char* mCurrentLevelName = nullptr;  // null or mCurrentLevelNameBuffer

private:
    [[nodiscard]] bool ProcessWaitForSOV();
    [[nodiscard]] bool DispatchPendingSOVRequests();
    [[nodiscard]] bool DispatchPendingUnload();
    [[nodiscard]] bool DispatchPendingLoad();
    void SetZoneManagerActiveZones();
    void UpdateZonemanagerActiveZones();
    bool UnloadDesiredZone(const char* name);

    // Our own copy: the zone manager's record of active zones is rewritten while we hold control.
    char mCurrentLevelNameBuffer[kNameLength] = {};
};

extern StartUpObject<CutsceneMemoryManager> gCutsceneMemoryManagerStartUp;  // built by the program's start-up
extern CutsceneMemoryManager& gCutsceneMemoryManager;
