/*
 * Passes loaded font, glyph list and font map files on to the font managers. A font is checked
 * once and then offered to both managers, which receive the same buffer; glyph lists and font maps
 * go to KRELL::FontDataManager alone. The managers are looked up at each call, so a handler also
 * works while one of them does not exist.
 */
#include "framework/text/font_asset_handlers.h"

#include "framework/text/alt_font.h"
#include "framework/text/font_data_manager.h"

namespace KRELL {

constinit StartUpObject<cFontAssetHandler> gFontAssetHandlerStartUp{"KRELL::gFontAssetHandler"};
// Being constinit, the reference is bound before any dynamic initialisation runs, so start-up code
// in other files can already take the handler's address.
constinit cFontAssetHandler& gFontAssetHandler = gFontAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gFontAssetHandlerOwnStartUp(gFontAssetHandlerStartUp);
}  // namespace
constinit StartUpObject<cGlyphAssetHandler> gGlyphAssetHandlerStartUp{"KRELL::gGlyphAssetHandler"};
constinit cGlyphAssetHandler& gGlyphAssetHandler = gGlyphAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gGlyphAssetHandlerOwnStartUp(gGlyphAssetHandlerStartUp);
}  // namespace
constinit StartUpObject<cFontMapAssetHandler> gFontMapAssetHandlerStartUp{"KRELL::gFontMapAssetHandler"};
constinit cFontMapAssetHandler& gFontMapAssetHandler = gFontMapAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gFontMapAssetHandlerOwnStartUp(gFontMapAssetHandlerStartUp);
}  // namespace

namespace {

// The result may be null, and the font check and both registration paths accept that.
const char* FontHandlerName(const cVoskFileIdentifier* id) {
    return id != nullptr ? id->mpFileName : nullptr;
}

}  // namespace

bool cFontAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    const auto signedSize = static_cast<std::int32_t>(size);
    // The size test comes first and stops the check from running on a value that turned negative
    // in the cast.
    if (size > 0x7FFFFFFFu || !alt::Font::CheckFile(data, signedSize, FontHandlerName(id))) {
        return false;
    }
    if (FontDataManager* fonts = FontDataManager::GetSingletonPtr()) {
        fonts->AssetLoad(data, signedSize, FontHandlerName(id));
    }
    if (alt::FontDataManager* fonts = alt::FontDataManager::GetSingletonPtr()) {
        fonts->AssetLoad(data, signedSize, FontHandlerName(id));
    }
    return true;
}

// Unloading goes by the buffer's address, so data must be the pointer that Init was given.
bool cFontAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    if (FontDataManager* fonts = FontDataManager::GetSingletonPtr()) {
        fonts->AssetUnLoad(data);
    }
    if (alt::FontDataManager* fonts = alt::FontDataManager::GetSingletonPtr()) {
        fonts->AssetUnLoad(data);
    }
    return true;
}

bool cGlyphAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    FontDataManager* fonts = FontDataManager::GetSingletonPtr();
    // With no manager there is nothing to fill, and that counts as success; otherwise the
    // manager's verdict decides.
    return fonts == nullptr || fonts->GlyphAssetLoad(data, size, FontHandlerName(id));
}

bool cFontMapAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    FontDataManager* fonts = FontDataManager::GetSingletonPtr();
    return fonts == nullptr || fonts->FontMapLoad(static_cast<const char*>(data), size, FontHandlerName(id));
}

// The data pointer is not consulted: the whole map is emptied, including entries from any other
// font map.
bool cFontMapAssetHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier*) {
    if (FontDataManager* fonts = FontDataManager::GetSingletonPtr()) {
        fonts->FontMapUnLoad();
    }
    return true;
}

// There is no guard against a second registration here; alt::FontDataManager::Init provides it
// with its m_bRegistered flag.
void FontMapAssetHandlers_Init() {
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerAdd(&gFontMapAssetHandler, "FMP");
    }
}

}  // namespace KRELL
