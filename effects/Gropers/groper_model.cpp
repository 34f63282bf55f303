/*
 * Creates, fills in and frees groper records and bind groups, whose strings and child arrays hang
 * off Link fields where zero means none. A record is first given defaults by its Init function or
 * zeroed by an array allocator, then filled by the caller, then passed to its Build function,
 * which derives hashes and colour deltas from the fields. DeInit walks down the tree and frees
 * children before the array that holds their links. Two allocators are involved: strings go back
 * to PyraSmallAlloc, while arrays and wave forms go through Groper::Alloc and Groper::Free.
 */
#include "effects/Gropers/groper_model.h"

#include <cstring>

#include "effects/Gropers/gropers_registry.h"
#include "effects/pyra_small_alloc.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/global_allocator.h"

namespace GroperModelDetail {

using namespace Groper::Bin;

// Chosen anew on every call, so GROPERS::mpAllocator must be the same when a block is freed as
// when it was allocated.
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
    link.Set(0);
}

// Zeroed records have null links and zero counts, so a DeInit can walk an array that is only
// partly filled. No constructors run. Returns null when the allocation fails.
template <class T>
T* ModelCleared(std::uint32_t count, const char* name) {
    auto* const records = static_cast<T*>(Groper::Alloc(static_cast<std::uint32_t>(sizeof(T) * count), name));
    if (records != nullptr) {
        std::memset(static_cast<void*>(records), 0, sizeof(T) * count);
    }
    return records;
}

// Frees only the block itself. Whatever its records own must be released first, because their
// links are lost with it.
void ModelFreeLinked(Link& link) {
    Groper::Free(At<void>(link.Get()));
    link.Set(0);
}

// A missing name hashes to 0.
std::uint32_t ModelNameHash(const Link& link) {
    const char* const name = At<const char>(link.Get());
    return name != nullptr ? ELFHASH::BuildHash(name, 0) : 0;
}

Pyra::Bin::cParticleWaveForm* ModelNewWave() {
    auto* const wave = ModelCleared<Pyra::Bin::cParticleWaveForm>(1, "Groper::WaveForm::");
    if (wave != nullptr) {
        wave->mType.Set(6);  // SIN
        wave->mFreq.Set(1.0f);
        wave->mAmp.Set(1.0f);
        wave->mClampMax.Set(1.0f);
    }
    return wave;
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

// Overwrites the links without freeing what they point to, so the record must be new or already
// through GroperDeInit. PassInit and BindGroupInit work the same way.
void GroperInit(cGroper& groper) {
    groper = cGroper{};
    groper.mVersion.Set(kGroperVersion);
}

void GroperBuild(cGroper& groper) {
    groper.mNameHash.Set(ModelNameHash(groper.mpName));
}

void GroperDeInit(cGroper& groper) {
    auto* const passes = At<cGroperPass>(groper.mpPasses.Get());
    for (std::uint32_t p = 0; passes != nullptr && p < groper.mPassCount.Get(); ++p) {
        PassDeInit(passes[p]);
    }
    ModelFreeLinked(groper.mpPasses);
    groper.mPassCount.Set(0);
    ModelReleaseString(groper.mpName);
}

// Copies the remaining passes in order into a new array one shorter: removing pass 1 of 3 moves
// passes 0 and 2 to slots 0 and 1. Pointers into the old array are invalid afterwards. When the
// only pass is removed, no new array is allocated.
bool PassRemove(cGroper& groper, std::uint32_t remove) {
    const std::uint32_t count = groper.mPassCount.Get();
    auto* const passes = At<cGroperPass>(groper.mpPasses.Get());
    if (passes == nullptr || remove >= count) {
        return false;
    }
    PassDeInit(passes[remove]);
    cGroperPass* const kept = count > 1 ? ModelCleared<cGroperPass>(count - 1, "CT_ARRAY_REMOVE::") : nullptr;
    if (count > 1 && kept == nullptr) {
        return false;
    }
    for (std::uint32_t p = 0, at = 0; p < count; ++p) {
        if (p != remove) {
            // A plain copy hands the pass's strings, UVs and waves to the new array. That is why
            // the old array is then freed as a bare block, without PassDeInit on its passes.
            kept[at++] = passes[p];
        }
    }
    Free(passes);
    groper.mpPasses.Set(AddressOf(kept));
    groper.mPassCount.Set(count - 1);
    return true;
}

void PassInit(cGroperPass& pass) {
    pass = cGroperPass{};
    pass.mDuration.Set(1.0f);
    // Both colours start equal, so PassBuild gives 128 in every channel with a variation of 0.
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

// Splits the colours into bytes, lowest first, and stores the first colour and the signed
// difference to the second. Bytes 0x80 and 0xFF give 128 and 127; swapped, they give 255 and -127.
// Run it again after either colour changes.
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

// The UV wave forms go before the UV array, since the array holds the only links to them here.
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

// Clears the link without freeing an earlier array, so the pass must not own one. A count of zero
// succeeds with no array.
bool UVsAlloc(cGroperPass& pass, std::uint32_t count) {
    pass.mpUVs.Set(0);
    pass.mUVCount = 0;
    // mUVCount is one byte, so 255 is the largest count; 256 would be stored as 0.
    if (count == 0 || count > 0xFF) {
        return count == 0;
    }
    auto* const uvs = ModelCleared<cGroperUV>(count, "Groper::GroperUV::");
    if (uvs == nullptr) {
        return false;
    }
    for (std::uint32_t u = 0; u < count; ++u) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Entries 0, 5, 10 and 15 are the diagonal, which makes the zeroed matrix an identity.
            uvs[u].mMatrix[i * 5].Set(1.0f);
        }
        uvs[u].mSpeedU.Set(1.0f);
        uvs[u].mSpeedV.Set(1.0f);
    }
    pass.mpUVs.Set(AddressOf(uvs));
    pass.mUVCount = static_cast<std::uint8_t>(count);
    return true;
}

// Replaces any wave already in the slot, so earlier pointers to it become invalid. The pass owns
// the returned wave, and PassDeInit frees it. Null means a bad index or a failed allocation, which
// leaves the slot empty.
Pyra::Bin::cParticleWaveForm* PassWaveFormAdd(cGroperPass& pass, std::uint32_t index) {
    if (index >= kPassWaves) {
        return nullptr;
    }
    ModelFreeLinked(pass.mpWaveForms[index]);
    Pyra::Bin::cParticleWaveForm* const wave = ModelNewWave();
    pass.mpWaveForms[index].Set(AddressOf(wave));
    return wave;
}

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

// The name hashes are set before the group is handed to the renderer. Without a renderer the
// template link is 0. Bindings and states are not visited here; BindingBuild and StateBuild handle
// them one at a time.
void BindGroupBuild(cGroperBindGroup& group) {
    group.mBaseTextureHash.Set(ModelNameHash(group.mpBaseTextureName));
    group.mScubiNodeHash.Set(ModelNameHash(group.mpScubiNodeName));
    group.mpInstanceTemplate.Set(GROPERS::mpRenderer != nullptr ? GROPERS::mpRenderer->InstanceTemplateRegister(&group)
                                                                : 0);
}

void BindGroupDeInit(cGroperBindGroup& group) {
    auto* const bindings = At<cGroperBinding>(group.mpBindings.Get());
    for (std::uint32_t b = 0; bindings != nullptr && b < group.mBindingCount.Get(); ++b) {
        auto* const states = At<cGroperState>(bindings[b].mpStates.Get());
        for (std::uint32_t s = 0; states != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
            ModelReleaseString(states[s].mpGroperName);
            // The groper itself is not owned by the state, so its link is only cleared, while the
            // name beside it is freed.
            states[s].mpGroper.Set(0);
            states[s].mGroperHash.Set(0);
        }
        ModelFreeLinked(bindings[b].mpStates);
        ModelReleaseString(bindings[b].mpScubiVarName);
        bindings[b].mScubiVarHash.Set(0);
    }
    ModelFreeLinked(group.mpBindings);
    group.mBindingCount.Set(0);
    ModelReleaseString(group.mpBaseTextureName);
    ModelReleaseString(group.mpScubiNodeName);
}

bool BindingsAlloc(cGroperBindGroup& group, std::uint32_t count) {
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

// On a zero count or a failed allocation the binding is left untouched, so it relies on the zeroed
// link and count that BindingsAlloc gives it.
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

void StateBuild(cGroperState& state) {
    // Without a name the existing hash is kept, so one set directly survives; BindingBuild would
    // write 0 in that case.
    if (state.mpGroperName.Get() != 0) {
        state.mGroperHash.Set(ModelNameHash(state.mpGroperName));
    }
}

}  // namespace Groper
