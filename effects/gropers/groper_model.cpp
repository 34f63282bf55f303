/*
 * Builds, edits and releases groper and bind-group records in memory. A parent holds an array
 * through a link, a console address, with the count in a separate field; the add and remove calls
 * remake the array first and change the count only once that worked. Init overwrites a record with
 * defaults, Build derives hashes and colour ranges from fields already filled in, and DeInit
 * releases what a record owns, children before the array that holds them. Structures go through
 * Alloc and Free, strings through the small-block allocator, and the two must not be mixed.
 */
#include "effects/gropers/groper_model.h"

#include <cstring>

#include "effects/gropers/gropers_registry.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace GroperModelDetail {

using namespace Groper::Bin;

// The choice is made anew on each call, so a block has to be freed while the same allocator is in
// place as when it was made.
QV::Allocator::ICoreAllocator* ModelHeap() {
    return GROPERS::mpAllocator != nullptr
               ? GROPERS::mpAllocator
               : static_cast<QV::Allocator::ICoreAllocator*>(KRELL::GlobalAllocator::GetSingleton());
}

// A string member back to the small-block allocator, and the link cleared.
void ModelReleaseString(Link& link) {
    if (void* const text = At<void>(link.Get()); text != nullptr) {
        PyraSmallAlloc::DeAlloc(text);
    }
    // With the link at 0 a second release of the same member finds no text and does nothing.
    link.Set(0);
}

// Zeroed memory is a valid empty record here: a link of 0 means none and a count of 0 means no
// array. Callers need the null check, as a failed allocation is passed on.
template <class T>
T* ModelCleared(std::uint32_t count, const char* name) {
    auto* const records = static_cast<T*>(Groper::Alloc(static_cast<std::uint32_t>(sizeof(T) * count), name));
    if (records != nullptr) {
        std::memset(static_cast<void*>(records), 0, sizeof(T) * count);
    }
    return records;
}

// Frees the block itself and nothing it links to, so whatever its elements own has to be released
// first.
void ModelFreeLinked(Link& link) {
    Groper::Free(At<void>(link.Get()));
    link.Set(0);
}

// A missing name hashes to 0, without calling the hash function.
std::uint32_t ModelNameHash(const Link& link) {
    const char* const name = At<const char>(link.Get());
    return name != nullptr ? ELFHASH::BuildHash(name, 0) : 0;
}

Pyra::Bin::cParticleWaveForm* ModelNewWave() {
    auto* const wave = ModelCleared<Pyra::Bin::cParticleWaveForm>(1, "Groper::WaveForm::");
    if (wave != nullptr) {
        Pyra::WaveFormInit(*wave);
    }
    return wave;
}

// The array one larger, its kept elements in order and the new last one cleared; null, and nothing changed,
// when it cannot be had.
template <class T>
T* ModelArrayAdd(Link& link, std::uint32_t count) {
    // The count in the parent is left to the caller, which raises it after a non-null return.
    T* const grown = ModelCleared<T>(count + 1, "CT_ARRAY_ADD::");
    if (grown == nullptr) {
        return nullptr;
    }
    if (T* const old = At<T>(link.Get()); old != nullptr) {
        // A byte copy moves the elements' links as they are. They are absolute addresses, so the
        // new elements now own the same strings and subarrays, and the old block is freed without
        // releasing its elements.
        std::memcpy(static_cast<void*>(grown), old, sizeof(T) * count);
        Groper::Free(old);
    }
    link.Set(AddressOf(grown));
    // With a count of 2 the new array has 3 elements: 0 and 1 are the copies and the result points
    // at element 2.
    return grown + count;
}

// The array without one element, which release is given first; the only element leaves no array. False,
// and nothing changed, for an index outside or when the smaller array cannot be had.
template <class T, class Release>
bool ModelArrayRemove(Link& link, std::uint32_t count, std::uint32_t remove, Release release) {
    T* const old = At<T>(link.Get());
    if (old == nullptr || remove >= count) {
        return false;
    }
    // The smaller array is obtained before anything is released, which is what lets a failure
    // leave the record untouched. For a count of 1 no array is needed and the link ends up as
    // none.
    T* const kept = count > 1 ? ModelCleared<T>(count - 1, "CT_ARRAY_REMOVE::") : nullptr;
    if (count > 1 && kept == nullptr) {
        return false;
    }
    release(old[remove]);
    // The write index falls one behind after the removed element. Removing 1 of 4 copies 0 to 0, 2
    // to 1 and 3 to 2. With a single element the loop copies nothing, so the null array is not
    // touched.
    for (std::uint32_t i = 0, at = 0; i < count; ++i) {
        if (i != remove) {
            kept[at++] = old[i];
        }
    }
    Groper::Free(old);
    link.Set(AddressOf(kept));
    return true;
}

// Compares addresses, not contents. An element that is not in the array gives the count itself,
// which ModelArrayRemove then refuses as an index outside.
template <class T>
std::uint32_t ModelIndexOf(const Link& link, std::uint32_t count, const T* element) {
    const T* const first = At<const T>(link.Get());
    for (std::uint32_t i = 0; first != nullptr && i < count; ++i) {
        if (first + i == element) {
            return i;
        }
    }
    return count;
}

}  // namespace GroperModelDetail

namespace Groper {

using namespace GroperModelDetail;

void* Alloc(std::uint32_t size, const char* name) {
    return ModelHeap()->Alloc(size, name, 0, 16, 0);
}

void Free(void* block) {
    if (block != nullptr) {
        ModelHeap()->Free(block, 0);
    }
}

// Overwrites the links without releasing them, so a groper that already owns passes or a name
// needs GroperDeInit first.
void GroperInit(cGroper& groper) {
    groper = cGroper{};
    groper.mVersion.Set(kGroperVersion);
}

// Needed again after the name changes, as the hash does not follow by itself.
void GroperBuild(cGroper& groper) {
    groper.mNameHash.Set(ModelNameHash(groper.mpName));
}

// The passes go first because their strings and waveforms can only be reached through the array.
// The cleared links and count allow a second call.
void GroperDeInit(cGroper& groper) {
    auto* const passes = At<cGroperPass>(groper.mpPasses.Get());
    for (std::uint32_t p = 0; passes != nullptr && p < groper.mPassCount.Get(); ++p) {
        PassDeInit(passes[p]);
    }
    ModelFreeLinked(groper.mpPasses);
    groper.mPassCount.Set(0);
    ModelReleaseString(groper.mpName);
}

// PassDeInit runs on the pass about to go, so its UVs, waveforms and strings are released before
// the array shrinks.
bool PassRemove(cGroper& groper, std::uint32_t remove) {
    const std::uint32_t count = groper.mPassCount.Get();
    if (!ModelArrayRemove<cGroperPass>(groper.mpPasses, count, remove, PassDeInit)) {
        return false;
    }
    groper.mPassCount.Set(count - 1);
    return true;
}

cGroperPass* PassAdd(cGroper& groper) {
    const std::uint32_t count = groper.mPassCount.Get();
    cGroperPass* const pass = ModelArrayAdd<cGroperPass>(groper.mpPasses, count);
    if (pass != nullptr) {
        // The defaults are set on the new element before the count makes it part of the groper.
        PassInit(*pass);
        groper.mPassCount.Set(count + 1);
    }
    return pass;
}

std::uint32_t PassIndex(const cGroper& groper, const cGroperPass* pass) {
    return ModelIndexOf(groper.mpPasses, groper.mPassCount.Get(), pass);
}

cGroperUV* UVAdd(cGroperPass& pass) {
    // The UV count is a single byte, so 255 is the most a pass can hold; one more would wrap the
    // count to 0 and lose the array.
    if (pass.mUVCount == 0xFF) {
        return nullptr;
    }
    cGroperUV* const uv = ModelArrayAdd<cGroperUV>(pass.mpUVs, pass.mUVCount);
    if (uv != nullptr) {
        UVInit(*uv);
        ++pass.mUVCount;
    }
    return uv;
}

bool UVRemove(cGroperPass& pass, const cGroperUV* uv) {
    const std::uint32_t index = ModelIndexOf(pass.mpUVs, pass.mUVCount, uv);
    // The waveform is the one thing a UV owns, so freeing it is the whole release.
    if (!ModelArrayRemove<cGroperUV>(pass.mpUVs, pass.mUVCount, index,
                                     [](cGroperUV& gone) { ModelFreeLinked(gone.mpWaveForm); })) {
        return false;
    }
    --pass.mUVCount;
    return true;
}

void PassWaveFormRemove(cGroperPass& pass, std::uint32_t index) {
    if (index < kPassWaves) {
        ModelFreeLinked(pass.mpWaveForms[index]);
    }
}

void UVWaveFormRemove(cGroperUV& uv) {
    ModelFreeLinked(uv.mpWaveForm);
}

// Unlike a new pass or UV, the binding gets no defaults beyond zero: no states, no variable name,
// no flags.
cGroperBinding* BindAdd(cGroperBindGroup& group) {
    const std::uint32_t count = group.mBindingCount.Get();
    cGroperBinding* const binding = ModelArrayAdd<cGroperBinding>(group.mpBindings, count);
    if (binding != nullptr) {
        group.mBindingCount.Set(count + 1);
    }
    return binding;
}

bool BindRemove(cGroperBindGroup& group, const cGroperBinding* binding) {
    const std::uint32_t count = group.mBindingCount.Get();
    const std::uint32_t index = ModelIndexOf(group.mpBindings, count, binding);
    // BindingDeInit takes the states and their strings along with the binding.
    if (!ModelArrayRemove<cGroperBinding>(group.mpBindings, count, index, BindingDeInit)) {
        return false;
    }
    group.mBindingCount.Set(count - 1);
    return true;
}

// The new state has no groper name and a hash of 0 until the caller fills them in.
cGroperState* StateAdd(cGroperBinding& binding) {
    const std::uint32_t count = binding.mStateCount.Get();
    cGroperState* const state = ModelArrayAdd<cGroperState>(binding.mpStates, count);
    if (state != nullptr) {
        binding.mStateCount.Set(count + 1);
    }
    return state;
}

bool StateRemove(cGroperBinding& binding, const cGroperState* state) {
    const std::uint32_t count = binding.mStateCount.Get();
    const std::uint32_t index = ModelIndexOf(binding.mpStates, count, state);
    if (!ModelArrayRemove<cGroperState>(binding.mpStates, count, index, StateDeInit)) {
        return false;
    }
    binding.mStateCount.Set(count - 1);
    return true;
}

// Meant for a record that owns nothing yet, since the assignment drops old links without freeing
// them.
void PassInit(cGroperPass& pass) {
    pass = cGroperPass{};
    pass.mDuration.Set(1.0f);
    // Both colours start equal, so PassBuild gives a range of 0 and the colour stays constant.
    pass.mRGBA0.Set(0x80808080);
    pass.mRGBA1.Set(0x80808080);
    cGroperMaterialSettings& s = pass.mMaterialSettings;
    s.mFlags.Set(FLAG_ZWRITE);
    s.mSurface.Set(SURFACE_TEXTURE);
    s.mBlendMode.Set(1);  // SRCALPHA
    s.mBindWidth.Set(256);
    s.mBindHeight.Set(256);
    s.mTextureMode = 4;    // BILINEAR_MIPMAPPED
    s.mAlphaTestMode = 1;  // ALWAYS
    s.mZTestMode = 2;      // GEQUAL
}

// Splits both colours into bytes, lowest first, and stores the start and the signed difference as
// floats. If byte 3 is 0x80 in RGBA0 and 0xFF in RGBA1, element 3 gets base 128 and range 127;
// swapped, it gets 255 and -127. Run it again after either colour changes.
void PassBuild(cGroperPass& pass) {
    const std::uint32_t rgba0 = pass.mRGBA0.Get();
    const std::uint32_t rgba1 = pass.mRGBA1.Get();
    for (std::uint32_t i = 0; i < 4; ++i) {
        const auto b0 = static_cast<float>((rgba0 >> (8 * i)) & 0xFF);
        const auto b1 = static_cast<float>((rgba1 >> (8 * i)) & 0xFF);
        pass.mRGBAVec0[i].Set(b0);
        pass.mRGBAVar[i].Set(b1 - b0);
    }
}

// Releases the memory the pass owns. The run-time texture handles belong to the renderer and are
// not given back here.
void PassDeInit(cGroperPass& pass) {
    auto* const uvs = At<cGroperUV>(pass.mpUVs.Get());
    for (std::uint32_t u = 0; uvs != nullptr && u < pass.mUVCount; ++u) {
        ModelFreeLinked(uvs[u].mpWaveForm);
    }
    ModelFreeLinked(pass.mpUVs);
    pass.mUVCount = 0;
    for (Link& wave : pass.mpWaveForms) {
        ModelFreeLinked(wave);
    }
    for (Link& name : pass.mpTextureNames) {
        ModelReleaseString(name);
    }
    ModelReleaseString(pass.mMaterialSettings.mpRenderRegionName);
    ModelReleaseString(pass.mMaterialSettings.mpLayerGroupName);
}

void UVInit(cGroperUV& uv) {
    uv = cGroperUV{};
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal of the 4 by 4 matrix, which makes
        // it the identity.
        uv.mMatrix[i * 5].Set(1.0f);
    }
    uv.mSpeedU.Set(1.0f);
    uv.mSpeedV.Set(1.0f);
}

// The old link is dropped, not freed, so the pass must not own UVs when this is called. Asking for
// 0 succeeds with no array; 256 or more fails because the count is a byte.
bool UVsAlloc(cGroperPass& pass, std::uint32_t count) {
    pass.mpUVs.Set(0);
    pass.mUVCount = 0;
    if (count == 0 || count > 0xFF) {
        return count == 0;
    }
    auto* const uvs = ModelCleared<cGroperUV>(count, "Groper::GroperUV::");
    if (uvs == nullptr) {
        return false;
    }
    for (std::uint32_t u = 0; u < count; ++u) {
        UVInit(uvs[u]);
    }
    // Link and count are set together at the end, so a failure above leaves the pass with no UVs.
    pass.mpUVs.Set(AddressOf(uvs));
    pass.mUVCount = static_cast<std::uint8_t>(count);
    return true;
}

Pyra::Bin::cParticleWaveForm* PassWaveFormAdd(cGroperPass& pass, std::uint32_t index) {
    if (index >= kPassWaves) {
        return nullptr;
    }
    // The old waveform goes before the new one is requested, so when the allocation fails the slot
    // is left empty, not with its former waveform.
    ModelFreeLinked(pass.mpWaveForms[index]);
    Pyra::Bin::cParticleWaveForm* const wave = ModelNewWave();
    pass.mpWaveForms[index].Set(AddressOf(wave));
    return wave;
}

// Replaces any waveform the UV had, in the same order as PassWaveFormAdd, so a null result also
// means the old one is gone.
Pyra::Bin::cParticleWaveForm* UVWaveFormAdd(cGroperUV& uv) {
    ModelFreeLinked(uv.mpWaveForm);
    Pyra::Bin::cParticleWaveForm* const wave = ModelNewWave();
    uv.mpWaveForm.Set(AddressOf(wave));
    return wave;
}

void BindGroupInit(cGroperBindGroup& group) {
    group = cGroperBindGroup{};
    group.mVersion.Set(kBindGroupVersion);
}

void BindGroupBuild(cGroperBindGroup& group) {
    group.mBaseTextureHash.Set(ModelNameHash(group.mpBaseTextureName));
    group.mScubiNodeHash.Set(ModelNameHash(group.mpScubiNodeName));
    // The renderer is handed the group itself and takes the node name from it, so the names must
    // be filled in before. Without a renderer the handle is 0, meaning no template.
    group.mpInstanceTemplate.Set(GROPERS::mpRenderer != nullptr ? GROPERS::mpRenderer->InstanceTemplateRegister(&group)
                                                                : 0);
}

// The state owns its name but only refers to its groper, so that link is cleared and the groper
// left alone.
void StateDeInit(cGroperState& state) {
    ModelReleaseString(state.mpGroperName);
    state.mpGroper.Set(0);
    state.mGroperHash.Set(0);
}

// States are released one by one before their array, because their names hang off its elements.
void BindingDeInit(cGroperBinding& binding) {
    auto* const states = At<cGroperState>(binding.mpStates.Get());
    for (std::uint32_t s = 0; states != nullptr && s < binding.mStateCount.Get(); ++s) {
        StateDeInit(states[s]);
    }
    ModelFreeLinked(binding.mpStates);
    binding.mStateCount.Set(0);
    ModelReleaseString(binding.mpScubiVarName);
    binding.mScubiVarHash.Set(0);
}

// Walks down through BindingDeInit and StateDeInit before freeing the bindings array. The
// renderer's template handle is not given back here.
void BindGroupDeInit(cGroperBindGroup& group) {
    auto* const bindings = At<cGroperBinding>(group.mpBindings.Get());
    for (std::uint32_t b = 0; bindings != nullptr && b < group.mBindingCount.Get(); ++b) {
        BindingDeInit(bindings[b]);
    }
    ModelFreeLinked(group.mpBindings);
    group.mBindingCount.Set(0);
    ModelReleaseString(group.mpBaseTextureName);
    ModelReleaseString(group.mpScubiNodeName);
}

bool BindingsAlloc(cGroperBindGroup& group, std::uint32_t count) {
    // The count drops to 0 first, so a failed allocation leaves no bindings to walk.
    group.mBindingCount.Set(0);
    if (count == 0) {
        return true;
    }
    auto* const bindings = ModelCleared<cGroperBinding>(count, "Groper::GroperBinding::");
    if (bindings == nullptr) {
        return false;
    }
    group.mpBindings.Set(AddressOf(bindings));
    group.mBindingCount.Set(count);
    return true;
}

// Link and count change only on success. The binding should hold no states yet, as the old array
// would be replaced without being freed.
bool StatesAlloc(cGroperBinding& binding, std::uint32_t count) {
    if (count == 0) {
        return true;
    }
    auto* const states = ModelCleared<cGroperState>(count, "Groper::GroperState::");
    if (states == nullptr) {
        return false;
    }
    binding.mpStates.Set(AddressOf(states));
    binding.mStateCount.Set(count);
    return true;
}

void BindingBuild(cGroperBinding& binding) {
    binding.mScubiVarHash.Set(ModelNameHash(binding.mpScubiVarName));
}

// A state without a name keeps the hash it has, since the hash is how it finds its groper; hashing
// the missing name would overwrite it with 0.
void StateBuild(cGroperState& state) {
    if (state.mpGroperName.Get() != 0) {
        state.mGroperHash.Set(ModelNameHash(state.mpGroperName));
    }
}

}  // namespace Groper
