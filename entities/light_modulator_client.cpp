/*
 * Checks an image in memory and hands its texels to the lights as a modulator's map. The asset
 * manager's calls record or clear the data pointer and size, then rely on the plain OnLoad and
 * OnUnLoad, which create and destroy the modulator. Each creation or destruction also marks the
 * lights as changed.
 */
#include "entities/light_modulator_client.h"

#include <cstring>

#include "platform/os/os_report.h"
#include "render/framework/lights/lights.h"

bool cPluginLightModulatorClient::OnLoad(const void* data, std::uint32_t size, const char* name) {
    // The old modulator goes first, so a rejected image leaves none rather than the previous one.
    OnUnLoad();
    const char* image = name != nullptr ? name : "(unnamed)";
    constexpr std::uint32_t kHeader = sizeof(LightModulatorImageHeader);
    if (data == nullptr || size < kHeader) {
        OSReport("cPluginLightModulatorClient::OnLoad - ERROR %s: %u bytes, shorter than the %u-byte header\n", image,
                 size, kHeader);
        return false;
    }
    LightModulatorImageHeader header;
    std::memcpy(&header, data, kHeader);
    if (header.colour_map_type != 0 || header.image_type != kImageTrueColour || header.bits_per_pixel != 32) {
        OSReport(
            "cPluginLightModulatorClient::OnLoad - ERROR %s: not a 32-bit uncompressed true-colour image "
            "(offset 1: map %u, type %u, %u bits)\n",
            image, header.colour_map_type, header.image_type, header.bits_per_pixel);
        return false;
    }
    const std::uint32_t width = header.width;
    const std::uint32_t height = header.height;
    // Worked out in 64 bits because 65535 x 65535 x 4 is 17,179,344,900, too big for 32. The size
    // check above keeps size - kHeader from wrapping; a 2 x 2 image needs 16 bytes after the
    // header.
    const std::uint64_t texels = std::uint64_t{width} * height * 4;
    if (width == 0 || height == 0 || texels > size - kHeader) {
        OSReport(
            "cPluginLightModulatorClient::OnLoad - ERROR %s: %u x %u texels at offset %u run past the end "
            "(%u bytes)\n",
            image, width, height, kHeader, size);
        return false;
    }
    const auto* first = static_cast<const std::uint8_t*>(data) + kHeader;
    auto pitch = static_cast<std::int32_t>(width * 4);
    if ((header.descriptor & kTopDown) == 0) {
        // For 4 x 3 texels this starts 32 bytes in with a pitch of -16, so rows are read at 32, 16
        // and 0, top row first.
        first += static_cast<std::size_t>(height - 1) * width * 4;  // stored bottom-up: start at the last row
        pitch = -pitch;
    }
    cLights& lights = cLights::Singleton;
    mpModulator =
        lights.CreateLightModulator(cVector(0, 0, 0, 0), cVector(1, 0, 0, 0), cVector(0, 0, 1, 0),
                                    static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), pitch, first);
    // Nothing was created, so the lights are not marked as changed.
    if (mpModulator == nullptr) {
        return false;
    }
    mpModulator->SetRange(0.0f, 2.0f);
    lights.SetChanged(true);
    return true;
}

void cPluginLightModulatorClient::OnUnLoad() {
    if (mpModulator != nullptr) {
        cLights::Singleton.DestroyLightModulator(mpModulator);
        cLights::Singleton.SetChanged(true);
        mpModulator = nullptr;
    }
}

void cPluginLightModulatorClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    mpData = data;
    mSize = size;
    // The result is dropped because this call returns nothing; after a failure mpData and mSize
    // stay set while GetModulator gives null.
    static_cast<void>(OnLoad(static_cast<const void*>(data), size, id != nullptr ? id->mpFileName : nullptr));
}

void cPluginLightModulatorClient::OnUnLoad(void*, std::uint32_t, cVoskFileIdentifier*) {
    // The modulator reads the image's texels, so it is destroyed before the image is forgotten.
    OnUnLoad();
    mpData = nullptr;
    mSize = 0;
}
