// The television safe-zone margins of each platform, per side in per cent of the picture.
#pragma once

class cSafeZoneRender {
public:
    // 0: a wide-screen picture, 1: a standard one.
    enum TV_TYPE : int { TV_WIDE = 0, TV_STANDARD = 1 };

    struct TVSetting {
        float width;
        float height;
    };
    struct sSafeZoneInfo {
        TVSetting Setting[2];
        const char* Platform;
    };
    static constexpr int kPlatforms = 4;
    static constexpr sSafeZoneInfo PLATFORM_INFO[kPlatforms] = {
        {{{6.5f, 6.5f}, {7.8f, 9.6f}}, "Wii"},
        {{{7.5f, 7.5f}, {7.5f, 7.5f}}, "X360"},
        {{{7.5f, 7.5f}, {7.5f, 7.5f}}, "PS2"},
        {{{7.5f, 7.5f}, {7.5f, 7.5f}}, "PS3"},
    };

    // Unknown platforms and types answer no margin.
    [[nodiscard]] static constexpr float GetPlatformWidth(const long platform, const TV_TYPE type) {
        return Valid(platform, type) ? PLATFORM_INFO[platform].Setting[type].width : 0.0f;
    }
    [[nodiscard]] static constexpr float GetPlatformHeight(const long platform, const TV_TYPE type) {
        return Valid(platform, type) ? PLATFORM_INFO[platform].Setting[type].height : 0.0f;
    }

private:
    [[nodiscard]] static constexpr bool Valid(const long platform, const TV_TYPE type) {
        return platform >= 0 && platform < kPlatforms && (type == TV_WIDE || type == TV_STANDARD);
    }
};
