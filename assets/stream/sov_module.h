// The streaming module: creates the streaming objects in PreInit and drives the zone manager, the
// slots, the slot groups, the stream queue and the deferred unloads once per LoadUpdate.
#pragma once
#include "framework/modules/module.h"

namespace SOV {

class SOVModule final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "SOVModule"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult Flush() override;
    eCallResult LoadUpdate(const cTime& time) override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    eCallResult Render(sRenderView& view, const cTime& time) override;
};

// The one module object, registered with the module manager.
[[nodiscard]] SOVModule& GetSOVModule();

}  // namespace SOV
