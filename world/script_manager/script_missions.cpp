// Missions: their state bits, the links that make them available, the primary mission and the walks
// over the mission graph.
#include "entities/hybrids/scripts/script_base.h"
#include "world/script_manager/script_manager.h"

namespace {

// Keeps the walks below inside their visited lists and stops them at 0, which stands for no
// mission.
[[nodiscard]] bool MissionWalkId(std::int32_t id) {
    return id > 0 && id < ScriptManager::kScriptIdLimit;
}

}  // namespace

// Id 0 never counts as available, even if its bit is set; the same holds for completion, so a
// predecessor of 0 blocks its successor.
bool ScriptManager::GetMissionAvailable(std::int32_t id) const {
    return id != 0 && m_GameState.m_Available.Get(id);
}

bool ScriptManager::GetMissionComplete(std::int32_t id) const {
    return id != 0 && m_GameState.m_Complete.Get(id);
}

// The bit is set before the script is told, so the script already sees its mission as available. A
// null mission is completed on the spot, which runs UpdateAvailableMissions again, so a chain of
// null missions opens within one call.
void ScriptManager::SetMissionAvailable(std::int32_t id, bool available) {
    m_GameState.m_Available.Set(id, available);
    if (!available) {
        return;
    }
    if (cHybridScriptBase* script = Script(id)) {
        script->MissionAvailable();
    }
    if (GetMissionNull(id)) {
        SetMissionComplete(id, true);
    }
}

// Clearing completion also runs these updates, but they do not take back successors that were
// already made available.
void ScriptManager::SetMissionComplete(std::int32_t id, bool complete) {
    m_GameState.m_Complete.Set(id, complete);
    UpdatePrimaryMission();
    UpdateAvailableMissions();
    UpdateChapter();
    UpdateSpellsUnlocked();
}

// The null bit takes effect when a mission becomes available; marking one that is already
// available does not complete it.
void ScriptManager::SetMissionNull(std::int32_t id, bool isNull) {
    m_NullMissions.Set(id, isNull);
    UpdateAvailableMissions();
    UpdateChapter();
}

void ScriptManager::AddMissionLink(std::int32_t prev, std::int32_t next) {
    // A predecessor of 0 is allowed: it only keeps its successor from ever becoming available.
    if (prev < 0 || prev >= kScriptIdLimit || !MissionWalkId(next)) {
        return;
    }
    // Since next is above 0, a stored link never looks free. Duplicates are not detected and use
    // up another entry.
    for (MissionDiGraphLink& link : m_MissionDiGraphLinks) {
        if (link.m_PrevId == 0 && link.m_NextId == 0) {
            link = {prev, next};
            return;
        }
    }
}

// With links 3 to 5 and 4 to 5, completing 3 alone leaves 5 closed, because the inner scan finds 4
// incomplete; completing 4 as well opens it. The scan restarts after each change, since
// SetMissionAvailable can change further missions through nested calls. It relies on the available
// bit staying set: otherwise the same successor would be picked again on each pass.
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

// Refuses a mission without a registered script, not yet available or already complete; otherwise
// the answer is the script's own.
bool ScriptManager::StartMission(std::int32_t id) {
    cHybridScriptBase* script = Script(id);
    if (script == nullptr || !GetMissionAvailable(id) || GetMissionComplete(id)) {
        return false;
    }
    return script->StartMission();
}

bool ScriptManager::EndMission(std::int32_t id) {
    if (cHybridScriptBase* script = Script(id)) {
        script->EndMission(false);
    } else {
        // Without a script the bit is set here, so the mission can still open its successors.
        SetMissionComplete(id, true);
    }
    return true;
}

bool ScriptManager::AbortMission(std::int32_t id) {
    if (cHybridScriptBase* script = Script(id)) {
        script->AbortMission();
    }
    return true;
}

bool ScriptManager::IsOnMission(std::int32_t id) const {
    const cHybridScriptBase* script = Script(id);
    return script != nullptr && script->IsMissionActive();
}

bool ScriptManager::IsOnMissionOrMissionComplete(std::int32_t id) const {
    return GetMissionComplete(id) || IsOnMission(id);
}

// False means the primary mission did not change: either id already holds the place, which only
// sets the safety flag, or the current script insists on keeping it. An id of 0 leaves no primary
// mission.
bool ScriptManager::SetPrimaryMission(std::int32_t id) {
    if (id == m_PrimaryScript) {
        m_PrimaryScriptSafetyThisFrame = true;
        return false;
    }
    if (cHybridScriptBase* current = Script(m_PrimaryScript)) {
        if (current->MustBePrimaryMission()) {
            return false;
        }
        current->CeaseBeingPrimaryMission();
    }
    if (cHybridScriptBase* next = Script(id)) {
        next->BecomePrimaryMission();
    }
    // Written after both script calls, so during them m_PrimaryScript still holds the old id.
    m_PrimaryScript = id;
    return true;
}

void ScriptManager::UpdatePrimaryMission() {
    m_PrimaryScriptSafetyLastFrame = m_PrimaryScriptSafetyThisFrame;
    m_PrimaryScriptSafetyThisFrame = false;

    const cHybridScriptBase* current = Script(m_PrimaryScript);
    // A primary mission that is missing, inactive or complete is replaced by the lowest active,
    // incomplete id. If 7 completes while 9 and 12 are active, 9 is proposed.
    if (m_PrimaryScript == 0 || current == nullptr || !current->IsMissionActive() ||
        GetMissionComplete(m_PrimaryScript)) {
        std::int32_t next = 0;
        for (std::int32_t id = 1; id < kScriptIdLimit; ++id) {
            const cHybridScriptBase* script = Script(id);
            if (script != nullptr && script->IsMissionActive() && !GetMissionComplete(id)) {
                next = id;
                break;
            }
        }
        // With no primary mission and no candidate the call is skipped, as passing 0 again would
        // set the safety flag.
        if (next != 0 || m_PrimaryScript != 0) {
            SetPrimaryMission(next);
        }
    }

    std::int32_t insisting = 0;
    std::int32_t insistingId = 0;
    for (std::int32_t id = 1; id < kScriptIdLimit; ++id) {
        if (cHybridScriptBase* script = Script(id); script != nullptr && script->MustBePrimaryMission()) {
            ++insisting;
            insistingId = id;
        }
    }
    // Only a single insisting script can take over. With two or more, the current primary mission
    // stays, so they do not displace each other in turn.
    if (insisting == 1 && insistingId != m_PrimaryScript) {
        SetPrimaryMission(insistingId);
    }
}

void ScriptManager::CompleteMissionsBefore(std::int32_t id) {
    CompleteMissionsBefore(id, 0);
}

// Works depth first, so the earliest missions complete first: with links 1 to 2 and 2 to 3, a call
// for 3 completes 1, then 2, and leaves 3 itself alone.
void ScriptManager::CompleteMissionsBefore(std::int32_t id, std::int32_t depth) {
    // A path through an acyclic graph of script ids is shorter than the id count; a deeper walk has met
    // a cycle among the links and stops there instead of recursing for ever.
    if (id == 0 || depth >= kScriptIdLimit) {
        return;
    }
    for (const MissionDiGraphLink& link : m_MissionDiGraphLinks) {
        if (link.m_NextId == id && !GetMissionComplete(link.m_PrevId)) {
            CompleteMissionsBefore(link.m_PrevId, depth + 1);
            SetMissionComplete(link.m_PrevId, true);
        }
    }
}

// Counts id itself, even when complete, plus the incomplete missions leading to it; null ones add
// nothing but are walked through. The caller passes a list of all false. Marking before recursing
// counts a mission reached by two paths once and ends the walk on a cycle.
std::int32_t ScriptManager::CountIncompleteMissionsBefore(std::int32_t id, VisitedList& visited) const {
    if (!MissionWalkId(id)) {
        return 0;
    }
    visited[static_cast<std::size_t>(id)] = true;
    std::int32_t count = GetMissionNull(id) ? 0 : 1;
    for (const MissionDiGraphLink& link : m_MissionDiGraphLinks) {
        if (link.m_NextId == id && !visited[static_cast<std::size_t>(link.m_PrevId)] &&
            !GetMissionComplete(link.m_PrevId)) {
            count += CountIncompleteMissionsBefore(link.m_PrevId, visited);
        }
    }
    return count;
}

std::int32_t ScriptManager::CountCompleteMissionsAfter(std::int32_t id, VisitedList& visited) const {
    if (!MissionWalkId(id)) {
        return 0;
    }
    visited[static_cast<std::size_t>(id)] = true;
    std::int32_t count = GetMissionComplete(id) && !GetMissionNull(id) ? 1 : 0;
    for (const MissionDiGraphLink& link : m_MissionDiGraphLinks) {
        // Goes on only through complete successors. With links 1 to 2 and 2 to 3, and only 1 and 3
        // complete, a count from 1 gives 1, because 2 hides 3.
        if (link.m_PrevId == id && !visited[static_cast<std::size_t>(link.m_NextId)] &&
            GetMissionComplete(link.m_NextId)) {
            count += CountCompleteMissionsAfter(link.m_NextId, visited);
        }
    }
    return count;
}

// Ignores completion: with links 1 to 2 and 2 to 3, and 2 null, a count from 1 gives 2.
std::int32_t ScriptManager::CountNumberOfCompletableMissionsAfter(std::int32_t id, VisitedList& visited) const {
    if (!MissionWalkId(id)) {
        return 0;
    }
    visited[static_cast<std::size_t>(id)] = true;
    std::int32_t count = GetMissionNull(id) ? 0 : 1;
    for (const MissionDiGraphLink& link : m_MissionDiGraphLinks) {
        if (link.m_PrevId == id && !visited[static_cast<std::size_t>(link.m_NextId)]) {
            count += CountNumberOfCompletableMissionsAfter(link.m_NextId, visited);
        }
    }
    return count;
}

// The starting mission is included if it is complete and not null. The fresh visited list makes
// each call independent of earlier ones.
std::int32_t ScriptManager::GetNumberOfCompletedMissionsAfter(std::int32_t id) const {
    VisitedList visited{};
    return CountCompleteMissionsAfter(id, visited);
}

std::int32_t ScriptManager::GetNumberOfCompletableMissionsAfter(std::int32_t id) const {
    VisitedList visited{};
    return CountNumberOfCompletableMissionsAfter(id, visited);
}
