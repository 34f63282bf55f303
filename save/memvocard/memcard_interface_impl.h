// The layer above the save-storage core: turns each request of the game (bootup check, save check,
// save, load, delete, find entries, card check, autosave) into one core task, handles the core's
// messages once per game update, shows its card-status texts through the game, reads and writes the
// save file's own header and integrity values, and hands every final result to the task manager.
#pragma once
#include <cstdint>

#include "save/memvocard/memvo_iface.h"
#include "save/memvocard/rev_interface.h"

namespace MemvoIface {

class TaskManager;

// Whether a file header read from the flash describes a file of `fileSize` bytes (the flash's length):
// version, recorded size, its own signature, and user parts that fit inside the file. Only such a
// header's sizes reach the game.
[[nodiscard]] bool CheckFileHeader(const FileHeader& header, std::uint32_t fileSize);

class MemcardInterfaceImpl {
public:
    // Takes a reference on the one core (creating it on first use); null members of `system` mean
    // no thread or lock. Check Ready: without a core or a task manager no request can work.
    MemcardInterfaceImpl(const Memvo::SystemInterface* system, IGameInterface* game, const GameInfo* info);
    ~MemcardInterfaceImpl();
    MemcardInterfaceImpl(const MemcardInterfaceImpl&) = delete;
    MemcardInterfaceImpl& operator=(const MemcardInterfaceImpl&) = delete;

    [[nodiscard]] bool Ready() const { return mIMemcard != nullptr && mTaskManager != nullptr; }

    // Requests; the task manager calls them when a queued task starts. Entry names are cut to 12
    // characters; buffers stay the caller's until the task completes.
    void BootupCheck(const BootupCheckParams* params);
    void SaveCheck(const char* entryName, unsigned long numReqs, const SaveReq* const* reqs);
    void Save(const char* entryName, const char* header, const char* body, const SaveInfo* info);
    void Load(const char* entryName, char* header, char* body, const char16_t* contentName, const char16_t* typeName);
    void LoadAlternate(const char* entryName, char* header, char* body, const char16_t* contentName,
                       const char16_t* typeName, const TitleInfo* title);
    void Delete(const char* entryName, const char16_t* contentName);
    void FindEntries(const char* pattern);
    void FindEntriesAlternate(const char* pattern, const TitleInfo* title);
    void CheckCard(CardId card);
    void SetActiveCard(CardId card);
    void SetAutosave(AutosaveState state, unsigned long numReqs, const SaveReq* const* reqs, const char* entryName,
                     CardId card);

    // Game thread, directly.
    void MessageDone(MessageChoices choice);
    void SetMessage(MessageState state, unsigned long mask);
    // Takes one core message and handles it; the task still active afterwards.
    MemcardTask Update(unsigned long time);

    [[nodiscard]] std::uint32_t CalcSaveSize(const SaveInfo* info, DataFormat format);
    [[nodiscard]] bool IsHyphenSeparatedName() const { return false; }
    void TaskManagerFindEntries(const char* pattern, const TitleInfo* title);

    [[nodiscard]] TaskManager* GetTaskManager() { return mTaskManager; }
    [[nodiscard]] const GameInfo& GetGameInfo() const { return mGameInfo; }
    [[nodiscard]] MemcardTask ActiveTask() const { return mActiveTask; }
    [[nodiscard]] bool IsResettable() const { return mIsResettable; }
    [[nodiscard]] bool AutosaveEnabled() const { return mAutosaveEnabled; }
    [[nodiscard]] const FileHeader& GetFileHeader() const { return mFileHeader; }
    [[nodiscard]] Memvo::REVInterface* Core() { return mIMemcard; }

private:
    void Complete(Memvo::TaskResult result, Memvo::CardStatus status, void* data, bool autosaveCheck = true);
    void HandleCardStatus(const Memvo::Message& message);
    void HandleBootup(const Memvo::Message& message);
    void HandleSave(const Memvo::Message& message);
    void HandleLoad(const Memvo::Message& message);
    void HandleFind(const Memvo::Message& message);
    void HandleAutosave(const Memvo::Message& message);
    void HandleCheckCard(const Memvo::Message& message);
    void HandleDelete(const Memvo::Message& message);
    void FillFileInfo(const SaveInfo& info);
    void EndRead();
    void ReadBodyOrEnd();
    // The file header read from the flash describes this file: version, size and its own signature,
    // and parts that fit the file.
    [[nodiscard]] bool HeaderValid() const;

    GameInfo mGameInfo;
    Memvo::SystemInterface mISystem;
    IGameInterface* mIGame = nullptr;
    Memvo::REVInterface* mIMemcard = nullptr;
    TaskManager* mTaskManager = nullptr;
    Memvo::CardID mActiveCard = 0;
    Memvo::CardID mAutosaveCard = 0;
    bool mAutosaveEnabled = false;
    MemcardTask mActiveTask = TASK_NONE;
    MemcardSubtask mActiveSubtask = SUBTASK_NONE;
    MessageChoices mUserChoice = CHOICE_NONE;
    bool mMessageShowing = false;
    std::uint32_t mHiddenMessages = 0;
    std::uint32_t mForceMessages = 0;
    bool mIsResettable = true;
    MonitorState mMonitorState = MONITOR_OFF;
    CardInfo mCardInfo;
    Memvo::StartGameInfo mStartGameInfo;
    char mEntryName[kEntryNameChars + 1] = {};
    std::uint32_t mFileSize = 0;
    EntryInfo mEntryInfo;
    std::uint32_t mBlockSize = 0;
    Memvo::FileInfo mFileInfo;
    Memvo::OpenFileDescriptor* mFilehandle = nullptr;
    FileHeader mFileHeader;
    char* mUserHeader = nullptr;
    char* mUserBody = nullptr;
    const char* mSaveHeader = nullptr;  // the save's own buffers, written as they are
    const char* mSaveBody = nullptr;
    bool mEntryFound = false;
    DataFormat mDataFormat = FORMAT_LAYER2;
    TaskStatus mTaskStatus = TASK_CONTINUE;
    bool mReadFailed = false;  // a read stopped short: the data is not whole
    std::uint32_t mBlocksNeeded = 0;
    std::uint32_t mFilesNeeded = 0;
};

// The facade the game holds; one per process.
class MemcardInterface {
public:
    explicit MemcardInterface(MemcardInterfaceImpl* impl) : mImpl(impl) {}
    void FindEntries(const char* pattern, const TitleInfo* title = nullptr);
    void MessageDone(MessageChoices choice) { mImpl->MessageDone(choice); }
    void SetMessage(MessageState state, unsigned long mask) { mImpl->SetMessage(state, mask); }
    MemcardTask Update(unsigned long time) { return mImpl->Update(time); }
    [[nodiscard]] MemcardInterfaceImpl* Impl() { return mImpl; }

private:
    MemcardInterfaceImpl* mImpl;
};

extern MemcardInterface* gInstance;

}  // namespace MemvoIface
