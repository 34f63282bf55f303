// The television safe-zone margins per platform and a debug overlay material; draws nothing.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"

class cSafeZoneRender final : public iModule {
public:
    enum TV_TYPE : std::int32_t { TV_WIDE = 0, TV_STANDARD = 1 };
    struct TVSetting {
        float width;  // margin of each side, per cent
        float height;
    };
    struct sSafeZoneInfo {
        TVSetting Setting[2];  // by TV_TYPE
        const char* Platform;
    };
    static constexpr int kPlatforms = 4;
    static constexpr sSafeZoneInfo PLATFORM_INFO[kPlatforms] = {
        {{{6.5f, 6.5f}, {7.8f, 9.6f}}, "Wii"},
        {{{7.5f, 7.5f}, {7.5f, 7.5f}}, "X360"},
        {{{7.5f, 7.5f}, {7.5f, 7.5f}}, "PS2"},
        {{{7.5f, 7.5f}, {7.5f, 7.5f}}, "PS3"},
    };

    static cSafeZoneRender& GetMe();

    [[nodiscard]] const char* GetpModuleName() const override { return "SafeZoneRender"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult PostDeInit() override { return eCALL_SUCCESS; }
    eCallResult RenderUpdate(sRenderScene&, const cTime&) override { return eCALL_SUCCESS; }
    eCallResult Render(sRenderView&, const cTime&) override { return eCALL_SUCCESS; }

    // The margin of a platform's row; 0 for a platform or type outside the table.
    [[nodiscard]] static float GetPlatformWidth(long platform, TV_TYPE type);
    [[nodiscard]] static float GetPlatformHeight(long platform, TV_TYPE type);
    void Reset();

    static inline std::uint32_t m_DrawMode = 0;
    std::int16_t m_SafeZoneMaterial = 0;
    float m_SafeZone_Width = 0;
    float m_SafeZone_Height = 0;
    std::uint32_t m_SafeZone_Colour = 0;
};
