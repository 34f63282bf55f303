// The gropers' renderer on the shader core: pass and base materials on the layer manager's groups, their
// textures, and completing pass materials from a model's base material.
#pragma once
#include <cstdint>

#include "effects/Gropers/groper_renderer.h"
#include "foundation/hash/key_value_table.h"

// Groper enumerations to the shader core's (0 for a value it has no name for).
extern const cKeyValueTable gGroperMaterialBlendModeTable;
extern const cKeyValueTable gGroperMaterialAlphaTestModeTable;
extern const cKeyValueTable gGroperMaterialTextureModeTable;
extern const cKeyValueTable gGroperMaterialZTestModeTable;

class cGroperRender_SC final : public iGroper {
public:
    std::uint32_t MaterialRegister(std::uint32_t texture, const cGroperMaterialSettings* settings, const char* group,
                                   std::int32_t layer, std::int32_t type, std::uint32_t flags, float bias,
                                   std::uint32_t key) override;
    void MaterialUnRegister(std::uint32_t material) override;
    void MaterialPostRegister(std::uint32_t& base, std::uint32_t& pass, std::uint8_t shaderType) override;
    bool FogBuild(std::uint32_t locator, std::uint32_t& colour) override;
    void SetMipMapBias(std::uint32_t material, float bias) override;
    void SetAlphaTestValue(std::uint32_t material, std::uint8_t value) override;
    std::uint32_t TextureRegister(const char* name, const cGroperMaterialSettings* settings, bool flag) override;
    void TextureUnRegister(std::uint32_t texture) override;
    void TextureBind(std::uint32_t texture, const cGroperMaterialSettings* settings) override;
    // The value-channel readers are not made yet: no bind group applies to a model instance but a global
    // one, and instances read the value 0 (their first state).
    bool IsInstance(const void* instanceId, const cGroperBindGroup* group) override;
    std::uint32_t InstanceGetValue(std::uint32_t instance, const cTime& time) override;
    std::uint32_t ProjectionRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override { return 0; }
    void ProjectionUnRegister(std::uint32_t) override {}
    void GetProjectionMatrix(std::uint32_t projection, cMatrix& matrix) override;
    std::uint32_t LocatorRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override { return 0; }
    void LocatorUnRegister(std::uint32_t) override {}
    std::uint32_t InstanceRegister(const void*, const cGroperBindGroup*, const cGroperBinding*) override { return 0; }
    void InstanceUnRegister(std::uint32_t) override {}
    std::uint32_t InstanceTemplateRegister(const cGroperBindGroup*) override { return 0; }
    void InstanceTemplateUnRegister(std::uint32_t) override {}
};

extern cGroperRender_SC gGroperRender_SC;
