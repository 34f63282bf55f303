/*
 * Runs a fixed pool of effects that can follow a hybrid's bones, kept as parallel arrays sharing
 * one slot index. An event claims a free slot, switches its effect on and places it at the bone,
 * or finds a running effect by its hashed effect and bone names and stops it. Update then moves
 * attached effects with their bones and frees slots whose effect has ended. A slot's status
 * decides whether its other entries count, so Init must run before anything else.
 */
#include "entities/plugins/animate/plugin_animate_pyra.h"

#include <cstdint>
#include <cstdio>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/animate/plugin_animate.h"
#include "entities/plugins/plugin_time.h"
#include "foundation/hash/elf_hash.h"
#include "render/framework/scubi/scubi.h"

// Kind 0 starts an effect, kind 1 removes it at once and kind 2 lets it die out; other kinds are
// ignored. With the pool full, the slot is -1 and the range checks in the two calls after creation
// drop the request.
void PluginAnimatePyraModule::ReceivePyraEvent(Hybrid* hybrid, const char* effectName, int kind, const char* boneName,
                                               bool attached, float scale) {
    switch (kind) {
        case 0: {
            const std::int32_t slot = CreatePyraEffect(hybrid, effectName, boneName, attached, true, scale);
            TurnPyraEffectOn(slot);
            InitialPlacement(slot, hybrid, boneName);
            break;
        }
        case 1:
            TurnPyraEffectOff(hybrid, effectName, boneName, true);
            break;
        case 2:
            TurnPyraEffectOff(hybrid, effectName, boneName, false);
            break;
        default:
            break;
    }
}

// Reader pointers are overwritten without being destroyed, so slots still in use must go through
// DeInit first.
void PluginAnimatePyraModule::Init() {
    for (std::int32_t i = 0; i < kSlots; ++i) {
        m_EffectStatus[i] = EFFECT_UNUSED;
        m_IsEffectAttached[i] = true;
        m_EffectNames[i] = 0;
        m_BoneNames[i] = 0;
        m_pScubiReaders[i] = nullptr;
        m_PyraEffects[i].Init();
    }
}

void PluginAnimatePyraModule::DeInit() {
    for (std::int32_t i = 0; i < kSlots; ++i) {
        CleanPyraEffectSlot(i);
    }
}

std::int32_t PluginAnimatePyraModule::CreatePyraEffect(Hybrid* hybrid, const char* effectName, const char* boneName,
                                                       bool attached, bool cleanWhenDone, float scale) {
    std::int32_t slot = 0;
    while (slot < kSlots && m_EffectStatus[slot] != EFFECT_UNUSED) {
        ++slot;
    }
    if (slot == kSlots) {
        return -1;
    }
    const cTime now = PluginNow();
    // A slot marked EFFECT_IN_USE_DONT_CLEAN is skipped by both TurnPyraEffectOff and the clean-up
    // in Update, so it stays taken until CleanPyraEffectSlot is called on it, as DeInit does.
    m_EffectStatus[slot] = cleanWhenDone ? EFFECT_IN_USE : EFFECT_IN_USE_DONT_CLEAN;
    m_IsEffectAttached[slot] = attached;
    m_EffectNames[slot] = ELFHASH::BuildHash(effectName != nullptr ? effectName : "");
    m_BoneNames[slot] = ELFHASH::BuildHash(boneName != nullptr ? boneName : "");
    cPyraInstance& effect = m_PyraEffects[slot];
    effect.DeInit();
    effect.Init();
    effect.SetPef(m_EffectNames[slot]);
    cPyraFX::ScalerUpdate(effect.mpScaler, scale, now);
    if (hybrid != nullptr) {
        char node[96];
        const char* type = gHybridManager.GetpHybridName(hybrid->mTypeID);
        // The reader's node is the type name plus the hybrid's address in hex: type "Foo" at
        // 0x1234ABCD gives "Foo//1234abcd". Without a hybrid no reader is made, and Update leaves
        // the effect where it is.
        std::snprintf(node, sizeof node, "%s//%08x", type != nullptr ? type : "",
                      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hybrid)));
        char variable[96];
        std::snprintf(variable, sizeof variable, "bonestack.bones.%s", boneName != nullptr ? boneName : "");
        m_pScubiReaders[slot] = SCUBI::ReaderCreate(nullptr, node, variable, "cMatrix", now, 0);
    }
    return slot;
}

void PluginAnimatePyraModule::TurnPyraEffectOn(std::int32_t slot) {
    if (!InRange(slot) || m_EffectStatus[slot] == EFFECT_UNUSED) {
        return;
    }
    cPyraInstance& effect = m_PyraEffects[slot];
    effect.SetFlags(effect.GetFlags() | cPyraInstance::kFlagSwitchOn);
    // Instantiating only when mpEff is null keeps a repeated switch-on from building the effect
    // twice.
    if (effect.mpDef != nullptr && effect.mpEff == nullptr) {
        effect.EffectInstantiate();
    }
    cPyraFX::TriggerUpdate(effect.mpTrigger, 1, PluginNow());
}

// Places the effect straight away instead of waiting for the first bone reading in Update. For an
// unattached effect this is the only placement, since Update moves attached ones only.
void PluginAnimatePyraModule::InitialPlacement(std::int32_t slot, Hybrid* hybrid, const char* boneName) {
    if (!InRange(slot) || hybrid == nullptr) {
        return;
    }
    auto* animate = static_cast<PluginAnimate*>(gHybridManager.GetpPlugin(hybrid, PluginAnimate::kEnum));
    if (animate == nullptr) {
        return;
    }
    PluginAnimate::BoneIdentifier bone;
    static_cast<void>(animate->GetBoneIdFromName(boneName, bone));
    cMatrix toBone;
    animate->GetRootToBoneMatrixById(bone, toBone);
    cMatrix world;
    world.Mul(toBone, hybrid->mPosition);
    cPyraInstance& effect = m_PyraEffects[slot];
    if (effect.mpLocator != nullptr) {
        effect.SetFlags(effect.GetFlags() | cPyraInstance::kFlagLocatorPlaced);
        effect.mpLocator->Update(world, PluginNow());
    }
}

void PluginAnimatePyraModule::TurnPyraEffectOff(Hybrid*, const char* effectName, const char* boneName, bool immediate) {
    const std::uint32_t effectHash = ELFHASH::BuildHash(effectName != nullptr ? effectName : "");
    const std::uint32_t boneHash = ELFHASH::BuildHash(boneName != nullptr ? boneName : "");
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        const EffectStatus status = m_EffectStatus[slot];
        // A soft stop passes over dying slots, so with the same effect on the same bone in slots 0
        // and 1, two soft stops end 0 and then 1. An immediate stop also takes dying slots, and
        // each call ends at most one effect.
        const bool candidate = status == EFFECT_IN_USE || (immediate && status == EFFECT_DYING);
        if (!candidate || m_EffectNames[slot] != effectHash || m_BoneNames[slot] != boneHash) {
            continue;
        }
        if (immediate) {
            CleanPyraEffectSlot(slot);
        } else {
            // The slot stays taken while the effect fades, still following its bone, until Update
            // finds mpEff null.
            m_EffectStatus[slot] = EFFECT_DYING;
            cPyraInstance& effect = m_PyraEffects[slot];
            effect.SetFlags(effect.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
            cPyraFX::TriggerUpdate(effect.mpTrigger, 0, PluginNow());
        }
        return;
    }
}

void PluginAnimatePyraModule::CleanPyraEffectSlot(std::int32_t slot) {
    if (!InRange(slot)) {
        return;
    }
    // The instance is shut down even for an unused slot, while the reader is destroyed only for a
    // used one and then nulled, so cleaning twice does not destroy it twice.
    m_PyraEffects[slot].DeInit();
    if (m_EffectStatus[slot] != EFFECT_UNUSED) {
        m_EffectStatus[slot] = EFFECT_UNUSED;
        if (m_pScubiReaders[slot] != nullptr) {
            SCUBI::ReaderDestroy(m_pScubiReaders[slot], PluginNow());
            m_pScubiReaders[slot] = nullptr;
        }
    }
}

void PluginAnimatePyraModule::Update() {
    const cTime now = PluginNow();
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        if (m_EffectStatus[slot] == EFFECT_UNUSED) {
            continue;
        }
        cPyraInstance& effect = m_PyraEffects[slot];
        if (m_IsEffectAttached[slot] && m_pScubiReaders[slot] != nullptr) {
            cMatrix bone;
            if (SCUBI::ReaderUpdate(m_pScubiReaders[slot], &bone, now) != 0 && effect.mpLocator != nullptr) {
                effect.SetFlags(effect.GetFlags() | cPyraInstance::kFlagLocatorPlaced);
                effect.mpLocator->Update(bone, now);
            }
        }
        effect.Update(now);
        // Checked after the effect's own update, so an effect that ends during this pass gives its
        // slot back in the same pass.
        if (effect.mpEff == nullptr && m_EffectStatus[slot] != EFFECT_IN_USE_DONT_CLEAN) {
            CleanPyraEffectSlot(slot);
        }
    }
}
