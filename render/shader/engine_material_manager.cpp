#include "render/shader/engine_material_manager.h"

const EngineMaterialManager::Material* EngineMaterialManager::Find(std::int16_t material) {
    const auto it = s_Materials.find(material);
    return it != s_Materials.end() ? &it->second : nullptr;
}
