/*
 * Turns a font file in memory into something the renderer can draw with: it checks the file,
 * writes the palette ramp into it, registers texture and materials, and answers character lookups.
 * The manager's AssetLoad drives this by running Font::Init and then adding one material for each
 * entry of its own material list. A Font keeps a pointer to the caller's buffer, not a copy, so
 * the buffer must stay in place until AssetUnLoad. Materials are built on the texture, so they are
 * added after Init and given back before the texture.
 */
#include "framework/text/alt_font.h"

#include <algorithm>
#include <cstring>

#include "framework/services/asset_handler.h"
#include "framework/services/font_render_services.h"
#include "framework/text/font_asset_handlers.h"
#include "platform/os/os_report.h"

namespace KRELL::alt {

namespace {

// This is the stride of the character table. CheckFile and Init both take it from here, so the
// bounds check and the later lookups agree.
std::uint32_t FontRecordSize(const FILEHEADER& header) {
    return (header.flags & kFontWideRecords) != 0 ? 16 : 12;
}

// The signed 24-bit palette offset of a shape's first word.
std::int32_t FontPaletteOffset(const ShapeHeader& shape) {
    // Shifting left by 8 puts bit 23 in the sign position, and the signed shift back copies it
    // down: 0xFFFFF0 becomes 0xFFFFF000 and then -16.
    const std::uint32_t low = shape.format & 0xFFFFFF;
    return static_cast<std::int32_t>(low << 8) >> 8;
}

// The ranges are half open, so ranges that merely touch do not overlap: 0 to 16 and 16 to 32 give
// false. The 64-bit arguments keep sums of 32-bit file offsets from wrapping.
bool FontOverlaps(std::uint64_t a, std::uint64_t aSize, std::uint64_t b, std::uint64_t bSize) {
    return a < b + bSize && b < a + aSize;
}

// Returns false in every case, so that a check can report and fail in one statement.
bool FontRefuse(const char* name, std::uint64_t offset, const char* what) {
    OSReport("%s: font refused at offset 0x%llX: %s\n", name != nullptr ? name : "(font)",
             static_cast<unsigned long long>(offset), what);
    return false;
}

// The font's name: after the last backslash, before the last '.'.
std::string FontBaseName(const char* name) {
    // Only a backslash counts as a folder separator, and only the last extension goes:
    // "dir\Title.v2.ttf" gives "Title.v2". A null name gives an empty one, which Init refuses.
    if (name == nullptr) {
        return {};
    }
    const char* slash = std::strrchr(name, '\\');
    std::string base = slash != nullptr ? slash + 1 : name;
    const std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// Binary search of a character table; null when the code is missing.
const CHARACTER* FontFind(const std::uint8_t* table, std::uint16_t count, std::uint32_t recordSize,
                          std::uint16_t code) {
    // The table must be sorted by rising code. The bounds are signed because high can reach -1, at
    // once for an empty table or when the code lies below the first record; the loop then ends and
    // the result is null.
    std::int32_t low = 0;
    std::int32_t high = static_cast<std::int32_t>(count) - 1;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        const auto* record =
            reinterpret_cast<const CHARACTER*>(table + static_cast<std::uint32_t>(middle) * recordSize);
        const std::uint16_t found = record->code;
        if (found == code) {
            return record;
        }
        if (code > found) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

}  // namespace

// Each step relies on the ones before it: the header must fit before its offsets are read, and the
// shape must fit before its palette offset is. The buffer is only read here.
bool Font::CheckFile(const void* data, std::int32_t size, const char* name) {
    // The comparison is signed, so a negative size is refused here too and the cast to unsigned
    // below keeps its value.
    if (data == nullptr || size < static_cast<std::int32_t>(sizeof(FILEHEADER))) {
        return FontRefuse(name, 0, "shorter than the font header");
    }
    const auto end = static_cast<std::uint64_t>(size);
    const auto* header = static_cast<const FILEHEADER*>(data);
    const std::uint64_t table = header->chartbl;
    // Sums are made in 64 bits, so a huge offset cannot wrap round and appear to lie inside the
    // file.
    const std::uint64_t tableBytes = std::uint64_t{header->num} * FontRecordSize(*header);
    if (table < sizeof(FILEHEADER) || table + tableBytes > end) {
        return FontRefuse(name, offsetof(FILEHEADER, chartbl), "character table past the end");
    }
    const std::uint64_t shape = header->shape;
    if (shape + sizeof(ShapeHeader) > end) {
        return FontRefuse(name, offsetof(FILEHEADER, shape), "texture shape past the end");
    }
    // Loading writes the shape's flag word and the palette ramp, so neither may lie over the header or
    // the character table, which are read after them.
    if (FontOverlaps(shape, sizeof(ShapeHeader), 0, sizeof(FILEHEADER)) ||
        FontOverlaps(shape, sizeof(ShapeHeader), table, tableBytes)) {
        return FontRefuse(name, offsetof(FILEHEADER, shape), "texture shape over the header or character table");
    }
    const auto* shapeHeader = reinterpret_cast<const ShapeHeader*>(static_cast<const std::uint8_t*>(data) + shape);
    // Zero means that the shape has no palette. Otherwise the offset counts from the shape itself
    // and may be negative, so the position is worked out signed and tested against 0 before it is
    // used as unsigned.
    if (FontPaletteOffset(*shapeHeader) != 0) {
        const std::int64_t palette = static_cast<std::int64_t>(shape) + FontPaletteOffset(*shapeHeader);
        const std::uint64_t rampBytes = kFontRampEntries * 2;
        if (palette < 0 || static_cast<std::uint64_t>(palette) + kPaletteEntriesOffset + rampBytes > end) {
            return FontRefuse(name, shape, "palette outside the file");
        }
        // Only the entries are compared with the other blocks, since they are the part of the
        // palette that Init overwrites.
        const std::uint64_t ramp = static_cast<std::uint64_t>(palette) + kPaletteEntriesOffset;
        if (FontOverlaps(ramp, rampBytes, 0, sizeof(FILEHEADER)) || FontOverlaps(ramp, rampBytes, table, tableBytes) ||
            FontOverlaps(ramp, rampBytes, shape, sizeof(ShapeHeader))) {
            return FontRefuse(name, shape, "palette over the header, character table or shape");
        }
    }
    // The largest glyph sizes the text boxes: O (or space when there is no O), else M. A font with none
    // of them cannot be measured; both font managers must refuse it alike, so it is refused here.
    const auto* records = static_cast<const std::uint8_t*>(data) + table;
    const std::uint32_t recordSize = FontRecordSize(*header);
    if (FontFind(records, header->num, recordSize, 0x4F) == nullptr &&
        FontFind(records, header->num, recordSize, 0x20) == nullptr &&
        FontFind(records, header->num, recordSize, 0x4D) == nullptr) {
        return FontRefuse(name, table, "no 'O', 'M' or space to size the font by");
    }
    return true;
}

// The members are set first because Header and the character lookups read through m_pData. After a
// return of 0 the object is not usable, and AssetLoad discards it.
int Font::Init(const char* name, void* data, std::int32_t size) {
    m_pData = data;
    m_nDataSize = size;
    m_Name = FontBaseName(name);
    if (data == nullptr || m_Name.empty() || !CheckFile(data, size, name)) {
        return 0;
    }
    auto* bytes = static_cast<std::uint8_t*>(data);
    // This must be set before the first lookup, because Find steps through the table by it.
    mFontCharStructSize = static_cast<std::int32_t>(FontRecordSize(*Header()));
    // O, or space when there is no O, else M: CheckFile made sure one of them exists.
    const CHARACTER* largest = GetUniCharacter(0x4F);
    if (largest == nullptr) {
        largest = GetUniCharacter(0x4D);
    }
    // The copy takes just the bytes of one record, 12 or 16, so the struct is cleared first and
    // fields past a short record read as zero.
    MaxCharacter = CHARACTER{};
    std::memcpy(&MaxCharacter, largest, static_cast<std::size_t>(mFontCharStructSize));
    // This adds a margin of 5 on each side: the size grows by 10 while the offset moves back by 5.
    // A glyph of width 20 at offset 2 covers 2 to 22, and afterwards -3 to 27.
    MaxCharacter.width = static_cast<std::uint8_t>(MaxCharacter.width + 10);
    MaxCharacter.height = static_cast<std::uint8_t>(MaxCharacter.height + 10);
    MaxCharacter.xoffset = static_cast<std::int8_t>(MaxCharacter.xoffset - 5);
    MaxCharacter.yoffset = static_cast<std::int8_t>(MaxCharacter.yoffset - 5);
    MaxCharacter.advancex = static_cast<std::int16_t>(MaxCharacter.advancex + 5);

    auto* shape = reinterpret_cast<ShapeHeader*>(bytes + Header()->shape);
    // The top byte of the word is the format code; the low 24 bits are the palette offset. Without
    // a render service the code is passed through unchanged.
    const std::uint8_t formatCode = static_cast<std::uint8_t>(shape->format >> 24);
    iFontRenderServices* render = Service<iFontRenderServices>::Get();
    const std::uint32_t pixelFormat = render != nullptr ? render->ShapePixelFormat(formatCode) : formatCode;
    std::uint32_t paletteFormat = pixelFormat;
    const std::uint8_t* palette = nullptr;
    if (const std::int32_t offset = FontPaletteOffset(*shape); offset != 0) {
        // A ramp of intensities, so that the font's texels read as alpha levels.
        std::uint8_t* entries = reinterpret_cast<std::uint8_t*>(shape) + offset + kPaletteEntriesOffset;
        for (std::uint32_t k = 0; k < kFontRampEntries; ++k) {
            // The level goes in the high byte, and multiples of 17 spread 16 steps evenly over 0
            // to 255: k = 1 gives 0x1180 and k = 15 gives 0xFF80. The bytes are stored high first,
            // whatever the byte order of the machine.
            const std::uint32_t value = (17 * k) * 256 + 0x80;
            entries[k * 2] = static_cast<std::uint8_t>(value >> 8);
            entries[k * 2 + 1] = static_cast<std::uint8_t>(value);
        }
        palette = entries;
        paletteFormat = 3;
    }
    twidth = static_cast<std::int16_t>(shape->width.Get());
    theight = static_cast<std::int16_t>(shape->height.Get());
    std::uint32_t textureFlags = 0x02040000;
    // The flag is written into the file's own buffer, so a second Init over the same bytes finds
    // it set and registers the texture with the other flags.
    if ((shape->flags & kShapeFlagFontPrepared) == 0) {
        shape->flags = shape->flags | kShapeFlagFontPrepared;
        textureFlags = 0x000C0000;
    }
    // The texels follow the shape header directly, and everything up to the end of the file is
    // offered as their size. CheckFile has shown that this start is not past the end, so the
    // subtraction cannot wrap.
    const std::uint32_t texelStart = Header()->shape + static_cast<std::uint32_t>(sizeof(ShapeHeader));
    fonttexture_id = render != nullptr
                         ? render->RegisterTexture(m_Name.c_str(), shape->width, shape->height, bytes + texelStart,
                                                   static_cast<std::uint32_t>(size) - texelStart, palette, pixelFormat,
                                                   paletteFormat, textureFlags, 1)
                         : iFontRenderServices::kInvalidTextureHandle;
    m_numFontMaterials = 0;
    m_Enabled = true;
    return 1;
}

// Font has no destructor that does this, so the manager calls it before dropping a font. Clearing
// m_pData makes a second call harmless: the material count is kept, but the handles are not given
// back twice.
void Font::Release() {
    iFontRenderServices* render = Service<iFontRenderServices>::Get();
    if (m_pData != nullptr && render != nullptr) {
        for (std::uint32_t i = 0; i < m_numFontMaterials; ++i) {
            // AddMaterialHandle stores whatever RegisterMaterial returned, so an entry may hold
            // the invalid handle.
            if (m_FontMaterialIds[i] != iFontRenderServices::kInvalidMaterialHandle) {
                render->UnRegisterMaterial(m_FontMaterialIds[i]);
            }
        }
        if (fonttexture_id != iFontRenderServices::kInvalidTextureHandle) {
            render->UnRegisterTexture(fonttexture_id);
        }
    }
    fonttexture_id = iFontRenderServices::kInvalidTextureHandle;
    m_pData = nullptr;
    m_Enabled = false;
}

// Exact lookup without the fallback to space. With no data the count is 0, so the null table is
// not read.
const CHARACTER* Font::Find(std::uint16_t code) const {
    return FontFind(GetCharacterTable(), GetCharacterCount(), static_cast<std::uint32_t>(mFontCharStructSize), code);
}

// A missing character is replaced by the space record, so null means that there is no data or that
// the font lacks a space as well.
const CHARACTER* Font::GetUniCharacter(std::uint16_t code) const {
    if (m_pData == nullptr) {
        return nullptr;
    }
    const CHARACTER* record = Find(code);
    return record != nullptr ? record : Find(0x20);
}

std::int32_t Font::GetAdvance(const CHARACTER* record) const {
    if (record == nullptr) {
        return 0;
    }
    // Wide records carry the advance in advancex; for the 12-byte ones it is taken from advancey.
    return mFontCharStructSize == 16 ? record->advancex.Get() : record->advancey;
}

// A missing character advances like a space, or by 0 when there is no space either.
std::int32_t Font::GetCharacterAdvance(std::uint16_t code) const {
    return GetAdvance(GetUniCharacter(code));
}

std::uint16_t Font::GetCharacterCount() const {
    return m_pData != nullptr ? Header()->num.Get() : 0;
}

const std::uint8_t* Font::GetCharacterTable() const {
    return m_pData != nullptr ? static_cast<const std::uint8_t*>(m_pData) + Header()->chartbl : nullptr;
}

namespace {

// Equal pointers settle the common case and the case of two null groups. Otherwise the text is
// compared, and a null group differs from any named one.
bool FontSameMaterial(const FEMaterialInfo& a, const FEMaterialInfo& b) {
    const bool sameGroup =
        a.group == b.group || (a.group != nullptr && b.group != nullptr && std::strcmp(a.group, b.group) == 0);
    return sameGroup && a.layer == b.layer && a.ztestmode == b.ztestmode;
}

}  // namespace

std::int16_t Font::GetMaterialHandle(const FEMaterialInfo& info) const {
    for (std::uint32_t i = 0; i < m_numFontMaterials; ++i) {
        if (FontSameMaterial(m_FontMaterialInfos[i], info)) {
            return m_FontMaterialIds[i];
        }
    }
    return iFontRenderServices::kInvalidMaterialHandle;
}

// Asking again for the same group, layer and depth test returns the existing handle, so repeated
// calls do not fill the table. The material uses fonttexture_id, so Init must have run.
std::int16_t Font::AddMaterialHandle(const FEMaterialInfo& info) {
    for (std::uint32_t i = 0; i < m_numFontMaterials; ++i) {
        if (FontSameMaterial(m_FontMaterialInfos[i], info)) {
            return m_FontMaterialIds[i];
        }
    }
    iFontRenderServices* render = Service<iFontRenderServices>::Get();
    // Nothing is recorded on this path, so a call made without a render service can be repeated
    // later.
    if (m_numFontMaterials >= kMaxMaterials || render == nullptr) {
        return iFontRenderServices::kInvalidMaterialHandle;
    }
    const std::int16_t material =
        render->RegisterMaterial(fonttexture_id, info.group, info.layer, iFontRenderServices::kLayerTransparent);
    render->MaterialSetAlphaMode(material, 2);  // source alpha
    render->MaterialSetZWriteEnable(material, false);
    render->MaterialSetZTestMode(material, info.ztestmode);
    render->MaterialSetIsWrapping(material, 0, 3);
    render->MaterialSetAlphaTest(material, true);
    render->MaterialSetAlphaTestValue(material, 0);
    render->MaterialSetAlphaTestMethod(material, 6);
    // The copy holds the group pointer, not its text, so the string must outlive the font; the
    // manager's own entry uses a literal.
    m_FontMaterialInfos[m_numFontMaterials] = info;
    m_FontMaterialIds[m_numFontMaterials] = material;
    ++m_numFontMaterials;
    return material;
}

std::int16_t GlyphSet::Glyph::GetMaterialHandle(const FEMaterialInfo& info) const {
    // The count is a public field, so the loop is also held to the size of the arrays.
    for (std::uint32_t i = 0; i < m_numMaterials && i < kMaxMaterials; ++i) {
        if (FontSameMaterial(m_MaterialInfos[i], info)) {
            return m_MaterialIds[i];
        }
    }
    return iFontRenderServices::kInvalidMaterialHandle;
}

const GlyphSet::Glyph* GlyphSet::GetGlyph(const char16_t* name, std::size_t length) const {
    if (name == nullptr) {
        return nullptr;
    }
    // The buffer has one byte more than the longest name and starts zeroed, so the name is
    // terminated even when it is cut at 63.
    char narrow[kMaxName + 1] = {};
    for (std::size_t i = 0; i < std::min(length, kMaxName) && name[i] != 0; ++i) {
        // Only the low byte of each unit is kept, so names are expected to be plain ASCII: 0x0141
        // would turn into 0x41, an 'A'.
        narrow[i] = static_cast<char>(name[i]);
    }
    // The remap may swap the name for another one or return null to say that there is no glyph.
    const char* key = m_GlyphRemapCB != nullptr ? m_GlyphRemapCB(narrow) : narrow;
    if (key == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < m_GlyphCount; ++i) {
        if (m_Glyph[i].m_Code == key) {
            return &m_Glyph[i];
        }
    }
    return nullptr;
}

FontDataManager::FontDataManager() {
    m_MaterialInfos[0] = FEMaterialInfo{"CHARS", 0, 2};
    m_numMaterialInfos = 1;
}

// Fonts return their handles while the manager still exists. The handlers are removed only if Init
// added them, and that includes the font map handler added through FontMapAssetHandlers_Init.
FontDataManager::~FontDataManager() {
    for (const auto& font : m_Fonts) {
        font->Release();
    }
    iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
    if (m_bRegistered && assets != nullptr) {
        assets->AssetHandlerRemove(&gFontMapAssetHandler);
        assets->AssetHandlerRemove(&gFontAssetHandler);
        assets->AssetHandlerRemove(&gGlyphAssetHandler);
    }
}

void FontDataManager::Init() {
    iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
    // Without a registry the flag stays false, so a later call can still register; once it is set,
    // further calls do nothing.
    if (m_bRegistered || assets == nullptr) {
        return;
    }
    FontMapAssetHandlers_Init();
    assets->AssetHandlerAdd(&gFontAssetHandler, "TTF");
    assets->AssetHandlerAdd(&gGlyphAssetHandler, "GLY");
    m_bRegistered = true;
}

bool FontDataManager::AssetLoad(void* data, std::int32_t size, const char* name) {
    auto font = std::make_unique<Font>();
    if (font->Init(name, data, size) == 0) {
        return false;
    }
    // The vector owns pointers, so a Font keeps its address when the vector grows and pointers
    // from GetNamedFont stay valid until that font is unloaded.
    Font* added = m_Fonts.emplace_back(std::move(font)).get();
    for (std::uint32_t i = 0; i < m_numMaterialInfos; ++i) {
        added->AddMaterialHandle(m_MaterialInfos[i]);
    }
    return true;
}

// Fonts are matched by buffer address, so this needs the same pointer that AssetLoad received. An
// unknown or null one is ignored.
void FontDataManager::AssetUnLoad(const void* data) {
    const auto found = std::find_if(m_Fonts.begin(), m_Fonts.end(),
                                    [data](const std::unique_ptr<Font>& font) { return font->Data() == data; });
    if (found == m_Fonts.end() || data == nullptr) {
        return;
    }
    (*found)->Release();
    m_Fonts.erase(found);
}

// The comparison is case-sensitive and uses the name without folder or extension. Of two fonts
// with the same name, the one loaded first is found.
Font* FontDataManager::GetNamedFont(const char* name) const {
    for (const auto& font : m_Fonts) {
        if (name != nullptr && font->Name() == name) {
            return font.get();
        }
    }
    return nullptr;
}

}  // namespace KRELL::alt
