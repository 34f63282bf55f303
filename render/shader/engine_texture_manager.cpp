/*
 * Keeps textures in a fixed table, finds them by handle or by a hash of their trimmed names, and
 * counts references. A texture registered by name alone shows a shared null image until the asset
 * manager calls OnLoad, which uses the texels inside the file buffer and builds the mipmap chain;
 * unloading puts the null image back. Both pass the new level count on to the materials. When the
 * last reference goes while a scene still uses the texture, it waits in a list for
 * ProcessFreeTextures. Init comes before any registration, and Close after the material manager's
 * Close.
 */
#include "render/shader/engine_texture_manager.h"

#include <cstring>
#include <new>

#include "foundation/strings/trim_name.h"
#include "platform/os/os_report.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/shape_file.h"

// A handle is the index in this table plus one, so handle 0 names no texture.
EngineTexture EngineTextureManager::TextureList[kMaxTextures];

namespace tmd {
namespace {

using TM = EngineTextureManager;
constexpr std::uint32_t kFirstReservedId = 862;  // ids 862 and 863 are never handed out
constexpr std::uint32_t kMaxMipMapBlock = 16;

// The built-in images: where each lies in its block is the block's first 128-byte boundary.
struct BuiltIn {
    const char* blockName;
    std::uint32_t blockSize;
    std::uint32_t dataSize;
};
// The order must follow kBuiltIn, which these values index; kBuiltIns is the count and names no
// image.
enum BuiltInIndex : std::uint8_t { kNo, kNull, kInvalid, kBad, kNone, kEnvmap, kNrmmap, kBuiltIns };
// Every block is at least 128 bytes larger than its image, so moving the start up to a 128-byte
// boundary, 127 bytes at the most, still leaves room for the data.
constexpr BuiltIn kBuiltIn[kBuiltIns] = {
    {"ShaderCore::EngineTextureManager::Reset::NoTextureFreeData", 640, 512},
    {"ShaderCore::EngineTextureManager::Reset::NullTextureFreeData", 2176, 2048},
    {"ShaderCore::EngineTextureManager::Reset::InvalidTextureFreeData", 2176, 2048},
    {"ShaderCore::EngineTextureManager::Reset::BadTextureFreeData", 2176, 2048},
    {"ShaderCore::EngineTextureManager::Reset::NoneTextureFreeData", 2176, 2048},
    {"ShaderCore::EngineTextureManager::EnvmapTextureFreeData", 256, 32},
    {"ShaderCore::EngineTextureManager::NrmmapTextureFreeData", 256, 16},
};
// The address as allocated, which Mem->Free needs; gImage holds the aligned address inside the
// same block.
void* gBlock[kBuiltIns] = {};
std::uint8_t* gImage[kBuiltIns] = {};

// The image and the rest of its block: tiling in place may grow a small image to a whole tile.
[[nodiscard]] std::span<std::uint8_t> Image(BuiltInIndex i) {
    // Empty until Reset has placed the images, and again after Clean.
    if (gImage[i] == nullptr) {
        return {};
    }
    // If the block's address ends in 0x20, the image starts 96 bytes in, and 544 of the 640 bytes
    // of kNo remain.
    const auto used = static_cast<std::size_t>(gImage[i] - static_cast<std::uint8_t*>(gBlock[i]));
    return {gImage[i], kBuiltIn[i].blockSize - used};
}

[[nodiscard]] char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Adds up the lower-case characters and keeps the low eight bits: "TGA" gives 116 + 103 + 97 =
// 316, bucket 60. Names that differ only in case share a bucket, which SameName relies on to find
// them.
[[nodiscard]] std::uint32_t Bucket(const char* key) {
    std::uint32_t sum = 0;
    for (; *key != '\0'; ++key) {
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(Lower(*key))));
    }
    return sum & 0xFFu;
}

[[nodiscard]] bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) {
            return false;
        }
    }
    // At least one of the names has ended here, so they are equal only if both have; "wall" and
    // "wall2" compare a terminator with '2'.
    return *a == *b;
}

// With no callback installed the context is 0.
[[nodiscard]] std::uint32_t CurrentContext() {
    return TM::CurrentContext != nullptr ? TM::CurrentContext() : 0;
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. Zero
// would pass that test too and is excluded first.
[[nodiscard]] bool IsPowerOfTwo(std::uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Leaves exactly one of the two flags set, whatever was in flags before.
[[nodiscard]] std::uint32_t WithTiling(std::uint32_t flags, bool tiled) {
    return tiled ? (flags | TEXFLAG_TILED) & ~TEXFLAG_LINEAR : (flags | TEXFLAG_LINEAR) & ~TEXFLAG_TILED;
}

// The file's first descriptor word with Twiddled set, so that a reload from the same buffer does not tile
// again. The descriptor lies inside the file buffer, which the loader owns and may change.
void MarkTwiddled(const cSHAPE_IMAGE& image) {
    auto* const d = const_cast<sSHAPE_DESCRIPTOR*>(image.ShapeInfo);
    d->Bits.Set(d->Bits.Get() | 1u << 29);
}

// A level missing from the file becomes an empty span, so its recorded size is not used with a
// null pointer.
[[nodiscard]] std::span<std::uint8_t> Level(const cSHAPE_IMAGE& image, std::uint32_t level) {
    return image.pTexture[level] != nullptr ? std::span<std::uint8_t>(image.pTexture[level], image.TextureSize[level])
                                            : std::span<std::uint8_t>();
}

[[nodiscard]] std::span<std::uint8_t> Clut(const cSHAPE_IMAGE& image) {
    return image.pClut != nullptr ? std::span<std::uint8_t>(image.pClut, image.ClutSize) : std::span<std::uint8_t>();
}

}  // namespace
}  // namespace tmd

// --- EngineTexture ---

void EngineTexture::Create(std::uint16_t id, const char* newname, bool use_context) {
    // The record may have belonged to another texture, so links, counts and mipmap fields are all
    // reset. It starts with no reference; the registering function adds the first.
    mpAsset = nullptr;
    mpData = nullptr;
    mSize = 0;
    mpNext = nullptr;
    Init(0);
    HashPrev = HashNext = nullptr;
    refcount = 0;
    FirstMatUsesTexture = -1;
    SetName(newname);
    texture_id = id;
    mUserData = TEXFLAG_IN_PLACE | TEXFLAG_LINEAR;
    mTextureFileType = EngineTextureManager::SHAPEFILETYPE;
    // kNoContext marks an entry that was created without regard to the context.
    mContext = use_context ? tmd::CurrentContext() : kNoContext;
    mipBlock = nullptr;
    mipBlockCount = 0;
}

void EngineTexture::SetName(const char* newname) {
    // The buffer has to hold the longest trimmed name and its terminator.
    static_assert(kNameChars > kTrimNameMaxChars);
    TrimNameFromPath(newname, name);
}

// Clears the name that the hash bucket is computed from, so a texture still in the table must go
// through Unlink before this.
void EngineTexture::Release() {
    EngineTextureMipMap::Release();
    name[0] = '\0';
}

// The result is dropped, because a failed load shows in the texture itself: it keeps its earlier
// image or gets the bad one.
void EngineTexture::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    static_cast<void>(EngineTextureManager::On_Register_Texture_Load(this, static_cast<std::uint8_t*>(data), size));
}

void EngineTexture::OnUnLoad(void*, std::uint32_t, cVoskFileIdentifier*) {
    static_cast<void>(EngineTextureManager::On_Register_Texture_UnLoad(this));
}

// The texels are used in place and point into the old buffer, so the texture lets go of them
// before it takes addresses from the new one.
void EngineTexture::OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    OnUnLoad(data, size, id);
    OnLoad(data, size, id);
}

// --- lookup and ids ---

EngineTexture* EngineTextureManager::Hash_FindEntry(const char* str, bool match_context) {
    if (str == nullptr) {
        return nullptr;
    }
    // Names are stored trimmed, so the key is trimmed the same way; a full path then finds the
    // entry made from its file name.
    char key[kTrimNameMaxChars + 1];
    TrimNameFromPath(str, key);
    const std::uint32_t context = tmd::CurrentContext();
    for (EngineTexture* t = HashTable[tmd::Bucket(key)]; t != nullptr; t = t->HashNext) {
        // Without match_context the first equal name wins whatever its context. New entries go to
        // the front of the chain, so that is the most recent one.
        if (match_context && t->mContext != context) {
            continue;
        }
        if (tmd::SameName(t->name, key)) {
            return t;
        }
    }
    return nullptr;
}

// Null for a handle outside 1 to kMaxTextures and for a record that is not valid, so callers can
// pass an old or invalid handle without checking it first.
const EngineTexture* EngineTextureManager::Find(std::int32_t handle) {
    if (handle <= 0 || static_cast<std::uint32_t>(handle) > kMaxTextures) {
        return nullptr;
    }
    const EngineTexture& t = TextureList[handle - 1];
    return t.IsValid() ? &t : nullptr;
}

EngineTexture* EngineTextureManager::FindMutable(std::int32_t handle) {
    return const_cast<EngineTexture*>(Find(handle));
}

// Takes the lowest free id. If word 0 is full and word 1 is 0x7, bits 0 to 2 are taken and the id
// is 32 + 3 = 35. The id is also the index in TextureList.
std::uint16_t EngineTextureManager::AllocateTextureID() {
    for (std::uint32_t w = 0; w < kMaskWords; ++w) {
        if (TextureID_UsedMask[w] == 0xFFFFFFFFu) {
            continue;
        }
        std::uint32_t i = 0;
        while ((TextureID_UsedMask[w] & (1u << i)) != 0) {
            ++i;
        }
        TextureID_UsedMask[w] |= 1u << i;
        const std::uint32_t id = w * 32 + i;
        // The mark is one past the highest id handed out.
        if (id >= TextureList_HWM) {
            TextureList_HWM = id + 1;
        }
        return static_cast<std::uint16_t>(id);
    }
    ++NumInvalidTexturesRegistered;
    OSPanic(__FILE__, __LINE__, "EngineTextureManager::AllocateTextureID - MAXIMUM number of textures exceeded!\n");
}

void EngineTextureManager::FreeTextureID(std::uint16_t id) {
    std::uint32_t& word = TextureID_UsedMask[id / 32];
    const std::uint32_t bit = 1u << (id % 32);
    if ((word & bit) == 0) {
        PlatformTrace("EngineTextureManager::FreeTextureID - WARNING - ID wasn't allocated - %d?!\n", id);
        return;
    }
    word &= ~bit;
    // Drops by one only; if lower ids are free as well, the mark stays above them.
    if (id + 1u == TextureList_HWM) {
        --TextureList_HWM;
    }
}

// The new entry has no reference and no image yet. Its bucket comes from the stored name, after
// trimming, and not from the argument, so that later lookups reach the same chain.
EngineTexture* EngineTextureManager::CreateEntry(const char* name, bool use_context) {
    const std::uint16_t id = AllocateTextureID();
    EngineTexture* const t = &TextureList[id];
    t->Create(id, name, use_context);
    EngineTexture*& head = HashTable[tmd::Bucket(t->name)];
    if (head != nullptr) {
        head->HashPrev = t;
    }
    t->HashNext = head;
    t->HashPrev = nullptr;
    head = t;
    ++NumTexturesRegistered;
    return t;
}

// Needs the name intact, since that leads to the bucket. Both links are cleared at the end, which
// leaves HashNext free for the list of waiting textures.
void EngineTextureManager::Unlink(EngineTexture* tex) {
    EngineTexture*& head = HashTable[tmd::Bucket(tex->name)];
    if (head == tex) {
        head = tex->HashNext;
    }
    if (tex->HashPrev != nullptr) {
        tex->HashPrev->HashNext = tex->HashNext;
    }
    if (tex->HashNext != nullptr) {
        tex->HashNext->HashPrev = tex->HashPrev;
    }
    tex->HashPrev = tex->HashNext = nullptr;
}

// Follows the materials whose first pass uses this texture and renews their copy of the level
// count. Call it after the count may have changed.
void EngineTextureManager::UpdateMaterials(const EngineTexture* tex) {
    std::uint32_t guard = 0;
    // The guard ends the walk after kMaxMaterials steps, so that a ring in the links cannot hang
    // it.
    for (std::int16_t m = tex->FirstMatUsesTexture;
         m >= 0 && m < EngineMaterialManager::kMaxMaterials &&
         guard < static_cast<std::uint32_t>(EngineMaterialManager::kMaxMaterials);
         m = EngineMaterialManager::MaterialList_NextUseOfTex[m], ++guard) {
        EngineMaterialManager::Materials[m].texture_list[0].NoMipMapLevels = tex->NoMipMapLevels;
    }
}

// 32 by 32 texels of two bytes are the 2048 bytes of the built-in image. All textures without data
// share this memory, and IsLoaded recognises them by its address.
void EngineTextureManager::SetNullImage(EngineTexture* tex) {
    static_cast<void>(
        tex->Set(TEXPSM_RGB5A3, 32, 32, 32, tmd::Image(tmd::kNull), 0, 16, 16, {}, TEXFLAG_IN_PLACE, 0, 1));
}

// The same format as the null image but at its own address, so IsLoaded does not take a failed
// load for one still to come.
void EngineTextureManager::SetBadImage(EngineTexture* tex) {
    static_cast<void>(
        tex->Set(TEXPSM_RGB5A3, 32, 32, 32, tmd::Image(tmd::kBad), 0, 16, 16, {}, TEXFLAG_IN_PLACE, 0, 1));
}

// --- registration ---

std::int32_t EngineTextureManager::Register_Texture(const char* pName, std::uint32_t aFlags) {
    // An existing entry gains a reference and keeps its own flags. A new one stores aFlags in
    // mUserData, where the load callback reads them later, when the file arrives.
    const bool use_context = (aFlags & TEXFLAG_MATCH_CONTEXT) != 0;
    EngineTexture* t = Hash_FindEntry(pName, use_context);
    if (t != nullptr) {
        ++t->refcount;
        return HandleOf(t);
    }
    char trimmed[kTrimNameMaxChars + 1];
    TrimNameFromPath(pName, trimmed);
    t = CreateEntry(trimmed, use_context);
    t->mUserData = aFlags;
    // Such an entry has a name and a handle but no image, no asset client and no reference.
    if ((aFlags & TEXFLAG_REGISTER_ONLY) != 0) {
        return HandleOf(t);
    }
    if (t->refcount == 0) {
        // The null image goes in before the texture becomes an asset client. In the other order, a
        // load that came during AssetClientAdd would be overwritten by it.
        SetNullImage(t);
        UpdateMaterials(t);
        cVoskFileIdentifier id;
        id.SetFileName(t->name, "TGA");
        gVoskAssetManager.AssetClientAdd(t, id);
    }
    ++t->refcount;
    return HandleOf(t);
}

std::int32_t EngineTextureManager::Register_Texture(const char* name, std::uint16_t width, std::uint16_t height,
                                                    std::span<std::uint8_t> tex_data, std::span<std::uint8_t> clut,
                                                    std::uint32_t PSM, std::uint32_t clut_PSM, std::uint32_t flags,
                                                    std::uint32_t miplevels) {
    // Entries made here carry no context, and the search accepts an equal name from any context.
    EngineTexture* t = Hash_FindEntry(name, false);
    if (t == nullptr) {
        t = CreateEntry(name, false);
        if ((flags & TEXFLAG_REGISTER_ONLY) != 0) {
            return HandleOf(t);
        }
    }
    // Data is taken only when nobody holds the texture yet. With references present the arguments
    // are ignored and the first caller's image stays.
    if (t->refcount == 0) {
        // The palette's size in entries: 16 by 16 is 256 for TEXPSM_C8, and 8 by 2 is 16 for the
        // other formats.
        const std::uint16_t pw = PSM == TEXPSM_C8 ? 16 : 8;
        const std::uint16_t ph = PSM == TEXPSM_C8 ? 16 : 2;
        if (!t->Set(PSM, width, height, width, tex_data, clut_PSM, pw, ph, clut, flags, 0, miplevels)) {
            SetBadImage(t);  // data too short for its format: shown as broken, nothing read past it
        }
        UpdateMaterials(t);
    }
    ++t->refcount;
    return HandleOf(t);
}

// Makes a texture without texels, to be given a format when Bind_Texture ties it to a region. The
// bind state is reset for a new entry only, so registering the name again leaves an existing
// binding alone.
std::int32_t EngineTextureManager::Register_TextureUnBound(const char* name, std::uint32_t levels) {
    EngineTexture* t = Hash_FindEntry(name, false);
    if (t == nullptr) {
        if (levels == 0) {
            return INVALID_TEXTURE_HANDLE;
        }
        t = CreateEntry(name, false);
        t->MipMapLevel = 0;
        t->MipMapChain = nullptr;
        t->bind_state = 0;
    }
    ++t->refcount;
    return HandleOf(t);
}

// True only when the last reference went and the texture is freed or waiting to be. While others
// still hold it, the result is false and the handle stays as it is.
bool EngineTextureManager::UnRegister_Texture(std::int32_t& handle) {
    EngineTexture* const t = FindMutable(handle);
    if (t == nullptr || t->refcount == 0) {
        return false;
    }
    if (--t->refcount > 0) {
        return false;
    }
    // The record's flags hold the upper half of the TEXFLAG bits, hence the shift; mUserData holds
    // them unshifted. A permanent texture stays in the table with no references and can be
    // registered again.
    if ((t->flags & (TEXFLAG_PERMANENT >> 16)) != 0 || (t->mUserData & TEXFLAG_PERMANENT) != 0) {
        return false;
    }
    Unlink(t);
    // The scene still uses the texture, so its memory and id are kept. It is already out of the
    // hash table, and registering the same name now makes a new texture.
    if (IsBusy(t)) {
        t->HashNext = ms_FreeTextureList;
        ms_FreeTextureList = t;
        return true;
    }
    FreeEntry(t);
    handle = INVALID_TEXTURE_HANDLE;
    return true;
}

// The reference count is zero by now, so an unload callback during AssetClientRemove returns
// before it touches the released record.
void EngineTextureManager::FreeEntry(EngineTexture* tex) {
    Release(tex);
    gVoskAssetManager.AssetClientRemove(tex);
    tex->name[0] = '\0';
    --NumTexturesRegistered;
}

void EngineTextureManager::ProcessFreeTextures() {
    // Points at the link that leads to the current texture, so that one can be taken out without
    // treating the head as a special case.
    EngineTexture** link = &ms_FreeTextureList;
    while (*link != nullptr) {
        EngineTexture* const t = *link;
        if (IsBusy(t)) {
            link = &t->HashNext;
            continue;
        }
        *link = t->HashNext;
        t->HashNext = nullptr;
        FreeEntry(t);
    }
}

// The records were built by placement new in one block, so each is destroyed by hand before the
// block is freed as a whole. With no chain this does nothing.
void EngineTextureManager::ReleaseMipMapChain(EngineTexture* tex) {
    for (std::uint32_t i = 0; i < tex->mipBlockCount; ++i) {
        tex->mipBlock[i].~EngineTextureMipMap();
    }
    if (tex->mipBlock != nullptr && Mem != nullptr) {
        Mem->Free(tex->mipBlock, 0);
    }
    tex->mipBlock = nullptr;
    tex->mipBlockCount = 0;
    tex->MipMapChain = nullptr;
}

void EngineTextureManager::Release(EngineTexture* tex) {
    // From here on the id can go to a new texture, so this has to wait until the scene no longer
    // uses the old one.
    FreeTextureID(tex->texture_id);
    ReleaseMipMapChain(tex);
    tex->Release();
}

// --- loading ---

void EngineTextureManager::GenerateMipMapChain(cSHAPE_FILE& shapefile, EngineTexture* tex, std::uint32_t flags) {
    // Levels come from one of two places: further images in the file, or the smaller levels stored
    // with the first image. The base level must already be set, because the chain is hung on tex
    // and starts from its size.
    const cSHAPE_IMAGE& base = shapefile.pImages[0];
    const bool fromImages = shapefile.ShapeCount > 1;
    // The first image is the base itself, so a file of four images gives three levels.
    const std::uint32_t count = fromImages ? shapefile.ShapeCount - 1 : base.ShapeInfo->MipMaps();
    if (count == 0) {
        return;
    }
    // The loader keeps at most kSlots images and kMaxLevels levels, so the block is always small.
    const std::uint32_t records = count < tmd::kMaxMipMapBlock ? count : tmd::kMaxMipMapBlock;
    void* const block = Mem != nullptr ? Mem->Alloc(sizeof(EngineTextureMipMap) * records,
                                                    "ShaderCore::EngineTextureManager::GenerateMipMapChain", 0, 32, 0)
                                       : nullptr;
    if (block == nullptr) {
        OutOfTextureMemory();
    }
    tex->mipBlock = static_cast<EngineTextureMipMap*>(block);
    tex->mipBlockCount = records;
    // All records are constructed, even those that stay unused, because ReleaseMipMapChain
    // destroys mipBlockCount of them.
    for (std::uint32_t i = 0; i < records; ++i) {
        new (&tex->mipBlock[i]) EngineTextureMipMap();
    }
    EngineTextureMipMap* last = tex;
    std::uint16_t w = tex->width;
    std::uint16_t h = tex->height;
    for (std::uint32_t i = 1; i <= records; ++i) {
        EngineTextureMipMap& level = tex->mipBlock[i - 1];
        bool ok = false;
        if (fromImages) {
            const cSHAPE_IMAGE& image = shapefile.pImages[i];
            // An image that is missing or smaller than 16 texels on a side is passed over; its
            // record stays out of the chain and the next image is tried.
            if (image.ShapeInfo == nullptr || image.ShapeInfo->Width.Get() < 16 || image.ShapeInfo->Height.Get() < 16) {
                continue;
            }
            level.Init(static_cast<int>(i));
            const sSHAPE_DESCRIPTOR& d = *image.ShapeInfo;
            ok = level.Set(d.Tag.GetPSM(), d.Width.Get(), d.Height.Get(), d.Width.Get(), tmd::Level(image, 0), 0, 0, 0,
                           {}, tmd::WithTiling(flags, d.Twiddled()), 0, 1);
            // The texels were put into tiled order inside the file buffer, so the descriptor has
            // to say so.
            if (ok && (level.flags & (TEXFLAG_TILED >> 16)) != 0) {
                tmd::MarkTwiddled(image);
            }
        } else {
            w = static_cast<std::uint16_t>(w / 2);
            h = static_cast<std::uint16_t>(h / 2);
            // A 64 by 64 base gives levels of 32 and 16; the next would be 8, which ends the chain
            // even if the file holds more.
            if (w < 16 || h < 16 || i >= cSHAPE_IMAGE::kMaxLevels) {
                break;
            }
            level.Init(static_cast<int>(i));
            ok = level.Set(tex->PSM, w, h, w, tmd::Level(base, i), 0, 0, 0, {}, flags, 0, 1);
        }
        if (!ok) {
            level.Release();
            break;  // a level whose texels are not in the file ends the chain
        }
        // Linked and counted only after Set has succeeded, so the chain has no level without
        // texels.
        last->MipMapChain = &level;
        last = &level;
        tex->NoMipMapLevels = static_cast<std::uint8_t>(tex->NoMipMapLevels + 1);
    }
    if (fromImages) {
        PlatformTrace("EngineTextureManager::Generated MipMap chain from broken shape file -%s (%d mipmaps)\n",
                      tex->name, tex->NoMipMapLevels);
    }
}

bool EngineTextureManager::On_Register_Texture_Load(EngineTexture* tex, std::uint8_t* buffer, std::int64_t size) {
    // The early returns leave the current image alone, usually the null image from registration.
    // From the parsing step on, a failure shows the bad image instead.
    if (tex == nullptr || !tex->IsValid()) {
        return false;
    }
    std::uint32_t flags = tex->mUserData | TEXFLAG_IN_PLACE;
    if (size == 0) {
        PlatformTrace("EngineTextureManager::On_Register_Texture_Load : Texture Was Not Found? %s\n", tex->name);
        return false;
    }
    // The size may come in negative; its magnitude is what counts, so -4096 is handled as 4096
    // bytes.
    const std::uint64_t bytes = size < 0 ? static_cast<std::uint64_t>(-size) : static_cast<std::uint64_t>(size);
    if (buffer == nullptr) {
        PlatformTrace("EngineTextureManager::On_Register_Texture_Load : %s Resource.GetpBuffer returned NULL\n",
                      tex->name);
        return false;
    }
    // The upper limit is there because Load takes a 32-bit size, and a larger value would be cut
    // short.
    if (bytes <= 16 || bytes > 0xFFFFFFFFull) {
        PlatformTrace(
            "EngineTextureManager::On_Register_Texture_Load : Texture Seems to be Corrupt (filesize too "
            "small!) %s\n",
            tex->name);
        return false;
    }
    static cSHAPE_FILE shapefile;  // 160 slots: too large for the stack of a loader thread
    // The record is shared by all calls, so two loads must not overlap. Assigning a fresh one
    // removes what the previous file left in the slots.
    shapefile = cSHAPE_FILE{};
    bool ok = shapefile.Load(buffer, static_cast<std::uint32_t>(bytes)) != 0;
    const cSHAPE_IMAGE& image = shapefile.pImages[0];
    if (ok && image.ShapeInfo == nullptr) {
        ok = false;
    }
    if (ok) {
        const sSHAPE_DESCRIPTOR& d = *image.ShapeInfo;
        const std::uint16_t w = d.Width.Get();
        const std::uint16_t h = d.Height.Get();
        if (!tmd::IsPowerOfTwo(w) || !tmd::IsPowerOfTwo(h)) {
            PlatformTrace(
                "EngineTextureManager:: On_Register_Texture_Load WARNING - %s has bad size(%d x %d) - "
                "replaced with NULL\n",
                tex->name, w, h);
            ok = false;
        } else {
            // The old levels and texels go only once the new file's size has been accepted. Set
            // then starts from an empty texture.
            ReleaseMipMapChain(tex);
            tex->ReleaseTextureData();
            flags = tmd::WithTiling(flags, d.Twiddled());
            // Counts the base level too: one image with three stored mipmaps gives 4, and a file
            // of four images also gives 4.
            const std::uint32_t levels = shapefile.ShapeCount > 1 ? shapefile.ShapeCount : d.MipMaps() + 1;
            const std::uint32_t clutPsm = image.pClut != nullptr ? image.ClutInfo.Tag.GetPSM() : 0;
            ok = tex->Set(d.Tag.GetPSM(), w, h, w, tmd::Level(image, 0), clutPsm, image.ClutInfo.Width.Get(),
                          image.ClutInfo.Height.Get(), tmd::Clut(image), flags, 0, levels);
            // Set has tiled the texels inside the file buffer. Both the file's descriptor and the
            // stored flags must record that, or a later load would treat them as linear.
            if (ok && (tex->flags & (TEXFLAG_TILED >> 16)) != 0) {
                tmd::MarkTwiddled(image);
                tex->mUserData &= ~TEXFLAG_LINEAR;
            }
            if (ok && tex->memory_address == nullptr) {
                // Memory that runs out fails inside Set; no texels here means a file without an image.
                PlatformTrace(
                    "EngineTextureManager::On_Register_Texture_Load - %s: no texels of format %u for the image "
                    "at offset 0x%X\n",
                    tex->name, d.Tag.GetPSM(),
                    static_cast<unsigned>(reinterpret_cast<const std::uint8_t*>(image.ShapeInfo) - buffer));
                tex->ReleaseTextureData();
                ok = false;
            }
        }
    }
    if (!ok) {
        SetBadImage(tex);
        UpdateMaterials(tex);
        return false;
    }
    // The materials are updated after this, because building the chain raises the level count they
    // copy.
    GenerateMipMapChain(shapefile, tex, flags);
    UpdateMaterials(tex);
    return true;
}

bool EngineTextureManager::On_Register_Texture_UnLoad(EngineTexture* tex) {
    // Without references there is nothing to keep showing. FreeEntry and Init depend on this early
    // return when they remove the asset client of a record that is already released.
    if (tex == nullptr || tex->refcount == 0) {
        return true;
    }
    if (!tex->IsValid()) {
        PlatformTrace("EngineTextureManager::On_Register_Texture_UnLoad - texture is corrupt!\n");
        return true;
    }
    // The buffer is going away, so all pointers into it are dropped first; the null image then
    // gives the materials something valid to draw.
    ReleaseMipMapChain(tex);
    tex->ReleaseTextureData();
    SetNullImage(tex);
    UpdateMaterials(tex);
    return true;
}

// --- render targets ---

bool EngineTextureManager::Bind_Texture(std::int32_t texture, std::int32_t region, std::uint32_t bind_flags) {
    // Gives the texture the size and format of a render region. Size and format are set only while
    // bind_state is 0; a repeated bind renews the region, rectangle and flags until UnBind_Texture
    // resets the state.
    EngineTexture* const t = FindMutable(texture);
    if (t == nullptr || region < 0 || region >= RenderRegionManager::kMaxRegions) {
        return false;
    }
    RenderRegion& r = RenderRegionManager::RenderRegionList[region];
    t->permanently_locked_invram = true;
    t->bind_flags = static_cast<std::uint16_t>(bind_flags & 0x7FF);
    if (t->bind_state == 0) {
        std::int64_t w = r.Width;
        std::int64_t h = r.Height;
        // Both sides are halved once if either is over the limit: 1280 by 1056 becomes 640 by 528,
        // and 700 by 400 becomes 350 by 200. Regions with a bit of 0xC00 set keep their size.
        if ((r.m_dFlags & 0xC00u) == 0 && (w > 640 || h > 528)) {
            w /= 2;
            h /= 2;
        }
        const std::uint32_t psm = (bind_flags & 1u) != 0 ? 0x16u : static_cast<std::uint32_t>(r.PSM);
        static_cast<void>(t->Set(psm, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                                 static_cast<std::uint16_t>(w), {}, 0, 0, 0, {}, TEXFLAG_IN_PLACE, 0, 1));
    }
    t->bind_state = 1;
    // The rectangle covers the whole region, even if the texture was made at half its size.
    t->region_rect = S_RECT{static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                            static_cast<std::int16_t>(r.Width), static_cast<std::int16_t>(r.Height)};
    t->region_togeneratefrom = &r;
    return true;
}

bool EngineTextureManager::Bind_Texture(std::int32_t texture, std::int32_t region, std::uint16_t width,
                                        std::uint16_t height, std::uint32_t PSM, const S_RECT* src_rect,
                                        std::uint32_t bind_flags) {
    EngineTexture* const t = FindMutable(texture);
    if (t == nullptr || region < 0 || region >= RenderRegionManager::kMaxRegions) {
        return false;
    }
    RenderRegion& r = RenderRegionManager::RenderRegionList[region];
    // Binds the whole mipmap chain to one region, each level at half the size of the one before:
    // 256, 128, 64. All levels share the same source rectangle.
    for (EngineTextureMipMap* level = t; level != nullptr; level = level->MipMapChain) {
        level->generated_from_region = true;
        level->pre_alloc_page_align = true;
        level->bind_state = 1;
        level->bind_flags = static_cast<std::uint16_t>(bind_flags & 0x7FF);
        // Kept across Set and put back, so that the chain and this walk do not depend on what Set
        // does to the link.
        EngineTextureMipMap* const next = level->MipMapChain;
        static_cast<void>(level->Set(PSM, width, height, width, {}, 0, 0, 0, {}, TEXFLAG_IN_PLACE, 0, 1));
        level->MipMapChain = next;
        level->region_rect = src_rect != nullptr
                                 ? *src_rect
                                 : S_RECT{static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                                          static_cast<std::int16_t>(r.Width), static_cast<std::int16_t>(r.Height)};
        level->region_togeneratefrom = &r;
        level->is_palettized = false;
        width = static_cast<std::uint16_t>(width / 2);
        height = static_cast<std::uint16_t>(height / 2);
    }
    return true;
}

bool EngineTextureManager::UnBind_Texture(std::int32_t texture) {
    EngineTexture* const t = FindMutable(texture);
    if (t == nullptr) {
        return false;
    }
    // Being in use brings only a warning; the texture data is released all the same.
    if (IsBusy(t)) {
        PlatformTrace("EngineTextureManager::WARNING UnBind_Texture() called on releasing a texture that is in use!\n");
    }
    t->ReleaseTextureData();
    UpdateMaterials(t);
    // Lets the next plain bind choose size and format anew.
    t->bind_state = 0;
    return true;
}

// The id is looked up in the scene only while rendering is unfinished; once it is done, no texture
// counts as busy.
bool EngineTextureManager::IsBusy(const EngineTexture* tex) {
    return !Scene::IsRenderDone() && Scene::IsTextureInUse(tex->texture_id);
}

// Tests for the null image only, so a texture that shows the bad image after a failed load counts
// as loaded.
bool EngineTextureManager::IsLoaded(const EngineTexture* tex) {
    return tex != nullptr && tex->memory_address != tmd::gImage[tmd::kNull];
}

bool EngineTextureManager::Reset_Cluts(EngineTexture* tex, bool on) {
    if (tex != nullptr) {
        tex->no_palettes = on ? 1 : 0;
    }
    return true;
}

// --- start and end ---

bool EngineTextureManager::Init(QV::Allocator::ITaggedAllocator* mem, QV::Allocator::ITaggedAllocator* tmem) {
    // A second call without Close is refused. The tables are cleared before the heaps are checked,
    // so a call with a null heap leaves them empty and init false.
    if (init) {
        PlatformTrace("EngineTextureManager::Init() called when already initialised!\n");
        return false;
    }
    for (EngineTexture*& head : HashTable) {
        head = nullptr;
    }
    for (EngineTexture& t : TextureList) {
        // A record registered before (a texture nobody released) must not stay a client of its asset: the
        // record is handed out afresh, and the old asset's next load would land in another texture. With no
        // references left the removal calls nothing back into the old texture.
        t.refcount = 0;
        gVoskAssetManager.AssetClientRemove(&t);
        t.EngineTextureMipMap::Release();
        t.name[0] = '\0';
        t.HashPrev = t.HashNext = nullptr;
        t.FirstMatUsesTexture = -1;
    }
    for (std::uint8_t*& image : tmd::gImage) {
        image = nullptr;
    }
    if (mem == nullptr) {
        PlatformTrace("EngineTextureManager::Init() management heap passed was NULL...\n");
        return false;
    }
    if (tmem == nullptr) {
        PlatformTrace("EngineTextureManager::Init() texture heap passed was NULL...\n");
        return false;
    }
    // The heaps must be set before Reset, which allocates the built-in images from Mem.
    Mem = mem;
    TexMem = tmem;
    SetTextureImageAllocator(mem);
    init = true;
    Clean();
    Reset();
    return true;
}

// Expects an empty hash table, as Clean leaves it. The built-in names are then not found, and each
// registration below makes a new entry with its own image.
void EngineTextureManager::Reset() {
    TextureList_HWM = 1;
    NumTexturesRegistered = 0;
    NumInvalidTexturesRegistered = 0;
    ms_FreeTextureList = nullptr;
    for (std::uint32_t& word : TextureID_UsedMask) {
        word = 0;
    }
    // 862 is word 26, bit 30, so the two bits set are 30 and 31 of that word.
    TextureID_UsedMask[tmd::kFirstReservedId / 32] |= 3u << (tmd::kFirstReservedId % 32);
    for (std::uint32_t i = 0; i < tmd::kBuiltIns; ++i) {
        tmd::gBlock[i] = Mem->Alloc(tmd::kBuiltIn[i].blockSize, tmd::kBuiltIn[i].blockName, 0);
        if (tmd::gBlock[i] == nullptr) {
            OutOfTextureMemory();
        }
        const auto address = reinterpret_cast<std::uintptr_t>(tmd::gBlock[i]);
        // The outer mask handles an address that is aligned already: 128 - 0 would skip 128 bytes,
        // and & 127 makes that 0. For an address ending in 0x20 it gives 96.
        tmd::gImage[i] = static_cast<std::uint8_t*>(tmd::gBlock[i]) + ((128 - (address & 127u)) & 127u);
        std::memset(tmd::gImage[i], 0, tmd::kBuiltIn[i].dataSize);
    }
    for (std::uint32_t i = 0; i < 8 * 8; ++i) {  // opaque grey; the same in tiled and linear order
        tmd::gImage[tmd::kNo][i * 2] = 0xC2;
        tmd::gImage[tmd::kNo][i * 2 + 1] = 0x10;
    }
    std::memset(tmd::gImage[tmd::kEnvmap] + 4, 0xFF, 4);  // top row black, bottom row white
    const std::uint8_t normals[16] = {0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0};
    std::memcpy(tmd::gImage[tmd::kNrmmap], normals, sizeof normals);

    constexpr std::uint32_t kPlaced = TEXFLAG_IN_PLACE | TEXFLAG_LINEAR;
    // Comes first and therefore gets id 0, the id that materials fall back on when their texture
    // is unknown. Only the first 128 bytes are passed, which is 8 by 8 texels of two bytes.
    NOTEXTURE_HANDLE = Register_Texture("InternalNoTexture", 8, 8, tmd::Image(tmd::kNo).first(128), {}, TEXPSM_RGB5A3,
                                        0, TEXFLAG_IN_PLACE, 1);
    NULLTEXTURE_HANDLE =
        Register_Texture("InternalNullTexture", 32, 32, tmd::Image(tmd::kNull), {}, TEXPSM_RGB5A3, 0, kPlaced, 1);
    INVALIDTEXTURE_HANDLE =
        Register_Texture("InternalInvalidTexture", 32, 32, tmd::Image(tmd::kInvalid), {}, TEXPSM_RGB5A3, 0, kPlaced, 1);
    BADTEXTURE_HANDLE =
        Register_Texture("InternalBadTexture", 32, 32, tmd::Image(tmd::kBad), {}, TEXPSM_RGB5A3, 0, kPlaced, 1);
    NONETEXTURE_HANDLE =
        Register_Texture("InternalNoneTexture", 32, 32, tmd::Image(tmd::kNone), {}, TEXPSM_RGB5A3, 0, kPlaced, 1);
    PSMCHANGE_TEXTURE_HANDLE = Register_TextureUnBound("ChangePSMTexture", 1);
    ENVMAP_TEXTURE_HANDLE =
        Register_Texture("EnvmapTexture", 2, 2, tmd::Image(tmd::kEnvmap), {}, TEXPSM_IA8, 0, kPlaced, 1);
    NRMMAP_TEXTURE_HANDLE =
        Register_Texture("NrmmapTexture", 2, 2, tmd::Image(tmd::kNrmmap), {}, TEXPSM_RGBA8, 0, kPlaced, 1);
    Scene::SetEnvmapTexture(ENVMAP_TEXTURE_HANDLE);
    Scene::SetNrmmapTexture(NRMMAP_TEXTURE_HANDLE);
}

void EngineTextureManager::Clean() {
    for (std::uint32_t i = 0; i < tmd::kBuiltIns; ++i) {
        if (tmd::gBlock[i] != nullptr && Mem != nullptr) {
            Mem->Free(tmd::gBlock[i], 0);
        }
        tmd::gBlock[i] = nullptr;
        tmd::gImage[i] = nullptr;
    }
    for (EngineTexture*& head : HashTable) {
        for (EngineTexture* t = head; t != nullptr;) {
            EngineTexture* const next = t->HashNext;
            // The material lists refer to textures by handle, so no texture may go while a
            // material still uses it in its first pass.
            if (t->FirstMatUsesTexture != -1) {
                OSPanic(__FILE__, __LINE__,
                        "EngineTextureManager::Clean() - FATAL materials still exist! (call MaterialManager::Clean() "
                        "First!)\n");
            }
            // This path does not give the ids back one by one; Reset clears the whole mask on the
            // next Init.
            ReleaseMipMapChain(t);
            gVoskAssetManager.AssetClientRemove(t);
            t->Release();
            t->HashPrev = t->HashNext = nullptr;
            t = next;
        }
        head = nullptr;
    }
    for (EngineTexture* t = ms_FreeTextureList; t != nullptr;) {  // waiting textures go too
        EngineTexture* const next = t->HashNext;
        ReleaseMipMapChain(t);
        gVoskAssetManager.AssetClientRemove(t);
        t->Release();
        t->HashNext = nullptr;
        t = next;
    }
    ms_FreeTextureList = nullptr;
}

// The allocator for texture images is withdrawn last, after Clean has released the textures.
void EngineTextureManager::Close() {
    if (!init) {
        PlatformTrace("EngineTextureManager::Close() called before Init() !\n");
        return;
    }
    if (EngineMaterialManager::init) {
        OSPanic(__FILE__, __LINE__,
                "EngineTextureManager::Close() - FATAL you must call EngineMaterialManager::Close() first! \n");
    }
    Clean();
    init = false;
    SetTextureImageAllocator(nullptr);
}
