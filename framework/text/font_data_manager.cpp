/*
 * Keeps loaded fonts in a fixed set of slots and maps numeric font ids to them by name. Loading a
 * font fills the first free slot and hands the data to the renderer under that slot number; a font
 * map file adds pairs of id and name. GetResource joins the two at lookup time, so fonts and maps
 * may be loaded in either order. Slots and map entries point into the callers' buffers, which must
 * therefore stay until they are unloaded.
 */
#include "framework/text/font_data_manager.h"

#include <algorithm>
#include <cstring>

#include "framework/services/font_render_services.h"
#include "framework/text/text_lines.h"
#include "platform/os/os_report.h"

namespace KRELL {

int FontDataManager::RegisterFontResource(const char* name, void* data, std::int32_t size) {
    int slot = 0;
    // A null pData marks a free slot, so slots emptied by UnregisterFontResource are used again.
    while (slot < kSlots && m_Resource[slot].pData != nullptr) {
        ++slot;
    }
    if (slot == kSlots) {
        OSReport("%s: font refused: all %d font slots are in use\n", name != nullptr ? name : "(font)", kSlots);
        return -1;
    }
    SFontResource& resource = m_Resource[slot];
    resource.pData = data;
    resource.nDataSize = size;
    // The name is the file's base name up to its first '.'.
    const char* base = name != nullptr ? std::strrchr(name, '\\') : nullptr;
    base = base != nullptr ? base + 1 : (name != nullptr ? name : "");
    // The name is cut to leave room for the terminator. The search stops at the first dot, so
    // "dir\Title.v2.ttf" gives "Title".
    const std::size_t length = std::min(std::strcspn(base, "."), sizeof(resource.Name) - 1);
    std::memcpy(resource.Name, base, length);
    resource.Name[length] = 0;
    if (iFontRenderServices* render = Service<iFontRenderServices>::Get()) {
        render->OrvikFontLoad(slot, resource.Name, data, size, "FE");
    }
    return slot;
}

void FontDataManager::UnregisterFontResource(const void* data) {
    if (data == nullptr) {
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (m_Resource[slot].pData == data) {
            if (iFontRenderServices* render = Service<iFontRenderServices>::Get()) {
                render->OrvikFontUnLoad(slot);
            }
            // The reset comes after the renderer's unload and frees the slot for the next font.
            m_Resource[slot] = SFontResource{};
            return;
        }
    }
}

bool FontDataManager::RegisterGlyphResource(const char* name, void* data, std::uint32_t size) {
    if (!Text::CheckTextLines(data, size, name, "glyph list")) {
        return false;
    }
    iFontRenderServices* render = Service<iFontRenderServices>::Get();
    Text::ForEachTextLine(static_cast<char*>(data), size, [render](char* line, std::size_t) {
        // A line has the form name:value. The colon is overwritten with a terminator in the loaded
        // buffer, so "A:one" becomes the two strings "A" and "one". Lines without a colon are
        // skipped.
        char* colon = std::strchr(line, ':');
        if (colon == nullptr) {
            return;
        }
        *colon = 0;
        if (render != nullptr) {
            render->AddCustomGlyph(line, colon + 1);
        }
    });
    return true;
}

bool FontDataManager::FontMapLoad(const char* data, std::uint32_t size, const char* name) {
    if (!Text::CheckTextLines(data, size, name, "font map")) {
        return false;
    }
    Text::ForEachTextLine(data, size, [this](const char* line, std::size_t length) {
        // Each line takes the first free entry, so a second map adds to the first, and lines
        // beyond the last entry are dropped.
        for (FontMap& entry : m_FontMap) {
            if (entry.pFontName == nullptr) {
                // A line is one digit, one separator and the name: "3=Title" gives index 3 and
                // "Title". The first character is not checked, so 'A' would give 17.
                entry.Index = static_cast<unsigned char>(line[0]) - 0x30;
                // A line too short for a name maps to an empty name, never to the next line's text.
                entry.pFontName = line + std::min<std::size_t>(length, 2);
                return;
            }
        }
    });
    return true;
}

// Call this before the map's buffer is released, since the entries point into its text.
void FontDataManager::FontMapUnLoad() {
    for (FontMap& entry : m_FontMap) {
        entry = FontMap{};
    }
}

int FontDataManager::GetResourceCount() const {
    int count = 0;
    for (const SFontResource& resource : m_Resource) {
        count += resource.pData != nullptr ? 1 : 0;
    }
    return count;
}

// Entries with the wanted id are tried in order until one names a loaded font.
const SFontResource* FontDataManager::GetResource(std::int32_t fontId) const {
    for (const FontMap& entry : m_FontMap) {
        if (entry.pFontName == nullptr || entry.Index != fontId) {
            continue;
        }
        const std::size_t length = std::strlen(entry.pFontName);
        for (const SFontResource& resource : m_Resource) {
            // Only the length of the mapped name is compared, so "Title" also accepts a font
            // called "TitleBold" if its slot comes first, and an empty name accepts the first
            // loaded font.
            if (resource.pData != nullptr && std::strncmp(resource.Name, entry.pFontName, length) == 0) {
                return &resource;
            }
        }
    }
    // An id with no match falls back to the first loaded font, so null means that no font is
    // loaded at all.
    for (const SFontResource& resource : m_Resource) {
        if (resource.pData != nullptr) {
            return &resource;
        }
    }
    return nullptr;
}

}  // namespace KRELL
