// Layer groups and the materials registered on them. The draw order of the groups is fixed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class LayerManager {
public:
    enum LayerType : std::int32_t { LT_OPAQUE = 0, LT_ALPHATEST = 1, LT_TRANSPARENT = 2 };

    static constexpr const char* GROUP_DEFAULT_CHARS = "CHARS";
    static constexpr const char* GROUP_DEFAULT_FE = "FE";
    static constexpr const char* GROUP_DEFAULT_MSAA_DOWNSAMPLE = "MSAA_DOWNSAMPLE";

    static std::int16_t _Register_Material(std::int32_t texture, const char* group, std::int16_t uid,
                                           std::uint32_t flags, std::uint32_t layerFlags, LayerType type,
                                           const char* layerName, int sortKey);
    static void UpdateLayerMapping() { ++s_MappingUpdates; }

    struct Material {
        std::int32_t texture;
        std::string group;
        std::int16_t uid;
        LayerType type;
    };
    [[nodiscard]] static const Material* Find(std::int16_t handle);

    static inline std::uint32_t s_MappingUpdates = 0;

private:
    static inline std::vector<Material> s_Materials;
};
