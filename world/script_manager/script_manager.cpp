#include "world/script_manager/script_manager.h"

#include "entities/hybrids/scripts/script_types.h"

ScriptManager gScriptManager;

namespace {

[[nodiscard]] bool ValidId(std::int32_t id) {
    return id > 0 && id < ScriptManager::kScriptIdLimit;
}

const bool s_Installed = [] {
    Service<iScriptManagerServices>::Install(&gScriptManager);
    Service<iFlowWorldServices>::Install(&gScriptManager);
    return true;
}();

}  // namespace

bool ScriptManager::MissionSet::Get(std::int32_t id) const {
    if (id < 0 || id >= static_cast<std::int32_t>(mWords.size() * 32)) {
        return false;
    }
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
    for (HybridRef& script : m_Scripts) {
        script.UnRegister();
    }
    m_GameState = GameState{};
    m_MissionDiGraphLinks.fill(MissionDiGraphLink{});
    m_SuspendProgressUpdate = false;
    m_IsInMinigame = false;
    UpdateChapter();
    return eCALL_SUCCESS;
}

void ScriptManager::RegisterScript(Hybrid* script, std::int32_t id) {
    if (!ValidId(id)) {
        return;  // the base script id 0 has no slot
    }
    HybridRef& slot = m_Scripts[static_cast<std::size_t>(id)];
    slot.UnRegister();
    if (script != nullptr) {
        slot.Register(script);
    }
}

void ScriptManager::UnregisterScript(std::int32_t id) {
    if (ValidId(id)) {
        m_Scripts[static_cast<std::size_t>(id)].UnRegister();
    }
}

Hybrid* ScriptManager::GetScript(std::int32_t id) const {
    return ValidId(id) ? m_Scripts[static_cast<std::size_t>(id)].GetHybrid() : nullptr;
}

Hybrid* ScriptManager::GetGlobalScript() const {
    return GetScript(cHybridScriptGlobal::kScriptId);
}

bool ScriptManager::GetMissionAvailable(std::int32_t id) const {
    return id != 0 && m_GameState.m_Available.Get(id);
}

bool ScriptManager::GetMissionComplete(std::int32_t id) const {
    return id != 0 && m_GameState.m_Complete.Get(id);
}

void ScriptManager::SetCurrentChapter(std::int32_t chapter) {
    m_GameState.m_CurrentChapterId = chapter;
    if (chapter != ChapterId::FRONT_END) {
        m_SuspendProgressUpdate = false;
        UpdateAvailableMissions();
    }
}

void ScriptManager::AddMissionLink(std::int32_t from, std::int32_t to) {
    if (!ValidId(from) || !ValidId(to)) {
        return;  // a link to a script id without a bit could never be satisfied and would be retried for ever
    }
    for (MissionDiGraphLink& link : m_MissionDiGraphLinks) {
        if (link.m_PrevId == 0 && link.m_NextId == 0) {
            link = {from, to};
            return;
        }
    }
}

void ScriptManager::SetMissionAvailable(std::int32_t id, bool available) {
    m_GameState.m_Available.Set(id, available);
    if (available) {
        if (auto* script = static_cast<cHybridScriptBase*>(GetScript(id))) {
            script->MissionAvailable();
        }
    }
}

void ScriptManager::SetMissionComplete(std::int32_t id, bool complete) {
    m_GameState.m_Complete.Set(id, complete);
    UpdateAvailableMissions();
    UpdateChapter();
}

void ScriptManager::UpdateAvailableMissions() {
    bool changed = true;
    while (changed) {
        changed = false;
        for (const MissionDiGraphLink& link : m_MissionDiGraphLinks) {
            if (link.m_PrevId == 0 || !GetMissionComplete(link.m_PrevId) || GetMissionAvailable(link.m_NextId)) {
                continue;
            }
            bool ready = true;
            for (const MissionDiGraphLink& other : m_MissionDiGraphLinks) {
                if (other.m_NextId == link.m_NextId && (other.m_PrevId == 0 || !GetMissionComplete(other.m_PrevId))) {
                    ready = false;
                    break;
                }
            }
            if (ready) {
                SetMissionAvailable(link.m_NextId, true);
                changed = true;
                break;
            }
        }
    }
}

void ScriptManager::ResetGameState() {
    Hybrid* global = GetGlobalScript();
    if (global != nullptr && global->mTypeID == cHybridScriptGlobal::mBaseID) {
        static_cast<cHybridScriptGlobal*>(global)->ResetGameState();
    }
    m_SuspendProgressUpdate = true;
    if (m_GameState.m_CurrentChapterId != ChapterId::FRONT_END) {
        m_SuspendProgressUpdate = false;
        UpdateAvailableMissions();
    }
    m_SuspendProgressUpdate = false;
    UpdateAvailableMissions();
}
