// Naming and holding resources: the 16-byte resource identifier (models are named by its first word),
// the current platform-resource context, and the texture and shader asset handlers that make those
// assets of the streams acceptable (the shader core reads them where they lie).
#pragma once
#include <cstdint>

#include "framework/services/asset_handler.h"

struct ResourceIdentifier {
    std::uint32_t m_Data[4] = {};

    [[nodiscard]] bool IsNull() const { return (m_Data[0] | m_Data[1] | m_Data[2] | m_Data[3]) == 0; }
    void Clear() { m_Data[0] = m_Data[1] = m_Data[2] = m_Data[3] = 0; }
    bool operator==(const ResourceIdentifier&) const = default;
};

namespace PlatformResource {
// One global value; 0 during renderer start-up.
void SetCurrentContext(unsigned long context);
[[nodiscard]] unsigned long GetCurrentContext();
}  // namespace PlatformResource

namespace SOV {

// Registered as "TGA"; accepts every asset and does nothing.
class TextureHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool DeInit(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
};

// Registered as "PSH"; accepts every asset and does nothing.
class ShaderHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool DeInit(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
};

}  // namespace SOV
