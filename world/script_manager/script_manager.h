// The script manager at its least: the registered script hybrid of each script id, the game state that
// scripts read (current chapter, available and completed scripts), the links that make scripts available
// once their predecessors are complete, and the calls the game flow makes on level loads and quits.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "framework/modules/module.h"
#include "framework/services/flow_neighbour_services.h"
#include "world/script_manager_services.h"

namespace ChapterId {
inline constexpr std::int32_t NONE = 0;
inline constexpr std::int32_t FRONT_END = 8;
}  // namespace ChapterId

class ScriptManager final : public iModule, public iScriptManagerServices, public iFlowWorldServices {
public:
    static constexpr std::int32_t kScriptIdLimit = 149;
    static constexpr std::uint32_t kLinkCount = 160;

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

    [[nodiscard]] const char* GetpModuleName() const override { return "ScriptManager"; }
    eCallResult Init() override;

    // iScriptManagerServices
    void RegisterScript(Hybrid* script, std::int32_t id) override;
    void UnregisterScript(std::int32_t id) override;
    [[nodiscard]] bool GetMissionAvailable(std::int32_t id) const override;
    [[nodiscard]] bool GetMissionComplete(std::int32_t id) const override;
    [[nodiscard]] std::int32_t GetCurrentChapter() const override { return m_GameState.m_CurrentChapterId; }
    // Unless the chapter is the front end, clears the suspension and updates the available scripts.
    void SetCurrentChapter(std::int32_t chapter) override;
    void AddMissionLink(std::int32_t from, std::int32_t to) override;
    // Makes available every linked script whose predecessors are all complete, until nothing changes.
    void UpdateAvailableMissions() override;
    void UpdateChapter() override {}
    void SetSuspendProgressUpdate(bool suspend) override { m_SuspendProgressUpdate = suspend; }

    // iFlowWorldServices. Neither zone substitutes nor script timers exist yet, so those two calls have
    // nothing to clear; batch unloading belongs to the cut-scene memory manager, which is not built.
    void ClearAllZoneSubstitutes() override {}
    void RemoveAllTimerCallbacks() override {}
    void ResetGameState() override;
    void SetInMinigame(bool inMinigame) override { m_IsInMinigame = inMinigame; }
    void SetFastBatchUnloading(bool /*enable*/) override {}

    void SetMissionAvailable(std::int32_t id, bool available);
    void SetMissionComplete(std::int32_t id, bool complete);
    // The hybrid registered for script id 1, or null.
    [[nodiscard]] Hybrid* GetGlobalScript() const;
    [[nodiscard]] Hybrid* GetScript(std::int32_t id) const;

    std::array<HybridRef, kScriptIdLimit> m_Scripts;
    GameState m_GameState;
    std::array<MissionDiGraphLink, kLinkCount> m_MissionDiGraphLinks{};
    bool m_SuspendProgressUpdate = false;
    bool m_IsInMinigame = false;
};

extern ScriptManager gScriptManager;
