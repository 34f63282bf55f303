// The asset clients that hand navigation bodies to the navigation manager: a mesh of one visibility cell
// (or a dynamic mesh, registered from the client's own copy) and the world map. Names are worked out on
// copies; the asset's own name is never changed.
#pragma once
#include <cstdint>

#include "assets/manager/asset_manager.h"

inline constexpr const char* kNavMeshAssetType = "NAV_DATA";
inline constexpr const char* kNavWorldAssetType = "NAV_WORLD_DATA";

class cPluginNavMeshAssetClient final : public cVoskAssetClient {
public:
    static constexpr std::uint32_t kStorageSize = 1600;
    static constexpr std::uint32_t kPrefixLength = 11;    // the fixed start of every static mesh file name
    static constexpr std::uint32_t kExtensionLength = 4;  // ".nav" and the like
    static constexpr std::uint8_t kUnloadedFill = 0x0F;

    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

    std::uint32_t m_ZoneId = 0xFFFFFFFFu;
    std::uint32_t m_CellId = 0xFFFFFFFFu;
    void* m_pDynamicCopy = nullptr;
    std::uint32_t m_Size = 0;
    bool m_Dynamic = false;
    alignas(16) std::uint8_t m_DynamicMeshStorageArea[kStorageSize] = {};
    std::int32_t m_SlotId = -1;
    float m_UpHeightDistance = 0.5f;
    float m_Height = 1.0f;
    float m_AdvancedHeight = 1.0f;
};

class cPluginNavWorldAssetClient final : public cVoskAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};
