// Colour maps: exact colour substitutions for front-end text, from one loaded "CMAP" asset at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "framework/services/asset_handler.h"

struct CmapEntry {
    std::uint8_t From[3];  // 0x00: red, green, blue
    std::uint8_t To[3];    // 0x03
    std::uint8_t Pad[2];   // 0x06
};
static_assert(sizeof(CmapEntry) == 8);

inline constexpr std::size_t kCmapHeaderSize = 12;  // 8 bytes not read, then the entry count

class ColourMapper {
public:
    struct Resource {
        // False, keeping nothing, when the entry count does not fit the file.
        bool Init(const char* name, const void* data, std::size_t size);
        void Deinit() { m_pData = nullptr; }
        bool RemapColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* outR, std::uint8_t* outG,
                         std::uint8_t* outB) const;

        const std::uint8_t* m_pData = nullptr;
        std::uint32_t m_Count = 0;
    };

    [[nodiscard]] static ColourMapper& Get();

    bool RemapColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* outR, std::uint8_t* outG,
                     std::uint8_t* outB) const;
    void OnLoad(const std::uint8_t* data, std::size_t size, const char* name);
    void OnUnload(const std::uint8_t* data);

    Resource m_Resources[1];
};

class ColourMapAssetHandler : public cVoskAssetHandler {
public:
    static void Register(iVoskAssetHandlerRegistry& registry);
    static void Unregister(iVoskAssetHandlerRegistry& registry);

    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};
