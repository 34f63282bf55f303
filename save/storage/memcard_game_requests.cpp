/*
 * Queues the game's storage requests at the memory-card library and records how they end. Init
 * copies the names and sizes, fills the platform data and then creates the library. A TASK_ method
 * opens its record with m_bCompleted false, builds the entry name and hands the request to the
 * task manager. The library answers through callbacks such as SaveDone, LoadDone or Failed, which
 * write the result and then set m_bCompleted for whoever polls the record. The requests share one
 * entry-name buffer and one save description, both owned by the interface.
 */
#include "save/storage/memcard_game_requests.h"

#include <cstdio>

#include "foundation/containers/default_allocator.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/storage/memcard_thread.h"

namespace KRELL::MEMCARD {

QV::Allocator::IAllocator* gRMCAllocator = nullptr;

namespace {

// A second reference on the process-wide mutex, held while any game interface exists.
Mutex* pCreateInstanceMutex = nullptr;
int gInterfaces = 0;

// Cuts text that is too long and always terminates it: a 100-character name keeps its first 95
// characters, with the zero at index 95. Null gives an empty string.
void CopyName(char16_t (&out)[GameInterfaceOldAPI::kNameChars], const char16_t* text) {
    std::size_t n = 0;
    for (; text != nullptr && text[n] != 0 && n + 1 < GameInterfaceOldAPI::kNameChars; ++n) {
        out[n] = text[n];
    }
    out[n] = 0;
}

}  // namespace

// Points the base class's entry pointers at this object's own storage. FoundEntry copies an entry
// only where the pointer is set, so this has to run before a search. The corrupted status is a
// placeholder until a real entry overwrites it.
void GameInterfaceOldAPI::TaskFindEntriesOldAPI::Init() {
    TaskFindEntries::Init();
    for (int i = 0; i < kMaxEntries; ++i) {
        mEntries[i] = EntryInfo{nullptr, MemvoIface::STATUS_ENTRY_CORRUPTED, 0, 0};
        m_pEntryInfo[i] = &mEntries[i];
    }
}

GameInterfaceOldAPI::GameInterfaceOldAPI() {
    m_TaskBootupCheck.m_bCompleted = false;
    m_TaskBootupCheck.m_CompletedStatus = MemvoIface::STATUS_OK;
    m_Thread = Thread::Create();
    m_Thread->SetStackSize(Thread::kDefaultStackSize);
    m_Mutex = Mutex::Create();
    // The first interface takes the extra mutex reference, and the destructor of the last one
    // gives it back.
    if (gInterfaces++ == 0) {
        pCreateInstanceMutex = Mutex::Create();
    }
}

GameInterfaceOldAPI::~GameInterfaceOldAPI() {
    // The library was handed m_Thread and m_Mutex in SetSystemInterface, so it has to be gone
    // before either is released.
    Shutdown();
    delete m_pSaveInfoType1;
    m_pSaveInfoType1 = nullptr;
    m_Thread->Release();
    m_Mutex->Release();
    if (--gInterfaces == 0) {
        pCreateInstanceMutex->Release();
        pCreateInstanceMutex = nullptr;
    }
}

MemvoIface::TaskManager* GameInterfaceOldAPI::Tasks() const {
    // Null once Shutdown has run; the callers test for it and then queue nothing.
    return m_Memcard != nullptr ? m_Memcard->Impl()->GetTaskManager() : nullptr;
}

// Joins the base name and the profile index, so "SAVE" with index 2 gives "SAVE2". It overwrites
// the shared buffer, including a search pattern that TASK_BootupCheck has put there.
void GameInterfaceOldAPI::EntryNameOfProfile() {
    std::snprintf(m_TaskParams.mEntryNameCache, sizeof m_TaskParams.mEntryNameCache, "%s%d", m_TaskParams.m_EntryName,
                  static_cast<int>(m_TaskParams.m_ActiveProfileIndex));
}

void GameInterfaceOldAPI::Init(SInitParams& params) {
    CopyName(mContentName, params.pContentName);
    CopyName(m_TypeName, params.pTypeName);
    m_SaveGameHeaderSize = params.SaveGameHeaderSize;
    m_SaveGameSize = params.SaveGameSize;
    g_pfnDebugPrint = params.m_pfnDebugPrint;
    // Has to come before CreateMemcardInstance, which may read the directory data prepared here.
    Platform_InitDirectoryInfos(params);
    m_TRCMessages.Clear(true);
    GetTaskFindEntries()->Init();
    Memvo::SystemInterface system{};
    SetSystemInterface(system, params);
    CreateMemcardInstance(system, params);
}

void GameInterfaceOldAPI::SetSystemInterface(Memvo::SystemInterface& system, SInitParams& params) {
    system.mGetStrCallback = params.m_pfnPlatformLocaleGetStrCallback;
    // Uses the library heap if one has been set, otherwise the default allocator singleton.
    system.mAllocator = gRMCAllocator != nullptr ? gRMCAllocator : TOLV::Common::DefaultIAllocator::GetSingletonPtr();
    system.mThread = m_Thread;
    system.mMutex = m_Mutex;
}

MemvoIface::SaveInfo* GameInterfaceOldAPI::Platform_CreateSaveInfos() {
    // One description, made on the first request and kept for the life of the interface.
    if (m_pSaveInfoType1 == nullptr) {
        // Later requests reset this same object instead of allocating another, so the pointer held
        // in m_SaveRequirements stays valid.
        m_pSaveInfoType1 = new MemvoIface::SaveInfo();
    }
    *m_pSaveInfoType1 = MemvoIface::SaveInfo();
    return m_pSaveInfoType1;
}

// Can be called more than once: after the first call m_Memcard is null and the rest is skipped.
// The destructor relies on this when the game has already shut the library down.
void GameInterfaceOldAPI::Shutdown() {
    if (m_Memcard == nullptr) {
        return;
    }
    delete m_Memcard->Impl();  // the core's reference and the task manager go with it
    // Clearing the process-wide pointer lets a later interface create a new library instead of
    // picking up the deleted one.
    if (MemvoIface::gInstance == m_Memcard) {
        MemvoIface::gInstance = nullptr;
    }
    delete m_Memcard;
    m_Memcard = nullptr;
}

void GameInterfaceOldAPI::PrepareSaveInfo() {
    MemvoIface::SaveInfo* info = Platform_CreateSaveInfos();
    info->mTypeName = m_TypeName;
    info->mContentName = mContentName;
    info->mHeaderSize = static_cast<std::uint32_t>(m_SaveGameHeaderSize);
    info->mBodySize = static_cast<std::uint32_t>(m_SaveGameSize);
    info->mREVInfo.mDeleteScreen = m_TaskParams.mDeleteScreen;
    // Runs after the common fields are set, so the platform layer can replace them, the delete
    // screen among them.
    Platform_InitSaveInfos();
    m_SaveRequirements = {1, m_pSaveInfoType1};
}

void GameInterfaceOldAPI::TASK_BootupCheck() {
    GetTaskBootupCheck()->Prepare();
    PrepareSaveInfo();
    mSaveReqList[0] = &m_SaveRequirements;
    // With a base name of "SAVE" the pattern is "SAVE*", which stays in force when no profile is
    // active.
    std::snprintf(m_TaskParams.mEntryNameCache, sizeof m_TaskParams.mEntryNameCache, "%s*", m_TaskParams.m_EntryName);
    // The parameters hold the address of the name buffer, not a copy of its text, so whatever is
    // written there later changes the pattern too. They are members, as is the request list, and
    // so outlive this call.
    mBootupParams = {m_TaskParams.mEntryNameCache, 1, mSaveReqList, MemvoIface::REV_FLASHMEMORY_PORT,
                     m_TaskParams.mDeleteScreen};
    MemvoIface::TaskManager* tasks = Tasks();
    if (tasks == nullptr) {
        return;
    }
    // An index of -1 means no active profile: the check gets no entry to load and no load title.
    if (m_TaskParams.m_ActiveProfileIndex == -1) {
        tasks->BootupCheck(&mBootupParams, nullptr, nullptr);
        return;
    }
    // Deliberate: the pattern and the auto-load name share one buffer, so the check looks for the
    // profile's own entry.
    EntryNameOfProfile();
    tasks->BootupCheck(&mBootupParams, m_TaskParams.mEntryNameCache, u"");
}

void GameInterfaceOldAPI::TASK_Save() {
    // Without a bootup check first there is no save description yet, and a save of no sizes would
    // write an empty file and report success.
    if (m_pSaveInfoType1 == nullptr) {
        PrepareSaveInfo();
    }
    Platform_UpdateSaveInfo();
    // The record is opened before the request is queued, so a callback that comes at once is not
    // overwritten. RESULT_SUCCESS is only a starting value and means nothing until m_bCompleted is
    // true.
    m_TaskSave.m_bCompleted = false;
    m_TaskSave.m_Result = Memvo::RESULT_SUCCESS;
    EntryNameOfProfile();
    if (MemvoIface::TaskManager* tasks = Tasks()) {
        tasks->Save(m_TaskParams.mEntryNameCache, m_TaskParams.m_pFileHeader, m_TaskParams.m_pFileBody,
                    m_pSaveInfoType1);
    }
}

void GameInterfaceOldAPI::TASK_Load(bool useHeaderBuffer, bool useBodyBuffer) {
    // A fresh record also drops the corrupted flag left by an earlier load.
    m_TaskLoad = TaskLoad{};
    m_TaskLoad.m_bCompleted = false;
    EntryNameOfProfile();
    if (MemvoIface::TaskManager* tasks = Tasks()) {
        // A buffer the caller does not want is passed as null.
        tasks->Load(m_TaskParams.mEntryNameCache, useHeaderBuffer ? m_TaskParams.m_pFileHeader : nullptr,
                    useBodyBuffer ? m_TaskParams.m_pFileBody : nullptr, m_TaskParams.m_ContentName, nullptr, nullptr);
    }
}

void GameInterfaceOldAPI::SetAutosave(bool on) {
    m_TaskSetAutosave.m_bCompleted = false;
    m_TaskSetAutosave.m_Result = Memvo::RESULT_SUCCESS;
    if (m_pSaveInfoType1 == nullptr) {
        PrepareSaveInfo();
    }
    EntryNameOfProfile();
    // PrepareSaveInfo fills the requirement but not this list, which would still be empty if no
    // bootup check had run.
    mSaveReqList[0] = &m_SaveRequirements;
    if (MemvoIface::TaskManager* tasks = Tasks()) {
        tasks->SetAutosave(on ? MemvoIface::AUTOSAVE_ENABLE : MemvoIface::AUTOSAVE_DISABLE, mSaveReqList,
                           m_TaskParams.mEntryNameCache);
    }
}

void GameInterfaceOldAPI::SaveDone(const char* entryName) {
    DebugPrint("SaveDone %s\n", entryName != nullptr ? entryName : "");
    m_TaskSave.m_Result = Memvo::RESULT_SUCCESS;
    m_TaskSave.m_bCompleted = true;
}

MemvoIface::TaskStatus GameInterfaceOldAPI::LoadReady(const char* entryName, unsigned long headerSize,
                                                      unsigned long bodySize, char*& header, char*& body) {
    // The record is started again here because a load begun by the bootup check does not pass
    // through TASK_Load. From now on it is pending until LoadDone, Failed or the end of the check
    // closes it.
    m_TaskLoad = TaskLoad{};
    m_TaskLoad.m_bCompleted = false;
    header = m_TaskParams.m_pFileHeader;
    body = m_TaskParams.m_pFileBody;
    // Both sizes must equal those of the game's buffers. With buffers of 64 and 1000 bytes, an
    // entry of 64 and 900 is cancelled, so the buffers are used only for data of exactly their
    // size.
    if (headerSize != static_cast<unsigned long>(m_TaskParams.m_HeaderSize) ||
        bodySize != static_cast<unsigned long>(m_TaskParams.m_BodySize)) {
        DebugPrint("LoadReady %s: entry header/body size does not match - canceling\n",
                   entryName != nullptr ? entryName : "");
        return MemvoIface::TASK_CANCEL;
    }
    return MemvoIface::TASK_CONTINUE;
}

void GameInterfaceOldAPI::LoadDone(const char* entryName) {
    DebugPrint("LoadDone %s\n", entryName != nullptr ? entryName : "");
    m_TaskLoad.m_Result = Memvo::RESULT_SUCCESS;
    m_TaskLoad.m_bCompleted = true;
}

// Only logs; no task record is changed by a deletion.
void GameInterfaceOldAPI::DeleteDone(const char* entryName) {
    DebugPrint("DeleteDone %s\n", entryName != nullptr ? entryName : "");
}

void GameInterfaceOldAPI::FoundEntry(const EntryInfo* entry) {
    if (entry == nullptr || entry->mStatus == MemvoIface::STATUS_ENTRY_NOT_FOUND) {
        return;
    }
    TaskFindEntries* find = GetTaskFindEntries();
    // Once kMaxEntries entries are stored, further ones are dropped from the list but still reach
    // the flag below.
    if (find->m_Count >= 0 && find->m_Count < TaskFindEntries::kMaxEntries) {
        const int slot = find->m_Count;
        // The name is copied into the slot's own text, cut to kEntryNameBytes, before the entry is
        // stored and its name pointer redirected to that copy.
        std::snprintf(find->m_FoundEntryInfo[slot], TaskFindEntries::kEntryNameBytes, "%s",
                      find->EntryInfoName(*entry) != nullptr ? find->EntryInfoName(*entry) : "");
        if (find->m_pEntryInfo[slot] != nullptr) {
            *find->m_pEntryInfo[slot] = *entry;
            find->m_pEntryInfo[slot]->mName = find->m_FoundEntryInfo[slot];  // the library's name is not kept
        }
        ++find->m_Count;
    }
    // Rewritten for each entry that gets this far, so after a search it describes the last one
    // reported.
    find->m_bEntryFoundWasCorrupted = entry->mStatus == MemvoIface::STATUS_ENTRY_CORRUPTED;
}

// One failure callback serves several kinds of request, so the open records show what was waiting.
// Records already completed keep their earlier result. The bootup check's record is not touched
// here.
void GameInterfaceOldAPI::Failed(TaskResult result, CardStatus status) {
    DisplayResult(result, status);
    m_Card.m_Status = status;
    if (!m_TaskSave.m_bCompleted) {
        m_TaskSave.m_Result = result;
        m_TaskSave.m_bCompleted = true;
    }
    if (!m_TaskSaveCheck.m_bCompleted) {
        m_TaskSaveCheck.SetCompleted(result);
    }
    if (!m_TaskLoad.m_bCompleted) {
        m_TaskLoad.m_Result = result;
        m_TaskLoad.m_bLoadDataCorrupted = status == MemvoIface::STATUS_ENTRY_CORRUPTED;
        m_TaskLoad.m_bCompleted = true;
    }
    if (!m_TaskSetAutosave.m_bCompleted) {
        m_TaskSetAutosave.SetCompleted(result);
    }
    TaskFindEntries* find = GetTaskFindEntries();
    if (!find->m_bCompleted) {
        find->SetCompleted(result, status);
    }
}

void GameInterfaceOldAPI::CardChecked(const MemvoIface::CardInfo* info) {
    m_TaskCheckCard.m_Result = Memvo::RESULT_SUCCESS;
    m_TaskCheckCard.m_bCompleted = true;
    // Without card information the check still completes, and the last known status stays.
    if (info != nullptr) {
        m_Card.m_Status = info->mStatus;
    }
}

void GameInterfaceOldAPI::CardChanged(CardStatus status) {
    m_Card.m_Status = status;
    m_CardRemoved.m_bWasCardRemoved = true;
    // The status and the removed flag are set first, so the callback already sees the new state.
    if (m_TaskMonitor.mpCallback != nullptr) {
        m_TaskMonitor.mpCallback(m_TaskMonitor.mpCallbackData, status);
    }
}

void GameInterfaceOldAPI::SetMonitorDone(CardStatus status, MemvoIface::MonitorState state) {
    m_Card.m_Status = status;
    if (state == MemvoIface::MONITOR_ON) {
        m_TaskMonitor.m_bMonitorOn = true;
    } else if (state == MemvoIface::MONITOR_ON_USER_CANCELLED) {
        // A monitor the user cancelled counts as off, despite the name of the state; the extra
        // flag tells it apart from an ordinary switch-off.
        m_TaskMonitor.m_bMonitorOn = false;
        m_TaskMonitor.m_bMonitorUserCancelled = true;
    } else {
        m_TaskMonitor.m_bMonitorOn = false;
    }
    m_TaskMonitor.m_bCompleted = true;
}

}  // namespace KRELL::MEMCARD
