// The shader-core materials post-processing plug-ins share: each manager holds 16 of its plug-in's
// material class, and descriptors of the same layer group, render group and texture share one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"

class cPyraPostProPluginMaterialSC {
public:
    virtual ~cPyraPostProPluginMaterialSC() = default;
    virtual void Init() {}
    virtual void DeInit() {}

    std::uint32_t mRefCount = 0;
    const char* mpTextureName = nullptr;
    const char* mpLayerGroupName = nullptr;
    std::int32_t mRenderGroup = 0;
    std::int16_t mMaterial = -1;  // the shader-core material of a kind that makes one; none yet
};

class cPyraPostProPluginMaterialManagerSC {
public:
    static constexpr std::uint32_t kMaterials = 16;
    static constexpr std::int32_t kDefaultRenderGroup = 111;

    // Over an array of count materials, stride bytes apart.
    cPyraPostProPluginMaterialManagerSC(cPyraPostProPluginMaterialSC* first, std::size_t stride, std::uint32_t count)
        : mpMats(first), mMatSize(stride), mMatCount(count) {}

    // A material shared with the descriptor's layer group, render group and texture, or a free one; null
    // when every material is in use. Without a descriptor: the default group and render group, no texture.
    [[nodiscard]] cPyraPostProPluginMaterialSC* Register(const Pyra::Bin::cPyraPostProDescriptor* descriptor);
    void UnRegister(cPyraPostProPluginMaterialSC* material);

    [[nodiscard]] cPyraPostProPluginMaterialSC& At(std::uint32_t i) const;
    // What a behaviour record keeps of a material: its place, one-based; 0 for none.
    [[nodiscard]] std::uint32_t HandleOf(const cPyraPostProPluginMaterialSC* material) const;
    [[nodiscard]] cPyraPostProPluginMaterialSC* FromHandle(std::uint32_t handle) const;

private:
    cPyraPostProPluginMaterialSC* mpMats;
    std::size_t mMatSize;
    std::uint32_t mMatCount;
};

// The bulge's material: an unbound texture named by the material's address, to be bound to a copy of the
// picture, drawn as it stands over the colour but leaving alpha.
class cPyraPostProBulgeMaterials final : public cPyraPostProPluginMaterialSC {
public:
    void Init() override;
    void DeInit() override;

    std::int32_t mTexture = -1;

private:
    char mName[9] = {};
};

// The texture tint's material: the descriptor's texture (or none), on top of everything; the tint's own
// blend mode is set at every draw.
class cPyraPostProTextureTintMaterial final : public cPyraPostProPluginMaterialSC {
public:
    void Init() override;
    void DeInit() override;

    std::int32_t mTexture = -1;
};

// The six plug-ins' materials. Bloom, gloom, lens and flexible tint make no shader-core resources.
extern cPyraPostProPluginMaterialManagerSC gPyraPostProBloomMaterialManager;
extern cPyraPostProPluginMaterialManagerSC gPyraPostProBulgeMaterialManager;
extern cPyraPostProPluginMaterialManagerSC gPyraPostProFlexibleTintMaterialManager;
extern cPyraPostProPluginMaterialManagerSC gPyraPostProTextureTintMaterialManager;
extern cPyraPostProPluginMaterialManagerSC gPyraPostProGloomMaterialManager;
extern cPyraPostProPluginMaterialManagerSC gPyraPostProLensMaterialManager;
