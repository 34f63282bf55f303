/*
 * Gives level scripts their life cycle and the helpers with which they change other hybrids. Init
 * registers the script and arms the first-step flag; the first SimUpdate then runs PostInit and
 * the mission hooks, and later ones run Update. DeInit unregisters the script and goes through
 * CommonShutdown, which m_Shutdown limits to one run per Init. The helpers resolve a HybridRef on
 * the spot and act on the hybrid or on one of its plug-ins, reached through the behaviour
 * services. A missing hybrid, plug-in or service is tolerated, so scripts may call them before
 * their targets exist.
 */
#include "entities/hybrids/scripts/script_base.h"

#include <cstdio>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrids/scripts/script_manager_services.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/rfw/plugin_pyra.h"
#include "entities/plugins/state_manager/plugin_state_manager.h"
#include "framework/chapters/environment_manager.h"

namespace {

constexpr std::uint32_t kPluginGroper = 1;
constexpr std::uint32_t kPluginPhysics = 8;
constexpr std::uint32_t kPluginNavLock = 63;

// Looked up afresh on every call and null while no manager is installed, so callers test the
// result before using it.
[[nodiscard]] iScriptManagerServices* Scripts() {
    return Service<iScriptManagerServices>::Get();
}

[[nodiscard]] HybridPlugin* PluginOf(const HybridRef& ref, std::uint32_t enumValue) {
    return gHybridManager.GetpPlugin(ref.GetHybrid(), enumValue);
}

}  // namespace

// Names count from 1 while the array counts from 0: base "Door" with suffix "_A" registers refs[0]
// as "Door1_A" and refs[1] as "Door2_A". snprintf cuts a name at 127 characters, and a count of 0
// or less registers nothing.
void ScriptUtils::RegisterHybridrefList(HybridRef* refs, std::int32_t count, const char* base, const char* suffix) {
    if (refs == nullptr || base == nullptr) {
        return;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        char name[128];
        if (suffix != nullptr) {
            std::snprintf(name, sizeof name, "%s%d%s", base, k + 1, suffix);
        } else {
            std::snprintf(name, sizeof name, "%s%d", base, k + 1);
        }
        refs[k].Register(name);
    }
}

// Reads the static flag getter of cHybridScriptBase, not the bit array that the global script
// keeps under the same method name.
std::int32_t ScriptUtils::GetNumberOfTrueGlobalSaveFlagsInGroup(EGlobalSaveFlags first, std::int32_t count) {
    std::int32_t set = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        set += cHybridScriptBase::GetSaveFlag(first + i) ? 1 : 0;
    }
    return set;
}

bool cHybridScriptBase::IsScriptCompleted(std::int32_t id) {
    const iScriptManagerServices* scripts = Scripts();
    return id != 0 && scripts != nullptr && scripts->GetMissionComplete(id);
}

bool cHybridScriptBase::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    SetState(HybridState::kDontSleep, true);
    m_FirstUpdate = true;
    m_MissionActive = false;
    if (iScriptManagerServices* scripts = Scripts()) {
        scripts->RegisterScript(this, GetScriptId());
    }
    m_Shutdown = false;
    // A script already completed is ended and switched off at once. Setting m_Shutdown here makes
    // the later CommonShutdown return early, so Shutdown() does not run for it.
    if (IsScriptCompleted(GetScriptId())) {
        EndMission(true);
        SetOff(1);
        m_Shutdown = true;
    }
    return result;
}

// Plug-ins are stepped before the script logic. The first step runs PostInit in place of Update,
// so a script's Update can rely on PostInit having run.
void cHybridScriptBase::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
    if (!m_FirstUpdate) {
        Update(time);
        return;
    }
    m_FirstUpdate = false;
    PostInit();
    const std::int32_t id = GetScriptId();
    const iScriptManagerServices* scripts = Scripts();
    if (scripts != nullptr && scripts->GetMissionAvailable(id) && !IsScriptCompleted(id)) {
        MissionAvailable();
    }
    if (m_MissionStartedFlag != 0 && !IsScriptCompleted(id) && GetSaveFlag(m_MissionStartedFlag)) {
        RestartMission();
    }
}

int cHybridScriptBase::DeInit() {
    if (iScriptManagerServices* scripts = Scripts()) {
        scripts->UnregisterScript(GetScriptId());
    }
    CommonShutdown();
    return Hybrid::DeInit();
}

void cHybridScriptBase::CommonShutdown() {
    if (m_Shutdown) {
        return;
    }
    // Set before the hook runs, so a Shutdown() that leads back here returns at once instead of
    // recursing.
    m_Shutdown = true;
    Shutdown();
    // The speech interface keeps no script callbacks in this game yet.
    PluginStateManager::RemoveAllScriptCallbacks(this);
}

void cHybridScriptBase::SetOn(HybridRef& ref, bool on) {
    if (Hybrid* hybrid = ref.GetHybrid()) {
        hybrid->SetOff(on ? 0 : 1);
    }
    // The flag helper has an empty body in this game, so the request takes effect on a hybrid that
    // resolves now and is not kept for one that appears later.
    SetScriptingHybridRefFlag(ref, HybridRef::ePF_On, on);
}

void cHybridScriptBase::SetDontSleep(HybridRef& ref, bool dontSleep) {
    if (Hybrid* hybrid = ref.GetHybrid()) {
        hybrid->SetState(HybridState::kDontSleep, dontSleep);
    }
    SetScriptingHybridRefFlag(ref, HybridRef::ePF_DontSleep, dontSleep);
}

void cHybridScriptBase::SetStatic(HybridRef& ref, bool isStatic) {
    if (HybridPlugin* physics = PluginOf(ref, kPluginPhysics)) {
        if (iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get()) {
            behaviour->SetStatic(physics, isStatic);
        }
    }
    SetScriptingHybridRefFlag(ref, HybridRef::ePF_Static, isStatic);
}

void cHybridScriptBase::SetGroperState(HybridRef& ref, std::int32_t value) {
    HybridPlugin* groper = PluginOf(ref, kPluginGroper);
    if (groper != nullptr) {
        if (iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get()) {
            behaviour->SetGroperValue(groper, static_cast<std::uint32_t>(value));
        }
    }
    // The reference takes the value when the plug-in was found or when nothing is bound yet. A
    // bound hybrid without the plug-in leaves the reference as it was.
    if (groper != nullptr || !ref.IsBound()) {
        ref.SetGroperState(value);
    }
}

void cHybridScriptBase::SetPyraEffectOn(HybridRef& ref, bool on) {
    Hybrid* hybrid = ref.GetHybrid();
    // A sleeping hybrid is woken for switching off as well as on, and loses its don't-sleep state
    // too, so it may fall asleep again later. An awake hybrid keeps both states.
    if (hybrid != nullptr && hybrid->HasState(HybridState::kAsleep)) {
        hybrid->SetState(HybridState::kAsleep, false);
        hybrid->SetState(HybridState::kDontSleep, false);
    }
    if (auto* pyra = static_cast<PluginPyra*>(PluginOf(ref, PluginPyra::kEnum))) {
        if (on) {
            pyra->TurnOn();
        } else {
            pyra->TurnOff();
        }
    }
    SetScriptingHybridRefFlag(ref, HybridRef::ePF_EffectOn, on);
}

std::int32_t cHybridScriptBase::Teleport(const HybridRef& ref, const cMatrix& target, float dx, float dy, float dz,
                                         bool localOffset, bool /*unused*/, bool withCut) {
    cMatrix matrix = target;
    matrix.Normalise();
    // A local offset runs along the target's own axes, a world offset along the level's. With dx =
    // 2 the first moves two units along matrix.xa, the second two units along x. Normalising first
    // keeps any scale in the target out of the local distance.
    if (localOffset) {
        matrix.wa = matrix.wa + matrix.xa * dx + matrix.ya * dy + matrix.za * dz;
    } else {
        matrix.wa = matrix.wa + cVector(dx, dy, dz, 0.0f);
    }
    matrix.wa.w = 1.0f;
    Hybrid* hybrid = ref.GetHybrid();
    if (hybrid == nullptr) {
        return 0;
    }
    iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get();
    if (HybridPlugin* navLock = PluginOf(ref, kPluginNavLock); navLock != nullptr && behaviour != nullptr) {
        behaviour->ResetNavLock(navLock, matrix.wa);
    }
    if (HybridPlugin* physics = PluginOf(ref, kPluginPhysics)) {
        if (behaviour != nullptr) {
            behaviour->TeleportAndDeactivate(physics, matrix, withCut);
        }
        return 1;
    }
    // Without a physics plug-in the matrix is written straight to the hybrid, and the result is 0
    // although the hybrid has moved.
    hybrid->mPosition = matrix;
    return 0;
}

// Full intensity is 128, not 255: (1, 0.5, 0) gives 0x80 | 0x40 << 8 | 0x80000000 = 0x80004080.
// Channels are not masked, so inputs must lie from 0 to below 2; 2.0 would give 256 and reach into
// the next channel.
std::uint32_t cHybridScriptBase::FadeColour(float r, float g, float b) {
    const auto channel = [](float value) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value * 128.0f));
    };
    return channel(r) | channel(g) << 8 | channel(b) << 16 | 0x80000000u;
}

void cHybridScriptBase::ScreenFadeOut(float time, float r, float g, float b) {
    if (EnvironmentManager* environment = EnvironmentManager::GetInstance()) {
        environment->FadeToColour(time, FadeColour(r, g, b));
    }
}

void cHybridScriptBase::ScreenFadeIn(float time, float r, float g, float b) {
    if (EnvironmentManager* environment = EnvironmentManager::GetInstance()) {
        environment->FadeFromColour(time, FadeColour(r, g, b));
    }
}

const cMatrix& cHybridScriptBase::GetPosition(const HybridRef& ref) {
    // Built once and kept for the whole run, because the function returns a reference that must
    // outlive the call.
    static const cMatrix identity = [] {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }();
    const Hybrid* hybrid = ref.GetHybrid();
    return hybrid != nullptr ? hybrid->mPosition : identity;
}

std::int32_t cHybridScriptBase::GetCurrentChapter() {
    const iScriptManagerServices* scripts = Scripts();
    return scripts != nullptr ? scripts->GetCurrentChapter() : 0;
}
