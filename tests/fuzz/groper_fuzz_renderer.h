// A groper renderer for the fuzz targets: hands out handles, applies every bind group to every slot, and
// counts what is still registered, so that a target can tell that loading and unloading balance.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "effects/gropers/groper_renderer.h"
#include "effects/gropers/gropers_registry.h"
#include "platform/os/os_address_space.h"

class FuzzGroperRenderer final : public iGroper {
public:
    std::uint32_t MaterialRegister(std::uint32_t, const cGroperMaterialSettings*, const char*, std::int32_t,
                                   std::int32_t, std::uint32_t, float, std::uint32_t) override {
        return Take();
    }
    void MaterialUnRegister(std::uint32_t h) override { Give(h); }
    void MaterialPostRegister(std::uint32_t&, std::uint32_t&, std::uint8_t) override {}
    bool FogBuild(std::uint32_t, std::uint32_t&) override { return false; }
    void SetMipMapBias(std::uint32_t, float) override {}
    void SetAlphaTestValue(std::uint32_t, std::uint8_t) override {}
    std::uint32_t TextureRegister(const char* name, const cGroperMaterialSettings*, bool) override {
        return name != nullptr ? Take() : 0;
    }
    void TextureUnRegister(std::uint32_t h) override { Give(h); }
    void TextureBind(std::uint32_t, const cGroperMaterialSettings*) override {}
    bool IsInstance(const void*, const cGroperBindGroup*) override { return true; }
    std::uint32_t InstanceGetValue(std::uint32_t, const cTime&) override { return 0; }
    std::uint32_t ProjectionRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override {
        return Take();
    }
    void ProjectionUnRegister(std::uint32_t h) override { Give(h); }
    void GetProjectionMatrix(std::uint32_t, cMatrix& m) override { m.BuildIdentity(); }
    std::uint32_t LocatorRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override {
        return Take();
    }
    void LocatorUnRegister(std::uint32_t h) override { Give(h); }
    std::uint32_t InstanceRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override {
        return Take();
    }
    void InstanceUnRegister(std::uint32_t h) override { Give(h); }
    std::uint32_t InstanceTemplateRegister(const cGroperBindGroup*) override { return Take(); }
    void InstanceTemplateUnRegister(std::uint32_t h) override { Give(h); }

    // This renderer in the registry's, until Stop puts the program's back. Every input gets the same
    // handles, so that an input fails alone as it fails in a run; they are console addresses outside any
    // image, so that a handle written over a link is caught at once rather than read as null.
    void Start() {
        mKept = GROPERS::mpRenderer;
        GROPERS::SetpRenderer(this);
        mLive = 0;
        mNext = kFirstHandle;
    }
    void Stop() { GROPERS::SetpRenderer(mKept); }
    [[nodiscard]] std::int64_t Live() const { return mLive; }

private:
    std::uint32_t Take() {
        ++mLive;
        return ++mNext;
    }
    void Give(std::uint32_t h) {
        if (h == 0) {
            return;
        }
        if (h <= kFirstHandle || h > mNext) {
            std::abort();  // a handle the renderer never gave out
        }
        --mLive;
    }
    static constexpr std::uint32_t kFirstHandle = Host::kMem1Base + 0x00100000;
    std::uint32_t mNext = kFirstHandle;
    std::int64_t mLive = 0;
    iGroper* mKept = nullptr;
};
