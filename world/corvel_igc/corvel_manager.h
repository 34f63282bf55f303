// Binds the cut-scene sequence runtime to the game: it provides the runtime's core, maths, creation,
// audio and scripted-event interfaces, keeps the parsed sequence binaries, starts a sequence by the hash
// of its name (waiting up to 5 s for a found sound to stream), chains and stops sequences, advances the
// runtime once per process event and borrows zone streaming from the cut-scene memory manager. Nothing in
// the game creates it; callers treat a missing manager as no cut-scene.
#pragma once
#include <array>
#include <cstdint>

#include "animation/corvel/corvel_runtime.h"
#include "foundation/core/singleton.h"
#include "foundation/maths/vector.h"
#include "framework/messages/event_handler.h"
#include "framework/random/game_timer.h"
#include "world/corvel_igc/corvel_entities.h"
#include "world/corvel_igc/corvel_resource_handler.h"
#include "world/corvel_igc/corvel_runtime_services.h"
#include "world/cutscene_services.h"

class Hybrid;
namespace audio {
class SFXHandler;
}

class NQCorvelManager final : public BasicSingleton<NQCorvelManager>,
                              private NQCorvelCore,
                              private NQCorvelMath,
                              public QV::Corvel::CorvelManager,
                              private ZTS::CEventHandler,
                              public iCutsceneServices {
public:
    enum CutsceneState : std::int32_t {
        IDLE = 0,
        REQUEST_START_SCENE = 1,
        FMV_LOADING = 2,
        FMV_PLAYING = 3,
        CORVEL_DATA_LOADING = 4,
        CORVEL_AUDIO_LOADING = 5,
        CORVEL_PLAYING = 6,
    };
    static constexpr std::size_t kQueueLength = 4;
    static constexpr std::size_t kQueueNameLength = 64;
    static constexpr std::size_t kMaxSequenceBinaries = 20;
    static constexpr std::size_t kMaxCallbacks = 4;
    static constexpr std::uint32_t kAudioWaitMs = 5000;
    static constexpr std::uint32_t ZMC_CORVEL = 0x8;
    static constexpr std::uint32_t ZMC_CORVEL_PRELOAD = 0x40;

    struct QueuedCutsceneInfo {
        void Reset() { *this = QueuedCutsceneInfo{}; }
        char m_CutsceneName[kQueueNameLength] = {};
        std::uint32_t m_CutsceneNameHash = 0;  // ELF hash; 0: empty entry
        bool m_IsNarritiveCutscene = false;
        bool m_LoadAllCutsceneZones = true;
        bool m_FmvIsSkippable = false;
    };
    struct CutsceneOffsetInfo {
        std::uint32_t m_CutsceneNameHash;
        const char* m_pCutsceneName;
        float m_OffsetX;
        float m_OffsetY;
        float m_OffsetZ;
    };
    struct CutsceneInfo {
        std::uint32_t m_CutsceneNameHash;
        const char* m_pCutsceneName;
        const char* m_pRequiredZone1;
        const char* m_pRequiredZone2;
        const char* m_pRequiredZone3;
        const char* m_pRequiredZone4;
    };
    using CutsceneCallback = void (*)(Hybrid* hybrid, const char* name);
    struct CutsceneCallbackDescription {
        HybridRef m_Script;
        const char* m_Name = nullptr;
        CutsceneCallback m_pCallback = nullptr;
        bool m_Call = false;
    };

    NQCorvelManager();
    ~NQCorvelManager() override;

    void HandleEvents(ZTS::CMsg& msg) override;
    void Process();
    using QV::Corvel::CorvelManager::Process;

    // Requests by the sound-name hash of the sequence name.
    bool RequestCutsceneByName(const char* name, bool ignoremissingcutscene, bool vorblecutscene);
    bool RequestCutsceneByHash(std::uint32_t hash, bool ignoremissingcutscene, bool vorblecutscene) override;
    [[nodiscard]] bool IsIGCRunning() const override;
    [[nodiscard]] QV::Corvel::Sequence* GetRunningSequenceByHash(std::uint32_t hash);
    void StopRunningSequenceByHash(std::uint32_t hash) override;
    void StopAllCutscenes();
    void SetCurrentSequenceEndBehaviour(bool waitAtEnd, const char* chainName);
    static void ChainCutscene(unsigned long hash);

    // Runtime hooks.
    bool StartIGC() override { return true; }
    void StopIGC() override;
    bool Interrupt(long, bool) override { return false; }
    void EnableActors() override {}
    void DisableActors() override {}
    void ReportSequenceStartUp(QV::Corvel::Sequence*) override {}

    // Sequence binaries.
    void AddSequenceBinary(QV::Corvel::SequenceBin* bin);
    void RemoveSequenceBinary(const void* bin);
    bool SequenceBinaryInit(void* data, std::uint32_t size) override;
    bool SequenceBinaryDeInit(void* data, std::uint32_t size) override;

    // Queue and zones.
    void AddCutsceneToQueue(const char* pName, bool isNarrativeCutscene, bool loadAllZones, bool fmvIsSkippable);
    void RemoveCutsceneFromQueue();
    [[nodiscard]] bool IsCutsceneQueued() const { return m_QueuedCutscenes[1].m_CutsceneNameHash != 0; }
    [[nodiscard]] const CutsceneInfo* GetCameraCutsceneLoadInfo(std::uint32_t hash) const;
    [[nodiscard]] const CutsceneInfo* GetNarrativeCutsceneLoadInfo(std::uint32_t hash) const;
    void UpdateLoadZones();
    void UnloadNarrativeCutsceneZones(std::uint32_t hash);
    void LoadCutsceneZones(const char* pCutsceneName, const char* pRequiredZone1, const char* pRequiredZone2,
                           const char* pRequiredZone3, const char* pRequiredZone4);
    void ClearLoadZones();
    static void PreloadCutsceneZone(const char* loadZoneName, const char* unloadZoneName);
    static void CancelPreload();
    static void VolatileZoneChanged() { CancelPreload(); }
    void ReturnControlToZoneManager();

    // Offsets and load tables, each ended by an entry named kEndOfCutscenes; the game ships them empty.
    // Installing a table fills in its hashes.
    static constexpr const char* kEndOfCutscenes = "END_OF_CUTSCENES";
    void SetCurrentCutsceneOffset(std::uint32_t hash);
    void InitCutsceneOffsets(CutsceneOffsetInfo* table);
    void InitCameraCutsceneInfo(CutsceneInfo* table);
    void InitNarrativeCutsceneInfo(CutsceneInfo* table);

    // Camera callbacks and hybrids.
    static void EnableScriptCallback(Hybrid* hybrid, const char* cutsceneName, CutsceneCallback pCallback);
    static void DisableScriptCallback(Hybrid* hybrid, const char* cutsceneName, CutsceneCallback pCallback);
    void CorvelCameraActivated(bool firstCamera);
    void TurnOffSpecificHybrid(const HybridRef& ref);
    void TurnOnSpecificHybrid(const HybridRef& ref);
    void TurnOffAllAICharacters() {}
    void RestoreTurnedOffHybrids();

    // The audio main module's sound-effect handler; null without an audio main module.
    [[nodiscard]] static audio::SFXHandler* GetSfxHandler();

    [[nodiscard]] NQCorvelCreationInterface& GetCorvelCreationInterface() { return m_CreationInterface; }
    [[nodiscard]] NQCorvelCore& Core() { return *this; }
    [[nodiscard]] NQCorvelMath& Math() { return *this; }
    [[nodiscard]] static bool ZoneControlHeld(std::uint32_t bit);

    CutsceneState m_CutsceneState = IDLE;
    NQCorvelCreationInterface m_CreationInterface{*this};
    NQCorvelAudioManager m_AudioManager;
    NQCorvelScriptedEvents m_ScriptedEvents;
    QV::Corvel::CorvelScreenFx m_ScreenFx;
    CorvelResourceHandler m_ResourceHandler{*this};
    QV::Corvel::Sequence* m_pSequencePlaying = nullptr;
    bool m_SequenceInitialising = false;
    QV::Corvel::SequenceBin* m_pCurrSeqBinary = nullptr;
    std::array<QueuedCutsceneInfo, kQueueLength> m_QueuedCutscenes{};
    std::array<QV::Corvel::SequenceBin*, kMaxSequenceBinaries> m_pSeqBinaries{};
    std::array<NQCorvelCamera, QV::Corvel::CorvelCreationInterface::kMaxCameras> m_CorvelCameraEntities{};
    std::array<NQCorvelActor, QV::Corvel::CorvelCreationInterface::kMaxActors> m_CorvelActorEntities{};
    std::array<NQCorvelVFX, QV::Corvel::CorvelCreationInterface::kMaxVfx> m_CorvelVfxEntities{};
    const CutsceneOffsetInfo* m_pCutsceneOffsetArray = nullptr;
    std::int32_t m_NumOffsetEntries = 0;
    cVector m_CurrentCutsceneOffset = VectorZero;
    std::int32_t m_NumCameraCutscenes = 0;
    const CutsceneInfo* m_pCameraCutscenes = nullptr;
    std::int32_t m_NumNarrativeCutscenes = 0;
    const CutsceneInfo* m_pNarrativeCutscenes = nullptr;
    std::uint32_t m_MainAudioCategory = 0xFFFFFFFFu;
    bool m_AudioFound = false;
    bool m_AudioLoaded = false;
    GameTimer m_AudioTimer;
    bool m_IgnoreMissingCutscene = false;
    bool m_PreloadingCutscene = false;
    bool m_CutscenePreloadStarted = false;
    bool m_CutscenePreloadFinished = false;
    bool m_FMVRequested = false;
    bool m_FMVStarted = false;
    const char* m_pCutsceneName = nullptr;
    const char* m_pRequiredZone1 = nullptr;
    const char* m_pRequiredZone2 = nullptr;
    const char* m_pRequiredZone3 = nullptr;
    const char* m_pRequiredZone4 = nullptr;
    std::array<const char*, 4> m_pLoadZones{};
    bool m_PlayerAIControlled = false;
    bool m_VorbleCutscene = false;
    bool m_DoLazyLoading = true;
    bool m_WaitForUnload = false;
    std::uint32_t m_DeactivatedHybridCount = 0;

    static std::array<CutsceneCallbackDescription, kMaxCallbacks> ms_Callbacks;
    static inline std::uint32_t ms_UsedCallbacks = 0;
    static inline bool ms_AlwaysAllowSkipping = false;

private:
    // Looks for a loaded binary of that name hash; sets the current binary, offset and sound category.
    bool InitCutscene(std::uint32_t hash);
    // Starts the cut-scene sound and arms the 5 s wait when it was found; whether it already streams.
    void StartCutsceneSound();
    bool StartCurrentSequence();
    void StartCutscene(const QueuedCutsceneInfo& info);
    [[nodiscard]] bool IsAudioLoadedOrNotFound();
    void ReInitVariables();
    void ClearCutsceneRecord();
};
