/*
 * Records what scripts set on a reference and replays it whenever a hybrid is bound with
 * notification. The setters store a value, mark it as changed and clear m_SafeToReassign; they do
 * not touch a hybrid that is already bound. OnHybridCreate sends the marked values to
 * iScriptReplay, or applies a few flags directly when that service is absent. The marks stay set
 * afterwards, so a hybrid that streams out and back in gets the same settings again.
 */
#include "entities/hybrid_reference/script_hybrid_ref.h"

#include "entities/hybrid_system/hybrid.h"
#include "foundation/core/service.h"

namespace {

// The flags that act on the hybrid itself when no script side is installed.
void ApplyToHybrid(Hybrid* hybrid, HybridRef::PropertyFlags flag, bool value) {
    if (hybrid == nullptr) {
        return;
    }
    switch (flag) {
        case HybridRef::ePF_On:
            // The flag means on while SetOff takes off, hence the inversion: true passes 0.
            hybrid->SetOff(value ? 0u : 1u);
            break;
        case HybridRef::ePF_Climbable:
            hybrid->SetAsClimbable(value);
            break;
        case HybridRef::ePF_DontSleep:
            hybrid->SetState(HybridState::kDontSleep, value);
            break;
        default:
            break;
    }
}

}  // namespace

// Forgets the recorded settings but leaves the binding and the callbacks alone. The defaults given
// here are not replayed, because their changed marks are cleared too.
void ScriptHybridRef::Init() {
    m_SafeToReassign = true;
    m_GivesMissionChanged = m_CompletesMissionChanged = m_GroperStateChanged = false;
    m_QuondaHeightChanged = m_StateChanged = m_MissionSpamFrequencyChanged = m_PortraitAnimsChanged = false;
    m_PropertyFlags = m_PropertyFlagsChanged = 0;
    m_GivesMission = m_CompletesMission = 0;
    m_GroperState = 0;
    m_QuondaHeight = 2.0f;
    m_State = 0;
    m_MissionSpamFrequency[0] = m_MissionSpamFrequency[1] = 0.0f;
    m_PortraitAnims = "";
    m_SetLineIdOverrideStrings.fill(nullptr);
    m_SetLineIdOverride[0] = m_SetLineIdOverride[1] = 0;
    m_UnsetLineIdOverride[0] = m_UnsetLineIdOverride[1] = 0;
}

void ScriptHybridRef::SetFlag(PropertyFlags flag, bool value) {
    // Keeps the shift below within the 17 defined flags.
    if (flag >= ePF_FlagCount) {
        return;
    }
    // The value and the fact that it was set are separate bits. For ePF_Hidden (8) the mask is
    // 0x100: setting false clears it in m_PropertyFlags yet sets it in m_PropertyFlagsChanged, so
    // false is replayed as well.
    m_PropertyFlags = value ? (m_PropertyFlags | 1u << flag) : (m_PropertyFlags & ~(1u << flag));
    m_PropertyFlagsChanged |= 1u << flag;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetGivesMission(std::int32_t mission) {
    m_GivesMission = mission;
    m_GivesMissionChanged = true;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetCompletesMission(std::int32_t mission) {
    m_CompletesMission = mission;
    m_CompletesMissionChanged = true;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetGroperState(std::int32_t state) {
    m_GroperState = state;
    m_GroperStateChanged = true;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetQuondaHeight(float height) {
    m_QuondaHeight = height;
    m_QuondaHeightChanged = true;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetState(std::int32_t state) {
    m_State = state;
    m_StateChanged = true;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetLineIdOverride(std::int32_t line, const char* text) {
    if (line < 0 || static_cast<std::uint32_t>(line) >= kLineIds) {
        return;
    }
    const auto id = static_cast<std::uint32_t>(line);
    m_SetLineIdOverrideStrings[id] = text;
    // Setting a line cancels a recorded unset and the reverse holds in UnsetLineIdOverride, so the
    // last call for a line wins.
    SetBit(m_SetLineIdOverride, id, true);
    SetBit(m_UnsetLineIdOverride, id, false);
    m_SafeToReassign = false;
}

void ScriptHybridRef::UnsetLineIdOverride(std::int32_t line) {
    if (line < 0 || static_cast<std::uint32_t>(line) >= kLineIds) {
        return;
    }
    const auto id = static_cast<std::uint32_t>(line);
    // The text stays in the table but is not replayed, because the line's set bit is cleared.
    SetBit(m_UnsetLineIdOverride, id, true);
    SetBit(m_SetLineIdOverride, id, false);
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetMissionSpamFrequency(float first, float second) {
    m_MissionSpamFrequency[0] = first;
    m_MissionSpamFrequency[1] = second;
    m_MissionSpamFrequencyChanged = true;
    m_SafeToReassign = false;
}

void ScriptHybridRef::SetPortraitAnims(const char* anims) {
    m_PortraitAnims = anims != nullptr ? anims : "";
    m_PortraitAnimsChanged = true;
    m_SafeToReassign = false;
}

// Withdraws the recorded change instead of recording a new one, so the next replay sends no
// portrait anims. m_SafeToReassign keeps its value.
void ScriptHybridRef::ResetPortraitAnims() {
    m_PortraitAnimsChanged = false;
    m_PortraitAnims = "";
}

void ScriptHybridRef::ApplyFlag(PropertyFlags flag) {
    const bool value = GetFlag(flag);
    // An installed replay service takes over every flag; ApplyToHybrid is just the fallback, and
    // it ignores flags it has no case for.
    if (iScriptReplay* replay = Service<iScriptReplay>::Get()) {
        replay->Apply(*this, flag, value);
    } else {
        ApplyToHybrid(GetHybrid(), flag, value);
    }
}

void ScriptHybridRef::OnHybridCreate() {
    for (std::uint32_t flag = 0; flag < ePF_FlagCount; ++flag) {
        // Shifts first, then masks: a changed mask of 0x10001 replays ePF_On (0) and ePF_DontSleep
        // (16), in that order.
        if ((m_PropertyFlagsChanged >> flag & 1u) != 0) {
            ApplyFlag(static_cast<PropertyFlags>(flag));
        }
    }
    // Without the service these values are not applied, but they stay recorded for a later bind.
    if (iScriptReplay* replay = Service<iScriptReplay>::Get()) {
        if (m_GivesMissionChanged) {
            replay->SetGivesMission(*this, m_GivesMission);
        }
        if (m_CompletesMissionChanged) {
            replay->SetCompletesMission(*this, m_CompletesMission);
        }
        if (m_GroperStateChanged) {
            replay->SetGroperState(*this, m_GroperState);
        }
        if (m_QuondaHeightChanged) {
            replay->SetQuondaHeight(*this, m_QuondaHeight);
        }
        if (m_StateChanged) {
            replay->SetState(*this, m_State);
        }
        for (std::uint32_t line = 0; line < kLineIds; ++line) {
            if (Bit(m_SetLineIdOverride, line)) {
                replay->SetLineIdOverride(*this, line, m_SetLineIdOverrideStrings[line]);
            }
            if (Bit(m_UnsetLineIdOverride, line)) {
                replay->UnsetLineIdOverride(*this, line);
            }
        }
        if (m_MissionSpamFrequencyChanged) {
            replay->SetMissionSpamFrequency(*this, m_MissionSpamFrequency[0], m_MissionSpamFrequency[1]);
        }
        if (m_PortraitAnimsChanged) {
            replay->SetPortraitAnims(*this, m_PortraitAnims);
        }
    }
    // Called last so that the stream-in callback runs after the recorded settings have been
    // replayed.
    CallbackHybridRef::OnHybridCreate();
}
