#include "render/shader/engine_texture_manager.h"

std::int32_t EngineTextureManager::Register_TextureUnBound(const char* name, std::uint32_t flags) {
    for (std::size_t i = 0; i < s_Textures.size(); ++i) {
        if (s_Textures[i].name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    s_Textures.push_back(Texture{name, flags, -1, static_cast<std::uint16_t>(s_Textures.size()), 0, -1});
    TextureList_HWM = static_cast<std::uint32_t>(s_Textures.size() - 1);
    return static_cast<std::int32_t>(s_Textures.size() - 1);
}

void EngineTextureManager::Bind_Texture(std::int32_t texture, std::int32_t region, std::uint32_t) {
    if (texture >= 0 && static_cast<std::size_t>(texture) < s_Textures.size()) {
        s_Textures[static_cast<std::size_t>(texture)].boundRegion = region;
    }
}

void EngineTextureManager::UnBind_Texture(std::int32_t texture) {
    if (texture >= 0 && static_cast<std::size_t>(texture) < s_Textures.size()) {
        s_Textures[static_cast<std::size_t>(texture)].boundRegion = -1;
    }
}

void EngineTextureManager::ProcessFreeTextures() {}

const EngineTextureManager::Texture* EngineTextureManager::Find(std::int32_t texture) {
    if (texture < 0 || static_cast<std::size_t>(texture) >= s_Textures.size()) {
        return nullptr;
    }
    return &s_Textures[static_cast<std::size_t>(texture)];
}

EngineTextureManager::Texture* EngineTextureManager::FindMutable(std::int32_t texture) {
    return const_cast<Texture*>(Find(texture));
}

void EngineTextureManager::Reset() {
    s_Textures.clear();
    TextureList_HWM = 0;
}
