#include "render/framework/layer_manager.h"

std::int16_t LayerManager::_Register_Material(std::int32_t texture, const char* group, std::int16_t uid,
                                              std::uint32_t, std::uint32_t, LayerType type, const char*, int) {
    s_Materials.push_back(Material{texture, group != nullptr ? group : "", uid, type});
    return static_cast<std::int16_t>(s_Materials.size() - 1);
}

const LayerManager::Material* LayerManager::Find(std::int16_t handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= s_Materials.size()) {
        return nullptr;
    }
    return &s_Materials[static_cast<std::size_t>(handle)];
}
