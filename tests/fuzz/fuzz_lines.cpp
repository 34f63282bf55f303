// The line-list assets: the SKU text, glyph lists and font maps, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/text/font_data_manager.h"
#include "framework/text/locale.h"

// Gives the same input to three separate loaders. Strings handed out by an accepted SKU text or
// font map must start and end inside the buffer they were loaded from; the glyph loader is only
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    KRELL::Modules::cSKU sku;
    sku.CreateLanguageList();
    if (sku.LoadSKUAsset(bytes.data(), static_cast<std::uint32_t>(size), "fuzz.sku")) {
        // Every value stays terminated inside its field, every language inside the asset.
        if (std::memchr(sku.Code(), 0, KRELL::Modules::cSKU::kTextSize) == nullptr ||
            std::memchr(sku.Key(), 0, KRELL::Modules::cSKU::kTextSize) == nullptr) {
            __builtin_trap();
        }
        for (int i = 0; i < sku.LanguageCount(); ++i) {
            const char* language = sku.GetLanguage(i);
            // The terminator itself must be inside. In a ten-byte asset, a language at offset 6
            // with three characters ends at 9 and passes; with four its zero would be at 10, which
            // traps.
            if (language < bytes.data() || language + std::strlen(language) >= bytes.data() + size) {
                __builtin_trap();
            }
        }
    }
    KRELL::FontDataManager fonts;
    if (fonts.FontMapLoad(bytes.data(), static_cast<std::uint32_t>(size), "fuzz.fmp")) {
        for (int i = 0; i < KRELL::FontDataManager::kMapEntries; ++i) {
            const char* name = fonts.MapEntry(i).pFontName;
            // Entries without a font name are null and pass.
            if (name != nullptr && (name < bytes.data() || name + std::strlen(name) >= bytes.data() + size)) {
                __builtin_trap();
            }
        }
    }
    // A fresh copy, because the earlier loaders were given writable access to the other one.
    std::vector<char> glyphs(data, data + size);
    (void)fonts.GlyphAssetLoad(glyphs.data(), static_cast<std::uint32_t>(size), "fuzz.gly");
    return 0;
}
