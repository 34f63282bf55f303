// The trigger cache: region containment asked about every tick turned into entered and exited events.
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/behaviour/plugin_region.h"
#include "world/script_manager/script_manager.h"

namespace {

// The region plug-in, else the trigger plug-in, of the trigger hybrid.
[[nodiscard]] const PluginRegion* TriggerCacheRegionOf(Hybrid* trigger) {
    // The region plug-in is preferred when the hybrid has both.
    if (HybridPlugin* region = gHybridManager.GetpPlugin(trigger, PluginRegion::kEnum)) {
        return static_cast<const PluginRegion*>(region);
    }
    return static_cast<const PluginRegion*>(gHybridManager.GetpPlugin(trigger, PluginTrigger::kEnum));
}

}  // namespace

// Returns true only when the pair already has a record. Then was and is hold the containment at
// the last two ticks in which a script asked, which need not be neighbours.
bool ScriptManager::EvaluateTrigger(const HybridRef& trigger, const HybridRef& entity, bool& was, bool& is) {
    Hybrid* const triggerHybrid = trigger.GetHybrid();
    Hybrid* const entityHybrid = entity.GetHybrid();
    if (triggerHybrid == nullptr || entityHybrid == nullptr) {
        return false;
    }
    const PluginRegion* region = TriggerCacheRegionOf(triggerHybrid);
    if (region == nullptr) {
        return false;
    }
    const std::uint32_t triggerHash = triggerHybrid->mEntityNameHash;
    const std::uint32_t entityHash = entityHybrid->mEntityNameHash;
    for (ScriptRecords::TriggerInfo& info : m_TriggerInfos) {
        if (info.IsFree() || info.m_HashedTriggerName != triggerHash || info.m_HashedEntityName != entityHash) {
            continue;
        }
        // Only the first question in a tick moves the record on. Without this, asking
        // HasEnteredTrigger and then HasExitedTrigger in one tick would copy the new state over
        // the old one and lose the event.
        if (!(info.m_Age == m_LastTick)) {
            info.m_Age = m_LastTick;
            // The old answer has to be saved before Contains replaces it.
            info.m_WasContained = info.m_IsContained;
            info.m_IsContained = region->Contains(entity);
        }
        was = info.m_WasContained;
        is = info.m_IsContained;
        return true;
    }
    // The first question only sets the starting state: an entity that is already inside is not
    // reported as having entered.
    CacheTriggerInfo(triggerHash, entityHash, region->Contains(entity));
    return false;
}

bool ScriptManager::HasEnteredTrigger(const HybridRef& trigger, const HybridRef& entity) {
    bool was = false;
    bool is = false;
    return EvaluateTrigger(trigger, entity, was, is) && !was && is;
}

bool ScriptManager::HasExitedTrigger(const HybridRef& trigger, const HybridRef& entity) {
    bool was = false;
    bool is = false;
    return EvaluateTrigger(trigger, entity, was, is) && was && !is;
}

// When no record is free, nothing is stored, and the pair's next question counts as a first one
// again.
void ScriptManager::CacheTriggerInfo(std::uint32_t triggerHash, std::uint32_t entityHash, bool contained) {
    for (ScriptRecords::TriggerInfo& info : m_TriggerInfos) {
        if (info.IsFree()) {
            info.m_HashedTriggerName = triggerHash;
            info.m_HashedEntityName = entityHash;
            info.m_Age = m_LastTick;
            info.m_IsContained = contained;
            info.m_WasContained = contained;
            return;
        }
    }
}

void ScriptManager::UpdateTriggerCache(const cTime& now) {
    for (ScriptRecords::TriggerInfo& info : m_TriggerInfos) {
        if (info.m_HashedTriggerName == 0 && info.m_HashedEntityName == 0) {
            continue;
        }
        // Three ticks make a millisecond, so 3000 ticks count as 1000. Each tick with a question
        // renews m_Age, so only pairs that scripts have stopped asking about expire.
        if ((now - info.m_Age).mTicks / 3 > kTriggerExpiryMilliseconds) {
            info.m_HashedTriggerName = 0;
            info.m_HashedEntityName = 0;
            info.m_Age = now;
            info.m_IsContained = false;
            info.m_WasContained = false;
        }
    }
}
