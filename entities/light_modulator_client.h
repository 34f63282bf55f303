// The client of a light-modulation image: a 32-bit uncompressed true-colour image whose texels become a
// light modulator's map while the image is loaded. The modulator entity places it in the world.
#pragma once
#include <cstddef>
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "foundation/image/byte_order.h"

class cLightModulator;

// The image's 18-byte header; the texels follow it, blue, green, red, alpha.
struct LightModulatorImageHeader {
    std::uint8_t id_length;        // 0x00
    std::uint8_t colour_map_type;  // 0x01: 0, none
    std::uint8_t image_type;       // 0x02: 2, uncompressed true colour
    std::uint8_t colour_map[5];    // 0x03
    Image::LeU16 x_origin;         // 0x08
    Image::LeU16 y_origin;         // 0x0A
    Image::LeU16 width;            // 0x0C
    Image::LeU16 height;           // 0x0E
    std::uint8_t bits_per_pixel;   // 0x10: 32
    std::uint8_t descriptor;       // 0x11: bit 5 set when the first row stored is the top one
};
static_assert(sizeof(LightModulatorImageHeader) == 18);
static_assert(offsetof(LightModulatorImageHeader, width) == 0x0C);
static_assert(offsetof(LightModulatorImageHeader, bits_per_pixel) == 0x10);

class cPluginLightModulatorClient final : public cVoskAssetClient {
public:
    static constexpr std::uint8_t kImageTrueColour = 2;
    static constexpr std::uint8_t kTopDown = 0x20;

    // Makes a modulator over the image's texels (range 0 to 2). False, with a diagnostic naming the image
    // and the offset, for an image that is not 32-bit uncompressed true colour, or whose texels run past
    // its end; false too when every modulator is taken. The image must stay loaded meanwhile.
    bool OnLoad(const void* data, std::uint32_t size, const char* name);
    void OnUnLoad();

    // The asset manager's calls: the image arrives or leaves.
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    [[nodiscard]] cLightModulator* GetModulator() const { return mpModulator; }

private:
    cLightModulator* mpModulator = nullptr;
};
