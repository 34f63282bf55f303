// Textures by name and handle. So far only textures without image data (render targets) exist.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EngineTextureManager {
public:
    static constexpr std::int32_t INVALID_TEXTURE_HANDLE = -1;

    // A name already registered returns its handle.
    static std::int32_t Register_TextureUnBound(const char* name, std::uint32_t flags);
    static void Bind_Texture(std::int32_t texture, std::int32_t region, std::uint32_t flags);
    static void UnBind_Texture(std::int32_t texture);
    static void ProcessFreeTextures();

    struct Texture {
        std::string name;
        std::uint32_t flags = 0;
        std::int32_t boundRegion = -1;
        std::uint16_t texture_id = 0;
        std::uint8_t NoMipMapLevels = 0;
        std::int16_t FirstMatUsesTexture = -1;  // first material whose pass 0 uses it; kept by the materials
    };
    [[nodiscard]] static const Texture* Find(std::int32_t texture);
    [[nodiscard]] static Texture* FindMutable(std::int32_t texture);

    // The built-in textures; invalid until they are registered.
    static inline std::int32_t NOTEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t INVALIDTEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t NONETEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t PSMCHANGE_TEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static void Reset();

    // The highest texture id handed out: the frame's texture-use table has one byte per id up to it.
    static inline std::uint32_t TextureList_HWM = 0;

private:
    static inline std::vector<Texture> s_Textures;
};
