/*
 * Switches autosave over for the player, and keeps a clock reading for a trigger task. The switch
 * is a state machine driven by repeated Update calls: it looks at the boot check, inverts the
 * current setting, polls until the storage game has applied it, then records the result in a save
 * flag. The storage game is fetched afresh on each Update.
 */
#include "world/presentation/autosave_mode_tasks.h"

#include "entities/hybrids/scripts/script_base.h"
#include "framework/clocks/clocks.h"
#include "world/presentation/popup_trc.h"
#include "world/presentation/storage_game.h"

namespace Presentation {

namespace {

// Three ticks make a millisecond, so 3000 ticks give 1000.
std::int32_t NowMilliseconds() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3;
}

}  // namespace

bool Task_UserSelectAutosaveMode::Init() {
    if (NStorage::MemvoGame* game = StorageGame()) {
        game->m_TRCMessages.Clear(true);
    }
    m_State = eState_PollDeactivatePauseMenuScreen;
    return true;
}

bool Task_UserSelectAutosaveMode::Update() {
    NStorage::MemvoGame* game = StorageGame();
    switch (m_State) {
        case eState_PollDeactivatePauseMenuScreen:
            // With no storage game, or a boot check not yet completed, nothing is switched, but
            // the final state still writes the flag.
            m_State = game != nullptr && game->GetTaskBootupCheck()->IsCompleted() ? eState_Prepare : eState_Complete;
            return false;
        case eState_Prepare:
            gPopupTRC.Start();
            m_bSetAutoSaveFailed = false;
            m_AutosaveEnable = !game->m_TaskSetAutosave.IsAutosaveEnabled();
            game->SetAutosave(m_AutosaveEnable);
            m_State = m_AutosaveEnable ? eState_PollSetAutosaveModeOff : eState_PollSetAutosaveModeOn;
            return false;
        case eState_PollSetAutosaveModeOn:
        case eState_PollSetAutosaveModeOff:
            gPopupTRC.Update();
            if (game->m_TaskSetAutosave.IsCompleted()) {
                game->m_TRCMessages.Clear(true);
                m_State = eState_Complete;
            }
            return false;
        case eState_Complete:
            gPopupTRC.Stop();
            // The flag takes the setting the storage game holds at the end, not m_AutosaveEnable.
            cHybridScriptBase::SetSaveFlag(GAME_OPTIONS_AUTOSAVE_ENABLED,
                                           game != nullptr && game->m_TaskSetAutosave.IsAutosaveEnabled(), 0);
            return true;
    }
    return false;
}

bool Task_PeriodicAutosaveTrigger::Init() {
    m_Elapsed = 0;
    m_LastTime = NowMilliseconds();
    return true;
}

bool Task_PeriodicAutosaveTrigger::Update() {
    m_LastTime = NowMilliseconds();
    return false;
}

}  // namespace Presentation
