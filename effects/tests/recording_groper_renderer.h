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

#include "effects/Gropers/groper_render_sc.h"
#include "effects/Gropers/groper_renderer.h"
#include "effects/Gropers/gropers_registry.h"
#include "effects/pyra_small_alloc.h"
#include "effects/tests/console_image.h"

namespace GroperTests {

using namespace Groper::Bin;

class RecordingRenderer final : public iGroper {
public:
    struct Material {
        std::uint32_t texture;
        bool settings;
        std::int32_t layer;
        std::uint32_t flags;
    };
    std::uint32_t MaterialRegister(std::uint32_t texture, const cGroperMaterialSettings* settings, const char*,
                                   std::int32_t layer, std::int32_t, std::uint32_t flags, float,
                                   std::uint32_t) override {
        mMaterials[++mNext] = {texture, settings != nullptr, layer, flags};
        return mNext;
    }
    void MaterialUnRegister(std::uint32_t material) override { mMaterials.erase(material); }
    void MaterialPostRegister(std::uint32_t&, std::uint32_t& pass, std::uint8_t shaderType) override {
        mPostRegistered.push_back({pass, shaderType});
    }
    bool FogBuild(std::uint32_t, std::uint32_t&) override { return false; }
    void SetMipMapBias(std::uint32_t, float) override {}
    void SetAlphaTestValue(std::uint32_t, std::uint8_t) override {}
    std::uint32_t TextureRegister(const char* name, const cGroperMaterialSettings*, bool) override {
        mTextures[++mNext] = name != nullptr ? name : "";
        return mNext;
    }
    void TextureUnRegister(std::uint32_t texture) override { mTextures.erase(texture); }
    void TextureBind(std::uint32_t, const cGroperMaterialSettings*) override {}
    bool IsInstance(const void* instanceId, const cGroperBindGroup*) override { return instanceId == mInstance; }
    std::uint32_t InstanceGetValue(std::uint32_t, const cTime&) override { return 0; }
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

    [[nodiscard]] std::size_t PassMaterials() const {
        return static_cast<std::size_t>(
            std::count_if(mMaterials.begin(), mMaterials.end(), [](const auto& m) { return m.second.settings; }));
    }

    const void* mInstance = nullptr;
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
    auto* const at = reinterpret_cast<T*>(ConsoleScratch(static_cast<std::uint32_t>(sizeof(T) * count)));
    std::memset(static_cast<void*>(at), 0, sizeof(T) * count);
    return at;
}

inline std::uint32_t Str(const std::string& text) {
    char* const at = New<char>(text.size() + 1);
    std::memcpy(at, text.c_str(), text.size() + 1);
    return AddressOf(at);
}

// A fresh registry with the recording renderer, and the program's own put back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSmallBefore = PyraSmallAlloc::UsedCount();
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&mRenderer);
    }
    void TearDown() override {
        // Slots a test left registered give back their small blocks, which later tests of the
        // allocator would otherwise find in use.
        for (std::uint32_t slot = 1; slot < GROPERS::kMaterialCount; ++slot) {
            GROPERS::TextureUnRegister(static_cast<std::uint16_t>(slot));
        }
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&gGroperRender_SC);
    }

    RecordingRenderer mRenderer;
    std::uint32_t mSmallBefore = 0;
};

}  // namespace GroperTests
