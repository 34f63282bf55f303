/*
 * Keeps an editable tree of chunks over effect and groper data, where a chunk records a kind, a
 * pointer to the element it stands for, and its parent, first child and next sibling. An element
 * and its chunk are added or removed together, between EffectStop and EffectStart on the parent,
 * so the owning definition is stopped while its data changes. Groper elements live in arrays that
 * are remade on such changes, so the sibling chunks are then pointed at the new array. Destroying
 * a root frees chunks only and leaves the data to its owner. AppInit has to come first, since no
 * chunk is created without an allocator.
 */
#include "effects/pyra_runtime/pyra_chunks.h"

#include <cstring>
#include <new>

#include "effects/gropers/groper_model.h"
#include "effects/gropers/gropers_registry.h"
#include "effects/pyra_runtime/geom/pyra_geom_effect.h"
#include "effects/pyra_runtime/lights/pyra_light_descriptor.h"
#include "effects/pyra_runtime/lights/pyra_light_manager.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_edit.h"
#include "effects/pyra_runtime/particle_render.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"
#include "effects/pyra_runtime/pyra_durations.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "foundation/memory/pyra_small_alloc.h"

cPyraChunkManager cPyraChunkManager::mSingleton;

namespace PyraChunkDetail {

using namespace Pyra::Bin;
using Groper::Bin::cGroper;
using Groper::Bin::cGroperBindGroup;
using Groper::Bin::cGroperBinding;
using Groper::Bin::cGroperPass;
using Groper::Bin::cGroperState;
using Groper::Bin::cGroperUV;

// The numbers matter as well as the names: TableOf compares against kDescriptor and kLastKind, and
// the wave kinds are consecutive so that subtracting the first of a run gives a slot. A new
// highest kind has to raise kLastKind too.
enum eKind : std::uint32_t {
    kEffect = 1,
    kGeom = 2,
    kParticles = 4,
    kPostPro = 5,
    kLights = 6,
    kDescriptor = 8,
    kBehaviour = 9,
    kMaterial = 10,
    kWaveAlpha = 11,
    kWaveZ = 15,
    kPostProBehaviour = 16,
    kPostProDescriptor = 17,
    kLightBehaviour = 18,
    kLightDescriptor = 19,
    kGroper = 20,
    kPass = 21,
    kUV = 22,
    kBindGroup = 23,
    kBinding = 24,
    kState = 25,
    kPassWaveFirst = 26,
    kPassWaveLast = 29,
    kUVWave = 30,
    kGeomDescriptor = 31,
    kGeomBehaviour = 32,
    kLastKind = 32,
};

// Each kind that is added, and the kind of parent it is added under; descriptors and materials take
// either of two parents. Kinds not listed are never added.
struct sParentKind {
    std::uint32_t mKind;
    std::uint32_t mParent;
};
// kEffect, kGroper and kBindGroup have no row as a child, which leaves RootCreate as their only
// way in. The wave kinds of behaviours and passes are missing because ParentFits tests them as
// ranges.
constexpr sParentKind kParentKinds[] = {
    {kGeom, kEffect},
    {kParticles, kEffect},
    {kPostPro, kEffect},
    {kLights, kEffect},
    {kDescriptor, kParticles},
    {kDescriptor, kDescriptor},
    {kBehaviour, kDescriptor},
    {kMaterial, kDescriptor},
    {kMaterial, kGeomDescriptor},
    {kPostProBehaviour, kPostProDescriptor},
    {kPostProDescriptor, kPostPro},
    {kLightBehaviour, kLightDescriptor},
    {kLightDescriptor, kLights},
    {kPass, kGroper},
    {kUV, kPass},
    {kBinding, kBindGroup},
    {kState, kBinding},
    {kUVWave, kUV},
    {kGeomDescriptor, kGeom},
    {kGeomBehaviour, kGeomDescriptor},
};

// Decides whether a kind may sit under a parent kind. The casts in CreatePayload and RemovePayload
// depend on this answer, because a payload carries no type of its own.
bool ParentFits(std::uint32_t kind, std::uint32_t parent) {
    // Kind 13, for example, lies between 11 and 15 and so fits under kBehaviour, while kind 28
    // lies between 26 and 29 and fits under kPass.
    if ((kind >= kWaveAlpha && kind <= kWaveZ && parent == kBehaviour) ||
        (kind >= kPassWaveFirst && kind <= kPassWaveLast && parent == kPass)) {
        return true;
    }
    for (const sParentKind& row : kParentKinds) {
        if (row.mKind == kind && row.mParent == parent) {
            return true;
        }
    }
    return false;
}

// The cast is unchecked, so T must match the chunk's kind. The result is null for a null chunk or
// an empty payload, and callers that dereference it directly rely on an earlier check of mpData.
template <class T>
T* Payload(const cPyraChunk* chunk) {
    return chunk != nullptr ? static_cast<T*>(chunk->mpData) : nullptr;
}

// The definition's field a part kind fills.
Pyra::Bin::Link* PartField(cPyraEffectDefinition& def, std::uint32_t kind) {
    // CreatePart and DestroyPart dereference the result, so they may be called only for the four
    // part kinds, which are the ones that do not end in null.
    switch (kind) {
        case kGeom:
            return &def.mpGeom;
        case kParticles:
            return &def.mpParticles;
        case kPostPro:
            return &def.mpPostPro;
        case kLights:
            return &def.mpLights;
        default:
            return nullptr;
    }
}

// Array elements move when their array is remade one larger or smaller: the chunks of the moved elements
// under the same parent follow them, so none is left on freed memory.
template <class T>
struct ArrayMove {
    // The array's address before the change. It is only compared and subtracted, not read through,
    // because the old block may already be gone when Follow runs.
    const T* mpOld;
    std::uint32_t mCount;

    // Repoints the chunks of one kind under parent from the old array to the one at now. For an
    // add, removed is null and the indices stay as they were; for a removal, the elements behind
    // the gap move down by one.
    void Follow(cPyraChunk* parent, std::uint32_t kind, const T* now, const cPyraChunk* removed,
                std::uint32_t removedIndex) const {
        for (cPyraChunk* c = parent->mpChild; c != nullptr; c = c->mpNext) {
            const auto* at = static_cast<const T*>(c->mpData);
            // The range test leaves alone a chunk whose payload is not in the old array. The
            // removed chunk is skipped because its element has no place in the new one.
            if (c == removed || c->mType != kind || mpOld == nullptr || at < mpOld || at >= mpOld + mCount) {
                continue;
            }
            auto index = static_cast<std::uint32_t>(at - mpOld);
            // With four elements and index 1 removed, old indices 2 and 3 become 1 and 2, while
            // index 0 stays.
            index -= removed != nullptr && index > removedIndex ? 1 : 0;
            c->mpData = const_cast<T*>(now) + index;
        }
    }
};

// The link is read anew on each call, so calling this before and after a change gives the old and
// the new array.
template <class T>
const T* ArrayOf(const Groper::Bin::Link& link) {
    return Groper::Bin::At<const T>(link.Get());
}

// Makes a part through the manager of its kind and links it into the parent's effect definition.
// ParentFits has already made sure that the parent is an effect and that kind is one of the four
// parts, so the default case means lights.
void* CreatePart(cPyraChunk* parent, std::uint32_t kind, const char* name) {
    auto* const def = Payload<cPyraEffectDefinition>(parent);
    if (def == nullptr) {
        return nullptr;
    }
    void* part = nullptr;
    switch (kind) {
        case kGeom:
            part = cPyraGeomEffectManager::mSingleton.EffectCreate(name);
            break;
        case kParticles:
            part = cPyraParticleEdit::EffectCreate(name);
            break;
        case kPostPro:
            part = cPyraPostProEffectManager::mSingleton.EffectCreate(name);
            break;
        default:
            part = cPyraLightEffectManager::mSingleton.EffectCreate(name, def);
            break;
    }
    if (part != nullptr) {
        // Any link already in the field is overwritten, and the part it named is not destroyed
        // here. That part goes when its own chunk is removed.
        Pyra::SetLink(*PartField(*def, kind), part);
    }
    return part;
}

// Works without a usable parent as well: the field step is then skipped and only the manager's
// destroy call is made.
void DestroyPart(cPyraChunk* chunk) {
    cPyraChunk* const parent = chunk->mpParent;
    // The field is cleared only while it holds this part: a part added later in its place stays.
    if (auto* def = Payload<cPyraEffectDefinition>(parent); def != nullptr && parent->mType == kEffect) {
        if (Pyra::Bin::Link* const field = PartField(*def, chunk->mType); Pyra::Follow<void>(*field) == chunk->mpData) {
            field->Set(0);
        }
    }
    switch (chunk->mType) {
        case kGeom:
            cPyraGeomEffectManager::mSingleton.EffectDestroy(Payload<cPyraGeomEffect>(chunk));
            break;
        case kParticles:
            cPyraParticleEdit::EffectDestroy(Payload<cPyraParticleEffect>(chunk));
            break;
        case kPostPro:
            cPyraPostProEffectManager::mSingleton.EffectDestroy(Payload<cPyraPostProEffect>(chunk));
            break;
        default:
            cPyraLightEffectManager::mSingleton.EffectDestroy(Payload<cPyraLightEffect>(chunk));
            break;
    }
}

// A new element at the end of an array its add remakes; the chunks of the others follow them.
template <class T, class Count, class Add>
T* AddElement(cPyraChunk* parent, std::uint32_t kind, const Groper::Bin::Link& array, Count count, Add add) {
    // The old address and count have to be taken before add runs. The count arrives by value for
    // that reason, while the link is a reference so that it shows the new array afterwards.
    const ArrayMove<T> move{ArrayOf<T>(array), static_cast<std::uint32_t>(count)};
    T* const element = add();
    if (element != nullptr) {
        // The new element has no chunk yet, so the chunks visited here stand for older elements,
        // and those keep their indices.
        move.Follow(parent, kind, ArrayOf<T>(array), nullptr, 0);
    }
    return element;
}

// Passes, UVs, bindings and states are array elements and go through AddElement. Wave forms are
// added straight to their owner, with no sibling chunks to repoint.
void* CreateGroperElement(cPyraChunk* parent, std::uint32_t kind) {
    switch (kind) {
        case kPass: {
            auto& groper = *Payload<cGroper>(parent);
            return AddElement<cGroperPass>(parent, kind, groper.mpPasses, groper.mPassCount.Get(),
                                           [&] { return Groper::PassAdd(groper); });
        }
        case kUV: {
            auto& pass = *Payload<cGroperPass>(parent);
            return AddElement<cGroperUV>(parent, kind, pass.mpUVs, pass.mUVCount, [&] { return Groper::UVAdd(pass); });
        }
        case kBinding: {
            auto& group = *Payload<cGroperBindGroup>(parent);
            return AddElement<cGroperBinding>(parent, kind, group.mpBindings, group.mBindingCount.Get(),
                                              [&] { return Groper::BindAdd(group); });
        }
        case kState: {
            auto& binding = *Payload<cGroperBinding>(parent);
            return AddElement<cGroperState>(parent, kind, binding.mpStates, binding.mStateCount.Get(),
                                            [&] { return Groper::StateAdd(binding); });
        }
        case kUVWave:
            return Groper::UVWaveFormAdd(*Payload<cGroperUV>(parent));
        default:
            // Only the pass wave kinds get this far, so the difference is a slot from 0 to 3; kind
            // 28 gives slot 2.
            return Groper::PassWaveFormAdd(*Payload<cGroperPass>(parent), kind - kPassWaveFirst);
    }
}

// Removes the chunk's element from its array and lets the sibling chunks follow. The count must be
// the one from before the removal, or the last element's chunk would fall outside the range Follow
// tests.
template <class T, class Remove>
void RemoveElement(cPyraChunk* chunk, const Groper::Bin::Link& array, std::uint32_t count, Remove remove) {
    const T* const old = ArrayOf<T>(array);
    const ArrayMove<T> move{old, count};
    // The index is worked out while the old array still stands, since the chunk's pointer means
    // nothing against the new one.
    const auto index = static_cast<std::uint32_t>(static_cast<const T*>(chunk->mpData) - old);
    // When remove reports failure, the siblings keep their pointers.
    if (remove(static_cast<T*>(chunk->mpData))) {
        move.Follow(chunk->mpParent, chunk->mType, ArrayOf<T>(array), chunk, index);
    }
}

// Mirrors CreateGroperElement and needs a parent with a payload of the fitting kind, which
// RemovePayload checks before it calls this.
void RemoveGroperElement(cPyraChunk* chunk) {
    cPyraChunk* const parent = chunk->mpParent;
    switch (chunk->mType) {
        case kPass: {
            auto& groper = *Payload<cGroper>(parent);
            RemoveElement<cGroperPass>(chunk, groper.mpPasses, groper.mPassCount.Get(), [&](cGroperPass* pass) {
                return Groper::PassRemove(groper, Groper::PassIndex(groper, pass));
            });
            break;
        }
        case kUV: {
            auto& pass = *Payload<cGroperPass>(parent);
            RemoveElement<cGroperUV>(chunk, pass.mpUVs, pass.mUVCount,
                                     [&](cGroperUV* uv) { return Groper::UVRemove(pass, uv); });
            break;
        }
        case kBinding: {
            auto& group = *Payload<cGroperBindGroup>(parent);
            RemoveElement<cGroperBinding>(chunk, group.mpBindings, group.mBindingCount.Get(),
                                          [&](cGroperBinding* binding) { return Groper::BindRemove(group, binding); });
            break;
        }
        case kState: {
            auto& binding = *Payload<cGroperBinding>(parent);
            RemoveElement<cGroperState>(chunk, binding.mpStates, binding.mStateCount.Get(),
                                        [&](cGroperState* state) { return Groper::StateRemove(binding, state); });
            break;
        }
        case kUVWave:
            Groper::UVWaveFormRemove(*Payload<cGroperUV>(parent));
            break;
        default:
            Groper::PassWaveFormRemove(*Payload<cGroperPass>(parent), chunk->mType - kPassWaveFirst);
            break;
    }
}

// The one word a FLAG property reads into.
std::uint32_t gFlagWord = 0;

}  // namespace PyraChunkDetail

// Unhooks the chunk from its parent, blanks it and frees its memory. Neither its payload nor its
// children are touched, so callers have to deal with those first.
void cPyraChunkFactory::ChunkDestroy(cPyraChunk* chunk) {
    if (chunk == nullptr) {
        return;
    }
    if (cPyraChunk* const parent = chunk->mpParent; parent != nullptr) {
        // Walking the address of each link rather than the chunks lets the first child and later
        // ones be unhooked by the same assignment.
        for (cPyraChunk** link = &parent->mpChild; *link != nullptr; link = &(*link)->mpNext) {
            if (*link == chunk) {
                *link = chunk->mpNext;
                break;
            }
        }
    }
    *chunk = cPyraChunk{};
    // Chunks come from the manager's allocator and have to go back to the same one, so it must not
    // be changed while chunks are alive.
    if (QV::Allocator::ICoreAllocator* const allocator = cPyraChunkManager::mSingleton.Allocator()) {
        allocator->Free(chunk, 0);
    }
}

// Starts with an empty root list without freeing anything, so roots from an earlier run have to be
// gone by way of AppDeInit.
void cPyraChunkManager::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    mpChunks = nullptr;
}

void cPyraChunkManager::AppDeInit() {
    // RootDestroy takes the root off the list, so the head moves on each time round and the loop
    // ends when the list is empty.
    while (cPyraChunk* root = mpChunks) {
        RootDestroy(root);
    }
}

// Wraps data that the caller owns in a chunk with no parent. The result is null for a kind that
// cannot be a root, for a null payload, before AppInit, or when memory runs out.
cPyraChunk* cPyraChunkManager::RootCreate(std::uint32_t kind, void* payload) {
    if ((kind != kEffect && kind != kGroper && kind != kBindGroup) || payload == nullptr || mpAllocator == nullptr) {
        return nullptr;
    }
    void* const block = mpAllocator->Alloc(sizeof(cPyraChunk), "Pyra::Chunk::", 0, alignof(cPyraChunk), 0);
    if (block == nullptr) {
        return nullptr;
    }
    // New roots go to the front of the list, so mpChunks runs from the newest to the oldest.
    auto* const root = new (block) cPyraChunk{kind, payload, nullptr, nullptr, mpChunks};
    mpChunks = root;
    return root;
}

// Frees the root and the chunks below it without removing any payload, unlike ChunkRemove on a
// chunk that has a parent.
void cPyraChunkManager::RootDestroy(cPyraChunk* root) {
    if (root == nullptr) {
        return;
    }
    for (cPyraChunk** link = &mpChunks; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == root) {
            *link = root->mpNext;
            break;
        }
    }
    root->mpNext = nullptr;
    // Children go before the root, because ChunkDestroy unhooks them through their parent's
    // mpChild and the parent must still be there.
    ChunkGroupDeAlloc(root->mpChild);
    cPyraChunkFactory::ChunkDestroy(root);
}

cPyraChunk* cPyraChunkManager::ChunkAdd(cPyraChunk* parent, const char* kindName, const char* name) {
    // Finds the last child so that the new chunk goes to the end. With no children, last is null
    // and ChunkAddAfter puts it first.
    cPyraChunk* last = parent != nullptr ? parent->mpChild : nullptr;
    while (last != nullptr && last->mpNext != nullptr) {
        last = last->mpNext;
    }
    cPyraChunk* const chunk = ChunkAddAfter(parent, last, kindName, name);
    return chunk;
}

cPyraChunk* cPyraChunkManager::ChunkAddAfter(cPyraChunk* parent, cPyraChunk* after, const char* kindName,
                                             const char* name) {
    using namespace PyraChunkDetail;
    // Stop and start take the parent and stand outside the checks, so they stay paired even when
    // the add is refused.
    EffectStop(parent);
    cPyraChunk* chunk = nullptr;
    // Kind 0 matches no row or range in ParentFits, so a null kind name is refused there.
    const std::uint32_t kind = kindName != nullptr ? gPyraChunkTypeTable.GetKey(kindName) : 0;
    // A sibling of another parent is refused: the chunk would sit in a list its parent does not hold.
    const bool placed = after == nullptr || after->mpParent == parent;
    // These checks are what let CreatePayload dereference the parent's payload without testing it
    // again.
    if (parent != nullptr && parent->mpData != nullptr && mpAllocator != nullptr && placed &&
        ParentFits(kind, parent->mType)) {
        // The chunk's memory is taken before the payload is made. If it cannot be had, the effect
        // data has not been changed and there is nothing to undo.
        void* const block = mpAllocator->Alloc(sizeof(cPyraChunk), "Pyra::Chunk::", 0, alignof(cPyraChunk), 0);
        void* const payload = block != nullptr ? CreatePayload(parent, kind, name) : nullptr;
        if (payload != nullptr) {
            chunk = new (block) cPyraChunk{kind, payload, parent, nullptr, nullptr};
            // A null after means the front of the child list, not the end.
            cPyraChunk** link = after != nullptr ? &after->mpNext : &parent->mpChild;
            chunk->mpNext = *link;
            *link = chunk;
        } else if (block != nullptr) {
            mpAllocator->Free(block, 0);
        }
    }
    EffectStart(parent);
    return chunk;
}

// Adds the element to the parent's data and returns its address, or null when the add fails. Kinds
// that allow two parents look at the parent's kind to pick the call.
void* cPyraChunkManager::CreatePayload(cPyraChunk* parent, std::uint32_t kind, const char* name) const {
    using namespace PyraChunkDetail;
    switch (kind) {
        case kGeom:
        case kParticles:
        case kPostPro:
        case kLights:
            return CreatePart(parent, kind, name);
        case kDescriptor:
            return parent->mType == kParticles ? cPyraParticleEdit::DescriptorAdd(*Payload<cPyraParticleEffect>(parent))
                                               : cPyraParticleEdit::ChildAdd(*Payload<cParticleDescriptor>(parent));
        case kBehaviour:
            return cPyraParticleEdit::BehaviourAdd(*Payload<cParticleDescriptor>(parent));
        case kMaterial:
            return parent->mType == kDescriptor
                       ? cPyraParticleEdit::MaterialAdd(*Payload<cParticleDescriptor>(parent))
                       : cPyraGeomEffectManager::mSingleton.MaterialAdd(*Payload<cPyraGeomDescriptor>(parent));
        case kPostProBehaviour:
            return cPyraPostProEffectManager::mSingleton.BehaviourAdd(*Payload<cPyraPostProDescriptor>(parent));
        case kPostProDescriptor:
            return cPyraPostProEffectManager::mSingleton.DescriptorAdd(*Payload<cPyraPostProEffect>(parent), name);
        case kLightBehaviour:
            return Pyra::Light::BehaviourAdd(*Payload<cPyraLightDescriptor>(parent));
        case kLightDescriptor:
            return cPyraLightEffectManager::mSingleton.DescriptorAdd(*Payload<cPyraLightEffect>(parent));
        case kGeomDescriptor:
            return cPyraGeomEffectManager::mSingleton.DescriptorAdd(*Payload<cPyraGeomEffect>(parent), name);
        case kGeomBehaviour:
            return cPyraGeomEffectManager::mSingleton.BehaviourAdd(*Payload<cPyraGeomDescriptor>(parent));
        default:
            // The slot counts from kWaveAlpha, so kind 13 gives slot 2. Whatever is left after
            // this range is a groper element.
            if (kind >= kWaveAlpha && kind <= kWaveZ) {
                return cPyraParticleEdit::WaveFormAdd(*Payload<cParticleBehaviour>(parent), kind - kWaveAlpha);
            }
            return CreateGroperElement(parent, kind);
    }
}

// Removes the element from the effect data together with its chunk and the chunks below. The
// parent is kept in a local because it is still needed for EffectStart once the chunk has been
// freed.
void cPyraChunkManager::ChunkRemove(cPyraChunk* chunk) {
    if (chunk == nullptr) {
        return;
    }
    cPyraChunk* const parent = chunk->mpParent;
    if (parent == nullptr) {
        RootDestroy(chunk);  // a root leaves the root list; its payload stays its owner's
        return;
    }
    EffectStop(parent);
    // The chunk must still be linked at this point: removal reads its parent, and for groper
    // arrays also walks its siblings.
    RemovePayload(chunk);
    // What lay below the element went with it; so do the chunks that stood for it.
    ChunkGroupDeAlloc(chunk->mpChild);
    chunk->mpChild = nullptr;
    cPyraChunkFactory::ChunkDestroy(chunk);
    EffectStart(parent);
}

// The counterpart of CreatePayload. It changes the data only and leaves freeing the chunk to
// ChunkRemove.
void cPyraChunkManager::RemovePayload(cPyraChunk* chunk) const {
    using namespace PyraChunkDetail;
    const std::uint32_t kind = chunk->mType;
    cPyraChunk* const parent = chunk->mpParent;
    if (kind == kGeom || kind == kParticles || kind == kPostPro || kind == kLights) {
        DestroyPart(chunk);  // whatever its parent
        return;
    }
    // The kinds are checked again before the casts below. A chunk that does not fit its parent
    // keeps its payload, though ChunkRemove still frees the chunk.
    if (parent == nullptr || parent->mpData == nullptr || !ParentFits(kind, parent->mType)) {
        return;
    }
    switch (kind) {
        case kDescriptor:
            if (parent->mType == kParticles) {
                cPyraParticleEdit::DescriptorRemove(*Payload<cPyraParticleEffect>(parent),
                                                    Payload<cParticleDescriptor>(chunk));
            } else {
                cPyraParticleEdit::ChildRemove(*Payload<cParticleDescriptor>(parent),
                                               Payload<cParticleDescriptor>(chunk));
            }
            break;
        case kBehaviour:
            cPyraParticleEdit::BehaviourRemove(*Payload<cParticleDescriptor>(parent),
                                               Payload<cParticleBehaviour>(chunk));
            break;
        case kMaterial:
            if (parent->mType == kDescriptor) {
                cPyraParticleEdit::MaterialRemove(*Payload<cParticleDescriptor>(parent),
                                                  Payload<cParticleMaterial>(chunk));
            } else {
                cPyraGeomEffectManager::mSingleton.MaterialRemove(*Payload<cPyraGeomDescriptor>(parent),
                                                                  Payload<cParticleMaterial>(chunk));
            }
            break;
        case kPostProBehaviour:
            cPyraPostProEffectManager::mSingleton.BehaviourRemove(*Payload<cPyraPostProDescriptor>(parent),
                                                                  chunk->mpData);
            break;
        case kPostProDescriptor:
            cPyraPostProEffectManager::mSingleton.DescriptorRemove(*Payload<cPyraPostProEffect>(parent),
                                                                   Payload<cPyraPostProDescriptor>(chunk));
            break;
        case kLightBehaviour:
            Pyra::Light::BehaviourRemove(*Payload<cPyraLightDescriptor>(parent), Payload<cPyraLightBehaviour>(chunk));
            break;
        case kLightDescriptor:
            cPyraLightEffectManager::mSingleton.DescriptorRemove(*Payload<cPyraLightEffect>(parent),
                                                                 Payload<cPyraLightDescriptor>(chunk));
            break;
        case kGeomDescriptor:
            cPyraGeomEffectManager::mSingleton.DescriptorRemove(*Payload<cPyraGeomEffect>(parent),
                                                                Payload<cPyraGeomDescriptor>(chunk));
            break;
        case kGeomBehaviour:
            cPyraGeomEffectManager::mSingleton.BehaviourRemove(*Payload<cPyraGeomDescriptor>(parent), chunk->mpData);
            break;
        default:
            if (kind >= kWaveAlpha && kind <= kWaveZ) {
                // The slot alone names the wave form, so the chunk's own payload is not needed.
                cPyraParticleEdit::WaveFormRemove(*Payload<cParticleBehaviour>(parent), kind - kWaveAlpha);
            } else {
                RemoveGroperElement(chunk);
            }
            break;
    }
}

// Looks at the chunk itself, then at what can be reached through its parent, and last at its later
// siblings. A match can therefore be a sibling, or a sibling of an ancestor, as well as an
// ancestor.
cPyraChunk* cPyraChunkManager::ChunkFindUp(cPyraChunk* chunk, std::uint32_t kind) const {
    if (chunk == nullptr) {
        return nullptr;
    }
    if (chunk->mType == kind) {
        return chunk;
    }
    if (cPyraChunk* const up = ChunkFindUp(chunk->mpParent, kind)) {
        return up;
    }
    return ChunkFindUp(chunk->mpNext, kind);
}

// Gives 0 for a missing chunk, an empty payload, or a kind with no duration of its own, such as a
// material or a wave.
float cPyraChunkManager::ChunkGetDuration(const cPyraChunk* chunk) const {
    using namespace PyraChunkDetail;
    if (chunk == nullptr || chunk->mType > kLastKind || chunk->mpData == nullptr) {
        return 0.0f;
    }
    const cPyraChunk* const parent = chunk->mpParent;
    // The behaviours of post-pro, light and geom descriptors take the duration of the descriptor
    // above them. A parent of another kind gives 0, which keeps the cast from reading the wrong
    // type.
    const auto parentDuration = [parent](std::uint32_t kind) {
        if (parent == nullptr || parent->mType != kind || parent->mpData == nullptr) {
            return 0.0f;
        }
        switch (kind) {
            case kPostProDescriptor:
                return Payload<cPyraPostProDescriptor>(parent)->mDuration.Get();
            case kLightDescriptor:
                return Payload<cPyraLightDescriptor>(parent)->mDuration.Get();
            default:
                return Payload<cPyraGeomDescriptor>(parent)->mDuration.Get();
        }
    };
    switch (chunk->mType) {
        case kEffect:
            return Pyra::EmitterDuration(chunk->mpData);
        case kGeom:
            return Pyra::Geom::GetDurationMax(*Payload<cPyraGeomEffect>(chunk));
        case kParticles:
            return Pyra::durations::Walk<cParticleDescriptor>(0.0f, Payload<cPyraParticleEffect>(chunk)->mpDescriptors,
                                                              Pyra::durations::Descriptor);
        case kPostPro:
            return Pyra::PostPro::GetDurationMax(*Payload<cPyraPostProEffect>(chunk));
        case kLights:
            return Pyra::Light::GetDurationMax(*Payload<cPyraLightEffect>(chunk));
        case kDescriptor:
            return Pyra::durations::Descriptor(*Payload<cParticleDescriptor>(chunk));
        case kBehaviour:
            // This is the longest life the two fields allow when the variance is added in full: a
            // base of 2 and a variance of 0.5 give 2.5.
            return Payload<cParticleBehaviour>(chunk)->mLifeBase.Get() +
                   Payload<cParticleBehaviour>(chunk)->mLifeVariance.Get();
        case kPostProDescriptor:
            return Payload<cPyraPostProDescriptor>(chunk)->mDuration.Get();
        case kLightDescriptor:
            return Payload<cPyraLightDescriptor>(chunk)->mDuration.Get();
        case kGeomDescriptor:
            return Payload<cPyraGeomDescriptor>(chunk)->mDuration.Get();
        case kPostProBehaviour:
            return parentDuration(kPostProDescriptor);
        case kLightBehaviour:
            return parentDuration(kLightDescriptor);
        case kGeomBehaviour:
            return parentDuration(kGeomDescriptor);
        default:
            return 0.0f;
    }
}

// Finds the table that turns property keywords into member tokens. Kinds below kDescriptor, the
// effect and its parts, have none.
const cPyraTokenTable* cPyraChunkManager::TableOf(const cPyraChunk* chunk) const {
    using namespace PyraChunkDetail;
    if (chunk == nullptr || chunk->mType < kDescriptor || chunk->mType > kLastKind) {
        return nullptr;
    }
    const cPyraChunk* const parent = chunk->mpParent;
    // The members of this behaviour depend on the plugin its descriptor uses, so the table is
    // found through the parent and not by kind. Geom behaviours below work the same way.
    if (chunk->mType == kPostProBehaviour) {
        if (chunk->mpData == nullptr || parent == nullptr || parent->mpData == nullptr) {
            return nullptr;
        }
        const cPyraPostProPlugin* const plugin =
            cPyraPostProPluginManager::mSingleton.PluginOf(*Payload<cPyraPostProDescriptor>(parent));
        return plugin != nullptr ? plugin->GetpTokenTable() : nullptr;
    }
    if (chunk->mType == kGeomBehaviour) {
        if (parent == nullptr || parent->mpData == nullptr) {
            return nullptr;
        }
        const cPyraGeomPlugin* const plugin = Pyra::Geom::PluginOf(*Payload<cPyraGeomDescriptor>(parent));
        return plugin != nullptr ? plugin->GetpTokenTable() : nullptr;
    }
    return PyraChunkTypeTokenTable(chunk->mType);
}

// Returns a pointer to the value and not a copy. For most members it points into the payload
// itself, so it is good only as long as that element stays where it is.
void* cPyraChunkManager::ChunkGetPropertyValue(const cPyraChunk* chunk, const char* keyword) const {
    const cPyraTokenTable* const table = TableOf(chunk);
    const sPyraMemberToken* const token = table != nullptr ? table->GetpToken(keyword) : nullptr;
    // A null chunk has no table and so no token, which means the first test returns before chunk
    // is dereferenced.
    if (token == nullptr || chunk->mpData == nullptr) {
        return nullptr;
    }
    auto* const member = static_cast<std::uint8_t*>(chunk->mpData) + token->mOffset;
    if (token->mType == ePyraMember::Flag) {
        const Pyra::Bin::BeU32& word = *reinterpret_cast<const Pyra::Bin::BeU32*>(member);
        // Flags share this one word, so the next flag read from any chunk overwrites the result.
        // Writing to it does not change the chunk.
        PyraChunkDetail::gFlagWord = (word.Get() & token->mValue) != 0 ? 1 : 0;
        return &PyraChunkDetail::gFlagWord;
    }
    if (token->mType == ePyraMember::String) {
        // A text member stores a link, so the caller gets the characters it leads to.
        return Pyra::Follow<char>(*reinterpret_cast<const Pyra::Bin::Link*>(member));
    }
    return member;
}

// Writes one member and then rebuilds what is derived from it. The rebuild by kind at the end also
// runs when the keyword is unknown or the value is null.
void cPyraChunkManager::ChunkSetPropertyValue(cPyraChunk* chunk, const char* keyword, const void* value) {
    using namespace PyraChunkDetail;
    if (chunk == nullptr) {
        return;
    }
    // The material is unregistered before its members change; MaterialBuild runs on the new values
    // further down.
    if (chunk->mType == kMaterial && chunk->mpData != nullptr) {
        cParticleRenderMaterial::UnRegister(*Payload<cParticleMaterial>(chunk));
    }
    const cPyraTokenTable* const table = TableOf(chunk);
    const sPyraMemberToken* const token = table != nullptr ? table->GetpToken(keyword) : nullptr;
    cPyraChunk* const parent = chunk->mpParent;
    // The groper is detached before one of its passes is written. The kPass case below tests the
    // same condition, so each detach here is matched by an attach.
    if (chunk->mType == kPass && parent != nullptr && parent->mpData != nullptr) {
        GROPERS::GroperDetach(Payload<cGroper>(parent));
    }
    if (token != nullptr && chunk->mpData != nullptr && value != nullptr) {
        auto* const member = static_cast<std::uint8_t*>(chunk->mpData) + token->mOffset;
        if (token->mType == ePyraMember::String) {
            // The copy is made first: a text the small blocks cannot hold leaves the old one in place.
            auto& link = *reinterpret_cast<Pyra::Bin::Link*>(member);
            const auto* const text = static_cast<const char*>(value);
            // The size counts the closing zero, so "fire" takes 5 bytes and an empty text takes 1.
            const std::size_t size = std::strlen(text) + 1;
            if (void* const copy = PyraSmallAlloc::Alloc(size); copy != nullptr) {
                std::memcpy(copy, text, size);
                // Freeing the old text after the copy also means that value may point at that very
                // text.
                if (void* const held = Pyra::Follow<void>(link)) {
                    PyraSmallAlloc::DeAlloc(held);
                }
                Pyra::SetLink(link, copy);
            }
        } else if (token->mType == ePyraMember::Flag) {
            auto& word = *reinterpret_cast<Pyra::Bin::BeU32*>(member);
            // The caller passes a plain 32-bit word, the same form in which ChunkGetPropertyValue
            // returns a flag. Only the token's bits change: with word 5 and mask 2, on gives 7 and
            // off leaves 5.
            const bool on = *static_cast<const std::uint32_t*>(value) != 0;
            word.Set(on ? word.Get() | token->mValue : word.Get() & ~token->mValue);
        } else {
            // The bytes are copied as they are, so value must already be in the member's stored
            // form and at least GetSize() bytes long.
            std::memcpy(member, value, token->GetSize());
        }
    }
    switch (chunk->mType) {
        case kDescriptor:
            // The chunk itself is passed, since the upward search starts from it and finds the
            // effect that holds the descriptor.
            EffectStop(chunk);
            if (chunk->mpData != nullptr) {
                Pyra::DescriptorBuild(*Payload<cParticleDescriptor>(chunk));
            }
            EffectStart(chunk);
            break;
        case kBehaviour:
            if (parent != nullptr && parent->mType == kDescriptor && parent->mpData != nullptr) {
                Payload<cParticleDescriptor>(parent)->mBlendLast.Set(0.0f);
            }
            if (chunk->mpData != nullptr) {
                Pyra::BehaviourBuild(*Payload<cParticleBehaviour>(chunk));
            }
            break;
        case kMaterial:
            if (chunk->mpData != nullptr) {
                Pyra::MaterialBuild(*Payload<cParticleMaterial>(chunk));
            }
            break;
        case kBindGroup:
            if (auto* const group = Payload<cGroperBindGroup>(chunk)) {
                // The group is detached and its instance template unregistered before
                // BindGroupBuild works on the group; only then is it attached again. Without a
                // renderer the template step is skipped.
                GROPERS::BindGroupDetach(group);
                if (GROPERS::mpRenderer != nullptr) {
                    GROPERS::mpRenderer->InstanceTemplateUnRegister(group->mpInstanceTemplate.Get());
                }
                Groper::BindGroupBuild(*group);
                GROPERS::BindGroupAttach(group);
            }
            break;
        case kPass:
            if (parent != nullptr && parent->mpData != nullptr) {
                GROPERS::GroperAttach(Payload<cGroper>(parent));
            }
            break;
        default:
            break;
    }
}

const sPyraMemberToken* cPyraChunkManager::PropertyGetFirst(const cPyraChunk* chunk) const {
    const cPyraTokenTable* const table = TableOf(chunk);
    return table != nullptr ? table->mpTokens : nullptr;
}

// Answers for a kind by name, with no chunk at hand. The two behaviour kinds whose tables come
// from a plugin give null, because the plugin is known only through a parent descriptor.
const sPyraMemberToken* cPyraChunkManager::PropertyGetFirst(const char* kindName) const {
    const std::uint32_t kind = kindName != nullptr ? gPyraChunkTypeTable.GetKey(kindName) : 0;
    if (kind == PyraChunkDetail::kPostProBehaviour || kind == PyraChunkDetail::kGeomBehaviour) {
        return nullptr;
    }
    const cPyraTokenTable* const table = kind >= PyraChunkDetail::kDescriptor ? PyraChunkTypeTokenTable(kind) : nullptr;
    return table != nullptr ? table->mpTokens : nullptr;
}

// Stops the effect definition found from chunk and detaches the bind group found from it, where
// there are any. A null chunk finds neither. Each call needs a matching EffectStart.
void cPyraChunkManager::EffectStop(cPyraChunk* chunk) {
    if (const cPyraChunk* const root = ChunkFindUp(chunk, kEffect); root != nullptr && root->mpData != nullptr) {
        cPyraEffectManager::mSingleton.EffectDefinitionStop(
            static_cast<Pyra::Bin::cPyraEffectDefinition*>(root->mpData));
    }
    if (const cPyraChunk* const group = ChunkFindUp(chunk, kBindGroup); group != nullptr && group->mpData != nullptr) {
        GROPERS::BindGroupDetach(static_cast<Groper::Bin::cGroperBindGroup*>(group->mpData));
    }
}

// Undoes EffectStop by searching again instead of remembering what was stopped, so it should be
// given a chunk that still leads to the same roots.
void cPyraChunkManager::EffectStart(cPyraChunk* chunk) {
    if (const cPyraChunk* const root = ChunkFindUp(chunk, kEffect); root != nullptr && root->mpData != nullptr) {
        cPyraEffectManager::mSingleton.EffectDefinitionStart(
            static_cast<Pyra::Bin::cPyraEffectDefinition*>(root->mpData));
    }
    if (const cPyraChunk* const group = ChunkFindUp(chunk, kBindGroup); group != nullptr && group->mpData != nullptr) {
        GROPERS::BindGroupAttach(static_cast<Groper::Bin::cGroperBindGroup*>(group->mpData));
    }
}

// Frees a chunk, its later siblings and all that lies below them, deepest first. Payloads are left
// alone, so this suits elements that are already gone or belong to someone else.
void cPyraChunkManager::ChunkGroupDeAlloc(cPyraChunk* chunk) {
    while (chunk != nullptr) {
        // The next sibling is read first, because ChunkDestroy blanks and frees the chunk that
        // holds the link.
        cPyraChunk* const next = chunk->mpNext;
        ChunkGroupDeAlloc(chunk->mpChild);
        chunk->mpChild = nullptr;
        cPyraChunkFactory::ChunkDestroy(chunk);
        chunk = next;
    }
}
