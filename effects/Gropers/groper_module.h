// The gropers' module: it starts the registry with the shader-core renderer, registers the GPR and GBS
// asset handlers, and hands the frame's time to the shading of animated materials.
#pragma once
#include "framework/modules/module.h"

class cGroperModule final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "GroperModule"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult PostDeInit() override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    eCallResult Render(sRenderView& view, const cTime& time) override;

private:
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
};

extern cGroperModule gGroperModule;
