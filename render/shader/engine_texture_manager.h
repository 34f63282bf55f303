// The registry of every texture the renderer draws with: handles, lookup by name, reference counts,
// texture files loaded through the asset manager (with placeholder images while absent or broken),
// images registered from memory, render-target textures, and freeing delayed until the graphics
// processor is done with a texture.
#pragma once
#include <cstdint>
#include <span>

#include "assets/manager/asset_manager.h"
#include "foundation/memory/allocator.h"
#include "render/shader/texture_image.h"

class cSHAPE_FILE;

// A texture: its image, then the asset-client part through which its file arrives.
class EngineTexture : public EngineTextureMipMap, public cVoskAssetClient {
public:
    static constexpr std::uint32_t kNameChars = 58;
    static constexpr std::uint32_t kNoContext = 0xFFFFFFFFu;

    // Makes the record a fresh entry (what the record's constructor does on the console).
    void Create(std::uint16_t id, const char* newname, bool use_context);
    void SetName(const char* newname);  // directory and extension removed
    void Release();                     // the image and the name

    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    [[nodiscard]] bool IsLoaded() const override { return true; }

    std::uint16_t refcount = 0;
    std::uint16_t texture_id = 0;
    EngineTexture* HashPrev = nullptr;
    EngineTexture* HashNext = nullptr;  // also links the deferred free list
    std::uint32_t mUserData = 0;
    std::int16_t FirstMatUsesTexture = -1;
    std::uint32_t mTextureFileType = 0;
    std::uint32_t mContext = kNoContext;
    char name[kNameChars] = {};

    // The block the mip levels below the base were taken from (levels are not always its first record).
    EngineTextureMipMap* mipBlock = nullptr;
    std::uint32_t mipBlockCount = 0;
};

// Handles are the texture's id plus one: 0 is no texture, INVALID_TEXTURE_HANDLE a released one.
class EngineTextureManager {
public:
    using Texture = EngineTexture;
    static constexpr std::int32_t INVALID_TEXTURE_HANDLE = -1;
    static constexpr std::uint32_t kMaxTextures = 864;
    static constexpr std::uint32_t kMaskWords = 27;
    static constexpr std::uint32_t kBuckets = 256;
    static constexpr std::uint32_t SHAPEFILETYPE = 0;

    static bool Init(QV::Allocator::ITaggedAllocator* mem, QV::Allocator::ITaggedAllocator* tmem);
    static void Close();
    static void Reset();
    static void Clean();

    static std::int32_t Register_Texture(const char* pName, std::uint32_t aFlags);
    // An image in memory; texture and clut carry their sizes so that nothing is read past them.
    static std::int32_t Register_Texture(const char* name, std::uint16_t width, std::uint16_t height,
                                         std::span<std::uint8_t> tex_data, std::span<std::uint8_t> clut,
                                         std::uint32_t PSM, std::uint32_t clut_PSM, std::uint32_t flags,
                                         std::uint32_t miplevels);
    static std::int32_t Register_TextureUnBound(const char* name, std::uint32_t levels);
    // A reference dropped; true when the texture was released or queued for release. An unregister at
    // reference count 0 is ignored: the deferred case keeps the caller's handle.
    static bool UnRegister_Texture(std::int32_t& handle);
    static void ProcessFreeTextures();

    static bool Bind_Texture(std::int32_t texture, std::int32_t region, std::uint32_t bind_flags);
    static bool Bind_Texture(std::int32_t texture, std::int32_t region, std::uint16_t width, std::uint16_t height,
                             std::uint32_t PSM, const S_RECT* src_rect, std::uint32_t bind_flags);
    static bool UnBind_Texture(std::int32_t texture);
    [[nodiscard]] static bool IsBusy(const EngineTexture* tex);
    [[nodiscard]] static bool IsLoaded(const EngineTexture* tex);
    static bool Reset_Cluts(EngineTexture* tex, bool on);

    static bool On_Register_Texture_Load(EngineTexture* tex, std::uint8_t* buffer, std::int64_t size);
    static bool On_Register_Texture_UnLoad(EngineTexture* tex);

    // The live record of a handle, or null.
    [[nodiscard]] static const EngineTexture* Find(std::int32_t handle);
    [[nodiscard]] static EngineTexture* FindMutable(std::int32_t handle);
    [[nodiscard]] static std::int32_t HandleOf(const EngineTexture* tex) {
        return tex != nullptr ? static_cast<std::int32_t>(tex->texture_id) + 1 : 0;
    }
    [[nodiscard]] static EngineTexture* Hash_FindEntry(const char* str, bool match_context);

    // The resource context textures are registered in; installed by the render framework, 0 without it.
    static inline std::uint32_t (*CurrentContext)() = nullptr;

    static inline std::int32_t NOTEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t NULLTEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t INVALIDTEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t BADTEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t NONETEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t PSMCHANGE_TEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t ENVMAP_TEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;
    static inline std::int32_t NRMMAP_TEXTURE_HANDLE = INVALID_TEXTURE_HANDLE;

    // One more than the highest id in use: the frame's texture-use table has a byte per id below it.
    static inline std::uint32_t TextureList_HWM = 1;
    static inline std::int32_t NumTexturesRegistered = 0;
    static inline std::int32_t NumInvalidTexturesRegistered = 0;
    static inline bool init = false;

    static EngineTexture TextureList[kMaxTextures];

private:
    friend class EngineTexture;
    static std::uint16_t AllocateTextureID();
    static void FreeTextureID(std::uint16_t id);
    static EngineTexture* CreateEntry(const char* name, bool use_context);
    static void Unlink(EngineTexture* tex);
    static void Release(EngineTexture* tex);
    static void FreeEntry(EngineTexture* tex);
    static void ReleaseMipMapChain(EngineTexture* tex);
    static void GenerateMipMapChain(cSHAPE_FILE& shapefile, EngineTexture* tex, std::uint32_t flags);
    static void UpdateMaterials(const EngineTexture* tex);
    static void SetNullImage(EngineTexture* tex);
    static void SetBadImage(EngineTexture* tex);

    static inline std::uint32_t TextureID_UsedMask[kMaskWords] = {};
    static inline EngineTexture* HashTable[kBuckets] = {};
    static inline EngineTexture* ms_FreeTextureList = nullptr;
    static inline QV::Allocator::ITaggedAllocator* Mem = nullptr;
    static inline QV::Allocator::ITaggedAllocator* TexMem = nullptr;
};
