/*
 * Resets the one script manager, runs its per-tick services and keeps the table from script id to
 * registered hybrid. During static initialisation the global object installs itself behind two
 * service interfaces. Init empties the script slots, mission bits, links and service records, so
 * registrations and links have to come after it. SimUpdate stores the tick's time, then runs the
 * services in a fixed order, choosing the primary mission after the timers. The mission code finds
 * scripts through Script, which gives null alike for a bad id, an empty slot and a hybrid of
 * another type.
 */
#include "world/script_manager/script_manager.h"

#include "entities/hybrids/scripts/script_base.h"
#include "framework/commandline/command_line.h"

ScriptManager gScriptManager;

namespace {

[[nodiscard]] bool ScriptManagerValidId(std::int32_t id) {
    return id > 0 && id < ScriptManager::kScriptIdLimit;
}

// Must stay below gScriptManager: objects in one source file are initialised in order of
// definition, so the manager exists before its address is installed.
const bool s_ScriptManagerInstalled = [] {
    Service<iScriptManagerServices>::Install(&gScriptManager);
    Service<iFlowWorldServices>::Install(&gScriptManager);
    return true;
}();

}  // namespace

bool ScriptManager::MissionSet::Get(std::int32_t id) const {
    if (id < 0 || id >= static_cast<std::int32_t>(mWords.size() * 32)) {
        return false;
    }
    // Id 37 reads word 1, bit 5. The five words hold ids 0 to 159; other ids read as false and are
    // ignored by Set.
    return (mWords[static_cast<std::size_t>(id / 32)] >> (id % 32) & 1u) != 0;
}

void ScriptManager::MissionSet::Set(std::int32_t id, bool on) {
    if (id < 0 || id >= static_cast<std::int32_t>(mWords.size() * 32)) {
        return;
    }
    std::uint32_t& word = mWords[static_cast<std::size_t>(id / 32)];
    const std::uint32_t bit = 1u << (id % 32);
    word = on ? (word | bit) : (word & ~bit);
}

eCallResult ScriptManager::Init() {
    m_LastTick = cTime(0);
    for (HybridRef& script : m_Scripts) {
        script.UnRegister();
    }
    m_PrimaryScript = 0;
    m_PrimaryScriptSafetyLastFrame = false;
    m_PrimaryScriptSafetyThisFrame = false;
    // A link of two zeros is what AddMissionLink takes as free.
    m_MissionDiGraphLinks.fill(MissionDiGraphLink{});
    m_ChapterFinalMissions.fill(0);
    m_GameState.m_Available = MissionSet{};
    m_GameState.m_Complete = MissionSet{};
    ClearServiceRecords();
    InitialiseCLI();
    if (KRELL::Framework::CommandLine::FindOption("AllSpells")) {
        m_AllSpellsUnlocked = true;
    }
    m_GameState.m_CurrentChapterId = ChapterId::NONE;
    m_SuspendProgressUpdate = false;
    UpdateChapter();
    UpdateSpellsUnlocked();
    m_OverrideIsWandOutAllowed = false;
    m_IsInMinigame = false;
    m_DisplayMissionStatus = false;
    // Clears the low 16 bits only; the upper 16 keep their values through Init.
    m_SpellAvailabilityOverridden &= ~0xFFFFu;
    m_TasksStartedPromptHandle = -1;
    m_OverviewMapPromptHandle = -1;
    return eCALL_SUCCESS;
}

// Resets the fields that mark a record as free and releases its references; other fields, such as
// a timer's data, may keep old values until the record is reused.
void ScriptManager::ClearServiceRecords() {
    for (ScriptRecords::TextInfo& text : m_TextInfos) {
        text.m_Track.UnRegister();
        text.m_pText = nullptr;
        text.m_Expiry = cTime(0);
    }
    for (ScriptRecords::TimerInfo& timer : m_TimerInfos) {
        timer.m_fpCallback = nullptr;
        timer.m_Hybrid.UnRegister();
    }
    ClearSoundRecords();
    for (ScriptRecords::NonCombatSpellCast& cast : m_NonCombatSpellCasts) {
        cast.m_Target.UnRegister();
        cast.m_Frames = 0;
    }
    for (ScriptRecords::EntityMovementInfo& movement : m_EntityMovementInfos) {
        movement.m_Entity.UnRegister();
        movement.m_Type = ScriptRecords::eEMT_NONE;
    }
    m_TriggerInfos.fill(ScriptRecords::TriggerInfo{});
    m_ZoneModifierInfos.fill(ScriptRecords::ZoneModifierInfo{});
    for (ScriptRecords::FadeInfo& fade : m_FadeInfos) {
        fade.m_Entity.UnRegister();
    }
    mGameProperty.fill(ScriptRecords::sGameProperty{});
}

eCallResult ScriptManager::SimUpdate(const cTime& time) {
    // Stored before the services run, so a MoveEntity call made during this tick starts from this
    // tick's time.
    m_LastTick = time;
    DisplayMissionStatus(time);
    UpdateDebugText(time);
    UpdateCallbackTimers(time);
    UpdateAudioEmitters(time);
    UpdateFakedNonCombatSpellCasts(time);
    UpdateEntityMovement(time);
    UpdateTriggerCache(time);
    UpdateFades(time);
    UpdatePrimaryMission();
    UpdateActiveMissionCountText();
    return eCALL_SUCCESS;
}

void ScriptManager::RegisterScript(Hybrid* script, std::int32_t id) {
    if (!ScriptManagerValidId(id)) {
        return;  // the base script id 0 has no slot
    }
    HybridRef& slot = m_Scripts[static_cast<std::size_t>(id)];
    // The newest registration wins, and a null script just leaves the slot empty.
    slot.UnRegister();
    if (script != nullptr) {
        slot.Register(script);
    }
}

void ScriptManager::UnregisterScript(std::int32_t id) {
    if (ScriptManagerValidId(id)) {
        m_Scripts[static_cast<std::size_t>(id)].UnRegister();
    }
}

Hybrid* ScriptManager::GetScript(std::int32_t id) const {
    return ScriptManagerValidId(id) ? m_Scripts[static_cast<std::size_t>(id)].GetHybrid() : nullptr;
}

cHybridScriptBase* ScriptManager::Script(std::int32_t id) const {
    // Only script hybrids register themselves, but the service takes any hybrid.
    return dynamic_cast<cHybridScriptBase*>(GetScript(id));
}

Hybrid* ScriptManager::GetGlobalScript() const {
    return GetScript(ScriptId::GLOBAL);
}

void ScriptManager::MoveEntity(Hybrid* entity, EntityMovementType type, const cVector& movement, float seconds) {
    if (entity == nullptr) {
        return;
    }
    // Takes the first free record; with all of them busy the request is dropped. At a last tick of
    // 10 s, a movement of 2.5 s ends at 12.5 s.
    for (ScriptRecords::EntityMovementInfo& record : m_EntityMovementInfos) {
        if (record.m_Type != ScriptRecords::eEMT_NONE) {
            continue;
        }
        record.m_Entity.Register(entity);
        record.m_StartPosition = entity->mPosition;
        record.m_Movement = movement;
        record.m_StartTime = m_LastTick;
        cTime duration;
        duration.SetTimeSeconds(seconds);
        record.m_EndTime = m_LastTick + duration;
        record.m_Type = type;
        return;
    }
}
