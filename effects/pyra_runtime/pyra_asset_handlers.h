// The asset handlers of the two effect asset types. Both load a binary effect image in place; afterwards
// the asset's first word holds the console address of the definition, or 0 when the image was refused
// (the refusal is reported with the asset's name and the offset at fault).
#pragma once
#include <cstdint>

#include "framework/services/asset_handler.h"

class cPyraPebHandler : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

// Loaded exactly as "PEB".
class cPyraPefHandler final : public cPyraPebHandler {};

extern cPyraPebHandler gPyraPebHandler;
extern cPyraPefHandler gPyraPefHandler;
