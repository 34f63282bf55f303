// What the groper registry asks of a renderer: materials, textures and the value-channel readers that tie
// bind groups to model instances. Handles are the renderer's own 32-bit values; 0 means none.
#pragma once
#include <cstdint>

#include "effects/gropers/groper_records.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class iGroper {
public:
    using cGroperMaterialSettings = Groper::Bin::cGroperMaterialSettings;
    using cGroperBindGroup = Groper::Bin::cGroperBindGroup;
    using cGroperBinding = Groper::Bin::cGroperBinding;

    // flags bit 0 asks for a pre-pass material, bit 1 for an inter-frame-blend material; key is unique to
    // the place the handle is kept in.
    virtual std::uint32_t MaterialRegister(std::uint32_t texture, const cGroperMaterialSettings* settings,
                                           const char* group, std::int32_t layer, std::int32_t type,
                                           std::uint32_t flags, float bias, std::uint32_t key) = 0;
    virtual void MaterialUnRegister(std::uint32_t material) = 0;
    // Completes a pass material from the slot's base material; either handle may be replaced.
    virtual void MaterialPostRegister(std::uint32_t& base, std::uint32_t& pass, std::uint8_t shaderType) = 0;
    virtual bool FogBuild(std::uint32_t locator, std::uint32_t& colour) = 0;
    virtual void SetMipMapBias(std::uint32_t material, float bias) = 0;
    virtual void SetAlphaTestValue(std::uint32_t material, std::uint8_t value) = 0;
    virtual std::uint32_t TextureRegister(const char* name, const cGroperMaterialSettings* settings, bool flag) = 0;
    virtual void TextureUnRegister(std::uint32_t texture) = 0;
    virtual void TextureBind(std::uint32_t texture, const cGroperMaterialSettings* settings) = 0;
    // True when the bind group applies to the model instance that owns a slot.
    virtual bool IsInstance(const void* instanceId, const cGroperBindGroup* group) = 0;
    virtual std::uint32_t InstanceGetValue(std::uint32_t instance, const cTime& time) = 0;
    virtual std::uint32_t ProjectionRegister(const void* instanceId, const cGroperBindGroup* group,
                                             const cGroperBinding* binding) = 0;
    virtual void ProjectionUnRegister(std::uint32_t projection) = 0;
    virtual void GetProjectionMatrix(std::uint32_t projection, cMatrix& matrix) = 0;
    virtual std::uint32_t LocatorRegister(const void* instanceId, const cGroperBindGroup* group,
                                          const cGroperBinding* binding) = 0;
    virtual void LocatorUnRegister(std::uint32_t locator) = 0;
    virtual std::uint32_t InstanceRegister(const void* instanceId, const cGroperBindGroup* group,
                                           const cGroperBinding* binding) = 0;
    virtual void InstanceUnRegister(std::uint32_t instance) = 0;
    virtual std::uint32_t InstanceTemplateRegister(const cGroperBindGroup* group) = 0;
    virtual void InstanceTemplateUnRegister(std::uint32_t instanceTemplate) = 0;

protected:
    ~iGroper() = default;
};
