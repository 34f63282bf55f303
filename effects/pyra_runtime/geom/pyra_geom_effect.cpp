/*
 * Builds, edits and draws the geometric shapes of effects. An effect part holds a list of
 * descriptors, each with a shape plug-in, a material and a list of behaviours. Plug-in names are
 * resolved once into slots of kGeomShapes, and later calls reach the shape through the slot, so
 * cPyraGeomSystem must register the shapes first. BindingsAttach adds an emitter for a running
 * instance; Render walks the emitters of one world, lets Update work out the state and transform
 * of each descriptor, and passes those that are not dark to their shape.
 */
#include "effects/pyra_runtime/geom/pyra_geom_effect.h"

#include <new>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_render.h"
#include "effects/pyra_runtime/pyra_envelope.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/maths/float_convert.h"

cPyraGeomEffectManager cPyraGeomEffectManager::mSingleton;

namespace {

using Pyra::Follow;
using Pyra::Bin::cPyraGeomDescriptor;
using Pyra::Bin::cPyraGeomEffect;
using Pyra::Bin::cPyraPluginBehaviourHead;

// Base plus spread, then velocity and acceleration the same way, p + v t + a t^2; each component then times
// its wave, z first.
cVector Trajectory(const Pyra::Bin::cPyraTrajectory& tr, float t, cParticleRandomSeed& seed) {
    // The order of the draws from seed is part of the result: position, velocity, acceleration,
    // then the waves z, y, x. Reordering them would change how existing effects look. The
    // acceleration term has no factor of one half, so an acceleration of 3 at t = 2 adds 12, not
    // 6.
    cVector p, v, a;
    seed.Build(p, Pyra::Get(tr.mPosBase), Pyra::Get(tr.mPosVariance));
    seed.Build(v, Pyra::Get(tr.mVelBase), Pyra::Get(tr.mVelVariance));
    seed.Build(a, Pyra::Get(tr.mAccBase), Pyra::Get(tr.mAccVariance));
    p = p + v * t + a * (t * t);
    const float z = Pyra::NativeWaveForm(tr.mWaveFormZ).Evaluate(t, seed);
    const float y = Pyra::NativeWaveForm(tr.mWaveFormY).Evaluate(t, seed);
    const float x = Pyra::NativeWaveForm(tr.mWaveFormX).Evaluate(t, seed);
    return cVector(p.x * x, p.y * y, p.z * z, 0.0f);
}

// The registered shape a built descriptor names: its slot in the table, one-based, is what the record
// keeps, as the record has room only for a 32-bit word.
cPyraGeomPlugin* const kGeomShapes[] = {&gPyraGeomPluginCube, &gPyraGeomPluginCylinder, &gPyraGeomPluginQuad,
                                        &gPyraGeomPluginSphere};

// One-based position in kGeomShapes, so the cylinder gives 2. A null or unlisted plug-in gives 0,
// which ShapeOf reads back as no shape.
std::uint32_t ShapeSlot(const cPyraGeomPlugin* plugin) {
    for (std::uint32_t i = 0; i < std::size(kGeomShapes); ++i) {
        if (kGeomShapes[i] == plugin) {
            return i + 1;
        }
    }
    return 0;
}

cPyraGeomPlugin* ShapeOf(const cPyraGeomDescriptor& d) {
    // A negative stored word turns into a large unsigned one here, so the range test below rejects
    // it along with 0 and anything past the table.
    const auto slot = static_cast<std::uint32_t>(d.mpPlugin.Get());
    return slot >= 1 && slot <= std::size(kGeomShapes) ? kGeomShapes[slot - 1] : nullptr;
}

}  // namespace

namespace Pyra::Geom {

// Works out what one descriptor shows at the given time for one instance. On kDark the transform
// is left unwritten, so callers must test the state before using it.
std::uint32_t Update(cPyraGeomDescriptor& d, const cTime& time, const cPyraBindings& bindings,
                     sPyraGeomDesTransform& transform) {
    const cParticleTrigger* const trigger = bindings.mpTrigger;
    const std::uint32_t flags = d.mFlags.Get();
    if ((flags & kFlagDisabled) != 0 || trigger == nullptr) {
        return kDark;
    }
    const Pyra::sEnvelope envelope{d.mPauseTime.Get(), d.mLoopTime.Get(),    d.mFadeInTime.Get(),
                                   d.mDuration.Get(),  d.mFadeOutTime.Get(), (flags & kFlagInfinite) != 0};
    float t = 0.0f;
    const std::uint32_t state = Pyra::EnvelopeState(envelope, *trigger, time, t);
    if (state == kDark) {
        return kDark;
    }
    // A copy, so that each call starts from the instance's own seed and the spread stays the same
    // from frame to frame. The three trajectories share the copy, each drawing on from where the
    // one before it stopped.
    cParticleRandomSeed seed = bindings.mSeed;
    transform.mPos = (flags & kFlagTrajPos) != 0 ? Trajectory(d.mPos, t, seed) : cVector(0.0f, 0.0f, 0.0f, 0.0f);
    transform.mRot = (flags & kFlagTrajRot) != 0 ? Trajectory(d.mRot, t, seed) : cVector(0.0f, 0.0f, 0.0f, 0.0f);
    // Without a trajectory the scale falls back to 1, not 0 as for position and rotation, or the
    // shape would collapse to a point.
    transform.mScale = (flags & kFlagTrajScale) != 0 ? Trajectory(d.mScale, t, seed) : cVector(1.0f, 1.0f, 1.0f, 0.0f);
    transform.mTimeDiff = t;
    // Picks the head of the behaviour list afresh on each call. Render reads mpBehaviour straight
    // afterwards, so a behaviour removed since the last frame is no longer referenced.
    d.mpBehaviour.Set(d.mpBehaviours.Get());
    return state;
}

// The longest descriptor decides: pause 0.5, fade in 0.5, duration 2 and fade out 1 make 4
// seconds. The first infinite one makes the result -1 and ends the loop, as no finite length can
// outweigh it. An effect with no descriptors gives 0.
float GetDurationMax(const cPyraGeomEffect& effect) {
    float result = 0.0f;
    for (const auto* d = Follow<const cPyraGeomDescriptor>(effect.mpDescriptors); d != nullptr && result >= 0.0f;
         d = Follow<const cPyraGeomDescriptor>(d->mpNext)) {
        const float length = (d->mFlags.Get() & kFlagInfinite) != 0 ? -1.0f
                                                                    : d->mDuration.Get() + d->mFadeInTime.Get() +
                                                                          d->mFadeOutTime.Get() + d->mPauseTime.Get();
        result = length < 0.0f ? length : (length > result ? length : result);
    }
    return result;
}

void Build(cPyraGeomEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    for (auto* d = Follow<cPyraGeomDescriptor>(effect->mpDescriptors); d != nullptr;
         d = Follow<cPyraGeomDescriptor>(d->mpNext)) {
        // The slot replaces whatever the field held; a name that finds no plug-in stores 0, and
        // Render then skips the descriptor.
        d->mpPlugin.Set(static_cast<std::int32_t>(
            ShapeSlot(cPyraGeomPluginManager::mSingleton.GetpPlugin(FollowString(d->mpPluginName)))));
        // The stored material is built as a particle's is, so the shape draws with the texture and blend its
        // effect names; one that names no texture still draws, untextured.
        if (auto* m = Follow<Bin::cParticleMaterial>(d->mpMaterial)) {
            MaterialBuild(*m);
            cParticleRenderMaterial::RegisterUntextured(*m);
        }
    }
}

// Undoes Build but frees nothing. With the slot at 0, ShapeOf finds no shape, so Render passes
// over these descriptors until the effect is built again.
void UnBuild(cPyraGeomEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    for (auto* d = Follow<cPyraGeomDescriptor>(effect->mpDescriptors); d != nullptr;
         d = Follow<cPyraGeomDescriptor>(d->mpNext)) {
        d->mpPlugin.Set(0);
        if (auto* m = Follow<Bin::cParticleMaterial>(d->mpMaterial)) {
            cParticleRenderMaterial::UnRegister(*m);
            cParticleRenderMaterial::UnRegisterUntextured(*m);
        }
    }
}

}  // namespace Pyra::Geom

// Drops both lists without freeing them, so emitters from an earlier run must already have gone
// through AppDeInit.
void cPyraGeomEffectManager::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    mpEffects = nullptr;
    mpEmitters = nullptr;
}

void cPyraGeomEffectManager::AppDeInit() {
    while (cPyraGeomEmitter* e = mpEmitters) {
        // The next link is read before the emitter holding it is freed. Effects are only forgotten
        // below, since the list does not own them.
        mpEmitters = e->mpNext;
        mpAllocator->Free(e, 0);
    }
    mpEffects = nullptr;
}

// The new effect is not yet in mpEffects; DefinitionAttach links it once a definition refers to
// it. Null when the allocation fails, and a null name is stored as hash 0.
cPyraGeomEffect* cPyraGeomEffectManager::EffectCreate(const char* name) {
    auto* const effect = static_cast<cPyraGeomEffect*>(
        Pyra::RecordAlloc(mpAllocator, sizeof(cPyraGeomEffect), 16, "Pyra::GeomEffectManager::Effect::"));
    if (effect != nullptr) {
        effect->mHash.Set(name != nullptr ? ELFHASH::BuildHash(name, 0) : 0);
    }
    return effect;
}

// Frees the descriptors and then the record, without touching mpEffects or the emitters. The
// effect must be detached from both beforehand, as Render would otherwise follow a freed pointer.
void cPyraGeomEffectManager::EffectDestroy(cPyraGeomEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    while (auto* d = Follow<cPyraGeomDescriptor>(effect->mpDescriptors)) {
        effect->mpDescriptors.Set(d->mpNext.Get());
        DescriptorFree(d);
    }
    Pyra::RecordFree(mpAllocator, effect);
}

cPyraGeomDescriptor* cPyraGeomEffectManager::DescriptorAdd(cPyraGeomEffect& effect, const char* pluginName) {
    auto* const d = static_cast<cPyraGeomDescriptor*>(Pyra::RecordAlloc(mpAllocator, sizeof(cPyraGeomDescriptor),
                                                                        cPyraGeomDescriptor::kAlignment,
                                                                        "Pyra::PyraGeomEffect::Descriptor::"));
    if (d == nullptr) {
        return nullptr;
    }
    Pyra::Geom::DescriptorInit(*d);
    // An unknown name still yields a descriptor, only without a shape. The behaviour made here
    // stays outside the mpBehaviours list, so Update does not pick it for drawing; DescriptorFree
    // gives it back.
    if (cPyraGeomPlugin* const shape = cPyraGeomPluginManager::mSingleton.GetpPlugin(pluginName)) {
        d->mpPlugin.Set(static_cast<std::int32_t>(ShapeSlot(shape)));
        Pyra::SetLink(d->mpBehaviourTemp, shape->BehaviourCreate());
    }
    Pyra::Append(effect.mpDescriptors, d);
    effect.mDescriptorCount.Set(effect.mDescriptorCount.Get() + 1);
    return d;
}

// The descriptor must belong to this effect: the result of the unlinking is not checked, and the
// record is freed and the count lowered in either case.
void cPyraGeomEffectManager::DescriptorRemove(cPyraGeomEffect& effect, cPyraGeomDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    (void)Pyra::Unlink(effect.mpDescriptors, descriptor);
    DescriptorFree(descriptor);
    effect.mDescriptorCount.Set(effect.mDescriptorCount.Get() - 1);
}

cPyraGeomPlugin* Pyra::Geom::PluginOf(const cPyraGeomDescriptor& d) {
    return ShapeOf(d);
}

void cPyraGeomEffectManager::DescriptorFree(cPyraGeomDescriptor* d) {
    // Behaviours go back to the shape that made them, so the slot must still be set when a
    // descriptor with behaviours is freed.
    if (const cPyraGeomPlugin* const shape = ShapeOf(*d)) {
        shape->BehaviourDestroy(Follow<void>(d->mpBehaviourTemp));
        while (auto* b = Follow<cPyraPluginBehaviourHead>(d->mpBehaviours)) {
            d->mpBehaviours.Set(b->mpNext.Get());
            shape->BehaviourDestroy(b);
        }
    }
    MaterialRemove(*d, Follow<Pyra::Bin::cParticleMaterial>(d->mpMaterial));
    Pyra::RecordFree(mpAllocator, d);
}

Pyra::Bin::cParticleMaterial* cPyraGeomEffectManager::MaterialAdd(cPyraGeomDescriptor& descriptor) {
    auto* const m = static_cast<Pyra::Bin::cParticleMaterial*>(
        Pyra::RecordAlloc(mpAllocator, sizeof(Pyra::Bin::cParticleMaterial), 16, "Pyra::Material::"));
    if (m != nullptr) {
        Pyra::MaterialInit(*m);
    }
    // The link is written even when the allocation failed, which leaves it null. A material the
    // descriptor already has must go through MaterialRemove first, because the link is
    // overwritten.
    Pyra::SetLink(descriptor.mpMaterial, m);
    return m;
}

void cPyraGeomEffectManager::MaterialRemove(cPyraGeomDescriptor& descriptor, Pyra::Bin::cParticleMaterial* material) {
    if (material == nullptr) {
        return;
    }
    // Noted before the record is freed. Only the linked material is taken out of the renderer and
    // has its link cleared; any other is just released and the descriptor keeps the one it has.
    const bool own = Follow<Pyra::Bin::cParticleMaterial>(descriptor.mpMaterial) == material;
    if (own) {
        cParticleRenderMaterial::UnRegister(*material);
        cParticleRenderMaterial::UnRegisterUntextured(*material);
    }
    Pyra::MaterialDeInit(*material);
    Pyra::RecordFree(mpAllocator, material);
    if (own) {
        descriptor.mpMaterial.Set(0);
    }
}

// Null when the descriptor has no shape or the shape cannot make a behaviour. The cast relies on
// each shape's behaviour starting with the common head, which carries the list link.
void* cPyraGeomEffectManager::BehaviourAdd(cPyraGeomDescriptor& descriptor) {
    const cPyraGeomPlugin* const shape = ShapeOf(descriptor);
    auto* const b = shape != nullptr ? static_cast<cPyraPluginBehaviourHead*>(shape->BehaviourCreate()) : nullptr;
    if (b != nullptr) {
        Pyra::Append(descriptor.mpBehaviours, b);
    }
    return b;
}

// Unlinks before destroying, since the link lies inside the behaviour itself. The behaviour must
// come from this descriptor's shape.
void cPyraGeomEffectManager::BehaviourRemove(cPyraGeomDescriptor& descriptor, void* behaviour) {
    const cPyraGeomPlugin* const shape = ShapeOf(descriptor);
    if (shape == nullptr || behaviour == nullptr) {
        return;
    }
    (void)Pyra::Unlink(descriptor.mpBehaviours, static_cast<cPyraPluginBehaviourHead*>(behaviour));
    shape->BehaviourDestroy(behaviour);
}

void cPyraGeomEffectManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartAttach<cPyraGeomDescriptor>(mpEffects, Follow<cPyraGeomEffect>(definition->mpGeom), definition);
    }
}

void cPyraGeomEffectManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartRemove(mpEffects, Follow<cPyraGeomEffect>(definition->mpGeom));
    }
}

// The emitter keeps plain pointers to the effect and the bindings, and Render reads the bindings
// without a null test. Both must stay valid until BindingsRemove is called with the same pair.
void cPyraGeomEffectManager::BindingsAttach(cPyraGeomEffect* effect, cPyraBindings* bindings) {
    Pyra::EmitterPush(mpEmitters, mpAllocator, effect, bindings, "Pyra::GeomEffectManager::Emitter::");
}

void cPyraGeomEffectManager::BindingsRemove(const cPyraGeomEffect* effect, const cPyraBindings* bindings) {
    Pyra::EmitterRemove(mpEmitters, effect, bindings, [this](cPyraGeomEmitter* e) { mpAllocator->Free(e, 0); });
}

void cPyraGeomEffectManager::Render(const cTime& time, std::uint32_t world) {
    for (cPyraGeomEmitter* e = mpEmitters; e != nullptr; e = e->mpNext) {
        if (e->mpEffect == nullptr || e->mpBindings->mWorldIndex != world) {
            continue;
        }
        for (auto* d = Follow<cPyraGeomDescriptor>(e->mpEffect->mpDescriptors); d != nullptr;
             d = Follow<cPyraGeomDescriptor>(d->mpNext)) {
            sPyraGeomDesTransform transform;
            // Descriptors belong to the effect and are shared by its instances, so the transform
            // lives on the stack and is worked out anew for each emitter.
            if (Pyra::Geom::Update(*d, time, *e->mpBindings, transform) == Pyra::Geom::kDark) {
                continue;
            }
            const cPyraGeomPlugin* const shape = ShapeOf(*d);
            const void* const behaviour = Follow<const void>(d->mpBehaviour);
            if (shape != nullptr && behaviour != nullptr) {
                shape->Render(behaviour, *d, transform, *e->mpBindings);
            }
        }
    }
}

// The managers start first because each shape registers with the plug-in manager, and it does so
// only after its own AppInit. Names can be resolved once the loop is done.
void cPyraGeomSystem::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    cPyraGeomEffectManager::mSingleton.AppInit(allocator);
    cPyraGeomPluginManager::mSingleton.AppInit(allocator);
    for (cPyraGeomPlugin* shape : kGeomShapes) {
        shape->AppInit(allocator);
        cPyraGeomPluginManager::mSingleton.Register(*shape);
    }
}

void cPyraGeomSystem::AppDeInit() {
    for (cPyraGeomPlugin* shape : kGeomShapes) {
        shape->AppDeInit();
        cPyraGeomPluginManager::mSingleton.UnRegister(*shape);
    }
    // Calling AppInit with null takes the allocator away from the plug-in manager, after the last
    // shape has been unregistered.
    cPyraGeomPluginManager::mSingleton.AppInit(nullptr);
    cPyraGeomEffectManager::mSingleton.AppDeInit();
}

void cPyraGeomSystem::Render(const cTime& time, std::uint32_t world) {
    cPyraGeomEffectManager::mSingleton.Render(time, world);
}
