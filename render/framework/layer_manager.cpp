/*
 * Hands out engine layers to materials and turns the group lists into a draw order. Groups and
 * layer maps live in static tables and are linked through pointers inside their records.
 * _Register_Material finds or makes the group, then the layer map, and passes its engine layer on
 * to the material manager; UnRegister_Material goes the other way and frees a layer left without
 * live materials. UpdateLayerMapping rebuilds the remap tables from the lists, and GetGroup
 * answers from the last rebuild, so it lags behind registrations. Init has to come first, because
 * group order is registration order.
 */
#include "render/framework/layer_manager.h"

#include <cstring>

#include "render/shader/engine_material_manager.h"
#include "render/shader/scene.h"

namespace {

// A forced type overrides the type given with a layer; LT_NONE leaves that type in force.
struct StandardGroup {
    const char* mName;
    LayerManager::LayerType mForced;
};

// Registered first, in this order: it is the draw order of their layers of each type.
constexpr StandardGroup kStandardGroups[] = {
    {LayerManager::GROUP_DEFAULT_SHADOWMAP, LayerManager::LT_OPAQUE},
    {LayerManager::GROUP_DEFAULT_BACKDROP, LayerManager::LT_OPAQUE},
    {LayerManager::GROUP_DEFAULT_WORLD, LayerManager::LT_NONE},
    {LayerManager::GROUP_DEFAULT_PROPS, LayerManager::LT_NONE},
    {LayerManager::GROUP_DEFAULT_SHADOW, LayerManager::LT_OPAQUE},
    {LayerManager::GROUP_DEFAULT_CHARS, LayerManager::LT_NONE},
    {LayerManager::GROUP_DEFAULT_FOG, LayerManager::LT_OPAQUE},
    {LayerManager::GROUP_DEFAULT_GLASS, LayerManager::LT_NONE},
    {LayerManager::GROUP_DEFAULT_FADE, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_FX, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_FE, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_FSFX, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_FX2, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_BLOOM, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_MISC, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_DEBUG, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_FEDEBUG, LayerManager::LT_TRANSPARENT},
    {LayerManager::GROUP_DEFAULT_MSAA_DOWNSAMPLE, LayerManager::LT_NONE},
};

// Materials on an engine layer still in use: the material manager counts a released material until
// its garbage collection at the frame end, so the ones waiting for it are taken off.
[[nodiscard]] long LiveMaterials(std::uint16_t layer) {
    if (layer >= EngineMaterialManager::kLayers) {
        return 0;
    }
    long count = EngineMaterialManager::LayerMaterialCount[layer];
    // The garbage list is threaded through MaterialGarbageCollectNext and ends at a handle outside
    // the table. With a count of 3 and two of those materials waiting on the list, 1 is returned.
    for (std::int16_t h = EngineMaterialManager::MaterialGarbageCollectHead;
         h >= 0 && h < EngineMaterialManager::kMaxMaterials; h = EngineMaterialManager::MaterialGarbageCollectNext[h]) {
        count -= EngineMaterialManager::Materials[h].layer == layer ? 1 : 0;
    }
    return count;
}

// Picks which of the three lists of a group a layer belongs to. Registering and unregistering must
// agree on this choice, or a map would be searched for in the wrong list.
[[nodiscard]] LayerManager::LayerType Effective(const LayerManager::LayerGroup& g, LayerManager::LayerType type) {
    return g.type_forced != LayerManager::LT_NONE ? g.type_forced : type;
}

// LT_NONE is -1, so this check must pass before a type is used as an index into first_layer.
[[nodiscard]] bool ValidType(LayerManager::LayerType type) {
    return type >= LayerManager::LT_OPAQUE && type < LayerManager::LT_LIMIT;
}

}  // namespace

// Drops all groups and layer maps at once, so group pointers and engine layers obtained earlier no
// longer mean anything. The remap starts as the identity with no owning groups, hence GetGroup
// gives -1 until the first UpdateLayerMapping.
void LayerManager::Init() {
    for (LayerGroup& g : group) {
        g = LayerGroup{};
    }
    groups = 0;
    first_group = nullptr;
    for (LayerMap& m : layer_map) {
        m = LayerMap{nullptr, nullptr, 0, 0, LT_NONE, 0};
    }
    assigned_layer = 0;
    free_layer = nullptr;
    active_layers = 0;
    for (int i = 0; i < kMaxLayers; ++i) {
        layer_remap[i] = static_cast<std::int8_t>(i);
        group_remap[i] = nullptr;
    }
    remapped_groups = 0;
    for (const StandardGroup& s : kStandardGroups) {
        RegisterGroup(s.mName, s.mForced);
    }
}

// Searches the list in registration order and appends at its end, which puts a new group behind
// the existing ones in the draw order.
LayerManager::LayerGroup* LayerManager::RegisterGroup(const char* name, LayerType forced) {
    if (name == nullptr || std::strlen(name) >= kGroupNameSize) {
        return nullptr;  // a name cut to fit would never be found again
    }
    LayerGroup* last = nullptr;
    for (LayerGroup* g = first_group; g != nullptr; g = g->next_group) {
        // An existing group keeps its own forced type and the argument is ignored. That lets
        // _Register_Material pass LT_NONE without undoing the type of a standard group.
        if (std::strcmp(g->name, name) == 0) {
            return g;
        }
        last = g;
    }
    if (groups >= kMaxGroups) {
        return nullptr;
    }
    LayerGroup* g = &group[groups];
    *g = LayerGroup{};
    std::strcpy(g->name, name);
    g->index = groups++;
    g->type_forced = forced;
    (last != nullptr ? last->next_group : first_group) = g;
    return g;
}

// Freed maps are reused first, the latest one freed going out first; only then does assigned_layer
// advance. The caller must fill the record, which still holds old or cleared values.
LayerManager::LayerMap* LayerManager::TakeMap() {
    if (free_layer != nullptr) {
        LayerMap* map = free_layer;
        free_layer = map->next_layer;
        return map;
    }
    if (assigned_layer < kAssignableLayers) {
        return &layer_map[assigned_layer++];
    }
    return nullptr;
}

std::uint16_t LayerManager::LayerGroup::RegisterLayer(std::int16_t layer, LayerType type) {
    const LayerType effective = Effective(*this, type);
    if (!ValidType(effective)) {
        return kInvalidLayer;
    }
    // Walks links rather than records, so that inserting at the head needs no special case. The
    // list is ascending and the walk stops at the first larger number: with 2 and 7 present, 5
    // goes between them, while 7 returns the existing engine layer.
    LayerMap** link = &first_layer[effective];
    for (; *link != nullptr && (*link)->layer_offset <= layer; link = &(*link)->next_layer) {
        if ((*link)->layer_offset == layer) {
            return (*link)->engine_layer;
        }
    }
    LayerMap* map = TakeMap();
    if (map == nullptr) {
        return kInvalidLayer;
    }
    // The record is rewritten whole. Its engine layer is computed from its position in the table,
    // because UnRegisterLayer clears that field when it frees a map.
    ++active_layers;
    *map = LayerMap{*link, this, layer, static_cast<std::uint16_t>(map - layer_map), type, 0};
    *link = map;
    ++layers;
    return map->engine_layer;
}

// Unlinks the map from this group and pushes it on the free list. A map that is not found in the
// list changes nothing, so the counters stay right.
void LayerManager::LayerGroup::UnRegisterLayer(LayerMap* map) {
    if (map == nullptr) {
        return;
    }
    // The map stores the type asked for, not the list it went into, so a forced type has to be
    // applied again here.
    const LayerType listType = type_forced != LT_NONE ? type_forced : map->type;
    if (!ValidType(listType)) {
        return;
    }
    for (LayerMap** link = &first_layer[listType]; *link != nullptr; link = &(*link)->next_layer) {
        if (*link == map) {
            *link = map->next_layer;
            --layers;
            --active_layers;
            *map = LayerMap{free_layer, nullptr, 0, 0, LT_NONE, 0};
            free_layer = map;
            return;
        }
    }
}

// Group and layer are made before the material, since the material manager needs the engine layer.
// When the material fails, a layer without live materials is given back, but a group made on the
// way stays registered.
std::int16_t LayerManager::_Register_Material(std::int32_t texture_id, const char* groupName, std::int16_t layer,
                                              std::uint32_t unique_id, std::uint32_t flags, LayerType type,
                                              const char* file, int line) {
    LayerGroup* g = RegisterGroup(groupName, LT_NONE);
    if (g == nullptr) {
        return kInvalidMaterial;
    }
    const std::uint16_t engineLayer = g->RegisterLayer(layer, type);
    if (engineLayer == kInvalidLayer) {
        return kInvalidMaterial;
    }
    LayerMap& map = layer_map[engineLayer];
    map.group = g;
    map.layer_offset = layer;
    map.type = type;
    const std::int16_t material =
        EngineMaterialManager::init
            ? EngineMaterialManager::_Register_Material(texture_id, engineLayer, unique_id, flags, file, line)
            : kInvalidMaterial;
    // The live count protects a layer that other materials already share from being removed by
    // this failure.
    if (material == kInvalidMaterial && LiveMaterials(engineLayer) == 0) {
        g->UnRegisterLayer(&map);  // made for this material alone
    }
    return material;
}

bool LayerManager::UnRegister_Material(std::int16_t& material) {
    // The layer must be read before the release, because MaterialLayer gives kInvalidLayer once
    // the reference count is zero.
    const std::uint16_t engineLayer = MaterialLayer(material);
    if (engineLayer == kInvalidLayer) {
        material = kInvalidMaterial;
        return false;
    }
    const bool released = EngineMaterialManager::_UnRegister_Material(material);
    // The caller's reference is gone either way, also when another holder keeps the material.
    material = kInvalidMaterial;
    LayerMap& map = layer_map[engineLayer];
    // A material may sit on an engine layer that was not handed out here; the bound and the group
    // test keep such layers out of the group lists.
    if (released && engineLayer < assigned_layer && map.group != nullptr && LiveMaterials(engineLayer) == 0) {
        map.group->UnRegisterLayer(&map);
    }
    return released;
}

std::uint16_t LayerManager::MaterialLayer(std::int16_t material) {
    if (!EngineMaterialManager::init || material == kInvalidMaterial) {
        return kInvalidLayer;
    }
    const EngineMaterial* m = EngineMaterialManager::Find(material);
    return m != nullptr && m->refcount != 0 ? static_cast<std::uint16_t>(m->layer) : kInvalidLayer;
}

// Reads the lists as they stand, so layers registered later have no group here until the next
// call. Positions past the last emitted layer keep their identity entry.
void LayerManager::UpdateLayerMapping() {
    for (int i = 0; i < kMaxLayers; ++i) {
        layer_remap[i] = static_cast<std::int8_t>(i);
        group_remap[i] = nullptr;
    }
    int p = 0;
    // Records one layer in three ways: position to engine layer, engine layer to group, and the
    // position in the map itself. The narrow table entry is wide enough, as engine layers end at
    // 110.
    const auto emit = [&p](LayerMap* map, LayerGroup* g) {
        layer_remap[p] = static_cast<std::int8_t>(map->engine_layer);
        group_remap[map->engine_layer] = g;
        map->engine_order = p++;
    };
    for (LayerGroup* g = first_group; g != nullptr; g = g->next_group) {
        for (LayerMap* m = g->first_layer[LT_OPAQUE]; m != nullptr; m = m->next_layer) {
            emit(m, g);
        }
    }
    // Priority layers of all groups merged by layer number; on a tie the earlier group goes first.
    LayerGroup* list = nullptr;
    // Only groups with priority layers join this temporary list, so the merge below can read
    // next_priority_layer without a null test.
    LayerGroup** tail = &list;
    for (LayerGroup* g = first_group; g != nullptr; g = g->next_group) {
        g->next_priority_layer = g->first_layer[LT_PRIORITY];
        g->next_priority_group = nullptr;
        if (g->next_priority_layer != nullptr) {
            *tail = g;
            tail = &g->next_priority_group;
        }
    }
    while (list != nullptr) {
        LayerGroup** best = &list;
        // The strict comparison keeps the earlier group on a tie. If the first group has layers 2
        // and 5 and the second has 2 and 3, the order is first 2, second 2, second 3, first 5.
        for (LayerGroup** link = &list; *link != nullptr; link = &(*link)->next_priority_group) {
            if ((*link)->next_priority_layer->layer_offset < (*best)->next_priority_layer->layer_offset) {
                best = link;
            }
        }
        LayerGroup* g = *best;
        emit(g->next_priority_layer, g);
        g->next_priority_layer = g->next_priority_layer->next_layer;
        // A group leaves the list with its last layer, which also ends the outer loop once the
        // list is empty.
        if (g->next_priority_layer == nullptr) {
            *best = g->next_priority_group;
        }
    }
    for (LayerGroup* g = first_group; g != nullptr; g = g->next_group) {
        for (LayerMap* m = g->first_layer[LT_TRANSPARENT]; m != nullptr; m = m->next_layer) {
            emit(m, g);
        }
    }
    remapped_groups = groups;
    Scene::SetLayerRemapTable(layer_remap, static_cast<std::uint32_t>(p));
}

int LayerManager::GetGroup(std::uint16_t engineLayer) {
    // A layer that was not in a group at the last mapping has a null entry, and so has the
    // unassignable last one.
    if (engineLayer >= kMaxLayers || group_remap[engineLayer] == nullptr) {
        return -1;
    }
    return group_remap[engineLayer]->index;
}

const LayerManager::LayerGroup* LayerManager::GetGroupRecord(int index) {
    return index >= 0 && index < groups ? &group[index] : nullptr;
}
