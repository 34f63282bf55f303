// The asset clients that turn serialized collision data into collision volumes: a 12-byte header whose
// big-endian word at byte 8 is the size L of the object memory that follows it, then the binary archive
// ("BNRY", version, "LTLE") of one holder record chosen by an archive type word.
#pragma once
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "foundation/core/service.h"
#include "physics/collision/collision_archive_reader.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/ztp_entity.h"

class BufferAllocator;
class Hybrid;
class PluginPhysics;

// The asset type of serialized collision data.
inline constexpr const char* kCollisionAssetType = "ZTC";
// The filter word of bodies over a clustered mesh: group 3, identifier 8.
inline constexpr std::uint32_t kMeshCollisionFilter = 0x30008;

class cPluginCollisionAssetClient : public cVoskAssetClient {
public:
    static constexpr std::uint32_t kHeaderSize = 12;
    static constexpr std::uint32_t kMemorySizeOffset = 8;

    // False, with a diagnostic naming the asset, for data that is cut short, names more object memory than
    // it holds, is not a compatible archive, has an unknown type or fails while it is read. The asset's
    // memory must stay alive as long as the volume.
    bool Read(void* data, std::uint32_t size, const char* name);
    void Forget() {
        mpAggregate = nullptr;
        mpObject = nullptr;
        mType = FILE_EMPTY;
    }

    [[nodiscard]] zt::collision::Aggregate* GetVolume() const { return mpAggregate; }
    [[nodiscard]] ArchiveType GetType() const { return mType; }
    [[nodiscard]] std::uint32_t GetVolumeCount() const;

protected:
    [[nodiscard]] virtual const char* ClientName() const = 0;

private:
    zt::collision::Aggregate* mpAggregate = nullptr;
    void* mpObject = nullptr;
    ArchiveType mType = FILE_EMPTY;
};

// The physics plug-in's client: the owner's body is built over what the asset holds.
class cPluginPhysicsAssetClient final : public cPluginCollisionAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

    PluginPhysics* m_pOwner = nullptr;
    std::uint32_t m_CellId = 0xFFFFFFFFu;
    bool m_PropsLoaded = false;

protected:
    [[nodiscard]] const char* ClientName() const override { return "cPluginPhysicsAssetClient"; }
};

// The collision-mesh plug-in's client: one static world body over a clustered mesh.
class cPluginColMeshAssetClient final : public cPluginCollisionAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

    // The material every collision-mesh entity shares.
    [[nodiscard]] static const zt::physics::Material& SharedMaterial() { return sMaterial; }

    Hybrid* pHybrid = nullptr;
    ZTEntity m_pEntity;
    const zt::collision::Aggregate* m_cMesh = nullptr;

protected:
    [[nodiscard]] const char* ClientName() const override { return "cPluginColMeshAssetClient"; }

private:
    static inline zt::physics::Material sMaterial{0.2f, 0.2f, 0.2f};
};
