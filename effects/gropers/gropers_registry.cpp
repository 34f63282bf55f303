/*
 * Keeps gropers, bind groups and texture slots joined up as they come and go in different orders.
 * Registering a texture takes a free slot and looks for an attached bind group with the same
 * texture hash; attaching a bind group looks through the active slots instead, and attaching a
 * groper fills the states that still wait for its hash. Where a slot and a group meet, an instance
 * is built with one control per binding, and each state whose groper is known gets an array of
 * material handles. Teardown runs the other way, with handles released while the groper that gives
 * their count is still linked. The lists, the slot table and the active bits are static data
 * shared by all these calls.
 */
#include "effects/gropers/gropers_registry.h"

#include <algorithm>
#include <cstring>

#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace GropersRegistryDetail {

using namespace Groper::Bin;

// AppInit does not reset this, so seeds run on across a restart of the registry. The first control
// gets 0x54321 and the second 0x5434C, 43 higher.
std::uint32_t gControlSeed = 0x54321;  // each control initialised takes the next seed

// Keys of the handles a slot keeps in itself: above every console address, unique per slot and kind.
constexpr std::uint32_t kSlotKeyBase = 0x80000000u;
// The shift leaves two low bits for the kind, so a slot can have four keys without touching its
// neighbour's. Slot 5 with kind 1 gives 0x80000015, and slot 6 starts at 0x80000018.
std::uint32_t SlotKey(std::uint32_t slot, std::uint32_t kind) {
    return kSlotKeyBase | (slot << 2) | kind;
}

// The records store links as addresses, which At turns into pointers. Callers test the result for
// null before indexing, or have already learnt from a non-zero texture count that the passes
// exist.
cGroperPass* Passes(const cGroper* groper) {
    return At<cGroperPass>(groper->mpPasses.Get());
}
cGroperBinding* Bindings(const cGroperBindGroup* group) {
    return At<cGroperBinding>(group->mpBindings.Get());
}
cGroperState* States(const cGroperBinding* binding) {
    return At<cGroperState>(binding->mpStates.Get());
}

// A pass holds at most eight textures; the loaders refuse more, and nothing here reads past them.
std::uint32_t PassTextures(const cGroperPass& pass) {
    return std::min<std::uint32_t>(pass.mTextureCount, kMaxPassTextures);
}

// Returns null when the allocator has no block to give. The words start at zero, so an entry that
// is never filled reads as no handle or no array.
std::uint32_t* SmallWords(std::uint32_t count) {
    auto* const words = static_cast<std::uint32_t*>(PyraSmallAlloc::AlignedAlloc(count * 4ul, 4));
    if (words != nullptr) {
        std::memset(words, 0, count * 4ul);
    }
    return words;
}

// Every instance of a group, in list order.
template <class Visit>
void ForInstances(const cGroperBindGroup* group, Visit&& visit) {
    // The next link is read before the visit, so the visitor may free the instance it is given.
    for (auto* instance = At<cGroperInstance>(group->mpInstances.Get()); instance != nullptr;) {
        auto* const next = At<cGroperInstance>(instance->mpNext);
        visit(*instance);
        instance = next;
    }
}

template <class Visit>
void ForBindGroups(Visit&& visit) {
    // Here the next link is read after the visit, so a visitor must not unlink or free the group
    // it is given.
    for (cGroperBindGroup* group = GROPERS::mpBindGroups; group != nullptr;
         group = At<cGroperBindGroup>(group->mpNext.Get())) {
        visit(*group);
    }
}

}  // namespace GropersRegistryDetail

namespace GRD = GropersRegistryDetail;

QV::Allocator::ICoreAllocator* GROPERS::mpAllocator = nullptr;
iGroper* GROPERS::mpRenderer = nullptr;
// Head of the attached gropers, newest first, linked through mpNext in the records themselves.
GROPERS::cGroper* GROPERS::mpGropers = nullptr;
GROPERS::cGroperBindGroup* GROPERS::mpBindGroups = nullptr;
cGroperMaterial GROPERS::mMaterials[kMaterialCount] = {};
// One bit per slot: slot 37 is bit 5 of word 1. A set bit marks the slot as registered.
std::uint32_t GROPERS::mMaterialActiveFlags[kActiveWords] = {};
// Holds a word index into the active flags, not a slot index; it is where the next search for a
// free slot begins.
std::uint32_t GROPERS::mMaterialIndexLast = 0;
std::uint32_t GROPERS::mDisabledFlag = 0;
std::uint32_t GROPERS::mMaterialsReached = 0;

void cGroperMaterial::Init() {
    *this = cGroperMaterial{};
}

// The reset zeroes the whole control, so the seed has to be taken after it.
void cGroperControl::Init() {
    *this = cGroperControl{};
    mSeed = GRD::gControlSeed;
    GRD::gControlSeed += 43;
}

std::uint32_t* cGroperControl::StateHandles() const {
    return Groper::Bin::At<std::uint32_t>(mppMaterialHandles);
}

// Resolves two levels: the control's array has one address per state, and each address leads to
// that state's material handles. Null means either that the control has no array or that this
// state has no materials, for example because its groper is not attached yet. The state index is
// not checked here, so it must be below the binding's state count.
std::uint32_t* cGroperControl::Handles(std::uint32_t state) const {
    const std::uint32_t* const states = StateHandles();
    return states != nullptr ? Groper::Bin::At<std::uint32_t>(states[state]) : nullptr;
}

cGroperControl* cGroperInstance::Controls() const {
    return Groper::Bin::At<cGroperControl>(mpControls);
}
Groper::Bin::cGroperBindGroup* cGroperInstance::BindGroup() const {
    return Groper::Bin::At<Groper::Bin::cGroperBindGroup>(mpBindGroup);
}

// Starts from empty lists by forgetting the old ones; nothing is unregistered or freed here. The
// renderer pointer is cleared too, so SetpRenderer has to follow this call.
void GROPERS::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    mpRenderer = nullptr;
    mpGropers = nullptr;
    mpBindGroups = nullptr;
    mMaterialIndexLast = 0;
    mDisabledFlag = 0;
    // Slots past the highest one reached still hold their initial (zero) state: clearing them would only
    // touch pages of a table no program start needs.
    for (std::uint32_t slot = 0; slot < mMaterialsReached; ++slot) {
        // Indexes the table directly because Slot would update the very mark that bounds this
        // loop.
        mMaterials[slot].Init();
    }
    mMaterialsReached = 0;
    std::fill(std::begin(mMaterialActiveFlags), std::end(mMaterialActiveFlags), 0u);
}

// With the bits cleared every slot counts as inactive, so a later TextureUnRegister returns
// without calling the renderer, and BindGroupAttach gives no slot an instance.
void GROPERS::AppDeInit() {
    std::fill(std::begin(mMaterialActiveFlags), std::end(mMaterialActiveFlags), 0u);
}

// Gives the length of a handle array, so it must apply the same per-pass limit as the loops that
// fill and release one. Two passes with 2 and 1 textures give 3. A null groper or one without
// passes gives 0, which lets GroperMaterialsLoad accept a state whose groper is unknown.
std::uint32_t GROPERS::GetTextureCount(const cGroper* groper) {
    std::uint32_t count = 0;
    const cGroperPass* const passes = groper != nullptr ? GRD::Passes(groper) : nullptr;
    for (std::uint32_t p = 0; passes != nullptr && p < groper->mPassCount.Get(); ++p) {
        count += GRD::PassTextures(passes[p]);
    }
    return count;
}

// Gropers are pushed at the head of the list, so when two share a hash the one attached last is
// found.
GROPERS::cGroper* GROPERS::GroperFind(std::uint32_t hash) {
    for (cGroper* groper = mpGropers; groper != nullptr; groper = Groper::Bin::At<cGroper>(groper->mpNext.Get())) {
        if (groper->mNameHash.Get() == hash) {
            return groper;
        }
    }
    return nullptr;
}

// Searches the active bits word by word, from the last word used and around the end of the table,
// skipping words that are full. The slot is not reserved here: until TextureRegister sets its bit,
// a second call would return the same one. A result of 0 means that no slot is free.
std::uint16_t GROPERS::TextureGetFree() {
    std::uint32_t word = mMaterialIndexLast % kActiveWords;
    for (std::uint32_t visited = 0; visited < kActiveWords; ++visited, word = (word + 1) % kActiveWords) {
        if (mMaterialActiveFlags[word] == 0xFFFFFFFFu) {
            continue;
        }
        mMaterialIndexLast = word;
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t slot = word * 32 + bit;
            // Slot 0 stands for none, so its bit is never set and word 0 never looks full. When
            // slots 1 to 31 are taken, the inner loop finds nothing there and the search moves on
            // to the next word.
            if ((mMaterialActiveFlags[word] & (1u << bit)) == 0 && slot != 0) {
                return static_cast<std::uint16_t>(slot);
            }
        }
    }
    return 0;
}

// Walks the groups from the newest, so the latest one that applies wins. A global group needs only
// the matching texture hash; any other also needs the renderer to confirm that the slot's model
// instance belongs to it, and so cannot match while no renderer is installed.
GROPERS::cGroperBindGroup* GROPERS::BindGroupForSlot(const cGroperMaterial& slot) {
    for (cGroperBindGroup* group = mpBindGroups; group != nullptr;
         group = Groper::Bin::At<cGroperBindGroup>(group->mpNext.Get())) {
        if (group->mBaseTextureHash.Get() != slot.mTextureNameHash) {
            continue;
        }
        if ((group->mFlags.Get() & Groper::Bin::FLAG_GLOBAL) != 0 ||
            (mpRenderer != nullptr && mpRenderer->IsInstance(slot.mpInstanceID, group))) {
            return group;
        }
    }
    return nullptr;
}

// Fills a free slot, registers its base texture and material, then ties it to a bind group that is
// already attached. The base texture handle has to exist before InstanceCreate, because passes
// that use the base texture build their materials on it. A null texture name is hashed as 0.
std::uint16_t GROPERS::TextureRegister(const char* texture, const char* group, std::int32_t layer, std::int32_t type,
                                       std::uint32_t flags, const void* instanceId, float bias, bool flag) {
    const std::uint32_t hash = texture != nullptr ? ELFHASH::BuildHash(texture, 0) : 0;
    const std::uint16_t index = TextureGetFree();
    if (index == 0) {
        return 0;
    }
    cGroperMaterial& slot = Slot(index);
    // A slot taken again still holds the name, flags and other values of its last user, so it is
    // cleared first.
    slot.Init();
    slot.mTextureNameHash = hash;
    slot.mpGroupName = group;
    slot.mpInstanceID = instanceId;
    slot.mFlags = flags;
    slot.mLayer = layer;
    slot.mType = type;
    slot.mMipMapBias = bias;
    slot.mRefCount = 1;
    if (mpRenderer != nullptr) {
        slot.mBaseTextureHandle = mpRenderer->TextureRegister(texture, nullptr, flag);
        slot.mBaseMaterialHandle = mpRenderer->MaterialRegister(slot.mBaseTextureHandle, nullptr, group, layer, type, 0,
                                                                bias, GRD::SlotKey(index, 0));
        if ((flags & 1) != 0) {
            // The pre-pass material shares the base texture but sits one layer lower and has its
            // own key, kind 1, so that it does not share the base material's key.
            slot.mPrePassMaterialHandle = mpRenderer->MaterialRegister(
                slot.mBaseTextureHandle, nullptr, group, layer - 1, type, 1, bias, GRD::SlotKey(index, 1));
        }
    }
    mMaterialActiveFlags[index / 32] |= 1u << (index % 32);
    cGroperBindGroup* const applying = BindGroupForSlot(slot);
    // The new materials are not post-registered here; TexturePostRegister does that for the slot
    // as a separate step. With no group that applies, the slot stays without an instance until
    // BindGroupAttach finds it.
    slot.mpGroperInstance = applying != nullptr ? InstanceCreate(index, applying, false) : nullptr;
    return index;
}

// Walks every state of the slot's instance and post-registers its materials against the slot's
// base material. A slot without an instance has nothing to do, which also covers slot 0. States
// whose groper is not attached are passed over inside GroperMaterialsPostRegister, since their
// groper and handles are null.
void GROPERS::TexturePostRegister(std::uint16_t index) {
    if (index >= kMaterialCount || mpRenderer == nullptr) {
        return;
    }
    cGroperMaterial& slot = Slot(index);
    const cGroperInstance* const instance = slot.mpGroperInstance;
    const cGroperBindGroup* const group = instance != nullptr ? instance->BindGroup() : nullptr;
    cGroperControl* const controls = instance != nullptr ? instance->Controls() : nullptr;
    if (group == nullptr || controls == nullptr) {
        return;
    }
    const cGroperBinding* const bindings = GRD::Bindings(group);
    for (std::uint32_t b = 0; bindings != nullptr && b < group->mBindingCount.Get(); ++b) {
        const cGroperState* const states = GRD::States(&bindings[b]);
        if (controls[b].StateHandles() == nullptr || states == nullptr) {
            continue;
        }
        for (std::uint32_t s = 0; s < bindings[b].mStateCount.Get(); ++s) {
            GroperMaterialsPostRegister(Groper::Bin::At<cGroper>(states[s].mpGroper.Get()), controls[b].Handles(s),
                                        slot.mBaseMaterialHandle);
        }
    }
}

// An inactive slot is left alone: its handles were released already, and a second release would hand the
// renderer handles it no longer knows.
void GROPERS::TextureUnRegister(std::uint16_t index) {
    if (index >= kMaterialCount || !IsActive(index)) {
        return;
    }
    cGroperMaterial& slot = Slot(index);
    // Only the release that brings the count to zero goes on to free the slot.
    if (--slot.mRefCount > 0) {
        return;
    }
    // The next search starts in the word that has just gained a free bit. Freeing slot 100 clears
    // bit 4 of word 3 and sends the search to word 3.
    mMaterialIndexLast = index / 32u;
    mMaterialActiveFlags[index / 32] &= ~(1u << (index % 32));
    // The instance goes first because its materials may use the slot's base texture, which is
    // released last, after the slot's own materials.
    InstanceDestroy(slot.mpGroperInstance);
    slot.mpGroperInstance = nullptr;
    if (mpRenderer != nullptr) {
        mpRenderer->MaterialUnRegister(slot.mBaseMaterialHandle);
        if (slot.mPrePassMaterialHandle != 0) {
            mpRenderer->MaterialUnRegister(slot.mPrePassMaterialHandle);
        }
        mpRenderer->TextureUnRegister(slot.mBaseTextureHandle);
    }
    slot.mBaseMaterialHandle = 0;
    slot.mPrePassMaterialHandle = 0;
    slot.mBaseTextureHandle = 0;
}

// Builds the controls, handle arrays and renderer handles for one slot under one group, and links
// the result into the group's list. It does not store the instance in the slot; the caller does.
// With postRegister set, the materials are also post-registered at once, for slots whose own
// registration is already over. Null is returned for a bad slot, a null group or a failed
// allocation of the instance or its controls.
cGroperInstance* GROPERS::InstanceCreate(std::uint16_t index, cGroperBindGroup* group, bool postRegister) {
    if (index == 0 || index >= kMaterialCount || group == nullptr) {
        return nullptr;
    }
    cGroperMaterial& slot = Slot(index);
    auto* const instance = static_cast<cGroperInstance*>(PyraSmallAlloc::AlignedAlloc(sizeof(cGroperInstance), 4));
    if (instance == nullptr) {
        return nullptr;
    }
    *instance = cGroperInstance{index, 0, Groper::Bin::AddressOf(group), 0};
    const std::uint32_t bindingCount = group->mBindingCount.Get();
    cGroperBinding* const bindings = GRD::Bindings(group);
    auto* const controls =
        bindingCount != 0 && bindings != nullptr
            ? static_cast<cGroperControl*>(PyraSmallAlloc::AlignedAlloc(bindingCount * sizeof(cGroperControl), 4))
            : nullptr;
    if (bindingCount != 0 && controls == nullptr) {
        PyraSmallAlloc::AlignedDeAlloc(instance);  // more bindings than one block of controls holds
        return nullptr;
    }
    instance->mpControls = Groper::Bin::AddressOf(controls);
    for (std::uint32_t b = 0; controls != nullptr && b < bindingCount; ++b) {
        cGroperControl& control = controls[b];
        control.Init();
        control.mpBinding = Groper::Bin::AddressOf(&bindings[b]);
        const std::uint32_t stateCount = bindings[b].mStateCount.Get();
        const cGroperState* const states = GRD::States(&bindings[b]);
        // A binding without states, or a failed allocation, leaves this null. The binding then has
        // no materials, but its control is still set up and registered with the renderer.
        std::uint32_t* const perState = stateCount != 0 && states != nullptr ? GRD::SmallWords(stateCount) : nullptr;
        control.mppMaterialHandles = Groper::Bin::AddressOf(perState);
        for (std::uint32_t s = 0; perState != nullptr && s < stateCount; ++s) {
            const cGroper* const groper = Groper::Bin::At<cGroper>(states[s].mpGroper.Get());
            // A state whose groper is not attached yet gets a null array, stored as 0.
            // GroperAttach fills the entry when a groper with that hash arrives.
            std::uint32_t* const handles = GroperMaterialsLoad(groper, slot);
            perState[s] = Groper::Bin::AddressOf(handles);
            if (postRegister) {
                GroperMaterialsPostRegister(groper, handles, slot.mBaseMaterialHandle);
            }
        }
        if (mpRenderer != nullptr) {
            // These three are registered for each binding whether or not its materials loaded, and
            // InstanceDestroy gives them back in the same way.
            control.mpInstanceHandle = mpRenderer->InstanceRegister(slot.mpInstanceID, group, &bindings[b]);
            control.mpLocatorHandle = mpRenderer->LocatorRegister(slot.mpInstanceID, group, &bindings[b]);
            control.mpProjectionHandle = mpRenderer->ProjectionRegister(slot.mpInstanceID, group, &bindings[b]);
        }
    }
    // Linking comes last, so a walk over the group's instances meets only finished ones.
    instance->mpNext = group->mpInstances.Get();
    group->mpInstances.Set(Groper::Bin::AddressOf(instance));
    return instance;
}

// Releases materials, state arrays and renderer handles, takes the instance out of its group's
// list and frees its memory. The states must still point to the gropers the materials were loaded
// from, because the number of handles is counted from them. The slot still holds the old pointer
// afterwards, so the caller has to clear it.
void GROPERS::InstanceDestroy(cGroperInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    cGroperBindGroup* const group = instance->BindGroup();
    cGroperControl* const controls = instance->Controls();
    const cGroperBinding* const bindings = group != nullptr ? GRD::Bindings(group) : nullptr;
    for (std::uint32_t b = 0; controls != nullptr && bindings != nullptr && b < group->mBindingCount.Get(); ++b) {
        cGroperControl& control = controls[b];
        std::uint32_t* const perState = control.StateHandles();
        const cGroperState* const states = GRD::States(&bindings[b]);
        for (std::uint32_t s = 0; perState != nullptr && states != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
            GroperMaterialsUnLoad(Groper::Bin::At<cGroper>(states[s].mpGroper.Get()),
                                  Groper::Bin::At<std::uint32_t>(perState[s]));
            perState[s] = 0;
        }
        if (perState != nullptr) {
            PyraSmallAlloc::AlignedDeAlloc(perState);
            control.mppMaterialHandles = 0;
        }
        if (mpRenderer != nullptr) {
            mpRenderer->InstanceUnRegister(control.mpInstanceHandle);
            mpRenderer->LocatorUnRegister(control.mpLocatorHandle);
            mpRenderer->ProjectionUnRegister(control.mpProjectionHandle);
        }
    }
    if (group != nullptr) {
        const std::uint32_t self = Groper::Bin::AddressOf(instance);
        // The head has no predecessor, so it is handled apart from the walk below, which finds the
        // instance whose next link is this one and bridges over it.
        if (group->mpInstances.Get() == self) {
            group->mpInstances.Set(instance->mpNext);
        }
        for (auto* at = Groper::Bin::At<cGroperInstance>(group->mpInstances.Get()); at != nullptr;
             at = Groper::Bin::At<cGroperInstance>(at->mpNext)) {
            if (at->mpNext == self) {
                at->mpNext = instance->mpNext;
                break;
            }
        }
        instance->mpBindGroup = 0;
    }
    if (controls != nullptr) {
        PyraSmallAlloc::AlignedDeAlloc(controls);
    }
    PyraSmallAlloc::AlignedDeAlloc(instance);
}

// Resolves the group's states to attached gropers, then gives an instance to each active slot that
// the group applies to and that has none yet. The states have to be resolved first, since
// InstanceCreate loads materials through them. A hash with no attached groper leaves the link at 0
// for GroperAttach to fill.
void GROPERS::BindGroupAttach(cGroperBindGroup* group) {
    if (group == nullptr) {
        return;
    }
    cGroperBinding* const bindings = GRD::Bindings(group);
    for (std::uint32_t b = 0; bindings != nullptr && b < group->mBindingCount.Get(); ++b) {
        cGroperState* const states = GRD::States(&bindings[b]);
        for (std::uint32_t s = 0; states != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
            states[s].mpGroper.Set(Groper::Bin::AddressOf(GroperFind(states[s].mGroperHash.Get())));
        }
    }
    // Starts at 1 because slot 0 is never handed out.
    for (std::uint32_t index = 1; index < kMaterialCount; ++index) {
        cGroperMaterial& slot = Slot(index);
        // A slot under another group keeps its instance, even if this group would also apply. The
        // active test matters because a released slot still holds its old texture hash.
        if (!IsActive(index) || slot.mpGroperInstance != nullptr ||
            slot.mTextureNameHash != group->mBaseTextureHash.Get()) {
            continue;
        }
        if ((group->mFlags.Get() & Groper::Bin::FLAG_GLOBAL) != 0 ||
            (mpRenderer != nullptr && mpRenderer->IsInstance(slot.mpInstanceID, group))) {
            // Post-registration is asked for here because the slot already has its base material,
            // and a TexturePostRegister call made before the group arrived found no instance to
            // work on.
            slot.mpGroperInstance = InstanceCreate(static_cast<std::uint16_t>(index), group, true);
        }
    }
    group->mpNext.Set(Groper::Bin::AddressOf(mpBindGroups));
    mpBindGroups = group;
}

// Finds the instances through the slots rather than through the group's own list, so that each
// slot's pointer is cleared along with its instance. The group is unlinked afterwards and its next
// link zeroed, ready for another attach.
void GROPERS::BindGroupDetach(cGroperBindGroup* group) {
    if (group == nullptr) {
        return;
    }
    for (std::uint32_t index = 1; index < kMaterialCount; ++index) {
        cGroperMaterial& slot = Slot(index);
        if (IsActive(index) && slot.mpGroperInstance != nullptr && slot.mpGroperInstance->BindGroup() == group) {
            InstanceDestroy(slot.mpGroperInstance);
            slot.mpGroperInstance = nullptr;
        }
    }
    if (mpBindGroups == group) {
        mpBindGroups = Groper::Bin::At<cGroperBindGroup>(group->mpNext.Get());
    }
    for (cGroperBindGroup* at = mpBindGroups; at != nullptr; at = Groper::Bin::At<cGroperBindGroup>(at->mpNext.Get())) {
        if (at->mpNext.Get() == Groper::Bin::AddressOf(group)) {
            at->mpNext.Set(group->mpNext.Get());
            break;
        }
    }
    group->mpNext.Set(0);
}

// Links the groper, loads its textures, then completes the states that were waiting for it.
// Textures must come before materials, because GroperMaterialsLoad reads the texture handles kept
// in the passes.
void GROPERS::GroperAttach(cGroper* groper) {
    if (groper == nullptr) {
        return;
    }
    groper->mpNext.Set(Groper::Bin::AddressOf(mpGropers));
    mpGropers = groper;
    GroperTexturesLoad(groper);
    const std::uint32_t self = Groper::Bin::AddressOf(groper);
    GRD::ForBindGroups([&](cGroperBindGroup& group) {
        cGroperBinding* const bindings = GRD::Bindings(&group);
        for (std::uint32_t b = 0; bindings != nullptr && b < group.mBindingCount.Get(); ++b) {
            cGroperState* const states = GRD::States(&bindings[b]);
            for (std::uint32_t s = 0; states != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
                // Only unresolved states are taken. One already tied to another groper with the
                // same hash keeps it, along with the materials loaded from it.
                if (states[s].mpGroper.Get() != 0 || states[s].mGroperHash.Get() != groper->mNameHash.Get()) {
                    continue;
                }
                states[s].mpGroper.Set(self);
                // Instances made before the groper arrived have a zero entry for this state. Each
                // gets its own handle array, built with its slot's texture, layer, type and mip
                // bias.
                GRD::ForInstances(&group, [&](cGroperInstance& instance) {
                    const cGroperControl* const controls = instance.Controls();
                    std::uint32_t* const perState = controls != nullptr ? controls[b].StateHandles() : nullptr;
                    if (perState == nullptr) {
                        // Leaves only this visit; the remaining instances are still handled.
                        return;
                    }
                    cGroperMaterial& slot = Slot(instance.mpMaterial);
                    std::uint32_t* const handles = GroperMaterialsLoad(groper, slot);
                    perState[s] = Groper::Bin::AddressOf(handles);
                    GroperMaterialsPostRegister(groper, handles, slot.mBaseMaterialHandle);
                });
            }
        }
    });
}

// Undoes GroperAttach from the inside out: first the materials of each instance, then the state
// links, then the groper's textures, and last its place in the list. The states drop back to
// unresolved and can be filled by a later groper with the same hash.
void GROPERS::GroperDetach(cGroper* groper) {
    if (groper == nullptr) {
        return;
    }
    const std::uint32_t self = Groper::Bin::AddressOf(groper);
    GRD::ForBindGroups([&](cGroperBindGroup& group) {
        cGroperBinding* const bindings = GRD::Bindings(&group);
        for (std::uint32_t b = 0; bindings != nullptr && b < group.mBindingCount.Get(); ++b) {
            cGroperState* const states = GRD::States(&bindings[b]);
            for (std::uint32_t s = 0; states != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
                // Compares addresses rather than hashes, so states tied to another groper of the
                // same name are left alone.
                if (states[s].mpGroper.Get() != self) {
                    continue;
                }
                GRD::ForInstances(&group, [&](cGroperInstance& instance) {
                    const cGroperControl* const controls = instance.Controls();
                    std::uint32_t* const perState = controls != nullptr ? controls[b].StateHandles() : nullptr;
                    if (perState != nullptr) {
                        GroperMaterialsUnLoad(groper, Groper::Bin::At<std::uint32_t>(perState[s]));
                        perState[s] = 0;
                    }
                });
                // Cleared only after the instances have released their handles, so that
                // InstanceDestroy, finding no groper here, has nothing left to release for this
                // state.
                states[s].mpGroper.Set(0);
            }
        }
    });
    GroperTexturesUnLoad(groper);
    if (mpGropers == groper) {
        mpGropers = Groper::Bin::At<cGroper>(groper->mpNext.Get());
    }
    for (cGroper* at = mpGropers; at != nullptr; at = Groper::Bin::At<cGroper>(at->mpNext.Get())) {
        if (at->mpNext.Get() == self) {
            at->mpNext.Set(groper->mpNext.Get());
            break;
        }
    }
    groper->mpNext.Set(0);
}

// The handles are kept in the pass records, so all slots that use the groper share them. A texture
// whose bit is set in mBaseTextureFlags comes from the slot instead and gets handle 0. With flags
// 1 and two textures, texture 0 is the slot's own and texture 1 is registered by name.
void GROPERS::GroperTexturesLoad(cGroper* groper) {
    cGroperPass* const passes = GRD::Passes(groper);
    for (std::uint32_t p = 0; passes != nullptr && p < groper->mPassCount.Get(); ++p) {
        cGroperPass& pass = passes[p];
        for (std::uint32_t t = 0; t < GRD::PassTextures(pass); ++t) {
            const bool base = (pass.mBaseTextureFlags.Get() & (1u << t)) != 0;
            pass.mTextureHandles[t].Set(
                !base && mpRenderer != nullptr
                    ? mpRenderer->TextureRegister(Groper::Bin::At<const char>(pass.mpTextureNames[t].Get()),
                                                  &pass.mMaterialSettings, false)
                    : 0);
        }
    }
}

void GROPERS::GroperTexturesUnLoad(cGroper* groper) {
    cGroperPass* const passes = GRD::Passes(groper);
    for (std::uint32_t p = 0; passes != nullptr && p < groper->mPassCount.Get(); ++p) {
        cGroperPass& pass = passes[p];
        for (std::uint32_t t = 0; t < GRD::PassTextures(pass); ++t) {
            // Uses the same flag test as the load, so a handle is only given back where one was
            // asked for.
            if ((pass.mBaseTextureFlags.Get() & (1u << t)) == 0 && mpRenderer != nullptr) {
                mpRenderer->TextureUnRegister(pass.mTextureHandles[t].Get());
            }
            pass.mTextureHandles[t].Set(0);
        }
    }
}

// Makes one material per texture and stores the handles flat, pass after pass: with passes of 2
// and 1 textures, the second pass starts at index 2. The caller owns the array and returns it
// through GroperMaterialsUnLoad. Null comes back for a groper that is null or has no textures, and
// when the allocation fails.
std::uint32_t* GROPERS::GroperMaterialsLoad(const cGroper* groper, const cGroperMaterial& slot) {
    const std::uint32_t count = GetTextureCount(groper);
    if (count == 0) {
        return nullptr;
    }
    std::uint32_t* const handles = GRD::SmallWords(count);
    if (handles == nullptr) {
        return nullptr;  // more textures than one small block of handles holds
    }
    const cGroperPass* const passes = GRD::Passes(groper);
    std::uint32_t at = 0;
    // No null test is needed for the passes, since a count above zero has already shown that they
    // exist.
    for (std::uint32_t p = 0; p < groper->mPassCount.Get(); ++p) {
        const cGroperPass& pass = passes[p];
        const std::uint32_t flags = (pass.mFlags.Get() & Groper::Bin::FLAG_INTERFRAMEBLEND) != 0 ? 2 : 0;
        for (std::uint32_t t = 0; t < GRD::PassTextures(pass); ++t, ++at) {
            const bool base = (pass.mBaseTextureFlags.Get() & (1u << t)) != 0;
            const std::uint32_t texture = base ? slot.mBaseTextureHandle : pass.mTextureHandles[t].Get();
            if (mpRenderer != nullptr) {
                // The key is the address of the handle's own entry, which differs for each live
                // handle. It lies below the range of the slot keys, so the two kinds cannot clash.
                handles[at] = mpRenderer->MaterialRegister(texture, &pass.mMaterialSettings, slot.mpGroupName,
                                                           slot.mLayer, slot.mType, flags, slot.mMipMapBias,
                                                           Groper::Bin::AddressOf(&handles[at]));
            }
        }
    }
    return handles;
}

// Counts the textures again to know how many handles to release, so the groper must have the same
// passes and texture counts as when they were loaded. The array itself is freed, and the caller
// must drop its address.
void GROPERS::GroperMaterialsUnLoad(const cGroper* groper, std::uint32_t* handles) {
    if (groper == nullptr || handles == nullptr) {
        return;
    }
    const std::uint32_t count = GetTextureCount(groper);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mpRenderer != nullptr) {
            mpRenderer->MaterialUnRegister(handles[i]);
        }
        handles[i] = 0;
    }
    PyraSmallAlloc::AlignedDeAlloc(handles);
}

// Goes through the handles in the order GroperMaterialsLoad wrote them and passes each to the
// renderer with the base material and the pass's shader type. The base parameter refers to the
// slot's own field, not to a copy.
void GROPERS::GroperMaterialsPostRegister(const cGroper* groper, std::uint32_t* handles, std::uint32_t& base) {
    const cGroperPass* const passes = groper != nullptr ? GRD::Passes(groper) : nullptr;
    if (passes == nullptr || handles == nullptr || mpRenderer == nullptr) {
        return;
    }
    constexpr std::uint16_t kCopyAlpha = 3;
    std::uint32_t at = 0;
    for (std::uint32_t p = 0; p < groper->mPassCount.Get(); ++p) {
        const cGroperPass& pass = passes[p];
        if (pass.mMaterialSettings.mBlendMode.Get() == kCopyAlpha) {
            // A skipped pass still owns its entries, so the index must move past them. If the
            // first pass has 2 textures and is skipped, the second has to start at handle 2;
            // otherwise it would be paired with the first pass's materials.
            at += GRD::PassTextures(pass);
            continue;
        }
        for (std::uint32_t t = 0; t < GRD::PassTextures(pass); ++t, ++at) {
            mpRenderer->MaterialPostRegister(base, handles[at], pass.mShaderType);
        }
    }
}
