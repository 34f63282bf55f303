// What lower subsystems call of the render framework, beside GAMERENDER.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iRenderFrameworkServices {
public:
    virtual ~iRenderFrameworkServices() = default;

    virtual void HeapManagerInit() = 0;      // cHeapManager::Init
    virtual void StartScreenNext() = 0;      // cStartScreen::Next
    virtual void ModelRenderUpdate() = 0;    // cModelRender::Update
    [[nodiscard]] virtual bool ModelRenderIsPrepareComplete() const = 0;

    // LayerManager::_Register_Material: a material for a texture on a layer of a named group.
    virtual std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t uid,
                                          std::uint32_t flags, std::uint32_t layerFlags, std::int32_t layerType,
                                          const char* layerName, int sortKey) = 0;
    virtual void UpdateLayerMapping() = 0;  // LayerManager::UpdateLayerMapping
};
