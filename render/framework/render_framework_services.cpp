// The render framework's side of its service slot.
#include "render/framework/render_framework_services.h"

#include "render/framework/heap_manager.h"
#include "render/framework/layer_manager.h"
#include "render/framework/model_render.h"
#include "render/framework/start_screen.h"

namespace {

class cRenderFrameworkServices final : public iRenderFrameworkServices {
public:
    cRenderFrameworkServices() { Service<iRenderFrameworkServices>::Install(this); }

    void HeapManagerInit() override { cHeapManager::GetMe()->Init(); }
    void StartScreenNext() override { cStartScreen::GetMe()->Next(); }
    void ModelRenderUpdate() override { cModelRender::Update(); }
    bool ModelRenderIsPrepareComplete() const override { return cModelRender::IsPrepareComplete(); }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t uid, std::uint32_t flags,
                                  std::uint32_t layerFlags, std::int32_t layerType, const char* layerName,
                                  int sortKey) override {
        return LayerManager::_Register_Material(texture, group, uid, flags, layerFlags,
                                                static_cast<LayerManager::LayerType>(layerType), layerName, sortKey);
    }
    void UpdateLayerMapping() override { LayerManager::UpdateLayerMapping(); }
};

cRenderFrameworkServices gRenderFrameworkServices;

}  // namespace
