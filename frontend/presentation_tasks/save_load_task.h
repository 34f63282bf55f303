// Every write of the profile runs as one save flow: autosave switched off and on around the write, the
// write itself, and a question to the player when it fails. At most one flow runs at a time; the
// card-status popup shows what the save memory has to say meanwhile.
#pragma once
#include <cstdint>

#include "foundation/containers/callback.h"
#include "frontend/engine/ui/ui_component.h"
#include "frontend/engine/ui/ui_component_bitmap.h"
#include "world/presentation/task.h"

namespace NStorage {
class MemvoGame;
}

namespace Presentation {

class PlatformSaveLoad {
public:
    enum Mode : std::int32_t { MODE_AUTO_SAVE = 0, MODE_NEW_PROFILE = 1, MODE_MANUAL_LOAD = 2, MODE_MANUAL_SAVE = 3 };
    enum EState : std::int32_t {
        eState_Start = 0,
        eState_PlatformStart = 1,
        eState_InActive = 2,
        eState_WaitingForResponse = 3,
        eState_FindEntries = 4,
        eState_PollFindEntries = 5,
        eState_Save = 6,
        eState_SaveTurnOnAutoSave = 7,
        eState_Load = 8,
        eState_LoadFailed = 9,
        eState_PollSave = 10,
        eState_PollLoad = 11,
        eState_CardChanged = 12,
        eState_SetupProfileMenu = 13,
        eState_ContinueWithoutSave = 14,
        eState_CreateNewProfile = 15,
        eState_TurnOffAutoSave = 16,
        eState_PollTurnOffAutoSave = 17,
        eState_TurnOnAutoSave = 18,
        eState_PollTurnOnAutoSave = 19,
        eState_ContinueWithoutAutoSave = 20,
        eState_ContinueWithoutLoading = 21,
        eState_SaveCorrupt = 22,
        eState_NoCard = 23,
        eState_Cancelled = 24,
        eState_DoesUserWantToSave = 25,
    };

    // One step of the save state machine over the game's memory-card layer.
    void PlatformUpdate(NStorage::MemvoGame* game);

    EState m_State = eState_Start;
    bool m_Paused = false;  // this flow has paused the game
    char16_t m_EntryName[4][64] = {};

    static inline Mode sMode = MODE_AUTO_SAVE;
    static inline Callback0 sCallBack;

protected:
    void PauseGameOnce();
};

// The answer to "continue without autosave": 1 (Yes) turns autosave off and ends the flow; any other
// writes again.
void HandleResponseContinueWithoutAutoSave(void* flow, long answer);

// How the last flow request ended, for its completion callback to read: Dropped while another flow
// ran, Failed when its task could not be made.
enum class SaveFlowResult : std::int32_t { Completed, Dropped, Failed };

class Task_SaveLoad final : public ITask, public PlatformSaveLoad {
public:
    static constexpr std::size_t kNextScreenBytes = 260;

    // Starts a flow, or, while one runs, drops the request and calls its callback at once with the
    // result Dropped: a caller waiting for the callback never waits for ever. When the flow's task
    // cannot be made, the flow ends at once the same way with the result Failed.
    static void Activate(Mode mode, Callback0 callback);
    // The same, with the front-end package to push when the flow completes (none for null).
    static void Activate(Mode mode, const char* nextScreen);
    [[nodiscard]] static SaveFlowResult LastResult() { return sLastResult; }

    // The task the "Storage.Autosave" command adds to the presentation tasks.
    bool Init() override;
    bool Update() override;
    void DeInit() override;
    void Render() override;
    bool HandleInput(unsigned long) override { return true; }
    // The autosave-active icon is drawn while an automatic save is being written with autosave on.
    [[nodiscard]] bool ShowsAutosaveIcon() const;

    [[nodiscard]] const FE::UIComponentGroup& Icon() const { return m_RootGroup; }

    static inline bool sCurrentlyRunning = false;

private:
    static inline SaveFlowResult sLastResult = SaveFlowResult::Completed;

    FE::UIComponentGroup m_Icon;
    FE::UIComponentBitmap m_IconBase;
    FE::UIComponentGroup m_RootGroup;
};

extern char gTask_SaveLoadNextScreen[Task_SaveLoad::kNextScreenBytes];
void Task_SaveLoadNextScreenCallBack(void*);

// The image of the profile written into the game layer's body buffer.
void WriteProfileImage(NStorage::MemvoGame* game);

}  // namespace Presentation
