// The game's storage requests (bootup check with its auto-load, save, load, autosave switch) queued at
// the library's task manager, and the callbacks that finish them.
#pragma once
#include <cstdint>

#include "save/memvocard/memvo_types.h"
#include "save/storage/memcard_game_interface.h"

namespace KRELL::MEMCARD {

class Thread;
class Mutex;

struct SInitParams {
    GameInterface* pGameInterface = nullptr;
    const char16_t* pGameTitle = nullptr;
    const char16_t* pIPLComment1 = nullptr;
    const char16_t* pIPLComment2 = nullptr;
    const char16_t* pTypeName = nullptr;
    const char16_t* pContentName = nullptr;
    std::int32_t SaveGameHeaderSize = 0;
    std::int32_t SaveGameSize = 0;
    DebugPrintFunction m_pfnDebugPrint = nullptr;
    Memvo::GetStringCallback m_pfnPlatformLocaleGetStrCallback = nullptr;
};

// The library's heap; the module's own heap is gStorageSystemAllocator.
extern QV::Allocator::IAllocator* gRMCAllocator;

class GameInterfaceOldAPI : public GameInterface {
public:
    static constexpr std::size_t kNameChars = 96;

    class TaskBootupCheckOldAPI final : public TaskBootupCheck {
    public:
        void Prepare() override {
            m_Results = {};
            m_bCompleted = false;
        }
        [[nodiscard]] bool WasEntryFound() const override { return m_Results.mEntryFound; }
    };
    class TaskFindEntriesOldAPI final : public TaskFindEntries {
    public:
        void Init() override;

    private:
        EntryInfo mEntries[kMaxEntries];
    };

    GameInterfaceOldAPI();
    ~GameInterfaceOldAPI() override;

    virtual void Init(SInitParams& params);
    virtual void SetMonitorDone(CardStatus status, MemvoIface::MonitorState state);
    virtual void TASK_BootupCheck();
    virtual void SetAutosave(bool on);
    virtual void TASK_Load(bool useHeaderBuffer, bool useBodyBuffer);
    virtual void TASK_Save();

    void SaveDone(const char* entryName) override;
    MemvoIface::TaskStatus LoadReady(const char* entryName, unsigned long headerSize, unsigned long bodySize,
                                     char*& header, char*& body) override;
    MemvoIface::DataStatus CheckLoadedData(const char*) override { return MemvoIface::DATA_OK; }
    void LoadDone(const char* entryName) override;
    void DeleteDone(const char* entryName) override;
    void FoundEntry(const EntryInfo* entry) override;
    // Completes every pending record with the failure; a load that failed on a corrupt entry is marked
    // corrupted.
    void Failed(TaskResult result, CardStatus status) override;
    void CardChecked(const MemvoIface::CardInfo* info) override;
    void CardChanged(CardStatus status) override;
    using GameInterface::CardChanged;

    // Releases the library.
    void Shutdown() override;
    [[nodiscard]] TaskBootupCheck* GetTaskBootupCheck() override { return &m_TaskBootupCheck; }
    [[nodiscard]] TaskFindEntries* GetTaskFindEntries() override { return &m_TaskFindEnteries; }
    [[nodiscard]] TaskMonitor* GetTaskMonitor() override { return &m_TaskMonitor; }
    void SetSystemInterface(Memvo::SystemInterface& system, SInitParams& params) override;
    MemvoIface::SaveInfo* Platform_CreateSaveInfos() override;

    TaskMonitor m_TaskMonitor;
    Thread* m_Thread = nullptr;
    Mutex* m_Mutex = nullptr;
    char16_t mContentName[kNameChars] = {};
    char16_t m_TypeName[kNameChars] = {};
    MemvoIface::SaveReq m_SaveRequirements;
    std::int32_t m_SaveGameHeaderSize = 0;
    std::int32_t m_SaveGameSize = 0;
    TaskBootupCheckOldAPI m_TaskBootupCheck;
    TaskFindEntriesOldAPI m_TaskFindEnteries;

private:
    [[nodiscard]] MemvoIface::TaskManager* Tasks() const;
    void EntryNameOfProfile();
    // The one save description with the entry's texts and sizes, and the requirement that names it.
    void PrepareSaveInfo();

    MemvoIface::BootupCheckParams mBootupParams;
    MemvoIface::SaveReq* mSaveReqList[1] = {};
};

}  // namespace KRELL::MEMCARD
