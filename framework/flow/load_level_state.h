// The level load, step by step: unload the old level's streams, rebuild the level services around the
// heap defragmentation, stream the new level in, wait for the intro movie, announce the level and fade
// back in. The step numbers are shared with the controller and game audio (steps 12 to 15 tick the
// game paused): keep them, gaps included.
#pragma once
#include <cstdint>

#include "framework/flow/game_flow_state_controller.h"
#include "framework/fsm/fsm_state.h"

namespace GameState {

enum LoadLevelStep : std::int32_t {
    LOAD_STEP_NONE = 0,
    LOAD_STEP_BEGIN = 1,
    LOAD_STEP_UNLOAD = 4,
    LOAD_STEP_DESTROY = 5,
    LOAD_STEP_WAIT_UNLOAD = 6,
    LOAD_STEP_WAIT_MOVIE = 8,
    LOAD_STEP_REBUILD = 9,
    LOAD_STEP_START_LEVEL = 11,
    LOAD_STEP_ZONES = 12,
    LOAD_STEP_FINISH = 15,
    LOAD_STEP_RUN = 18,
    LOAD_STEP_DESIGN_STREAM = 19,
};

class LoadLevelState final : public FSMState {
public:
    static constexpr std::int32_t kStateTimeOut = 140;

    explicit LoadLevelState(GameFlowStateController* owner);
    ~LoadLevelState() override;

    std::int32_t Process() override;
    void Enter() override;
    void Exit() override;
    [[nodiscard]] NEXT_STATE_STATUS NextStateRequired() const override { return NEXT_STATE_SOMETIMES; }
    [[nodiscard]] std::int32_t GetFSMStateId() const override { return GAMESTATE_LOAD_LEVEL; }
    [[nodiscard]] const char* GetDescriptor() const override { return "LoadLevelState"; }

    // CloseStream, then LevelStarting.
    static void FinishLevelLoad();
    [[nodiscard]] std::int32_t GetLoadStep() const { return m_pOwner->GetLoadLevelState().m_LoadLevelState; }
    [[nodiscard]] std::int32_t GetStateTimeOut() const { return m_StateTimeOut; }

    // Installed on the zone manager, the stream and the movie player controller.
    static void LevelStreamCallback();
    static void UnLoadLevelCallback();
    static void StreamUnloadPreStartCallback(std::int32_t buffer);
    static void StreamUnloadStartCallback(std::int32_t buffer);
    static void StreamUnloadCallback(std::int32_t buffer);
    static void StreamLoadedNotificationCallback(std::int32_t buffer);
    static void StreamFailedNotificationCallback(std::int32_t buffer);
    static void EnteredNewZoneCallback();
    static void EnteredNewVolatileZoneCallback();
    static bool AudioBankLoadProcessCallback();
    static bool IsSafeToFreeCallback();
    static void FMVAttemptedCallback(std::int32_t status, const char* name);

    static inline LoadLevelState* m_pThis = nullptr;

private:
    void SetStep(std::int32_t step);
    // Runs one step; true when the next step runs in the same call.
    bool RunStep();

    GameFlowStateController* m_pOwner;
    bool m_NoCutSceneOnNextChapterLoad = false;
    bool m_LevelForcedToUnload = false;
    std::int32_t m_StateTimeOut = kStateTimeOut;  // set, never counted down: the movie wait has no limit
};

}  // namespace GameState
