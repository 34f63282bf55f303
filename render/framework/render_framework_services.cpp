// The render framework's side of its service slot.
#include "framework/services/render_framework_services.h"

#include <string_view>

#include "framework/services/font_render_services.h"
#include "render/framework/layer_manager.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/models/model_render.h"
#include "render/framework/start_screen.h"

// The font side and the main loop keep their own copies of the layer manager's values, being below it.
static_assert(iFontRenderServices::kInvalidMaterialHandle == LayerManager::kInvalidMaterial);
// These values are compared at compile time, so a change on one side alone stops the build instead
// of letting the two drift apart.
static_assert(iRenderFrameworkServices::kInvalidMaterial == LayerManager::kInvalidMaterial);
static_assert(iRenderFrameworkServices::kLayerTransparent == LayerManager::LT_TRANSPARENT);
// The string_view makes this compare the characters of the two names. Comparing the bare pointers
// would test addresses, which may differ for equal text.
static_assert(std::string_view(iRenderFrameworkServices::kGroupMsaaDownsample) ==
              LayerManager::GROUP_DEFAULT_MSAA_DOWNSAMPLE);

namespace {

// Keeps no state of its own: each override forwards to a singleton or a static function of the
// framework, so callers depend on the interface and not on these classes.
class cRenderFrameworkServices final : public iRenderFrameworkServices {
public:
    cRenderFrameworkServices() { Service<iRenderFrameworkServices>::Install(this); }

    void HeapManagerInit() override { cHeapManager::GetMe()->Init(); }
    void StartScreenNext() override { cStartScreen::GetMe()->Next(); }
    void ModelRenderUpdate() override { cModelRender::Update(); }
    bool ModelRenderIsPrepareComplete() const override { return cModelRender::IsPrepareComplete(); }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t layer, std::uint32_t uniqueId,
                                  std::uint32_t flags, std::int32_t layerType, const char* file, int line) override {
        // The layer type crosses the interface as a plain integer, and the cast does no range
        // check, so the caller has to pass a value that LayerType defines.
        return LayerManager::_Register_Material(texture, group, layer, uniqueId, flags,
                                                static_cast<LayerManager::LayerType>(layerType), file, line);
    }
    bool UnRegisterMaterial(std::int16_t& material) override { return LayerManager::UnRegister_Material(material); }
    void UpdateLayerMapping() override { LayerManager::UpdateLayerMapping(); }
    long GetLayerGroup(std::uint16_t engineLayer) const override { return LayerManager::GetGroup(engineLayer); }
};

// Constructing this object is what fills the service slot, so it is needed although no code here
// names it. That happens during static initialisation, whose order between source files is not
// fixed, so other static constructors can't count on the service.
cRenderFrameworkServices gRenderFrameworkServices;

}  // namespace
