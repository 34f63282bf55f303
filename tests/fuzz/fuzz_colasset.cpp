// Serialized collision assets: the header, the object memory and the archive of the asset clients, with
// a reader that reads a few fields into the object memory as the collision holders do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/plugins/collision_asset_client.h"

namespace {

class FuzzColassetReader final : public iCollisionArchiveReader {
public:
    void* ReadObject(ArchiveType, QV::Serialization::BinaryIArchive& archive, zt::IResourceAllocator& memory) override {
        std::uint32_t count = 0;
        archive.SerializeObject(count);
        auto* words = static_cast<std::uint32_t*>(
            memory.DoAllocate(zt::ResourceDescriptor(4 * (count % 64), 16), nullptr).GetMemory());
        for (std::uint32_t i = 0; words != nullptr && i < count % 64 && archive.IsGood(); ++i) {
            archive.SerializeObject(words[i]);
        }
        return words;
    }
    void* BuildVolume(ArchiveType, void* object) override { return object; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzColassetReader reader;
    Service<iCollisionArchiveReader>::Install(&reader);
    std::vector<std::uint8_t> copy(data, data + size);  // the clients work in the asset's own memory
    cPluginColMeshAssetClient client;
    (void)client.OnLoad(copy.data(), static_cast<std::uint32_t>(copy.size()), "fuzz.col");
    return 0;
}
