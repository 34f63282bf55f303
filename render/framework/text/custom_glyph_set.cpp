/*
 * Keeps a fixed table of named pictures and finds one by name when text refers to it. AddGlyph
 * fills the next entry and registers its texture and material; GetGlyph narrows a 16-bit name,
 * passes it through the optional remap callback and searches the entries in order. Entries never
 * move, so a returned pointer keeps its meaning until Reset clears the table.
 */
#include "render/framework/text/custom_glyph_set.h"

#include <algorithm>
#include <cstring>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace KRELL::RFW {

cCustomGlyphSet gCustomGlyphSet;

void cCustomGlyphSet::AddGlyph(const char* code, const char* textureName) {
    if (m_GlyphCount >= kMaxGlyphs || textureName == nullptr || textureName[0] == 0) {
        return;
    }
    SGlyph& glyph = m_Glyph[m_GlyphCount++];
    glyph = SGlyph{};
    // The entry was just zeroed, so copying at most 64 bytes leaves the last of the 65 as the
    // terminator. A null code leaves an empty name.
    if (code != nullptr) {
        const std::size_t length = std::min(std::strlen(code), kMaxName);
        std::memcpy(glyph.m_Code, code, length);
    }
    glyph.m_texture_id = EngineTextureManager::Register_Texture(textureName, 0xC0000);
    if (glyph.m_texture_id != 0) {
        glyph.m_material_id = LayerManager::_Register_Material(glyph.m_texture_id, LayerManager::GROUP_DEFAULT_FE, 0, 0,
                                                               1, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
        EngineMaterialManager::SetAlphaMode(glyph.m_material_id, BLENDMODE_SRCALPHA);
        EngineMaterialManager::SetZCompareEnable(glyph.m_material_id, false);
        EngineMaterialManager::SetZWriteEnable(glyph.m_material_id, false);
    }
}

const cCustomGlyphSet::SGlyph* cCustomGlyphSet::GetGlyph(const std::uint16_t* name, int length) const {
    if (name == nullptr || length <= 0) {
        return nullptr;
    }
    char narrow[kMaxName + 1] = {};
    // Cuts at the same 64 characters as AddGlyph, so a longer name still finds its entry when
    // nothing remaps it.
    const auto count = std::min(static_cast<std::size_t>(length), kMaxName);
    for (std::size_t i = 0; i < count && name[i] != 0; ++i) {
        narrow[i] = name[i] < 0x80 ? static_cast<char>(name[i]) : '?';  // names are plain ASCII
    }
    // The callback may swap in another name, or return null to report no glyph.
    const char* key = m_GlyphRemapCB != nullptr ? m_GlyphRemapCB(narrow) : narrow;
    if (key == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < m_GlyphCount; ++i) {
        if (std::strcmp(m_Glyph[i].m_Code, key) == 0) {
            return &m_Glyph[i];
        }
    }
    return nullptr;
}

void cCustomGlyphSet::Reset() {
    for (int i = 0; i < m_GlyphCount; ++i) {
        SGlyph& glyph = m_Glyph[i];
        // The material is released before the texture it was made from.
        if (glyph.m_material_id != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
            LayerManager::UnRegister_Material(glyph.m_material_id);
        }
        if (glyph.m_texture_id != 0 && glyph.m_texture_id != EngineTextureManager::INVALID_TEXTURE_HANDLE) {
            EngineTextureManager::UnRegister_Texture(glyph.m_texture_id);
        }
        glyph = SGlyph{};
    }
    m_GlyphCount = 0;
    m_GlyphRemapCB = nullptr;
}

}  // namespace KRELL::RFW
