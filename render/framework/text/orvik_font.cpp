/*
 * Turns a font file held in memory into a usable font: checked offsets, a registered texture and
 * material, and character lookup. Loading runs in a fixed order: drop the old font, check the
 * file's layout, write the palette ramp and prepared flag into the file, register texture then
 * material, and last derive the metrics for embedded pictures. Lookups read the caller's file
 * memory directly, so it must stay in place until UnLoad. The stored file pointer doubles as the
 * loaded mark that lookup and unloading test.
 */
#include "render/framework/text/orvik_font.h"

#include <cstring>
#include <span>

#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/shape_file.h"

namespace KRELL::RFW {

namespace {

using KRELL::alt::FILEHEADER;
using KRELL::alt::ShapeHeader;

constexpr std::uint32_t kWideRecords = 0x00040000;
constexpr std::uint32_t kPrepared = 0x20000000;
constexpr std::uint32_t kRampEntries = 16;
constexpr std::uint32_t kPaletteEntriesOffset = 16;

// The low 24 bits of format are a signed byte offset from the shape to its palette, 0 meaning
// none. Shifting up and back extends the sign: 0xFFFFF0 becomes 0xFFFFF000, then -16.
std::int32_t OrvikPaletteLink(const ShapeHeader& shape) {
    return static_cast<std::int32_t>((shape.format & 0xFFFFFF) << 8) >> 8;
}

// Returns false in every case, so a failed check can report and leave in one statement.
bool OrvikRefuse(const char* name, std::uint64_t offset, const char* what) {
    OSReport("%s: font refused at offset 0x%llX: %s\n", name, static_cast<unsigned long long>(offset), what);
    return false;
}

// Ranges are half-open, so neighbours do not count: 0 to 128 and a range starting at 128 are
// apart.
bool OrvikOverlaps(std::uint64_t a, std::uint64_t aSize, std::uint64_t b, std::uint64_t bSize) {
    return a < b + bSize && b < a + aSize;
}

std::uint32_t OrvikRecordSize(const FILEHEADER& header) {
    return (header.flags & kWideRecords) != 0 ? 16 : 12;
}

// Binary search that relies on records in ascending code order. It steps by the file's record
// size, not sizeof(CHARACTER), because narrow records are 12 bytes.
const CHARACTER* OrvikFind(const std::uint8_t* table, std::uint32_t count, std::uint32_t recordSize,
                           std::uint32_t code) {
    std::int32_t low = 0;
    // With codes 65 to 69 and a search for 68, middle is 2 (67), low becomes 3, and the next
    // middle hits. An empty table starts with high at -1 and gives null.
    std::int32_t high = static_cast<std::int32_t>(count) - 1;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        const auto* record =
            reinterpret_cast<const CHARACTER*>(table + static_cast<std::uint32_t>(middle) * recordSize);
        const std::uint32_t found = record->code;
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

cOrvikFont::~cOrvikFont() {
    UnLoad();
}

bool cOrvikFont::CheckFile(const std::uint8_t* data, std::int32_t size, const char* name) {
    // The cast keeps the comparison signed, so a negative size is refused too. This must come
    // first, since the lines below read header fields.
    if (size < static_cast<std::int32_t>(kHeaderBytes)) {
        return OrvikRefuse(name, 0, "shorter than the font header");
    }
    const auto end = static_cast<std::uint64_t>(size);
    const auto* header = reinterpret_cast<const FILEHEADER*>(data);
    const std::uint32_t recordSize = OrvikRecordSize(*header);
    const std::uint64_t table = header->chartbl;
    // Sums are done in 64 bits so that large 32-bit offsets cannot wrap round and pass as small
    // ones.
    const std::uint64_t tableBytes = std::uint64_t{header->num} * recordSize;
    if (table < kHeaderBytes || table + tableBytes > end) {
        return OrvikRefuse(name, offsetof(FILEHEADER, chartbl), "character table outside the file");
    }
    const std::uint64_t kern = header->kerntbl;
    if (kern + 4 > end) {
        return OrvikRefuse(name, offsetof(FILEHEADER, kerntbl), "kerning table outside the file");
    }
    if (recordSize == 16) {
        // Wide records each point at their own kerning pairs. kernindex counts 4-byte pairs after
        // the table's leading word: with the table at 1000, index 10 and 3 pairs, the end is 1000
        // + 4 + 4 * 13 = 1056.
        for (std::uint32_t i = 0; i < header->num; ++i) {
            const auto* c = reinterpret_cast<const CHARACTER*>(data + table + i * recordSize);
            if (c->numkern != 0 && kern + 4 + 4 * (std::uint64_t{c->kernindex} + c->numkern) > end) {
                return OrvikRefuse(name, table + i * recordSize, "kerning pairs outside the file");
            }
        }
    } else {
        // With narrow records the leading big-endian word gives the total number of pairs, so one
        // check covers them.
        const std::uint64_t pairs = reinterpret_cast<const Image::BeU32*>(data + kern)->Get();
        if (kern + 4 + 4 * pairs > end) {
            return OrvikRefuse(name, kern, "kerning pairs outside the file");
        }
    }
    const std::uint64_t shape = header->shape;
    if (shape + sizeof(ShapeHeader) > end) {
        return OrvikRefuse(name, offsetof(FILEHEADER, shape), "texture shape outside the file");
    }
    // Loading writes the shape's flags and the palette ramp: neither may land on what is read after.
    if (OrvikOverlaps(shape, sizeof(ShapeHeader), 0, kHeaderBytes) ||
        OrvikOverlaps(shape, sizeof(ShapeHeader), table, tableBytes)) {
        return OrvikRefuse(name, offsetof(FILEHEADER, shape), "texture shape over the header or character table");
    }
    const auto* shapeHeader = reinterpret_cast<const ShapeHeader*>(data + shape);
    if (const std::int32_t link = OrvikPaletteLink(*shapeHeader); link != 0) {
        // Signed, because the link may point back before the shape. A shape at 4096 with link 512
        // puts the ramp at 4624, and its 32 bytes end at 4656.
        const std::int64_t ramp = static_cast<std::int64_t>(shape) + link + kPaletteEntriesOffset;
        const std::uint64_t rampBytes = kRampEntries * 2;
        if (ramp < 0 || static_cast<std::uint64_t>(ramp) + rampBytes > end) {
            return OrvikRefuse(name, shape, "palette outside the file");
        }
        const auto at = static_cast<std::uint64_t>(ramp);
        if (OrvikOverlaps(at, rampBytes, 0, kHeaderBytes) || OrvikOverlaps(at, rampBytes, table, tableBytes) ||
            OrvikOverlaps(at, rampBytes, shape, sizeof(ShapeHeader))) {
            return OrvikRefuse(name, shape, "palette over the header, character table or shape");
        }
    }
    return true;
}

// A null argument or overlong name is turned away before UnLoad, so the current font survives. A
// file that fails CheckFile is refused after it, leaving the object unloaded.
bool cOrvikFont::Load(const char* name, char* data, std::int32_t size, const char* group) {
    if (data == nullptr || name == nullptr || std::strlen(name) > kMaxName) {
        return false;
    }
    // The old handles must be released before the new registrations overwrite them.
    UnLoad();
    std::memcpy(mName, name, std::strlen(name) + 1);
    mpGroupName = group;
    return Load(reinterpret_cast<std::uint8_t*>(data), size);
}

bool cOrvikFont::Load(std::uint8_t* data, std::int32_t size) {
    if (data == nullptr) {
        PlatformTrace("cOrvikFont::Load() WARNING - failed to load resource!\n");
        return false;
    }
    if (!CheckFile(data, size, mName)) {
        return false;
    }
    // Set before the metrics step below, because GetUniCharacter returns null without the file
    // pointer and needs the record size to step through the table.
    m_pFontFile = data;
    const auto* header = reinterpret_cast<const FILEHEADER*>(data);
    mFontCharStructSize = static_cast<std::int32_t>(OrvikRecordSize(*header));

    auto* shape = reinterpret_cast<ShapeHeader*>(data + header->shape);
    std::uint8_t* palette = nullptr;
    std::uint32_t paletteFormat = 0;
    if (const std::int32_t link = OrvikPaletteLink(*shape); link != 0) {
        // White at rising alpha: the texels are coverage levels.
        palette = reinterpret_cast<std::uint8_t*>(shape) + link + kPaletteEntriesOffset;
        for (std::uint32_t i = 0; i < kRampEntries; ++i) {
            // Each entry is stored as an alpha byte, then 255. Entry 5 gives 85 * 256 + 255 =
            // 0x55FF, bytes 55 FF; the ramp runs from 00 FF to FF FF.
            const std::uint32_t entry = (17 * i) * 256 + 255;
            palette[i * 2] = static_cast<std::uint8_t>(entry >> 8);
            palette[i * 2 + 1] = static_cast<std::uint8_t>(entry);
        }
        paletteFormat = 3;
    }
    twidth = static_cast<std::int16_t>(shape->width.Get());
    theight = static_cast<std::int16_t>(shape->height.Get());
    std::uint32_t flags = 0x02040000;  // texels prepared by an earlier load of the same data
    // The mark is kept in the file's bytes rather than in this object, so it outlasts UnLoad and
    // is seen by any font given the same memory.
    if ((shape->flags & kPrepared) == 0) {
        shape->flags = shape->flags | kPrepared;
        flags = 0x000C0000;
    }
    sSHAPE_TAG tag{};
    tag.Type = static_cast<std::uint8_t>(shape->format >> 24);
    const std::uint32_t texelStart = header->shape + static_cast<std::uint32_t>(sizeof(ShapeHeader));
    // Texels follow the shape header, and the span runs to the end of the file. CheckFile has
    // shown that the header fits, so the subtraction cannot go below zero.
    const std::span<std::uint8_t> texels(data + texelStart, static_cast<std::uint32_t>(size) - texelStart);
    const std::span<std::uint8_t> clut =
        palette != nullptr ? std::span<std::uint8_t>(palette, kRampEntries * 2) : std::span<std::uint8_t>();
    fonttexture_id = EngineTextureManager::Register_Texture(mName, static_cast<std::uint16_t>(twidth),
                                                            static_cast<std::uint16_t>(theight), texels, clut,
                                                            tag.GetPSM(), paletteFormat, flags, 1);

    // The group is registered before the material that joins it. The group name given to Load is
    // not used here.
    LayerManager::RegisterGroup(LayerManager::GROUP_DEFAULT_FE, LayerManager::LT_NONE);
    // Taken from the address of this object's own field, so each slot font passes a different
    // value.
    const auto unique = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&fontmaterial_id));
    fontmaterial_id = LayerManager::_Register_Material(fonttexture_id, LayerManager::GROUP_DEFAULT_FE, 0, unique, 1,
                                                       LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    EngineMaterialManager::SetAlphaMode(fontmaterial_id, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetZCompareEnable(fontmaterial_id, false);
    EngineMaterialManager::SetZWriteEnable(fontmaterial_id, false);

    // Embedded glyphs take the size of a large letter with a margin; a font with neither letter gives
    // them no room rather than reading a record that is not there.
    MaxCharacter = CHARACTER{};
    // The metrics were just cleared, so a font with neither letter does not inherit those of the
    // font loaded before.
    const CHARACTER* large = GetUniCharacter('O');
    if (large == nullptr) {
        large = GetUniCharacter('M');
    }
    if (large != nullptr) {
        // Copies only the file's record size; for a 12-byte record the remaining fields stay zero.
        std::memcpy(&MaxCharacter, large, static_cast<std::size_t>(mFontCharStructSize));
        MaxCharacter.width = static_cast<std::uint8_t>(large->width + 10);
        MaxCharacter.height = static_cast<std::uint8_t>(large->height + 10);
        // Half of the added height goes above: height 20 and yoffset 3 become 30 and -2.
        MaxCharacter.yoffset = static_cast<std::int8_t>(large->yoffset - 5);
        // Stored in advancex for both layouts. Read that field directly: GetAdvance would pick
        // advancey when the font's records are narrow.
        MaxCharacter.advancex = static_cast<std::int16_t>(GetAdvance(*large) + 10);
    }
    m_Height = static_cast<std::int32_t>(reinterpret_cast<const Image::BeU32*>(data + kLineHeightOffset)->Get());
    return true;
}

// Calling this on an unloaded font does nothing. The file memory is let go, not freed, and the
// name and metrics keep their last values.
void cOrvikFont::UnLoad() {
    if (m_pFontFile == nullptr) {
        return;
    }
    if (fontmaterial_id != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        LayerManager::UnRegister_Material(fontmaterial_id);
    }
    fontmaterial_id = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    if (fonttexture_id != EngineTextureManager::INVALID_TEXTURE_HANDLE) {
        EngineTextureManager::UnRegister_Texture(fonttexture_id);
        fonttexture_id = EngineTextureManager::INVALID_TEXTURE_HANDLE;
    }
    m_pFontFile = nullptr;
}

const CHARACTER* cOrvikFont::GetUniCharacter(std::uint32_t code) const {
    if (m_pFontFile == nullptr) {
        return nullptr;
    }
    const auto* header = reinterpret_cast<const FILEHEADER*>(m_pFontFile);
    return OrvikFind(m_pFontFile + header->chartbl, header->num, static_cast<std::uint32_t>(mFontCharStructSize), code);
}

// Narrow records carry the horizontal advance in the field that the wide layout calls advancey, so
// callers should come through here for records from the file.
std::int32_t cOrvikFont::GetAdvance(const CHARACTER& c) const {
    return mFontCharStructSize == 16 ? c.advancex.Get() : c.advancey;
}

// Takes over only the line height, which the next successful Load replaces.
void cOrvikFont::CopyMetrics(const cOrvikFont* other) {
    if (other != nullptr) {
        m_Height = other->m_Height;
    }
}

}  // namespace KRELL::RFW
