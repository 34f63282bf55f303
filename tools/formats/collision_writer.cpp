#include "tools/formats/collision_writer.h"

#include <bit>

#include "tools/formats/byte_put.h"

namespace Tools {

namespace {

constexpr std::uint32_t kKindProps = 0;
constexpr std::uint32_t kKindMesh = 1;
constexpr std::uint32_t kKindEmpty = 2;

class ArchiveBytes {
public:
    ArchiveBytes() { mBytes = {'B', 'N', 'R', 'Y', 0, 0, 0, 2, 'L', 'T', 'L', 'E'}; }
    ArchiveBytes& Word(std::uint32_t w) {
        AppendLe(mBytes, w, 4);
        return *this;
    }
    ArchiveBytes& Float(float f) { return Word(std::bit_cast<std::uint32_t>(f)); }
    ArchiveBytes& Vector(const float (&v)[3]) { return Word(1).Float(v[0]).Float(v[1]).Float(v[2]); }
    ArchiveBytes& Box(const CollisionBox& box) { return Word(1).Vector(box.min).Vector(box.max); }

    [[nodiscard]] const std::vector<std::uint8_t>& Get() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

std::vector<std::uint8_t> Envelope(std::uint32_t objectMemory, const ArchiveBytes& archive) {
    std::vector<std::uint8_t> out = {'Z', 'T', 'C', 0, 0, 0, 0, 0};
    AppendBe(out, objectMemory, 4);
    out.resize(out.size() + objectMemory, 0);
    out.insert(out.end(), archive.Get().begin(), archive.Get().end());
    return out;
}

}  // namespace

std::vector<std::uint8_t> WriteCollisionAsset(const CollisionMeshSource& mesh) {
    ArchiveBytes archive;
    archive.Word(kKindMesh).Word(2).Word(1);
    archive.Word(mesh.clusters).Word(mesh.clusterDataSize).Word(mesh.branchNodes).Word(mesh.units).Box(mesh.box);
    return Envelope(kCollisionHolderBytes, archive);
}

std::vector<std::uint8_t> WriteCollisionAsset(const CollisionPropsSource& props) {
    ArchiveBytes archive;
    archive.Word(kKindProps).Word(1).Word(1).Word(static_cast<std::uint32_t>(props.volumes.size()));
    for (const CollisionVolumeSource& volume : props.volumes) {
        archive.Word(volume.type).Float(volume.radius);
        archive.Float(volume.dimensions[0]).Float(volume.dimensions[1]).Float(volume.dimensions[2]);
    }
    archive.Box(props.box);
    const auto count = static_cast<std::uint32_t>(props.volumes.size());
    return Envelope(kCollisionHolderBytes + kCollisionVolumeBytes * count, archive);
}

std::vector<std::uint8_t> WriteEmptyCollisionAsset() {
    ArchiveBytes archive;
    archive.Word(kKindEmpty);
    return Envelope(0, archive);
}

}  // namespace Tools
