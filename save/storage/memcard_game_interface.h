// The game's side of the save-storage library: one task record per kind of request (pending from the
// request to its result), the card status last reported, and the card-status message waiting to be
// shown with up to four answers. The presentation tasks start requests, poll these records and answer
// the message; the library reports through the callbacks.
#pragma once
#include <cstdint>

#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_iface.h"

namespace Memvo {
struct SystemInterface;
}

namespace KRELL::MEMCARD {

using MemvoIface::AutosaveState;
using MemvoIface::BootupCheckResults;
using MemvoIface::CardStatus;
using MemvoIface::EntryInfo;
using MemvoIface::MemcardTask;
using MemvoIface::TaskResult;

struct SInitParams;

// Trace lines of the memory-card layer (printf-like); none before Init.
using DebugPrintFunction = void (*)(const char* format, ...);
extern DebugPrintFunction g_pfnDebugPrint;

inline constexpr std::size_t kNameBytes = 32;

struct STaskParams {
    // Copies at most 31 characters.
    void SetEntryName(const char* name);

    std::int32_t m_ActiveProfileIndex = 0;  // appended to the entry name; -1: the bootup check loads nothing
    char* m_pFileHeader = nullptr;
    char* m_pFileBody = nullptr;
    std::int32_t m_HeaderSize = 0;
    std::int32_t m_BodySize = 0;
    const char16_t* m_ContentName = nullptr;
    const char16_t* m_TypeName = nullptr;
    char m_DateStr[kNameBytes] = {};
    char m_TimeStr[kNameBytes] = {};
    const char16_t* mDeleteScreen = nullptr;
    char mEntryNameCache[kNameBytes] = {};  // the name or pattern of the current request
    char m_EntryName[kNameBytes] = {};
};

class TRCMessages {
public:
    static constexpr std::size_t kMessageChars = 1024;
    static constexpr std::size_t kOptionChars = 64;
    static constexpr int kMaxOptions = 4;

    // The text, or null when no message is present.
    [[nodiscard]] const char16_t* GetTRCMessage() const { return m_Message[0] != 0 ? m_Message : nullptr; }
    // Option i, or null when it is empty or out of range.
    [[nodiscard]] const char16_t* GetMessageOption(int i) const {
        return i >= 0 && i < kMaxOptions && m_MessageOption[i][0] != 0 ? m_MessageOption[i] : nullptr;
    }
    // The options and their count; the text too when `all`. The flags stay.
    void Clear(bool all);

    char16_t m_Message[kMessageChars] = {};
    char16_t m_MessageOption[kMaxOptions][kOptionChars] = {};
    std::int32_t m_nOptions = 0;
    bool m_bMessageForced = false;
    bool m_bWaitingForResponse = false;
    bool m_bClearMessagePending = false;
};

class GameInterface : public MemvoIface::IGameInterface {
public:
    struct TaskCheckCard {
        TaskResult m_Result = Memvo::RESULT_SUCCESS;
        bool m_bCompleted = false;
    };
    struct TaskSaveCheck {
        void SetCompleted(TaskResult result) {
            m_Result = result;
            m_bCompleted = true;
        }
        bool m_bCompleted = true;
        TaskResult m_Result = Memvo::RESULT_SUCCESS;
    };
    struct TaskSave {
        [[nodiscard]] bool IsCompleted() const { return m_bCompleted; }
        [[nodiscard]] TaskResult GetResult() const { return m_Result; }
        bool m_bCompleted = true;
        TaskResult m_Result = Memvo::RESULT_SUCCESS;
    };
    struct TaskLoad {
        [[nodiscard]] bool IsCompleted() const { return m_bCompleted; }
        bool m_bLoadDataCorrupted = false;
        bool m_bCompleted = true;
        TaskResult m_Result = Memvo::RESULT_SUCCESS;
    };
    struct TaskSetAutosave {
        [[nodiscard]] bool IsCompleted() const { return m_bCompleted; }
        [[nodiscard]] bool IsAutosaveEnabled() const { return m_bAutosaveEnabled; }
        void SetCompleted(TaskResult result) {
            m_Result = result;
            m_bCompleted = true;
        }
        void FlagAutosaveEnabled() { m_bAutosaveEnabled = true; }
        void FlagAutosaveDisabled() { m_bAutosaveEnabled = false; }
        void CardRemoved() { m_bAutosaveEnabled = false; }
        TaskResult m_Result = Memvo::RESULT_SUCCESS;
        bool m_bCompleted = true;
        bool m_bAutosaveEnabled = false;
    };
    struct EventCardRemoved {
        void Set() { m_bWasCardRemoved = true; }
        bool m_bMultitapMemoryCard = false;
        bool m_bWasCardRemoved = false;
    };
    struct Card {
        [[nodiscard]] CardStatus GetCardStatus() const { return m_Status; }
        CardStatus m_Status = MemvoIface::STATUS_OK;
    };

    class TaskBootupCheck {
    public:
        virtual ~TaskBootupCheck() = default;
        virtual void Prepare() { m_bCompleted = false; }
        [[nodiscard]] virtual bool WasEntryFound() const { return false; }
        [[nodiscard]] bool IsCompleted() const { return m_bCompleted; }

        bool m_bCompleted = false;
        BootupCheckResults m_Results;
        CardStatus m_CompletedStatus = MemvoIface::STATUS_OK;
    };

    class TaskFindEntries {
    public:
        static constexpr int kMaxEntries = 4;
        static constexpr std::size_t kEntryNameBytes = 13;

        virtual ~TaskFindEntries() = default;
        virtual void Init();
        [[nodiscard]] virtual std::int32_t GetLastModifiedTime(int) const { return 0; }
        [[nodiscard]] virtual const char* EntryInfoName(const EntryInfo& entry) const { return entry.mName; }
        void Prepare() {
            m_Result = Memvo::RESULT_SUCCESS;
            m_bCompleted = false;
            m_Count = 0;
        }
        void SetCompleted(TaskResult result, CardStatus status) {
            m_Result = result;
            m_Status = status;
            m_bCompleted = true;
        }

        bool m_bEntryFoundWasCorrupted = false;
        bool m_bCompleted = true;
        CardStatus m_Status = MemvoIface::STATUS_OK;
        TaskResult m_Result = Memvo::RESULT_SUCCESS;
        std::int32_t m_Count = 0;
        char m_FoundEntryInfo[kMaxEntries][kEntryNameBytes] = {};
        EntryInfo* m_pEntryInfo[kMaxEntries] = {};
        bool m_bEntryFound = false;
    };

    struct TaskMonitor {
        void Prepare() {
            m_bMonitorModeCancelled = false;
            m_bCompleted = false;
        }
        void (*mpCallback)(void*, CardStatus) = nullptr;
        void* mpCallbackData = nullptr;
        bool m_bCompleted = true;
        bool m_bMonitorOn = false;
        bool m_bMonitorUserCancelled = false;
        bool m_bMonitorModeCancelled = false;
    };

    GameInterface() = default;
    ~GameInterface() override = default;
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

    // Library callbacks kept at this level.
    void ShowMessage(const char16_t* text, unsigned long numOptions, const char16_t** options) override;
    void ClearMessage() override { m_TRCMessages.Clear(false); }
    void SaveCheckDone(TaskResult result, CardStatus status) override;
    void ClearEntries() override;
    void FindEntriesDone(CardStatus status) override;
    void Retry(CardStatus status) override;
    void SetAutosaveDone(TaskResult result, CardStatus status, AutosaveState state) override;
    void CardRemoved() override;

    // Once per running tick: pumps the library; while a library task runs the game thread then
    // sleeps 10 ms, leaving the processor to the library's thread.
    virtual void Update();
    virtual void Shutdown() = 0;
    [[nodiscard]] virtual TaskBootupCheck* GetTaskBootupCheck() = 0;
    virtual void TASK_FindEntries();
    [[nodiscard]] virtual TaskFindEntries* GetTaskFindEntries() = 0;
    [[nodiscard]] virtual TaskMonitor* GetTaskMonitor() = 0;
    virtual void CreateMemcardInstance(Memvo::SystemInterface& system, SInitParams& params) = 0;
    virtual void SetSystemInterface(Memvo::SystemInterface& system, SInitParams& params);
    virtual MemvoIface::SaveInfo* Platform_CreateSaveInfos() { return m_pSaveInfoType1; }
    virtual void Platform_InitSaveInfos() = 0;
    virtual void Platform_InitDirectoryInfos(SInitParams& params) = 0;
    virtual void Platform_UpdateSaveInfo() = 0;
    virtual void Platform_ExitToCardManager(BootupCheckResults results) = 0;

    // The monitor of this console does nothing: the record is completed at once with the monitor on.
    void TASK_SetMonitor(bool on, void (*callback)(void*, CardStatus), void* data);
    // Answers the waiting message with option 0 to 3; nothing without one.
    void SelectOption(int index);
    void ShowCheckingMessage(bool show);
    void ShowSaveGameWarningMessage(bool force);
    void HideSaveGameWarningMessage();
    void ShowLoadMessages();
    // Two trace lines naming the result and the status.
    static void DisplayResult(TaskResult result, CardStatus status);

    STaskParams m_TaskParams;
    MemvoIface::SaveInfo* m_pSaveInfoType1 = nullptr;
    TaskCheckCard m_TaskCheckCard;
    TaskSaveCheck m_TaskSaveCheck;
    TaskSave m_TaskSave;
    TaskLoad m_TaskLoad;
    TaskSetAutosave m_TaskSetAutosave;
    EventCardRemoved m_CardRemoved;
    Card m_Card;
    TRCMessages m_TRCMessages;
    MemvoIface::MemcardInterface* m_Memcard = nullptr;
    MemcardTask m_ActiveTask = MemvoIface::TASK_NONE;

private:
    bool mbTimeStarted = false;
    std::int64_t mLastUpdateTime = 0;
};

// Writes a trace line when a trace function is set.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace KRELL::MEMCARD
