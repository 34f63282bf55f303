// The module that brings the value channels up and down: the root node, the default types, the render
// framework's types and the bones-to-matrix converter.
#pragma once

#include "framework/modules/module.h"
#include "render/framework/scubi/scubi_type.h"

struct cScubiDefaultTypes {
    static constexpr int kSlots = 12;  // the first ten hold the default types
    cScubiType* mpTypes[kSlots] = {};
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    static cScubiDefaultTypes mSingleton;
};

class cScubiModule final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "ScubiModule"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult Init() override { return eCALL_SUCCESS; }
    eCallResult DeInit() override { return eCALL_SUCCESS; }

    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
};

extern cScubiModule gScubiModule;
