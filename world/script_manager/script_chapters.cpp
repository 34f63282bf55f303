// Chapters, the game-state reset of a quit game and the spell bits of earlier games' scripts.
#include "entities/hybrids/scripts/script_types.h"
#include "world/script_manager/script_manager.h"

// Selecting the front end only stores the id and leaves the suspend flag as it was.
void ScriptManager::SetCurrentChapter(std::int32_t chapter) {
    m_GameState.m_CurrentChapterId = chapter;
    if (chapter != ChapterId::FRONT_END) {
        m_SuspendProgressUpdate = false;
        UpdateAvailableMissions();
    }
}

void ScriptManager::SetChapterCompletionMission(std::int32_t mission, std::int32_t chapter) {
    // Keeps the array index below in range; the mission number itself is not checked.
    if (chapter < 0 || chapter >= ChapterId::eChapterId_LIMIT) {
        return;
    }
    m_ChapterFinalMissions[static_cast<std::size_t>(chapter)] = mission;
    UpdateChapter();
}

void ScriptManager::ResetGameState() {
    // The cast gives null for a missing global script or one of another type, and the step is
    // skipped.
    if (auto* global = dynamic_cast<cHybridScriptGlobal*>(GetGlobalScript())) {
        global->ResetGameState();
    }
    // Raised here but lowered again before each mission update below, so the function ends with
    // progress updates allowed.
    m_SuspendProgressUpdate = true;
    if (m_GameState.m_CurrentChapterId != ChapterId::FRONT_END) {
        m_SuspendProgressUpdate = false;
        UpdateAvailableMissions();
    }
    m_SuspendProgressUpdate = false;
    UpdateAvailableMissions();
}

void ScriptManager::OverrideSpellAvailability(std::int32_t spell, bool overridden) {
    // The flags share one 32-bit word, and a shift by 32 or more would be undefined.
    if (spell < 0 || spell >= 32) {
        return;
    }
    // Spell 3 gives bit 8: overriding it turns a mask of 1 into 9, and lifting it gives 1 again.
    const std::uint32_t bit = 1u << spell;
    m_SpellAvailabilityOverridden =
        overridden ? (m_SpellAvailabilityOverridden | bit) : (m_SpellAvailabilityOverridden & ~bit);
}

bool ScriptManager::IsSpellAvailabilityOverridden(std::int32_t spell) const {
    // The range test comes first, so a bad number never reaches the shift.
    return spell >= 0 && spell < 32 && (m_SpellAvailabilityOverridden >> spell & 1u) != 0;
}
