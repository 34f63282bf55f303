// Script hybrids: level logic registered with the script manager under a script id, with a one-time
// post-initialisation, a per-tick update, mission hooks (which do nothing in this game) and the static
// helpers that act on referenced hybrids.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"

// Saved flags of earlier games; this game stores none, so every one reads false.
using EGlobalSaveFlags = std::int32_t;

class ScriptUtils {
public:
    // Reference k (from 0) by the entity name base + (k + 1), then suffix when given.
    static void RegisterHybridrefList(HybridRef* refs, std::int32_t count, const char* base, const char* suffix);
    [[nodiscard]] static std::int32_t GetNumberOfTrueGlobalSaveFlagsInGroup(EGlobalSaveFlags first, std::int32_t count);
    [[nodiscard]] static std::int32_t GetGameCompletionPercentage() { return 0; }
};

class cHybridScriptBase : public Hybrid, public ScriptUtils {
public:
    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;
    void TurnedOff() override {}

    [[nodiscard]] virtual std::int32_t GetScriptId() const { return 0; }
    virtual void PostInit() {}
    virtual void Shutdown() {}
    virtual void Update(const cTime& /*time*/) {}
    virtual void SetMissionSpeechHandle(std::uint32_t /*handle*/) {}
    virtual bool StartMission() { return false; }
    virtual void EndMission(bool /*success*/) {}
    virtual void AbortMission() { m_MissionActive = false; }
    virtual void RestartMission() {}
    virtual void MissionAvailable() {}
    virtual void BecomePrimaryMission() {}
    virtual void CeaseBeingPrimaryMission() {}
    [[nodiscard]] virtual bool MustBePrimaryMission() { return false; }
    virtual void QuitMinigame() {}

    // Shutdown() and the callback removal, once.
    void CommonShutdown();
    [[nodiscard]] bool IsMissionActive() const { return m_MissionActive; }
    // Not 0 and marked complete by the script manager.
    [[nodiscard]] static bool IsScriptCompleted(std::int32_t id);

    static void SetOn(HybridRef& ref, bool on);
    static void SetDontSleep(HybridRef& ref, bool dontSleep);
    static void SetStatic(HybridRef& ref, bool isStatic);
    static void SetGroperState(HybridRef& ref, std::int32_t value);
    static void SetPyraEffectOn(HybridRef& ref, bool on);
    // 1 when a physics body was moved, else 0. The seventh argument is not used.
    static std::int32_t Teleport(const HybridRef& ref, const cMatrix& target, float dx, float dy, float dz,
                                 bool localOffset, bool unused, bool withCut);
    // (r x 128) | (g x 128) << 8 | (b x 128) << 16 | 0x80000000, each product truncated.
    [[nodiscard]] static std::uint32_t FadeColour(float r, float g, float b);
    static void ScreenFadeOut(float time, float r, float g, float b);
    static void ScreenFadeIn(float time, float r, float g, float b);
    // The identity for an unbound reference.
    [[nodiscard]] static const cMatrix& GetPosition(const HybridRef& ref);
    [[nodiscard]] static HybridRef GetActivePlayer() { return {}; }  // this game has no player hybrid
    [[nodiscard]] static std::int32_t GetCurrentChapter();
    [[nodiscard]] static bool GetSaveFlag(EGlobalSaveFlags /*flag*/, std::int32_t /*unused*/ = 0) { return false; }
    static void SetSaveFlag(EGlobalSaveFlags /*flag*/, bool /*value*/, std::int32_t /*unused*/ = 0) {}
    [[nodiscard]] static bool Enlist(HybridRef& /*ref*/) { return false; }
    [[nodiscard]] static bool Delist(HybridRef& /*ref*/) { return true; }
    [[nodiscard]] static std::int32_t GetNpcCommandStatus(const HybridRef& /*ref*/, std::int32_t /*command*/) {
        return 0;
    }
    [[nodiscard]] static bool TriggerContains(const HybridRef& /*trigger*/, const HybridRef& /*thing*/) {
        return false;
    }
    [[nodiscard]] static bool TriggerContains(const HybridRef& /*trigger*/) { return false; }
    [[nodiscard]] static bool TriggerContains(const HybridRef& /*trigger*/, const cVector& /*position*/) {
        return false;
    }
    [[nodiscard]] static bool HasExitedTrigger(const HybridRef& /*trigger*/, const HybridRef& /*thing*/) {
        return false;
    }

    // Helpers of earlier games that have nothing to act on here.
    static void TeleportParty(const cMatrix& /*target*/) {}
    static void SetQuondaHeight(HybridRef& /*ref*/, float /*height*/) {}
    static void SetLineIdOverride(HybridRef& /*ref*/, std::int32_t /*line*/, const char* /*name*/) {}
    static void UnsetLineIdOverride(HybridRef& /*ref*/, std::int32_t /*line*/) {}
    static void SetUseMissionSpamSpeech(HybridRef& /*ref*/, bool /*use*/) {}
    static void SetUseMissionSpamSpeechInAllAIStates(HybridRef& /*ref*/, bool /*use*/) {}
    static void SetCanNagWithoutLineOfSight(HybridRef& /*ref*/, bool /*can*/) {}
    static void SetMissionSpamFrequency(HybridRef& /*ref*/, float /*min*/, float /*max*/) {}
    static void SetTargetableForSpells(HybridRef& /*ref*/, bool /*targetable*/) {}
    static void SetPortraitUnwakeable(HybridRef& /*ref*/, bool /*unwakeable*/) {}
    static void SetPortraitAnims(HybridRef& /*ref*/, const char* /*anims*/) {}
    static void SetGivesMissionId(HybridRef& /*ref*/, std::int32_t /*mission*/) {}
    static void SetGivesMission(HybridRef& /*ref*/, bool /*gives*/) {}
    static void SetCompletesMissionId(HybridRef& /*ref*/, std::int32_t /*mission*/) {}
    static void SetInteractable(HybridRef& /*ref*/, bool /*interactable*/) {}
    static void SetHidden(HybridRef& /*ref*/, bool /*hidden*/) {}
    static void ResetIntoState(HybridRef& /*ref*/, std::int32_t /*state*/) {}
    static void ResetAsBroken(HybridRef& /*ref*/) {}
    static void ResetAsFixed(HybridRef& /*ref*/) {}
    static void SetClimbable(HybridRef& /*ref*/, bool /*climbable*/) {}
    static void SetScriptingHybridRefFlag(HybridRef& /*ref*/, HybridRef::PropertyFlags /*flag*/, bool /*value*/) {}

    bool m_FirstUpdate = false;
    bool m_Shutdown = false;
    bool m_MissionActive = false;
    EGlobalSaveFlags m_MissionStartedFlag = 0;
};
