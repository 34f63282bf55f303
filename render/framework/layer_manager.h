// Layer groups and the engine layers of their materials. Each distinct (group, type, layer number) gets
// an engine layer; once a frame the layers are ordered: opaque layers group by group, then the
// priority layers of all groups merged by layer number, then transparent layers group by group.
#pragma once
#include <cstdint>

#include "render/shader/engine_material_manager.h"

class LayerManager {
public:
    enum LayerType : std::int32_t { LT_NONE = -1, LT_OPAQUE = 0, LT_PRIORITY = 1, LT_TRANSPARENT = 2, LT_LIMIT = 3 };

    static constexpr int kMaxGroups = 32;
    static constexpr int kMaxLayers = 112;
    static constexpr int kAssignableLayers = 111;  // engine layers 0 to 110
    static constexpr int kGroupNameSize = 32;
    static constexpr std::uint16_t kInvalidLayer = 0xFFFF;
    static constexpr std::int16_t kInvalidMaterial = EngineMaterialManager::INVALID_MATERIAL_HANDLE;

    static constexpr const char* GROUP_DEFAULT_SHADOWMAP = "SHADOWMAP";
    static constexpr const char* GROUP_DEFAULT_BACKDROP = "BACKDROP";
    static constexpr const char* GROUP_DEFAULT_WORLD = "WORLD";
    static constexpr const char* GROUP_DEFAULT_PROPS = "PROPS";
    static constexpr const char* GROUP_DEFAULT_SHADOW = "SHADOW";
    static constexpr const char* GROUP_DEFAULT_CHARS = "CHARS";
    static constexpr const char* GROUP_DEFAULT_FOG = "FOG";
    static constexpr const char* GROUP_DEFAULT_GLASS = "GLASS";
    static constexpr const char* GROUP_DEFAULT_FADE = "FADE";
    static constexpr const char* GROUP_DEFAULT_FX = "FX";
    static constexpr const char* GROUP_DEFAULT_FE = "FE";
    static constexpr const char* GROUP_DEFAULT_FSFX = "FSFX";
    static constexpr const char* GROUP_DEFAULT_FX2 = "FX2";
    static constexpr const char* GROUP_DEFAULT_BLOOM = "BLOOM";
    static constexpr const char* GROUP_DEFAULT_MISC = "MISC";
    static constexpr const char* GROUP_DEFAULT_DEBUG = "DEBUG";
    static constexpr const char* GROUP_DEFAULT_FEDEBUG = "FEDEBUG";
    static constexpr const char* GROUP_DEFAULT_MSAA_DOWNSAMPLE = "MSAA_DOWNSAMPLE";

    struct LayerGroup;

    struct LayerMap {
        LayerMap* next_layer;  // same group and type, ascending layer number
        LayerGroup* group;
        std::int16_t layer_offset;
        std::uint16_t engine_layer;  // index in the map table
        LayerType type;
        std::int32_t engine_order;  // draw position at the last mapping
    };

    struct LayerGroup {
        // The engine layer of (this group, effective type, layer), assigned the first time; kInvalidLayer
        // when all engine layers are taken.
        std::uint16_t RegisterLayer(std::int16_t layer, LayerType type);
        void UnRegisterLayer(LayerMap* map);

        char name[kGroupNameSize];
        int index;
        int group_order;
        int layers;
        LayerType type_forced;
        LayerMap* first_layer[3];
        LayerGroup* next_group;
        LayerMap* next_priority_layer;
        LayerGroup* next_priority_group;
    };

    static void Init();
    // The group of that name (exact comparison), made with the forced type when absent; null when all
    // groups exist or the name does not fit.
    static LayerGroup* RegisterGroup(const char* name, LayerType forced);
    // A material of the material manager on a group layer; kInvalidMaterial when its group, engine layer
    // or material cannot be had (also before the material manager is up).
    static std::int16_t _Register_Material(std::int32_t texture_id, const char* group, std::int16_t layer,
                                           std::uint32_t unique_id, std::uint32_t flags, LayerType type,
                                           const char* file, int line);
    // Drops the caller's reference and sets the handle to invalid; the engine layer leaves its group when
    // this released the material and no live material is left on it. True when the material was released.
    static bool UnRegister_Material(std::int16_t& material);
    static void UpdateLayerMapping();
    // Index of the group an engine layer belonged to at the last mapping, or -1.
    [[nodiscard]] static int GetGroup(std::uint16_t engineLayer);

    // The engine layer a material was registered on, or kInvalidLayer.
    [[nodiscard]] static std::uint16_t MaterialLayer(std::int16_t material);
    [[nodiscard]] static int GroupCount() { return groups; }
    [[nodiscard]] static const LayerGroup* GetGroupRecord(int index);
    [[nodiscard]] static int ActiveLayers() { return active_layers; }

private:
    static LayerMap* TakeMap();

    static inline LayerGroup group[kMaxGroups] = {};
    static inline int groups = 0;
    static inline LayerGroup* first_group = nullptr;
    static inline LayerMap layer_map[kMaxLayers] = {};
    static inline std::uint16_t assigned_layer = 0;
    static inline LayerMap* free_layer = nullptr;
    static inline int active_layers = 0;
    static inline std::int8_t layer_remap[kMaxLayers] = {};
    static inline LayerGroup* group_remap[kMaxLayers] = {};
    static inline int remapped_groups = 0;
};
