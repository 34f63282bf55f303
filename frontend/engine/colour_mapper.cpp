/*
 * Keeps one colour table and answers exact-match lookups in it. The asset handler passes loaded
 * and unloaded files to the ColourMapper singleton, whose single slot points straight into the
 * file's bytes, so those must stay in place until OnUnload. A null m_pData marks the slot as free.
 */
#include "frontend/engine/colour_mapper.h"

#include "platform/os/os_report.h"

namespace {

ColourMapAssetHandler gColourMapAssetHandler;

}  // namespace

ColourMapper& ColourMapper::Get() {
    static ColourMapper instance;
    return instance;
}

bool ColourMapper::Resource::Init(const char* name, const void* data, const std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr || size < kCmapHeaderSize) {
        OSReport("CMAP %s refused: %zu bytes hold no entry count\n", name != nullptr ? name : "?", size);
        return false;
    }
    const std::int32_t count = reinterpret_cast<const Image::BeI32*>(bytes + 8)->Get();
    // Dividing the space left, instead of multiplying the count, cannot overflow. A 28-byte file
    // has room for (28 - 12) / 8 = 2 entries, so a count of 3 is refused.
    if (count < 0 || static_cast<std::size_t>(count) > (size - kCmapHeaderSize) / sizeof(CmapEntry)) {
        OSReport("CMAP %s refused: %d entries do not fit its %zu bytes\n", name != nullptr ? name : "?", count, size);
        return false;
    }
    m_pData = bytes;
    m_Count = static_cast<std::uint32_t>(count);
    return true;
}

bool ColourMapper::Resource::RemapColour(const std::uint8_t r, const std::uint8_t g, const std::uint8_t b,
                                         std::uint8_t* outR, std::uint8_t* outG, std::uint8_t* outB) const {
    const auto* entries = reinterpret_cast<const CmapEntry*>(m_pData + kCmapHeaderSize);
    for (std::uint32_t i = 0; i < m_Count; ++i) {
        // The first matching entry wins, and the outputs stay untouched when none matches.
        if (entries[i].From[0] == r && entries[i].From[1] == g && entries[i].From[2] == b) {
            *outR = entries[i].To[0];
            *outG = entries[i].To[1];
            *outB = entries[i].To[2];
            return true;
        }
    }
    return false;
}

bool ColourMapper::RemapColour(const std::uint8_t r, const std::uint8_t g, const std::uint8_t b, std::uint8_t* outR,
                               std::uint8_t* outG, std::uint8_t* outB) const {
    // Deinit clears only the pointer and leaves m_Count, so the pointer has to be tested before
    // the table is searched.
    return m_Resources[0].m_pData != nullptr && m_Resources[0].RemapColour(r, g, b, outR, outG, outB);
}

void ColourMapper::OnLoad(const std::uint8_t* data, const std::size_t size, const char* name) {
    // A file that arrives while the slot is taken is ignored and does not move up later. A refused
    // file leaves the slot free for the next one.
    if (m_Resources[0].m_pData == nullptr) {
        (void)m_Resources[0].Init(name, data, size);
    }
}

void ColourMapper::OnUnload(const std::uint8_t* data) {
    // Comparing addresses keeps the current table when an ignored file is unloaded.
    if (data != nullptr && m_Resources[0].m_pData == data) {
        m_Resources[0].Deinit();
    }
}

void ColourMapAssetHandler::Register(iVoskAssetHandlerRegistry& registry) {
    registry.AssetHandlerAdd(&gColourMapAssetHandler, "CMAP");
}

void ColourMapAssetHandler::Unregister(iVoskAssetHandlerRegistry& registry) {
    registry.AssetHandlerRemove(&gColourMapAssetHandler);
}

bool ColourMapAssetHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    ColourMapper::Get().OnLoad(static_cast<const std::uint8_t*>(data), size, id != nullptr ? id->mpFileName : nullptr);
    // Reports success even if the mapper refused or ignored the file.
    return true;
}

bool ColourMapAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    ColourMapper::Get().OnUnload(static_cast<const std::uint8_t*>(data));
    return true;
}
