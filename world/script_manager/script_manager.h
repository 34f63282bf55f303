// The script manager: the registered script hybrid of each script id, the mission state scripts read and
// change (available, complete, null), the links that make missions available once their predecessors are
// complete, the primary mission and the chapter, and the per-tick services it runs for scripts: timers, a
// trigger cache, sounds, fades, zone substitutes and hashed game properties.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrids/scripts/script_ids.h"
#include "entities/hybrids/scripts/script_manager_services.h"
#include "framework/chapters/chapter_data.h"
#include "framework/modules/module.h"
#include "framework/services/flow_neighbour_services.h"
#include "world/script_manager/script_records.h"

class cHybridScriptBase;

namespace MissionId {
inline constexpr std::int32_t eMissionId_LIMIT = 807;
}

class ScriptManager final : public iModule, public iScriptManagerServices, public iFlowWorldServices {
public:
    static constexpr std::int32_t kScriptIdLimit = ScriptId::eScriptId_LIMIT;
    static constexpr std::uint32_t kLinkCount = 160;
    static constexpr std::uint32_t kTextCount = 32;
    static constexpr std::uint32_t kTimerCount = 64;
    static constexpr std::uint32_t kAudioEmitterCount = 32;
    static constexpr std::uint32_t kNonCombatSpellCastCount = 8;
    static constexpr std::uint32_t kEntityMovementCount = 32;
    static constexpr std::uint32_t kTriggerCount = 32;
    static constexpr std::uint32_t kZoneModifierCount = 5;
    static constexpr std::uint32_t kFadeCount = 8;
    static constexpr std::uint32_t kGamePropertyCount = 10;
    // A trigger pair not asked about for longer than this starts over.
    static constexpr std::int32_t kTriggerExpiryMilliseconds = 100;

    using TextType = ScriptRecords::TextType;
    using EntityMovementType = ScriptRecords::EntityMovementType;
    using TimerCallback = ScriptRecords::TimerCallback;
    using VisitedList = std::array<bool, kScriptIdLimit>;

    // Five words, bit (id mod 32) of word id / 32.
    struct MissionSet {
        std::array<std::uint32_t, 5> mWords{};
        [[nodiscard]] bool Get(std::int32_t id) const;
        void Set(std::int32_t id, bool on);
    };
    struct GameState {
        std::int32_t m_CurrentChapterId = ChapterId::NONE;
        MissionSet m_Available;
        MissionSet m_Complete;
    };
    struct MissionDiGraphLink {
        std::int32_t m_PrevId = 0;
        std::int32_t m_NextId = 0;
    };

    // Module.
    [[nodiscard]] const char* GetpModuleName() const override { return "ScriptManager"; }
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult SimUpdate(const cTime& time) override;

    // Scripts.
    void RegisterScript(Hybrid* script, std::int32_t id) override;
    void UnregisterScript(std::int32_t id) override;
    // The hybrid registered for script id 1, or null.
    [[nodiscard]] Hybrid* GetGlobalScript() const;
    [[nodiscard]] Hybrid* GetScript(std::int32_t id) const;

    // Missions. Ids outside the script ids are ignored (false, nothing).
    [[nodiscard]] bool GetMissionAvailable(std::int32_t id) const override;
    [[nodiscard]] bool GetMissionComplete(std::int32_t id) const override;
    [[nodiscard]] bool GetMissionNull(std::int32_t id) const { return m_NullMissions.Get(id); }
    void SetMissionAvailable(std::int32_t id, bool available);
    void SetMissionComplete(std::int32_t id, bool complete);
    void SetMissionNull(std::int32_t id, bool isNull);
    // Dropped when all links are used, or when an id lies outside the script ids (a successor of 0 could
    // never become available, and the walk would retry it for ever).
    void AddMissionLink(std::int32_t prev, std::int32_t next) override;
    // Makes available every linked mission whose predecessors are all complete, until nothing changes.
    void UpdateAvailableMissions() override;
    [[nodiscard]] bool StartMission(std::int32_t id);
    bool EndMission(std::int32_t id);
    bool AbortMission(std::int32_t id);
    [[nodiscard]] bool IsOnMission(std::int32_t id) const;
    [[nodiscard]] bool IsOnMissionOrMissionComplete(std::int32_t id) const;
    bool SetPrimaryMission(std::int32_t id);
    void UpdatePrimaryMission();
    void CompleteMissionsBefore(std::int32_t id);
    [[nodiscard]] std::int32_t CountIncompleteMissionsBefore(std::int32_t id, VisitedList& visited) const;
    [[nodiscard]] std::int32_t CountCompleteMissionsAfter(std::int32_t id, VisitedList& visited) const;
    [[nodiscard]] std::int32_t CountNumberOfCompletableMissionsAfter(std::int32_t id, VisitedList& visited) const;
    [[nodiscard]] std::int32_t GetNumberOfCompletedMissionsAfter(std::int32_t id) const;
    [[nodiscard]] std::int32_t GetNumberOfCompletableMissionsAfter(std::int32_t id) const;

    // Chapters.
    [[nodiscard]] std::int32_t GetCurrentChapter() const override { return m_GameState.m_CurrentChapterId; }
    // Unless the chapter is the front end, clears the suspension and updates the available missions.
    void SetCurrentChapter(std::int32_t chapter) override;
    void SetChapterCompletionMission(std::int32_t mission, std::int32_t chapter);
    void UpdateChapter() override {}
    void ResetGameState() override;
    void SetSuspendProgressUpdate(bool suspend) override { m_SuspendProgressUpdate = suspend; }

    // Spells and the other leftovers of earlier games' scripts.
    void OverrideSpellAvailability(std::int32_t spell, bool overridden);
    [[nodiscard]] bool IsSpellAvailabilityOverridden(std::int32_t spell) const;
    void UpdateSpellsUnlocked() {}
    [[nodiscard]] bool IsSpellUnlocked(std::int32_t /*spell*/) const { return false; }
    [[nodiscard]] bool IsWandOutAllowed() const { return true; }
    [[nodiscard]] bool ShouldDisplayOverviewMapFootsteps() const { return false; }
    [[nodiscard]] bool IsOverviewMapAvailable() const { return false; }
    void StartMinigame() {}
    void EndMinigame() {}
    void QuitMiniGame() {}
    void RegisterMinigameQuitCallback(cHybridScriptBase* /*script*/) {}
    void UnregisterMinigameQuitCallback(cHybridScriptBase* /*script*/) {}
    void ShowActiveMissionCount(std::int32_t /*type*/, cHybridScriptBase* /*script*/) {}
    void UpdateActiveMissionCountText() {}
    void DisplayMissionStatus(const cTime& /*now*/) {}
    void UpdateDebugText(const cTime& /*now*/) {}
    void RenderChapterText() {}
    void InitialiseCLI() {}
    [[nodiscard]] std::uint32_t GetGameStateSize() const { return 0; }
    [[nodiscard]] std::uint32_t GetScriptGameStateSize() const { return 0; }

    // Timers: the index, or -1 when all are busy. A timer fires on the first update later than its
    // expiry, and only while its hybrid exists.
    std::int32_t StartTimer(float seconds, std::int32_t data, TimerCallback callback, Hybrid* script);
    void StopTimer(std::int32_t index);
    void RemoveTimerCallbacks(const Hybrid* hybrid);
    void RemoveAllTimerCallbacks() override;
    void UpdateCallbackTimers(const cTime& now);

    // Trigger cache: the first question about a pair answers false.
    [[nodiscard]] bool HasEnteredTrigger(const HybridRef& trigger, const HybridRef& entity);
    [[nodiscard]] bool HasExitedTrigger(const HybridRef& trigger, const HybridRef& entity);
    void CacheTriggerInfo(std::uint32_t triggerHash, std::uint32_t entityHash, bool contained);
    void UpdateTriggerCache(const cTime& now);

    // Sounds: a sound effect's record index, or -1 when none was started.
    std::int32_t PlaySoundEffect(const char* category, const char* event, Hybrid* follow, const cVector& offset);
    std::int32_t PlaySoundEffect(std::uint32_t category, std::uint32_t event, Hybrid* follow, const cVector& offset);
    void StopSoundEffect(std::int32_t index);
    [[nodiscard]] bool IsSoundEffectPlaying(std::int32_t index) const;
    // A negative volume and a pitch of -999 or less leave that value as it is.
    void SetSoundEffectVolumeAndPitch(std::int32_t index, float volume, std::int32_t pitch);
    bool PlayStreamingSound(const char* category, const char* event, Hybrid* follow, const cVector& offset);
    void StopStreamingSound(const char* category, const char* event);
    void UpdateAudioEmitters(const cTime& now);

    // Fades: true when a fade starts; a fade of the other direction reverses from its current level.
    bool Fade(HybridRef& entity, float seconds, bool fadeOut);
    void UpdateFades(const cTime& now);

    // Zone substitutes.
    bool SetZoneSubstitute(const char* zone, const char* substitute);
    void ClearAllZoneSubstitutes() override;

    // Game properties by name hash.
    void SetGameProperty(std::uint32_t hash, std::uint32_t value, bool unused);
    [[nodiscard]] std::uint32_t GetGameProperty(std::uint32_t hash) const;
    // Folded FNV-1; 0 for no name.
    [[nodiscard]] static std::uint32_t MakePropertyHash(const char* name);

    // Texts, movements and faked reactions are kept but never acted on.
    void ShowText(const char* /*text*/, float /*seconds*/, std::uint32_t /*colour*/, TextType /*type*/,
                  const cVector& /*offset*/, const HybridRef& /*track*/) {}
    void FakeNonCombatSpellCast(Hybrid* /*target*/, std::int32_t /*reaction*/) {}
    void UpdateFakedNonCombatSpellCasts(const cTime& /*now*/) {}
    void MoveEntity(Hybrid* entity, EntityMovementType type, const cVector& movement, float seconds);
    void UpdateEntityMovement(const cTime& /*now*/) {}

    // The game flow's calls.
    void SetInMinigame(bool inMinigame) override { m_IsInMinigame = inMinigame; }
    // Batch unloading belongs to the cut-scene memory manager.
    void SetFastBatchUnloading(bool /*enable*/) override {}

    // Set by Init when the command line holds "AllSpells"; nothing reads it.
    static inline bool m_AllSpellsUnlocked = false;

    cTime m_LastTick{0};
    std::array<HybridRef, kScriptIdLimit> m_Scripts;
    std::int32_t m_PrimaryScript = 0;
    bool m_PrimaryScriptSafetyLastFrame = false;
    bool m_PrimaryScriptSafetyThisFrame = false;
    GameState m_GameState;
    std::array<MissionDiGraphLink, kLinkCount> m_MissionDiGraphLinks{};
    MissionSet m_NullMissions;
    std::array<std::int32_t, ChapterId::eChapterId_LIMIT> m_ChapterFinalMissions{};
    std::int32_t m_ChapterMissionsRemaining = 0;
    bool m_SuspendProgressUpdate = false;
    bool m_DisplayMissionStatus = false;
    cTime m_ScrollStartTime{0};
    std::array<ScriptRecords::TextInfo, kTextCount> m_TextInfos;
    std::array<ScriptRecords::TimerInfo, kTimerCount> m_TimerInfos;
    std::array<ScriptRecords::AudioEmitterInfo, kAudioEmitterCount> m_AudioEmitterInfos;
    ScriptRecords::AudioStreamingEmitterInfo m_StreamingEmitterInfo;
    std::array<ScriptRecords::NonCombatSpellCast, kNonCombatSpellCastCount> m_NonCombatSpellCasts;
    std::array<ScriptRecords::EntityMovementInfo, kEntityMovementCount> m_EntityMovementInfos;
    std::array<ScriptRecords::TriggerInfo, kTriggerCount> m_TriggerInfos;
    std::array<ScriptRecords::ZoneModifierInfo, kZoneModifierCount> m_ZoneModifierInfos;
    std::array<ScriptRecords::FadeInfo, kFadeCount> m_FadeInfos;
    std::array<ScriptRecords::sGameProperty, kGamePropertyCount> mGameProperty;
    std::uint32_t m_SpellUnlocked = 0;
    std::uint32_t m_SpellAvailabilityOverridden = 0;
    std::int32_t m_NumSpellsAvailable = 0;
    bool m_OverrideIsWandOutAllowed = false;
    bool m_IsInMinigame = false;
    cHybridScriptBase* m_pMinigameQuitCallback = nullptr;
    std::int32_t m_NumberOfMissionsStarted = 0;
    std::int32_t m_TasksStartedPromptHandle = -1;
    std::int32_t m_OverviewMapPromptHandle = -1;

private:
    // The registered script of an id, or null.
    [[nodiscard]] cHybridScriptBase* Script(std::int32_t id) const;
    // Empties every record of the per-tick services (handing back sound emitters).
    void ClearServiceRecords();
    void ClearSoundRecords();
    // Whether the pair's entry existed, with its two flags; false for pairs that cannot be asked about.
    bool EvaluateTrigger(const HybridRef& trigger, const HybridRef& entity, bool& was, bool& is);
    void CompleteMissionsBefore(std::int32_t id, std::int32_t depth);
};

extern ScriptManager gScriptManager;
