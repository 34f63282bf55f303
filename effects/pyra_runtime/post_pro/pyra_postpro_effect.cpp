/*
 * Holds the post-processing layers of effects and draws them through plug-ins. An effect is a
 * linked list of descriptors, one per layer, and each descriptor names its plug-in by a slot
 * number that the plug-in manager resolves. Build sets those numbers in loaded effects and
 * DescriptorAdd in new ones; Render then walks the emitters, one per pairing of effect and
 * bindings, and passes the lit layers to their plug-ins. The system's AppInit must come first, as
 * it fills the slots, and effects must be destroyed before its AppDeInit empties them.
 */
#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"

#include <strings.h>
#include <new>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_plugins.h"
#include "effects/pyra_runtime/pyra_envelope.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "effects/pyra_runtime/pyra_member_lerp.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"

cPyraPostProPluginManager cPyraPostProPluginManager::mSingleton;
cPyraPostProEffectManager cPyraPostProEffectManager::mSingleton;

namespace {

using Pyra::Follow;
using Pyra::Bin::cPyraPluginBehaviourHead;
using Pyra::Bin::cPyraPostProDescriptor;
using Pyra::Bin::cPyraPostProEffect;

// Fades included, the pause not; -1 without end.
float PostProLength(const cPyraPostProDescriptor& d) {
    // The infinite flag wins over whatever times are stored. A duration of 2 with fades of 0.5 and
    // 1 gives 3.5.
    return (d.mFlags.Get() & Pyra::PostPro::kDoInfinite) != 0
               ? -1.0f
               : d.mDuration.Get() + d.mFadeInTime.Get() + d.mFadeOutTime.Get();
}

// The longest of the layers' lengths, except that the first negative one ends the walk and is
// returned. Lengths 2, 5, 3 give 5; lengths 2, -1, 5 give -1; an effect without layers gives 0.
template <class Length>
float PostProWalk(const cPyraPostProEffect& effect, Length length) {
    float result = 0.0f;
    for (const auto* d = Follow<const cPyraPostProDescriptor>(effect.mpDescriptors); d != nullptr && result >= 0.0f;
         d = Follow<const cPyraPostProDescriptor>(d->mpNext)) {
        const float l = length(*d);
        result = l < 0.0f ? l : (l > result ? l : result);
    }
    return result;
}

// Names belong to the small allocator, not to the manager's. Clearing the link keeps a second
// release from freeing the text again.
void PostProReleaseName(Pyra::Bin::Link& name) {
    if (void* const text = Follow<void>(name)) {
        PyraSmallAlloc::DeAlloc(text);
    }
    name.Set(0);
}

}  // namespace

namespace Pyra::PostPro {

float GetDurationMax(const cPyraPostProEffect& effect) {
    return PostProWalk(effect, PostProLength);
}

// Measures only the fade-outs. The infinite flag is not consulted, so an endless layer counts here
// with its fade-out time.
float GetElementDurationMax(const cPyraPostProEffect& effect) {
    return PostProWalk(effect, [](const cPyraPostProDescriptor& d) { return d.mFadeOutTime.Get(); });
}

// Resolves each layer's plug-in by name and prepares its records for drawing. The plug-ins must
// already be registered, or the layers end up with slot 0 and Render passes over them.
void Build(cPyraPostProEffect* effect) {
    const cPyraPostProPluginManager& plugins = cPyraPostProPluginManager::mSingleton;
    for (auto* d = effect != nullptr ? Follow<cPyraPostProDescriptor>(effect->mpDescriptors) : nullptr; d != nullptr;
         d = Follow<cPyraPostProDescriptor>(d->mpNext)) {
        const cPyraPostProPlugin* const plugin = plugins.GetpPlugin(FollowString(d->mpPluginName));
        // Written before the null test on purpose of the data: a failed lookup stores 0 over
        // whatever number the record held.
        d->mpPlugin.Set(static_cast<std::int32_t>(plugins.SlotOf(plugin)));
        if (plugin == nullptr) {
            continue;
        }
        if (void* const scratch = Follow<void>(d->mpBehaviourTemp)) {
            plugin->RenderInit(scratch, *d);
        }
        for (auto* b = Follow<cPyraPluginBehaviourHead>(d->mpBehaviours); b != nullptr;
             b = Follow<cPyraPluginBehaviourHead>(b->mpNext)) {
            plugin->RenderInit(b, *d);
        }
    }
}

// Finds the plug-ins by the slots that Build stored, not by name, so it must run while the plug-in
// table is still filled.
void UnBuild(cPyraPostProEffect* effect) {
    const cPyraPostProPluginManager& plugins = cPyraPostProPluginManager::mSingleton;
    for (auto* d = effect != nullptr ? Follow<cPyraPostProDescriptor>(effect->mpDescriptors) : nullptr; d != nullptr;
         d = Follow<cPyraPostProDescriptor>(d->mpNext)) {
        const cPyraPostProPlugin* const plugin = plugins.PluginOf(*d);
        if (plugin == nullptr) {
            continue;
        }
        if (void* const scratch = Follow<void>(d->mpBehaviourTemp)) {
            plugin->RenderDeInit(scratch, *d);
        }
        for (auto* b = Follow<cPyraPluginBehaviourHead>(d->mpBehaviours); b != nullptr;
             b = Follow<cPyraPluginBehaviourHead>(b->mpNext)) {
            plugin->RenderDeInit(b, *d);
        }
        // With the slot at 0, Render skips the layer and a repeated UnBuild does nothing to it.
        d->mpPlugin.Set(0);
    }
}

}  // namespace Pyra::PostPro

// Initial values go in first and the defaults over them. The next link is cleared last, so nothing
// the plug-in wrote there survives into a list. The cast relies on each plug-in's record starting
// with cPyraPluginBehaviourHead.
void* cPyraPostProPlugin::BehaviourCreate() const {
    void* const b = Pyra::RecordAlloc(cPyraPostProPluginManager::mSingleton.mpAllocator, GetBehaviourSize(), 16,
                                      "cPyraPostProPlugin::BehaviourCreate");
    if (b != nullptr) {
        BehaviourInit(b);
        BehaviourSetDefaults(b);
        static_cast<cPyraPluginBehaviourHead*>(b)->mpNext.Set(0);
    }
    return b;
}

// Blends member by member as the token table describes. A plug-in without a table leaves the
// output untouched.
void cPyraPostProPlugin::Lerp(void* out, const void* a, const void* b, float t) const {
    if (const cPyraTokenTable* const table = GetpTokenTable()) {
        Pyra::TableLerp(*table, a, b, t, out);
    }
}

// Adds to the caller's running total, with the record rounded up to a multiple of 16: 20 bytes add
// 32, and 32 bytes add 32.
void cPyraPostProPlugin::GetSerialiseSize(const void* behaviour, std::uint32_t& dataSize) const {
    if (behaviour != nullptr) {
        dataSize += (GetBehaviourSize() + 15u) & ~15u;
    }
}

// Frees through the plug-in manager's allocator, the one BehaviourCreate used, so records must go
// before Reset replaces that manager. Callers run RenderDeInit first, while the record still
// exists.
void cPyraPostProPlugin::BehaviourDestroy(void* behaviour) const {
    if (behaviour != nullptr) {
        BehaviourDeInit(behaviour);
        Pyra::RecordFree(cPyraPostProPluginManager::mSingleton.mpAllocator, behaviour);
    }
}

// Takes the first empty slot and keeps it until Reset, which is what makes the numbers stored in
// descriptors lasting. The list grows at its front, so GetpPlugin meets the latest plug-in first.
// With all slots taken the plug-in joins neither the slots nor the list.
void cPyraPostProPluginManager::Register(cPyraPostProPlugin& plugin) {
    for (cPyraPostProPlugin*& slot : mSlots) {
        if (slot == nullptr) {
            slot = &plugin;
            plugin.mpNext = mpPlugins;
            mpPlugins = &plugin;
            ++mPluginCount;
            return;
        }
    }
}

// Replaces the allocator pointer too, so AppInit sets that afterwards. The plug-in objects are
// left alone; registering them again rewrites their list links.
void cPyraPostProPluginManager::Reset() {
    *this = cPyraPostProPluginManager{};
}

// Upper and lower case are treated alike in names.
cPyraPostProPlugin* cPyraPostProPluginManager::GetpPlugin(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (cPyraPostProPlugin* p = mpPlugins; p != nullptr; p = p->mpNext) {
        if (strcasecmp(p->GetpName(), name) == 0) {
            return p;
        }
    }
    return nullptr;
}

// Slots are numbered from 1 so that 0 can mean no plug-in: the one in mSlots[2] gets 3. The null
// test in the loop matters, since a null plug-in would otherwise match the first empty slot.
std::uint32_t cPyraPostProPluginManager::SlotOf(const cPyraPostProPlugin* plugin) const {
    for (std::uint32_t i = 0; plugin != nullptr && i < kSlots; ++i) {
        if (mSlots[i] == plugin) {
            return i + 1;
        }
    }
    return 0;
}

// The inverse of SlotOf: 3 reads mSlots[2]. As unsigned, a negative stored number becomes a huge
// one and fails the range test like any other number past the end.
cPyraPostProPlugin* cPyraPostProPluginManager::PluginOf(const cPyraPostProDescriptor& descriptor) const {
    const auto slot = static_cast<std::uint32_t>(descriptor.mpPlugin.Get());
    return slot >= 1 && slot <= kSlots ? mSlots[slot - 1] : nullptr;
}

// Forgets both lists without freeing anything, so it belongs at start-up or after AppDeInit.
void cPyraPostProEffectManager::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    mpEffects = nullptr;
    mpEmitters = nullptr;
}

// Only emitters are freed, each after its next pointer has been read. Effects are merely dropped
// from the list; EffectDestroy is what frees them.
void cPyraPostProEffectManager::AppDeInit() {
    while (cPyraPostProEmitter* e = mpEmitters) {
        mpEmitters = e->mpNext;
        mpAllocator->Free(e, 0);
    }
    mpEffects = nullptr;
}

// A null name gives hash 0. The new effect is not yet in mpEffects; DefinitionAttach does that.
cPyraPostProEffect* cPyraPostProEffectManager::EffectCreate(const char* name) {
    // The allocation name is spelled as the heap reports have always shown it.
    auto* const effect = static_cast<cPyraPostProEffect*>(
        Pyra::RecordAlloc(mpAllocator, sizeof(cPyraPostProEffect), 16, "Pyra::PostProEffectManage::Effect::"));
    if (effect != nullptr) {
        effect->mHash.Set(name != nullptr ? ELFHASH::BuildHash(name, 0) : 0);
    }
    return effect;
}

// The head moves on before each layer is freed, so the loop does not read freed memory. The effect
// is taken out of neither mpEffects nor the emitters here, so DefinitionRemove and BindingsRemove
// have to come first.
void cPyraPostProEffectManager::EffectDestroy(cPyraPostProEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    while (auto* d = Follow<cPyraPostProDescriptor>(effect->mpDescriptors)) {
        effect->mpDescriptors.Set(d->mpNext.Get());
        DescriptorFree(d);
    }
    Pyra::RecordFree(mpAllocator, effect);
}

// A new layer starts out endless. An unknown plug-in name still yields a layer, only without a
// scratch record; null is returned just when the descriptor itself cannot be allocated.
cPyraPostProDescriptor* cPyraPostProEffectManager::DescriptorAdd(cPyraPostProEffect& effect, const char* pluginName) {
    auto* const d = static_cast<cPyraPostProDescriptor*>(
        Pyra::RecordAlloc(mpAllocator, sizeof(cPyraPostProDescriptor), 16, "Pyra::PyraPostProEffect::Descriptor::"));
    if (d == nullptr) {
        return nullptr;
    }
    d->mFlags.Set(Pyra::PostPro::kDoInfinite);
    const cPyraPostProPluginManager& plugins = cPyraPostProPluginManager::mSingleton;
    if (const cPyraPostProPlugin* const plugin = plugins.GetpPlugin(pluginName)) {
        d->mpPlugin.Set(static_cast<std::int32_t>(plugins.SlotOf(plugin)));
        void* const scratch = plugin->BehaviourCreate();
        if (scratch != nullptr) {
            // Deliberately the plug-in's first values, not its defaults, in the scratch record.
            plugin->BehaviourInit(scratch);
            plugin->RenderInit(scratch, *d);
        }
        Pyra::SetLink(d->mpBehaviourTemp, scratch);
    }
    Pyra::Append(effect.mpDescriptors, d);
    effect.mDescriptorCount.Set(effect.mDescriptorCount.Get() + 1);
    return d;
}

// The layer must be in this effect's list: the result of Unlink is dropped, and the free and the
// lower count follow either way.
void cPyraPostProEffectManager::DescriptorRemove(cPyraPostProEffect& effect, cPyraPostProDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    (void)Pyra::Unlink(effect.mpDescriptors, descriptor);
    DescriptorFree(descriptor);
    effect.mDescriptorCount.Set(effect.mDescriptorCount.Get() - 1);
}

// Callers take the layer off its list first. For each record RenderDeInit precedes
// BehaviourDestroy, because the second frees what the first is given. The names and the descriptor
// are released whether or not a plug-in is found.
void cPyraPostProEffectManager::DescriptorFree(cPyraPostProDescriptor* d) {
    if (const cPyraPostProPlugin* const plugin = cPyraPostProPluginManager::mSingleton.PluginOf(*d)) {
        if (void* const scratch = Follow<void>(d->mpBehaviourTemp)) {
            plugin->RenderDeInit(scratch, *d);
            plugin->BehaviourDestroy(scratch);
        }
        while (auto* b = Follow<cPyraPluginBehaviourHead>(d->mpBehaviours)) {
            d->mpBehaviours.Set(b->mpNext.Get());
            plugin->RenderDeInit(b, *d);
            plugin->BehaviourDestroy(b);
        }
    }
    PostProReleaseName(d->mpTextureName);
    PostProReleaseName(d->mpLayerGroupName);
    Pyra::RecordFree(mpAllocator, d);
}

// Null when the layer has no plug-in or the allocation fails. RenderInit comes before the append,
// so a record enters the list ready to draw.
void* cPyraPostProEffectManager::BehaviourAdd(cPyraPostProDescriptor& descriptor) {
    const cPyraPostProPlugin* const plugin = cPyraPostProPluginManager::mSingleton.PluginOf(descriptor);
    auto* const b = plugin != nullptr ? static_cast<cPyraPluginBehaviourHead*>(plugin->BehaviourCreate()) : nullptr;
    if (b != nullptr) {
        plugin->RenderInit(b, descriptor);
        Pyra::Append(descriptor.mpBehaviours, b);
    }
    return b;
}

// The record must belong to this layer, since it is the layer's plug-in that undoes and frees it.
// It leaves the list before it is freed.
void cPyraPostProEffectManager::BehaviourRemove(cPyraPostProDescriptor& descriptor, void* behaviour) {
    const cPyraPostProPlugin* const plugin = cPyraPostProPluginManager::mSingleton.PluginOf(descriptor);
    if (plugin == nullptr || behaviour == nullptr) {
        return;
    }
    (void)Pyra::Unlink(descriptor.mpBehaviours, static_cast<cPyraPluginBehaviourHead*>(behaviour));
    plugin->RenderDeInit(behaviour, descriptor);
    plugin->BehaviourDestroy(behaviour);
}

void cPyraPostProEffectManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartAttach<cPyraPostProDescriptor>(mpEffects, Follow<cPyraPostProEffect>(definition->mpPostPro),
                                                 definition);
    }
}

void cPyraPostProEffectManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartRemove(mpEffects, Follow<cPyraPostProEffect>(definition->mpPostPro));
    }
}

// The emitter refers to the bindings and Render reads through them at every call, so
// BindingsRemove must run before they go away.
void cPyraPostProEffectManager::BindingsAttach(cPyraPostProEffect* effect, cPyraBindings* bindings) {
    Pyra::EmitterPush(mpEmitters, mpAllocator, effect, bindings, "Pyra::PostProEffectManager::Emitter::");
}

// The callback frees through mpAllocator, the allocator BindingsAttach passed for the emitters.
void cPyraPostProEffectManager::BindingsRemove(const cPyraPostProEffect* effect, const cPyraBindings* bindings) {
    Pyra::EmitterRemove(mpEmitters, effect, bindings, [this](cPyraPostProEmitter* e) { mpAllocator->Free(e, 0); });
}

namespace {

// Every plug-in, registered at start-up as the shapes are, so that loaded layers find theirs.
cPyraPostProPlugin* const kPostProPlugins[] = {
    &gPyraPostProPluginBloom,    &gPyraPostProPluginBulge,        &gPyraPostProPluginCameraShake,
    &gPyraPostProPluginFastTint, &gPyraPostProPluginFlexibleTint, &gPyraPostProPluginGloom,
    &gPyraPostProPluginLens,     &gPyraPostProPluginMotionBlur,   &gPyraPostProPluginTextureTint};

}  // namespace

// An emitter draws only with an effect, a trigger and bindings of the given world; each of its
// layers is then judged on its own.
void cPyraPostProEffectManager::Render(const cTime& time, const std::uint32_t world) {
    const cPyraPostProPluginManager& plugins = cPyraPostProPluginManager::mSingleton;
    for (cPyraPostProEmitter* e = mpEmitters; e != nullptr; e = e->mpNext) {
        const cParticleTrigger* const trigger = e->mpBindings != nullptr ? e->mpBindings->mpTrigger : nullptr;
        if (e->mpEffect == nullptr || trigger == nullptr || e->mpBindings->mWorldIndex != world) {
            continue;
        }
        for (const auto* d = Follow<const cPyraPostProDescriptor>(e->mpEffect->mpDescriptors); d != nullptr;
             d = Follow<const cPyraPostProDescriptor>(d->mpNext)) {
            const std::uint32_t flags = d->mFlags.Get();
            const cPyraPostProPlugin* const plugin = plugins.PluginOf(*d);
            // This link is separate from the mpBehaviours list: while it is empty the layer is not
            // drawn, even if the list holds records.
            const void* const behaviour = Follow<const void>(d->mpBehaviour);
            if ((flags & Pyra::PostPro::kDoDisabled) != 0 || plugin == nullptr || behaviour == nullptr) {
                continue;
            }
            // The layer runs on its own clock from the end of its pause, wrapped only when it loops.
            const Pyra::sEnvelope envelope{
                d->mPauseTime.Get(),   (flags & Pyra::PostPro::kDoLooping) != 0 ? d->mLoopTime.Get() : 0.0f,
                d->mFadeInTime.Get(),  d->mDuration.Get(),
                d->mFadeOutTime.Get(), (flags & Pyra::PostPro::kDoInfinite) != 0};
            float t = 0.0f;
            // Every state but kDark draws. EnvelopeState also fills t, the time handed on to the
            // plug-in.
            if (Pyra::EnvelopeState(envelope, *trigger, time, t) != Pyra::kDark) {
                plugin->Render(behaviour, *d, *e->mpBindings, t);
            }
        }
    }
}

// Reset comes before the allocator is set, as it would wipe it. Each plug-in is initialised before
// it is registered and can be found. Slots follow the table's order, so bloom gets 1 and bulge 2.
void cPyraPostProSystem::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    cPyraPostProEffectManager::mSingleton.AppInit(allocator);
    cPyraPostProPluginManager& plugins = cPyraPostProPluginManager::mSingleton;
    plugins.Reset();
    plugins.mpAllocator = allocator;
    for (cPyraPostProPlugin* plugin : kPostProPlugins) {
        plugin->AppInit(allocator);
        plugins.Register(*plugin);
    }
}

// Once the table is reset PluginOf finds nothing, so layers destroyed later could no longer have
// their behaviours released by a plug-in.
void cPyraPostProSystem::AppDeInit() {
    for (cPyraPostProPlugin* plugin : kPostProPlugins) {
        plugin->AppDeInit();
    }
    cPyraPostProPluginManager::mSingleton.Reset();
    cPyraPostProEffectManager::mSingleton.AppDeInit();
}

void cPyraPostProSystem::Render(const cTime& time, const std::uint32_t world) {
    cPyraPostProEffectManager::mSingleton.Render(time, world);
}
