// The asset clients that turn serialized collision data into collision volumes: a 12-byte header whose
// big-endian word at byte 8 is the size L of the object memory that follows it, then the binary archive
// ("BNRY", version, "LTLE") of one holder record chosen by an archive type word.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/resources/resource_allocator.h"
#include "foundation/serialization/binary_iarchive.h"

class BufferAllocator;

enum ArchiveType : std::uint32_t {
    FILE_PROP = 0,   // a simple mapped array
    FILE_MESH = 1,   // a clustered mesh
    FILE_EMPTY = 2,  // nothing
};

// What the clients use of collision: reading the chosen holder, and building the volume from the object
// read. The collision library installs it.
class iCollisionArchiveReader {
public:
    virtual ~iCollisionArchiveReader() = default;
    // Reads the holder of the type with SerializeObject; the object's memory comes from `memory`. Returns the
    // object read, or null.
    virtual void* ReadObject(ArchiveType type, QV::Serialization::BinaryIArchive& archive,
                             zt::IResourceAllocator& memory) = 0;
    // The collision volume made from the object.
    virtual void* BuildVolume(ArchiveType type, void* object) = 0;
};

class cPluginCollisionAssetClient {
public:
    static constexpr std::uint32_t kHeaderSize = 12;
    static constexpr std::uint32_t kMemorySizeOffset = 8;

    virtual ~cPluginCollisionAssetClient() = default;

    // False, with a diagnostic naming the asset, for data that is cut short, names more object memory than
    // it holds, is not a compatible archive, has an unknown type or fails while it is read. The asset's
    // memory must stay alive as long as the volume.
    bool OnLoad(void* data, std::uint32_t size, const char* name);
    void OnUnLoad() { mpVolume = nullptr; }

    [[nodiscard]] void* GetVolume() const { return mpVolume; }
    [[nodiscard]] ArchiveType GetType() const { return mType; }

protected:
    [[nodiscard]] virtual const char* ClientName() const = 0;

private:
    void* mpVolume = nullptr;
    ArchiveType mType = FILE_EMPTY;
};

class cPluginPhysicsAssetClient final : public cPluginCollisionAssetClient {
protected:
    [[nodiscard]] const char* ClientName() const override { return "cPluginPhysicsAssetClient"; }
};

class cPluginColMeshAssetClient final : public cPluginCollisionAssetClient {
protected:
    [[nodiscard]] const char* ClientName() const override { return "cPluginColMeshAssetClient"; }
};
