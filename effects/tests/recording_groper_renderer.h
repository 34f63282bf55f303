// A groper renderer for tests that records what the registry asks of it, and records laid out in console
// memory as a loaded file leaves them.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/groper_renderer.h"
#include "effects/gropers/gropers_registry.h"
#include "effects/tests/console_image.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace GroperTests {

using namespace Groper::Bin;

// Stands in for the real renderer and keeps a table of what is currently registered. Registering
// adds an entry and unregistering erases it, so whatever remains at the end of a test was not
// given back.
class RecordingRenderer final : public iGroper {
public:
    // What a test can check about a material. Of the settings only their presence is kept, which
    // is what PassMaterials counts by.
    struct Material {
        std::uint32_t texture;
        bool settings;
        std::int32_t layer;
        std::uint32_t flags;
    };
    std::uint32_t MaterialRegister(std::uint32_t texture, const cGroperMaterialSettings* settings, const char*,
                                   std::int32_t layer, std::int32_t, std::uint32_t flags, float,
                                   std::uint32_t) override {
        // Handles of every kind come from the one counter, raised before use: if a texture is
        // registered first it gets 1 and the next material gets 2, so a handle of one kind cannot
        // pass for another.
        mMaterials[++mNext] = {texture, settings != nullptr, layer, flags};
        return mNext;
    }
    // Erasing an unknown handle does nothing, so a repeated unregister leaves no trace here.
    void MaterialUnRegister(std::uint32_t material) override { mMaterials.erase(material); }
    void MaterialPostRegister(std::uint32_t&, std::uint32_t& pass, std::uint8_t shaderType) override {
        // A list rather than a map, so the order of calls and any repeats stay visible. Both
        // reference arguments are left as they came.
        mPostRegistered.push_back({pass, shaderType});
    }
    // Reports that no fog was built and leaves the output argument untouched.
    bool FogBuild(std::uint32_t, std::uint32_t&) override { return false; }
    void SetMipMapBias(std::uint32_t, float) override {}
    // The latest value wins, and the entry outlives the material's unregistering.
    void SetAlphaTestValue(std::uint32_t material, std::uint8_t value) override { mAlphaTests[material] = value; }
    std::uint32_t TextureRegister(const char* name, const cGroperMaterialSettings*, bool) override {
        // A null name is stored as an empty string, because a std::string cannot be built from
        // null.
        mTextures[++mNext] = name != nullptr ? name : "";
        return mNext;
    }
    void TextureUnRegister(std::uint32_t texture) override { mTextures.erase(texture); }
    void TextureBind(std::uint32_t, const cGroperMaterialSettings*) override {}
    // While the test leaves mInstance null, only a null id counts as an instance.
    bool IsInstance(const void* instanceId, const cGroperBindGroup*) override { return instanceId == mInstance; }
    // The value each instance reader answers: 0 unless the test sets one.
    std::uint32_t InstanceGetValue(std::uint32_t instance, const cTime&) override {
        // Looked up with find, since operator[] would add an entry for every handle merely asked
        // about.
        const auto at = mValues.find(instance);
        return at != mValues.end() ? at->second : 0;
    }
    // Projections, locators, instances and templates all share mReaders, so one empty set shows
    // that every reader was released.
    std::uint32_t ProjectionRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override {
        return Reader();
    }
    void ProjectionUnRegister(std::uint32_t h) override { mReaders.erase(h); }
    void GetProjectionMatrix(std::uint32_t, cMatrix& m) override { m.BuildIdentity(); }
    std::uint32_t LocatorRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override {
        return Reader();
    }
    void LocatorUnRegister(std::uint32_t h) override { mReaders.erase(h); }
    std::uint32_t InstanceRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override {
        return Reader();
    }
    void InstanceUnRegister(std::uint32_t h) override { mReaders.erase(h); }
    std::uint32_t InstanceTemplateRegister(const cGroperBindGroup*) override { return Reader(); }
    void InstanceTemplateUnRegister(std::uint32_t h) override { mReaders.erase(h); }

    // Counts only the materials registered with settings; those registered with a null settings
    // pointer are left out.
    [[nodiscard]] std::size_t PassMaterials() const {
        return static_cast<std::size_t>(
            std::count_if(mMaterials.begin(), mMaterials.end(), [](const auto& m) { return m.second.settings; }));
    }

    const void* mInstance = nullptr;
    std::map<std::uint32_t, std::uint32_t> mValues;
    std::map<std::uint32_t, std::uint8_t> mAlphaTests;
    std::map<std::uint32_t, Material> mMaterials;
    std::map<std::uint32_t, std::string> mTextures;
    std::set<std::uint32_t> mReaders;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> mPostRegistered;

private:
    std::uint32_t Reader() {
        mReaders.insert(++mNext);
        return mNext;
    }
    std::uint32_t mNext = 0;
};

// Records laid out in console memory as a loaded file leaves them: links are console addresses.
template <class T>
T* New(std::size_t count = 1) {
    // Takes zeroed scratch memory, so fields and links a test does not set read as 0. No
    // constructor runs, so T has to be a plain record, and callers do not free the result.
    auto* const at = reinterpret_cast<T*>(ConsoleScratch(static_cast<std::uint32_t>(sizeof(T) * count)));
    std::memset(static_cast<void*>(at), 0, sizeof(T) * count);
    return at;
}

// Copies the text with its closing NUL, so "ab" takes 3 bytes, and returns the console address
// that a record's link field stores.
inline std::uint32_t Str(const std::string& text) {
    char* const at = New<char>(text.size() + 1);
    std::memcpy(at, text.c_str(), text.size() + 1);
    return AddressOf(at);
}

// Describes one pass for MakeGroper. Only the texture count must be given; as an aggregate it is
// filled in member order, so {2, 0, 3} means two textures, no flags and blend 3.
struct PassSpec {
    std::uint8_t textures;
    std::uint32_t baseTextureFlags = 0;
    std::uint16_t blend = 1;
    std::uint8_t shader = SHADER_DEFAULT;
};

// Builds a groper with one pass per spec, linked by console addresses. The name is stored both as
// text and as a hash of the same text, so a lookup by either finds the same record.
inline cGroper* MakeGroper(const std::string& name, const std::vector<PassSpec>& specs) {
    auto* const groper = New<cGroper>();
    auto* const passes = New<cGroperPass>(specs.size());
    groper->mVersion.Set(kGroperVersion);
    groper->mpName.Set(Str(name));
    groper->mNameHash.Set(ELFHASH::BuildHash(name.c_str(), 0));
    groper->mPassCount.Set(static_cast<std::uint32_t>(specs.size()));
    groper->mpPasses.Set(Groper::Bin::AddressOf(passes));
    for (std::size_t p = 0; p < specs.size(); ++p) {
        passes[p].mTextureCount = specs[p].textures;
        passes[p].mBaseTextureFlags.Set(specs[p].baseTextureFlags);
        passes[p].mMaterialSettings.mBlendMode.Set(specs[p].blend);
        passes[p].mShaderType = specs[p].shader;
        // The texture count of a spec has to fit the pass's mpTextureNames array.
        for (std::uint32_t t = 0; t < specs[p].textures; ++t) {
            // Names are unique within a groper: pass 1, texture 0 of "glow" becomes "glow_1_0".
            passes[p].mpTextureNames[t].Set(Str(name + "_" + std::to_string(p) + "_" + std::to_string(t)));
        }
    }
    return groper;
}

// Each inner list is one binding and each string in it one state: {{"a", "b"}, {"c"}} gives two
// bindings, with two states and one.
inline cGroperBindGroup* MakeBindGroup(const std::string& base, std::uint32_t flags,
                                const std::vector<std::vector<std::string>>& bindingStates) {
    auto* const group = New<cGroperBindGroup>();
    auto* const bindings = New<cGroperBinding>(bindingStates.size());
    group->mVersion.Set(kBindGroupVersion);
    group->mpBaseTextureName.Set(Str(base));
    group->mBaseTextureHash.Set(ELFHASH::BuildHash(base.c_str(), 0));
    group->mFlags.Set(flags);
    group->mBindingCount.Set(static_cast<std::uint32_t>(bindingStates.size()));
    group->mpBindings.Set(Groper::Bin::AddressOf(bindings));
    for (std::size_t b = 0; b < bindingStates.size(); ++b) {
        // An empty list is allowed and gives a binding with a state count of 0.
        auto* const states = New<cGroperState>(bindingStates[b].size());
        bindings[b].mStateCount.Set(static_cast<std::uint32_t>(bindingStates[b].size()));
        bindings[b].mpStates.Set(Groper::Bin::AddressOf(states));
        for (std::size_t s = 0; s < bindingStates[b].size(); ++s) {
            states[s].mpGroperName.Set(Str(bindingStates[b][s]));
            // Hashed the same way as in MakeGroper, so a state finds the groper made under the
            // same name.
            states[s].mGroperHash.Set(ELFHASH::BuildHash(bindingStates[b][s].c_str(), 0));
        }
    }
    return group;
}

// A fresh registry with the recording renderer, and the program's own put back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the registry starts, so a test can compare the later count of small blocks
        // with it.
        mSmallBefore = PyraSmallAlloc::UsedCount();
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&mRenderer);
    }
    void TearDown() override {
        // Slots a test left registered give back their small blocks, which later tests of the
        // allocator would otherwise find in use.
        for (std::uint32_t slot = 1; slot < GROPERS::kMaterialCount; ++slot) {
            // Called for every slot from 1 up, registered or not. The recording renderer is still
            // installed, so the releases reach the one that handed out the handles.
            GROPERS::TextureUnRegister(static_cast<std::uint16_t>(slot));
        }
        GROPERS::AppInit(nullptr);
        // mRenderer dies with the fixture, so the registry must not be left pointing at it.
        GROPERS::SetpRenderer(&gGroperRender_SC);
    }

    RecordingRenderer mRenderer;
    std::uint32_t mSmallBefore = 0;
};

}  // namespace GroperTests
