// Material states by handle.
#pragma once
#include <cstdint>
#include <map>

class EngineMaterialManager {
public:
    static constexpr std::int16_t INVALID_MATERIAL_HANDLE = -1;

    struct Material {
        std::int32_t textureMode = 0;
        bool zCompare = false;
        std::int32_t zTestMode = 0;
        std::int32_t alphaMode = 0;
        bool texturing = true;
    };

    static void SetTextureMode(std::int16_t material, std::int32_t mode) { s_Materials[material].textureMode = mode; }
    static void SetZCompareEnable(std::int16_t material, bool enable) { s_Materials[material].zCompare = enable; }
    static void SetZTestMode(std::int16_t material, std::int32_t mode) { s_Materials[material].zTestMode = mode; }
    static void SetAlphaMode(std::int16_t material, std::int32_t mode) { s_Materials[material].alphaMode = mode; }
    static void SetTexturingEnable(std::int16_t material, bool enable) { s_Materials[material].texturing = enable; }
    [[nodiscard]] static const Material* Find(std::int16_t material);
    static void Reset() { s_Materials.clear(); }

private:
    static inline std::map<std::int16_t, Material> s_Materials;
};
