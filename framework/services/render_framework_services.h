// What lower subsystems call of the render framework, beside GAMERENDER.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iRenderFrameworkServices {
public:
    // LayerManager's invalid material, transparent layer type and the group the anti-aliasing resolve draws on.
    static constexpr std::int16_t kInvalidMaterial = 0;
    static constexpr std::int32_t kLayerTransparent = 2;
    static constexpr const char* kGroupMsaaDownsample = "MSAA_DOWNSAMPLE";

    virtual ~iRenderFrameworkServices() = default;

    virtual void HeapManagerInit() = 0;    // cHeapManager::Init
    virtual void StartScreenNext() = 0;    // cStartScreen::Next
    virtual void ModelRenderUpdate() = 0;  // cModelRender::Update
    [[nodiscard]] virtual bool ModelRenderIsPrepareComplete() const = 0;

    // LayerManager::_Register_Material: a material for a texture on a layer of a named group.
    virtual std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t layer,
                                          std::uint32_t uniqueId, std::uint32_t flags, std::int32_t layerType,
                                          const char* file, int line) = 0;
    // LayerManager::UnRegister_Material: sets the handle to invalid (0); true when it released the material.
    virtual bool UnRegisterMaterial(std::int16_t& material) {
        material = 0;
        return false;
    }
    virtual void UpdateLayerMapping() = 0;  // LayerManager::UpdateLayerMapping
    // LayerManager::GetGroup: the group index of an engine layer at the last mapping, or -1.
    [[nodiscard]] virtual long GetLayerGroup(std::uint16_t /*engineLayer*/) const { return -1; }
};
