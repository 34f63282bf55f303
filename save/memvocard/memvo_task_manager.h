// Sequences the game's memory-card requests over the library interface: a main task and three slots,
// each slot's final result reported through one game callback, the bootup check's follow-up find and
// load, the save banner written after the first good save, and the filter of card-status texts.
#pragma once
#include <array>
#include <cstdint>

#include "save/memvocard/memvo_iface.h"

namespace MemvoIface {

class MemcardInterfaceImpl;

inline constexpr std::size_t kTaskNameChars = 64;  // the terminator included
inline constexpr const char* ALL_ENTRIES = "*";

struct LoadInfo {
    char mEntryName[kTaskNameChars] = {};
    const char16_t* mContentName = nullptr;
    const char16_t* mTypeName = nullptr;
    char* mHeader = nullptr;
    char* mBody = nullptr;
    TitleInfo mTitleInfo;
    bool mTryLoad = false;  // known to exist: to be loaded
};

struct McTask {
    MemcardTask mTask = TASK_NONE;
    struct {
        char mEntryNamePattern[kTaskNameChars] = {};
        TitleInfo mTitleInfo;
    } mFindEntries;
    CardId mCheckCardId = CARD_UNKNOWN;
    CardStatus mMonitorStatus = STATUS_UNKNOWN;
    struct {
        const BootupCheckParams* mBootupParams = nullptr;
        CardStatus mCardStatus = STATUS_UNKNOWN;
        BootupCheckResults mBootupResults;
    } mBootupCheck;
    struct {
        std::uint32_t mNumEntries = 0;
        std::uint32_t mCurEntry = 0;
        std::uint32_t mLastEntryFound = 0;
        LoadInfo* mLoadInfos = nullptr;  // from the library's allocator
    } mLoad;
    struct {
        const char* mEntryName = nullptr;
        const SaveInfo* mSaveInfo = nullptr;
        const TitleInfo* mTitleInfo = nullptr;
    } mSaveCheck;
    struct {
        const char* mEntryName = nullptr;
        const char* mHeader = nullptr;
        const char* mBody = nullptr;
        const SaveInfo* mSaveInfo = nullptr;
        const TitleInfo* mTitleInfo = nullptr;
    } mSave;
    struct {
        const char* mEntryName = nullptr;
        const char16_t* mContentName = nullptr;
    } mDelete;
    struct {
        AutosaveState mState = AUTOSAVE_DISABLE;
        std::uint32_t mNumSaveReqs = 0;
        const SaveReq* const* mSaveReqs = nullptr;
        const char* mEntryName = nullptr;
        CardId mCardId = REV_FLASHMEMORY_PORT;
    } mSetAutosave;
};

class TaskManager {
public:
    static constexpr std::uint32_t kNumSlots = 3;

    TaskManager(MemcardInterfaceImpl* impl, IGameInterface* game) : mMemcardImpl(impl), mIGame(game) {}
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Requests. Each is queued behind the ones already waiting and starts when they have completed;
    // with every slot taken it is refused at once through Failed. Names and texts stay the caller's.
    // The bootup check, with the load of `loadEntry` afterwards when one is named.
    void BootupCheck(const BootupCheckParams* params, const char* loadEntry, const char16_t* contentName);
    void Load(const char* entryName, char* header, char* body, const char16_t* contentName, const char16_t* typeName,
              const TitleInfo* title);
    void FindEntries(const char* pattern, const TitleInfo* title);
    void SaveCheck(const char* entryName, const SaveInfo* info);
    void Save(const char* entryName, const char* header, const char* body, const SaveInfo* info);
    void Delete(const char* entryName, const char16_t* contentName);
    void CheckCard(CardId card);
    void SetAutosave(AutosaveState state, const SaveReq* const* reqs, const char* entryName);

    // Every final result of the library interface.
    void CompleteTask(TaskResult result, CardStatus status, void* data);
    // Extra hide bits for a card-status message.
    [[nodiscard]] std::uint32_t FilterGuidelinesMessage(const Memvo::Message* message);
    // During a bootup check: marks each load entry named `name` (first 12 characters, any case).
    void MarkLoadEntries(const char* name);

    [[nodiscard]] MemcardTask MainTask() const { return mMainTask; }
    [[nodiscard]] const McTask& Slot(std::uint32_t index) const { return mTaskList[index]; }
    [[nodiscard]] std::uint32_t CurrentIndex() const { return mCurTask; }

private:
    // The slot a new request fills, or null when none is free (then Failed has been called).
    McTask* Queue(MemcardTask task);
    void Queued();
    void StartTask();
    void ClearOldMsgs();
    void ClearTaskList();
    void FreeLoadList(McTask& slot);
    [[nodiscard]] bool AllocLoadList(McTask& slot, std::uint32_t count);
    void Advance() { ++mCurTask; }
    void ReleaseMain();
    void StartNextOrFinish();
    void WriteSaveBanner();

    MemcardInterfaceImpl* mMemcardImpl;
    IGameInterface* mIGame;
    std::array<McTask, kNumSlots> mTaskList{};
    std::uint32_t mCurTask = 0;
    MemcardTask mMainTask = TASK_NONE;
    MonitorState mMonitorState = MONITOR_OFF;
    bool mCheckingMsgShown = false;
    bool mWarningMsgShown = false;
    std::uint32_t mLastMessageId = 0;
    bool mSetMonitorDoneCalled = false;
    CardInfo mRecentCardInfo;
    bool mCancelledCardChangedCalled = false;
};

// Writes "banner.bin" into the title's home directory when it is missing and there is room: the
// comments, the banner image and the icon frames present (missing frames are left out); nothing
// without the banner image. Failures are ignored. True when the file was written.
bool WriteSaveBannerFile(const REVSaveBanner* banner);

}  // namespace MemvoIface
