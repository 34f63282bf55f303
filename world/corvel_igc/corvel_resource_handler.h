// The asset handler of sequence binaries ("CORVEL"): a binary that checks out joins the cut-scene
// manager's list; unloading it takes it out again.
#pragma once
#include "framework/services/asset_handler.h"

class NQCorvelManager;

class CorvelResourceHandler final : public cVoskAssetHandler {
public:
    static constexpr const char* kTypeName = "CORVEL";

    explicit CorvelResourceHandler(NQCorvelManager& manager) : mManager(manager) {}

    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Relocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Delocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

private:
    NQCorvelManager& mManager;
};
