// Every material of the program in one static table: handles from a free stack, reference counts, the
// layer and first-texture lists the draw loop walks, sharing of identical materials through a match
// hash, and freeing deferred to the frame end, when the chip no longer reads them.
#pragma once
#include <cstdint>

#include "foundation/memory/allocator.h"
#include "render/shader/engine_material.h"

class EngineMaterialManager {
public:
    static constexpr int kMaxMaterials = 5633;
    static constexpr int kHandles = 5632;  // handles 0 to 5631 are handed out
    static constexpr int kLayers = 112;
    static constexpr int kBuckets = 256;
    static constexpr std::int16_t INVALID_MATERIAL_HANDLE = 0;
    static constexpr std::int16_t COPYBLIT_MATERIAL_HANDLE = 1;
    static constexpr std::uint32_t kSortTypeMask = 3;
    static constexpr std::uint32_t kIrreducible = 4;

    static void Init(QV::Allocator::ITaggedAllocator* mem);
    static void Close();
    // Drops every material, then registers the two built-in ones.
    static void Clean();
    // Frees the materials unregistered since the last call.
    static void GarbageCollect();

    // Only tex_handle, layer and flags take part (flags bits 0-1 the sort type, 0 meaning 2; bit 2
    // irreducible). INVALID_MATERIAL_HANDLE when every handle is taken or the layer is beyond the table.
    static std::int16_t _Register_Material(long tex_handle, unsigned short layer, unsigned long third,
                                           unsigned long flags, const char* file, int line);
    // True when this call released the material; the handle then holds INVALID_MATERIAL_HANDLE.
    static bool _UnRegister_Material(std::int16_t& handle);
    // The handle to use from now on: an equal material's, which takes over the reference, or id.
    [[nodiscard]] static std::int16_t Reduce_Material(std::int16_t id);
    [[nodiscard]] static bool MaterialMatch(const EngineMaterial* a, const EngineMaterial* b);

    // Setters ignore handles outside the table and passes beyond the eighth.
    static void RegisterPassTexture(std::int16_t handle, long texture, unsigned long pass);
    static void SetAlphaMode(std::int16_t handle, std::uint32_t mode);
    static void SetTextureMode(std::int16_t handle, std::uint32_t mode);
    static void SetTextureMode(std::int16_t handle, std::uint32_t mode, unsigned long pass);
    static void SetZWriteEnable(std::int16_t handle, bool enable);
    static void SetZTestMode(std::int16_t handle, std::uint32_t method);
    static void SetZBias(std::int16_t handle, std::int16_t bias);
    static void SetZCompareEnable(std::int16_t handle, bool enable);
    static void SetDestAlphaTestEnable(std::int16_t handle, bool enable);
    static void SetTextureColourComponent(std::int16_t handle, std::uint32_t tcc);
    static void SetTiledProjection(std::int16_t handle, bool enable);
    static void SetTexturingEnable(std::int16_t handle, bool enable);
    static void SetAlphaBlendEnable(std::int16_t handle, bool enable);
    static void SetIsWrapping(std::int16_t handle, unsigned short wrap, unsigned long pass);
    [[nodiscard]] static unsigned long GetIsWrapping(std::int16_t handle, unsigned long pass);
    static void SetFramemask(std::int16_t handle, unsigned int mask);
    static void SetAlphaTest(std::int16_t handle, bool enable);
    static void SetAlphaTest_Value(std::int16_t handle, unsigned char value);
    static void SetAlphaTest_Method(std::int16_t handle, std::uint32_t method);
    static void SetTest(std::int16_t handle, char alphaTest, char method, char value, char fail, char destAlphaTest,
                        char destAlphaMode, char depthTest, char zdepthtest_method);
    static void SetIrreducible(std::int16_t handle, bool irreducible);
    static void SetMipMapBias(std::int16_t handle, float bias, unsigned long pass);
    static void SetDstAlpha(std::int16_t handle, bool enable);
    static void SetPixelShader(std::int16_t handle, unsigned long shader);
    [[nodiscard]] static unsigned long GetPixelShader(std::int16_t handle);

    // The registered material of a handle, or null.
    [[nodiscard]] static const EngineMaterial* Find(std::int16_t handle);

    static inline EngineMaterial Materials[kMaxMaterials] = {};
    static inline EngineMaterial* MaterialList[kMaxMaterials] = {};
    static inline EngineMaterial** pMaterialList = MaterialList;
    static inline std::int16_t MaterialFreeList[kMaxMaterials] = {};
    static inline long MaterialListIndex = 0;
    static inline long NumMaterialsRegistered = 0;
    static inline long MaterialList_HWM = 0;
    static inline EngineMaterial* MatchHashTable[kBuckets] = {};
    static inline std::int16_t LayerHead[kLayers] = {};
    static inline std::int16_t MaterialList_PrevInLayer[kMaxMaterials] = {};
    static inline std::int16_t MaterialList_NextInLayer[kMaxMaterials] = {};
    static inline long LayerMaterialCount[kLayers] = {};
    static inline std::int16_t MaterialList_NextUseOfTex[kMaxMaterials] = {};
    static inline std::int16_t MaterialList_PrevUseOfTex[kMaxMaterials] = {};
    static inline std::int16_t MaterialGarbageCollectNext[kMaxMaterials] = {};
    static inline std::int16_t MaterialGarbageCollectHead = -1;
    static inline QV::Allocator::ITaggedAllocator* Mem = nullptr;
    static inline bool init = false;
    static inline float GlobalMipmapBias = 0.0f;

private:
    static void _Clean();
};
