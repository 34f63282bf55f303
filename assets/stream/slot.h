// Stream slots: the public handle of each stream buffer. A slot is asked to hold a named stream file;
// it queues the load, tracks which file its buffer holds and which it wants, and tells the caller when
// the file has loaded (or failed to). Slot groups let a manager own a set of slots.
#pragma once
#include <array>
#include <cstdint>

#include "assets/stream/slot_file_name.h"
#include "assets/stream/stream_callbacks.h"

namespace SOV {

enum eSlotState : std::int32_t {
    ssEmpty = 0,
    ssReady = 1,  // holds the wanted file
    ssLoading = 2,
};

struct SlotID {
    int mStreamBufferID = SOV_BUFFER_INVALID_ID;
};

inline constexpr int kUnloadPriority = 0x7FFFFFFF;

class Slot : public cStreamCBs {
public:
    // Returns the slot's transaction id.
    int LoadFile(const FileName& name, int priority, void* userData);
    void Update();

    void OnStreamLoaded(BufferId id, void* userData, const char* fileName) override;
    void OnSlotStartLoad(BufferId id, void* userData, const char* fileName) override;
    void OnSlotCleared(BufferId id, void* userData) override;
    void OnStreamFailed(BufferId id, void* userData, const char* fileName, StreamError error) override;

    [[nodiscard]] void* GetUserData() const { return mUserData; }
    [[nodiscard]] eSlotState GetState() const { return mSlotState; }
    [[nodiscard]] BufferId GetBufferId() const { return static_cast<BufferId>(mSlotID.mStreamBufferID); }
    // Why the slot's last request failed; None after a load.
    [[nodiscard]] StreamError GetLastError() const { return mLastError; }
    // The slot holds or wants that file.
    [[nodiscard]] bool IsAssociatedWith(std::uint32_t hash) const {
        return mFileName.mHashCode == hash || mDesiredFileName.mHashCode == hash;
    }

    static inline int mGlobalSlotTransactionCounter = 1;

    eSlotState mSlotState = ssEmpty;
    SlotID mSlotID;
    FileNameHash mFileName;
    FileNameHash mDesiredFileName;
    cStreamCBs* mFileLoadCallback = nullptr;
    int mTransactionID = 0;
    int mTimeStamp = 0;
    void* mUserData = nullptr;
    void* mDesiredUserData = nullptr;
    int mDesiredFileID = 0;
    StreamError mLastError = StreamError::None;
};

class iSlotGroupManager;

struct sSlotGroup {
    static constexpr int kMaxSlots = kNumBuffers;

    int mSlotGroupID = -1;
    iSlotGroupManager* mSlotGroupManager = nullptr;
    int mGroupSize = 0;
    std::array<Slot*, kMaxSlots> mSlotRefList{};
};

class GlobalSlotManager {
public:
    static constexpr int kSlotGroups = 2;

    virtual ~GlobalSlotManager() = default;
    [[nodiscard]] static GlobalSlotManager& It();

    // The fixed layout: 25 slots, group 0 holding the zone slot 5 and group 1 the global slot 0. The
    // name is not read.
    virtual void LoadSlotLayoutFromFile(const char* fileName);
    // Back to no slots and no groups (the module's PreInit).
    void Reset();

    [[nodiscard]] Slot* GetSlotByID(SlotID id);
    [[nodiscard]] Slot* GetSlot(int id) { return GetSlotByID(SlotID{id}); }
    [[nodiscard]] sSlotGroup* GetGroup(int groupId);

    int mFrameCount = 0;
    int mSlotNum = 0;
    std::array<Slot, kNumBuffers> mSlotList{};
    int mSlotGroupNum = 0;
    std::array<sSlotGroup, kSlotGroups> mSlotGroupList{};
};

// A manager of one slot group; the zone manager's slot manager derives from it.
class iSlotGroupManager : public cStreamCBs {
public:
    explicit iSlotGroupManager(int groupId) : mSlotGroupID(groupId) {}

    void OnStreamLoaded(BufferId, void*, const char*) override {}
    virtual bool Init();
    virtual void UnInit();
    [[nodiscard]] virtual bool IsManagerInitialised() const { return mSlotGroupHandle != nullptr; }
    virtual int Reset(void* userData);
    virtual int SetSlot(int index, const char* fileName, int priority, void* userData);
    [[nodiscard]] virtual int GetSlotNum() const;
    [[nodiscard]] virtual bool IsFileReady(std::uint32_t hash) const;
    [[nodiscard]] virtual bool IsSlotAssociatedWithFile(int index, std::uint32_t hash) const;
    [[nodiscard]] virtual int FindSlotIndx(std::uint32_t hash) const;
    [[nodiscard]] virtual bool IsBusy() const;
    [[nodiscard]] virtual bool IsSlotBusy(int index) const;
    [[nodiscard]] virtual int GetSlotIndx(SlotID id) const;
    virtual void Update() {}

    [[nodiscard]] Slot* GetSlotRef(int index) const;

    int mSlotGroupID;
    sSlotGroup* mSlotGroupHandle = nullptr;
};

// Asks a slot for a file with priority -8 x slot id (slot 0 first); the callbacks, when given, hear of
// the load. Returns the slot's transaction id (0 for a slot that does not exist).
int SlotLoad(SlotId id, const char* fileName, void* userData, cStreamCBs* callbacks);
// Asks for the empty name at the highest priority: the slot's content is unloaded.
int SlotUnload(SlotId id);
int SlotFlush(SlotId id);

}  // namespace SOV
