// The gropers' renderer on the shader core: pass and base materials on the layer manager's groups, their
// textures, and completing pass materials from a model's base material.
#pragma once
#include <cstddef>
#include <cstdint>

#include "effects/gropers/groper_reader_handles.h"
#include "effects/gropers/groper_renderer.h"
#include "foundation/hash/key_value_table.h"
#include "framework/modules/camera.h"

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
    // The value-channel readers. A slot's instance id is a reader on its model instance's node; a bind
    // group applies to the slots on its template's node or below it.
    bool IsInstance(const void* instanceId, const cGroperBindGroup* group) override;
    std::uint32_t InstanceGetValue(std::uint32_t instance, const cTime& time) override;
    std::uint32_t ProjectionRegister(const void* instanceId, const cGroperBindGroup* group,
                                     const cGroperBinding* binding) override;
    void ProjectionUnRegister(std::uint32_t projection) override;
    void GetProjectionMatrix(std::uint32_t projection, cMatrix& matrix) override;
    std::uint32_t LocatorRegister(const void* instanceId, const cGroperBindGroup* group,
                                  const cGroperBinding* binding) override;
    void LocatorUnRegister(std::uint32_t locator) override;
    std::uint32_t InstanceRegister(const void* instanceId, const cGroperBindGroup* group,
                                   const cGroperBinding* binding) override;
    void InstanceUnRegister(std::uint32_t instance) override;
    std::uint32_t InstanceTemplateRegister(const cGroperBindGroup* group) override;
    void InstanceTemplateUnRegister(std::uint32_t instanceTemplate) override;

    // The time matrix reads are made at and the camera fog is measured from: the last view's.
    static void SetTime(const cTime& time) { mTime = time; }
    static void SetCamera(const cCamera& camera) { mCamera = camera; }
    [[nodiscard]] static std::size_t ReaderCount() { return mReaders.LiveCount(); }

    static inline cTime mTime{0};
    static inline cCamera mCamera;

private:
    static inline cGroperReaderHandles mReaders;
};

extern cGroperRender_SC gGroperRender_SC;
