// The "TTF", "GLY" and "FMP" asset handlers: every font goes to both font data managers, glyph lists
// to the custom glyph set, font maps to the font ids.
#pragma once
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "framework/services/asset_handler.h"

namespace KRELL {

class cFontAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    // A font file that fails its check is refused (false) and reaches neither manager.
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

class cGlyphAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

class cFontMapAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

extern StartUpObject<cFontAssetHandler> gFontAssetHandlerStartUp;  // built by the program's start-up
extern cFontAssetHandler& gFontAssetHandler;
extern StartUpObject<cGlyphAssetHandler> gGlyphAssetHandlerStartUp;  // built by the program's start-up
extern cGlyphAssetHandler& gGlyphAssetHandler;
extern StartUpObject<cFontMapAssetHandler> gFontMapAssetHandlerStartUp;  // built by the program's start-up
extern cFontMapAssetHandler& gFontMapAssetHandler;

void FontMapAssetHandlers_Init();

}  // namespace KRELL
