/*
 * Connects the game to the save-storage library. A request such as TASK_FindEntries resets its
 * task record and calls the library; Update pumps the library, and the callbacks store the outcome
 * and mark the record completed for the game to poll. Messages go the other way round: ShowMessage
 * stores the text and its answers, and SelectOption passes the choice back and clears them. The
 * library is reached through m_Memcard, and a call to it is skipped while that is null.
 */
#include "save/storage/memcard_game_interface.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/threads/thread.h"
#include "platform/os/os_time.h"
#include "save/memvocard/memvo_task_manager.h"

namespace KRELL::MEMCARD {

DebugPrintFunction g_pfnDebugPrint = nullptr;

namespace {

// The library's message bits the game switches.
constexpr unsigned long kCheckingMessage = 0x1;
constexpr unsigned long kSaveWarningMessage = 0x200;
// A mask of six message bits, 0x4, 0x8 and 0x1000 to 0x8000, switched together by one call.
constexpr unsigned long kLoadMessages = 0xF00C;

std::size_t Length(const char16_t* text) {
    return std::char_traits<char16_t>::length(text);
}

// Copies a text that is shorter than `capacity` characters; a longer one leaves the slot empty.
void CopyIfFits(char16_t* slot, std::size_t capacity, const char16_t* text) {
    // A null text counts as `capacity` characters long and so empties the slot. With a capacity of
    // 1024, 1023 characters still fit beside their terminator.
    const std::size_t n = text != nullptr ? Length(text) : capacity;
    if (n < capacity) {
        std::char_traits<char16_t>::copy(slot, text, n + 1);
    } else {
        slot[0] = 0;
    }
}

}  // namespace

void DebugPrint(const char* format, ...) {
    if (g_pfnDebugPrint == nullptr) {
        return;
    }
    char line[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line goes through "%s", so a percent sign inside it is not taken for a format
    // again. Lines over 255 characters were cut by vsnprintf.
    g_pfnDebugPrint("%s", line);
}

void STaskParams::SetEntryName(const char* name) {
    std::snprintf(m_EntryName, sizeof m_EntryName, "%s", name != nullptr ? name : "");
}

void TRCMessages::Clear(bool all) {
    m_nOptions = 0;
    for (auto& option : m_MessageOption) {
        option[0] = 0;
    }
    if (all) {
        m_Message[0] = 0;
    }
}

void GameInterface::TaskFindEntries::Init() {
    m_bEntryFoundWasCorrupted = false;
    m_bCompleted = false;
    m_Count = 0;
    m_bEntryFound = false;
    for (auto& name : m_FoundEntryInfo) {
        name[0] = 0;
    }
}

// A null text keeps the message already stored. With two options, slots 0 and 1 are filled and 2
// and 3 emptied, so no answer of an earlier message remains. A count of 0 leaves the waiting flag
// as it was.
void GameInterface::ShowMessage(const char16_t* text, unsigned long numOptions, const char16_t** options) {
    if (text != nullptr) {
        CopyIfFits(m_TRCMessages.m_Message, TRCMessages::kMessageChars, text);
    }
    m_TRCMessages.m_nOptions = static_cast<std::int32_t>(numOptions);
    const unsigned long stored = numOptions < TRCMessages::kMaxOptions ? numOptions : TRCMessages::kMaxOptions;
    for (unsigned long i = 0; i < TRCMessages::kMaxOptions; ++i) {
        // An option of 63 characters or more is left empty.
        if (i < stored && options != nullptr) {
            CopyIfFits(m_TRCMessages.m_MessageOption[i], TRCMessages::kOptionChars - 1, options[i]);
        } else {
            m_TRCMessages.m_MessageOption[i][0] = 0;
        }
    }
    if (numOptions != 0) {
        m_TRCMessages.m_bWaitingForResponse = true;
    }
}

void GameInterface::SaveCheckDone(TaskResult result, CardStatus status) {
    DisplayResult(result, status);
    // Stored whatever the result, and before the record is completed, so a poll that sees
    // completion finds this check's status.
    m_Card.m_Status = status;
    m_TaskSaveCheck.SetCompleted(result);
}

void GameInterface::ClearEntries() {
    DebugPrint("ClearEntries\n");
}

void GameInterface::FindEntriesDone(CardStatus status) {
    DisplayResult(Memvo::RESULT_SUCCESS, status);
    m_TRCMessages.Clear(true);
    m_Card.m_Status = status;
    // The callback brings no result of its own, so the record always gets RESULT_SUCCESS and the
    // outcome has to be read from its status.
    GetTaskFindEntries()->SetCompleted(Memvo::RESULT_SUCCESS, status);
}

void GameInterface::Retry(CardStatus status) {
    DebugPrint("Retry %d\n", static_cast<int>(status));
}

void GameInterface::SetAutosaveDone(TaskResult result, CardStatus status, AutosaveState state) {
    DisplayResult(result, status);
    m_TaskSetAutosave.SetCompleted(result);
    // Success updates the autosave flag and leaves the card status alone; any other result stores
    // the status and lets the earlier autosave setting stand.
    if (result == Memvo::RESULT_SUCCESS) {
        m_TaskSetAutosave.m_bAutosaveEnabled = state == MemvoIface::AUTOSAVE_ENABLE;
    } else {
        m_Card.m_Status = status;
    }
}

void GameInterface::CardRemoved() {
    m_TaskSetAutosave.CardRemoved();
    m_CardRemoved.Set();
}

void GameInterface::Update() {
    if (m_Memcard == nullptr) {
        return;
    }
    // The library adds what it is handed to its message timers as the time since the last call: the time
    // since the first update grew past every notice's least showing time at once. The part of a millisecond
    // left over is kept for the next call, so the timers keep the clock's pace.
    const std::int64_t now = OSGetTime();
    if (!mbTimeStarted) {
        mbTimeStarted = true;
        mLastUpdateTime = now;
    }
    // Whole milliseconds only. With updates 16.7 ms apart, one passes 16 and moves the base by 16;
    // the next then sees 17.4 and passes 17. The first call passes 0.
    const std::int64_t elapsed = OSTicksToMilliseconds(now - mLastUpdateTime);
    mLastUpdateTime += OSMillisecondsToTicks(elapsed);
    const auto ms = static_cast<unsigned long>(elapsed);
    m_ActiveTask = m_Memcard->Update(ms);
    if (m_ActiveTask != MemvoIface::TASK_NONE) {
        THREAD_yield(10);
    }
}

void GameInterface::TASK_FindEntries() {
    GetTaskFindEntries()->Prepare();
    std::snprintf(m_TaskParams.mEntryNameCache, sizeof m_TaskParams.mEntryNameCache, "%s*", m_TaskParams.m_EntryName);
    if (m_Memcard != nullptr) {
        m_Memcard->FindEntries(m_TaskParams.mEntryNameCache, nullptr);
    }
}

void GameInterface::SetSystemInterface(Memvo::SystemInterface& system, SInitParams& params) {
    (void)system;
    (void)params;
}

void GameInterface::TASK_SetMonitor(bool, void (*)(void*, CardStatus), void*) {
    TaskMonitor* monitor = GetTaskMonitor();
    // Prepare clears m_bCompleted, so it must run before the flag is set, or the record would stay
    // pending.
    monitor->Prepare();
    monitor->m_bMonitorOn = true;
    monitor->m_bCompleted = true;
}

void GameInterface::SelectOption(int index) {
    if (!m_TRCMessages.m_bWaitingForResponse) {
        return;
    }
    if (m_Memcard != nullptr) {
        // The index is an offset from CHOICE_OPTION1, so 2 gives the third choice; this relies on
        // consecutive enumerators.
        m_Memcard->MessageDone(static_cast<MemvoIface::MessageChoices>(MemvoIface::CHOICE_OPTION1 + index));
    }
    // Clear leaves the flags alone, so this one is reset here; a second answer to the same message
    // then returns at the top.
    m_TRCMessages.m_bWaitingForResponse = false;
    m_TRCMessages.Clear(true);
}

void GameInterface::ShowCheckingMessage(bool show) {
    if (m_Memcard != nullptr) {
        m_Memcard->SetMessage(show ? MemvoIface::MESSAGE_DEFAULT : MemvoIface::MESSAGE_HIDE, kCheckingMessage);
    }
}

void GameInterface::ShowSaveGameWarningMessage(bool force) {
    if (m_Memcard != nullptr) {
        m_Memcard->SetMessage(MemvoIface::MESSAGE_DEFAULT, kSaveWarningMessage);
        if (force) {
            m_Memcard->SetMessage(MemvoIface::MESSAGE_FORCE, kSaveWarningMessage);
        }
    }
}

void GameInterface::HideSaveGameWarningMessage() {
    if (m_Memcard != nullptr) {
        m_Memcard->SetMessage(MemvoIface::MESSAGE_HIDE, kSaveWarningMessage);
    }
}

void GameInterface::ShowLoadMessages() {
    if (m_Memcard != nullptr) {
        m_Memcard->SetMessage(MemvoIface::MESSAGE_DEFAULT, kLoadMessages);
    }
}

void GameInterface::DisplayResult(TaskResult result, CardStatus status) {
    // Both tables are read by position, so their order must follow the enumerators.
    static constexpr const char* kResults[] = {"RESULT_SUCCESS", "RESULT_FAILED",      "RESULT_CANCELLED",
                                               "RESULT_RETRY",   "RESULT_MENU_SCREEN", "RESULT_UNKNOWN"};
    static constexpr const char* kStatuses[] = {"STATUS_UNKNOWN",
                                                "STATUS_OK",
                                                "STATUS_NO_CARD",
                                                "STATUS_CARD_CHANGED",
                                                "STATUS_CARD_REMOVED",
                                                "STATUS_CARD_UNFORMATTED",
                                                "STATUS_CARD_DAMAGED",
                                                "STATUS_WRONG_DEVICE",
                                                "STATUS_CARD_ERROR",
                                                "STATUS_ENTRY_CORRUPTED",
                                                "STATUS_ENTRY_NOT_FOUND",
                                                "STATUS_ENTRY_DELETED",
                                                "STATUS_INSUFFICIENT_SYS_BLOCK",
                                                "STATUS_INSUFFICIENT_SYS_FILE",
                                                "STATUS_INSUFFICIENT_HOME_BLOCK",
                                                "STATUS_INSUFFICIENT_HOME_FILE",
                                                "STATUS_CANNOTMOUNT",
                                                "STATUS_RETRY_BOOT_FLOW",
                                                "STATUS_EXIT_TO_CARD_MANAGER"};
    if (result >= 0 && result < static_cast<int>(std::size(kResults))) {
        DebugPrint("TaskResult: %s;\n", kResults[result]);
    } else {
        DebugPrint("Unknown TaskResult: %d\n", static_cast<int>(result));
    }
    // Statuses start at -1, hence the added 1: status 2 reads entry 3, STATUS_CARD_CHANGED. Values
    // outside -1 to 17 are printed as numbers.
    const int index = static_cast<int>(status) + 1;
    if (index >= 0 && index < static_cast<int>(std::size(kStatuses))) {
        DebugPrint("CardStatus: %s\n", kStatuses[index]);
    } else {
        DebugPrint("Unknown CardStatus: %d\n", static_cast<int>(status));
    }
}

}  // namespace KRELL::MEMCARD
