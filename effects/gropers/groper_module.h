// The gropers' module: it starts the registry with the shader-core renderer and registers the GPR and GBS
// asset handlers. The render framework's frame hands each view's time to the animated materials itself;
// the module takes no render passes until the renderer reads time and camera.
#pragma once
#include "framework/modules/module.h"

class cGroperModule final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "GroperModule"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult PostDeInit() override;

private:
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
};

extern cGroperModule gGroperModule;
