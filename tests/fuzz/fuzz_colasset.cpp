// Serialized collision assets: the header, the object memory and the archive of the asset clients, with
// a reader that reads a few fields into the object memory as the collision holders do, then with the
// collision library's reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_archive_reader.h"

namespace {

class FuzzColassetReader final : public iCollisionArchiveReader {
public:
    void* ReadObject(ArchiveType, QV::Serialization::BinaryIArchive& archive, zt::IResourceAllocator& memory) override {
        std::uint32_t count = 0;
        archive.SerializeObject(count);
        auto* object = static_cast<std::uint8_t*>(
            memory.DoAllocate(zt::ResourceDescriptor(sizeof(zt::collision::Aggregate) + 4 * (count % 64), 16), nullptr)
                .GetMemory());
        auto* words =
            object != nullptr ? reinterpret_cast<std::uint32_t*>(object + sizeof(zt::collision::Aggregate)) : nullptr;
        for (std::uint32_t i = 0; words != nullptr && i < count % 64 && archive.IsGood(); ++i) {
            archive.SerializeObject(words[i]);
        }
        return object;
    }
    zt::collision::Aggregate* BuildVolume(ArchiveType, void* object) override {
        return static_cast<zt::collision::Aggregate*>(object);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzColassetReader reader;
    Service<iCollisionArchiveReader>::Install(&reader);
    std::vector<std::uint8_t> copy(data, data + size);  // the clients work in the asset's own memory
    cPluginColMeshAssetClient client;
    (void)client.Read(copy.data(), static_cast<std::uint32_t>(copy.size()), "fuzz.col");
    // The collision library's own reader of meshes and mapped arrays, on a fresh copy.
    std::vector<std::uint8_t> second(data, data + size);
    Service<iCollisionArchiveReader>::Install(&zt::collision::GetCollisionArchiveReader());
    cPluginPhysicsAssetClient physics;
    (void)physics.Read(second.data(), static_cast<std::uint32_t>(second.size()), "fuzz.col");
    return 0;
}
