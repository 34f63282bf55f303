// Fades of a hybrid's rigid and skinned models, switching the hybrid on before a fade in and off after
// a fade out.
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrids/scripts/script_base.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
#include "world/script_manager/script_manager.h"

namespace {

// Every reference bound to the hybrid, the fade's own among them.
void FadeSetOnFlagOfClients(Hybrid* hybrid, bool on) {
    for (HybridRef* client = hybrid->mpClients; client != nullptr; client = client->NextClient()) {
        client->SetFlag(HybridRef::ePF_On, on);
    }
}

// Level 0 is fully visible and 1 fully faded. A hybrid may carry either kind of model, both or
// neither; each one found gets the level.
void FadeApplyLevel(Hybrid* hybrid, float level) {
    if (auto* render = static_cast<PluginRender*>(gHybridManager.GetpPlugin(hybrid, PluginRender::kEnum))) {
        // A rigid model has a fade switch apart from its level; it stays enabled here even at
        // level 0.
        cModelPropManager::SetFadeEnable(render->mDynamicMesh.Prop(), true);
        cModelPropManager::SetFadeLevel(render->mDynamicMesh.Prop(), level);
    }
    if (auto* skinned =
            static_cast<PluginRenderSkinned*>(gHybridManager.GetpPlugin(hybrid, PluginRenderSkinned::kEnum))) {
        // A skin fades whenever its level is above 0.
        cModelSkinManager::SetFadeLevel(skinned->mSkinnedMesh.Skin(), level);
    }
}

[[nodiscard]] float FadeSeconds(const cTime& ticks) {
    return static_cast<float>(ticks.mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace

// Writes the level in every case and returns whether the fade is still running. One second into a
// four-second fade, remaining is 0.75: a fade out is at level 0.25, a fade in at 0.75.
bool ScriptRecords::FadeLevelAt(const FadeInfo& fade, const cTime& now, float& level) {
    const float elapsed = FadeSeconds(now - fade.m_StartTime);
    // A length of zero or less counts as finished at once, which also avoids dividing by zero.
    const float remaining = fade.m_Seconds > 0.0f ? (fade.m_Seconds - elapsed) / fade.m_Seconds : 0.0f;
    if (remaining <= 0.0f) {
        level = fade.m_FadeOut ? 1.0f : 0.0f;
        return false;
    }
    level = fade.m_FadeOut ? 1.0f - remaining : remaining;
    return true;
}

// True only when a new record was taken. Reversing a running fade, repeating its direction or
// finding no free record gives false.
bool ScriptManager::Fade(HybridRef& entity, float seconds, bool fadeOut) {
    Hybrid* const hybrid = entity.GetHybrid();
    if (hybrid == nullptr) {
        return false;  // nothing to fade: a record bound to no hybrid would stay free
    }
    ScriptRecords::FadeInfo* record = nullptr;
    // Searched before a free record is taken, so that a hybrid never holds two fades at once.
    for (ScriptRecords::FadeInfo& fade : m_FadeInfos) {
        if (fade.m_Entity.GetHybrid() == hybrid) {
            record = &fade;
            break;
        }
    }
    if (record != nullptr) {
        // A request in the direction already running changes nothing, not even the length.
        if (record->m_FadeOut != fadeOut && record->m_Seconds > 0.0f) {
            // Reverse from the level reached: the new fade starts as far back as that level lies on it.
            const float elapsed = FadeSeconds(m_LastTick - record->m_StartTime);
            // Say a four-second fade out began at 9 s and is reversed at 10 s over 2 s, at level
            // 0.25. The start becomes 10 - 2 + 0.25 * 2 = 8.5 s, so the fade in has 0.5 of 2
            // seconds left and is also at 0.25: no jump.
            const float startSeconds = FadeSeconds(m_LastTick) - seconds + (elapsed / record->m_Seconds) * seconds;
            record->m_StartTime.SetTimeSeconds(startSeconds);
            record->m_Seconds = seconds;
            record->m_FadeOut = fadeOut;
        }
        return false;
    }
    for (ScriptRecords::FadeInfo& fade : m_FadeInfos) {
        if (fade.m_Entity.GetHybrid() == nullptr) {
            record = &fade;
            break;
        }
    }
    // With all records in use the request is dropped before the hybrid has been changed.
    if (record == nullptr) {
        return false;
    }
    if (!fadeOut) {
        FadeSetOnFlagOfClients(hybrid, true);
        cHybridScriptBase::SetOn(entity, true);
    }
    // Binding the hybrid is what marks the record as taken, until UpdateFades unregisters it.
    record->m_Entity.Register(hybrid);
    record->m_StartTime = m_LastTick;
    record->m_Seconds = seconds;
    record->m_FadeOut = fadeOut;
    return true;
}

void ScriptManager::UpdateFades(const cTime& now) {
    for (ScriptRecords::FadeInfo& fade : m_FadeInfos) {
        Hybrid* const hybrid = fade.m_Entity.GetHybrid();
        if (hybrid == nullptr) {
            continue;
        }
        float level = 0.0f;
        if (ScriptRecords::FadeLevelAt(fade, now, level)) {
            FadeApplyLevel(hybrid, level);
            continue;
        }
        // A finished fade out switches the hybrid off and does not apply the final level of 1.
        if (fade.m_FadeOut) {
            FadeSetOnFlagOfClients(hybrid, false);
            cHybridScriptBase::SetOn(fade.m_Entity, false);
        } else {
            // The last step may have stopped short of 0, and a skin would go on fading at any
            // level above it.
            FadeApplyLevel(hybrid, 0.0f);
        }
        // Frees the record for another fade. It comes last because the switching off above still
        // uses this reference.
        fade.m_Entity.UnRegister();
    }
}
