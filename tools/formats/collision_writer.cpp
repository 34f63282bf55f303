#include "tools/formats/collision_writer.h"

#include <bit>
#include <cmath>

#include "tools/formats/byte_put.h"
#include "tools/formats/collision_writer_mesh.h"

namespace Tools {

namespace {

constexpr std::uint32_t kKindProps = 0;
constexpr std::uint32_t kKindMesh = 1;
constexpr std::uint32_t kKindEmpty = 2;

class ArchiveBytes {
public:
    explicit ArchiveBytes(std::uint32_t version = 2) : mVersion(version) {
        mBytes = {'B', 'N', 'R', 'Y'};
        AppendBe(mBytes, version, 4);
        mBytes.insert(mBytes.end(), {'L', 'T', 'L', 'E'});
    }
    ArchiveBytes& Word(std::uint32_t w) {
        AppendLe(mBytes, w, 4);
        return *this;
    }
    ArchiveBytes& Half(std::uint32_t h) {
        AppendLe(mBytes, h, 2);
        return *this;
    }
    ArchiveBytes& Byte(std::uint32_t b) {
        AppendLe(mBytes, b, 1);
        return *this;
    }
    ArchiveBytes& Float(float f) { return Word(std::bit_cast<std::uint32_t>(f)); }
    ArchiveBytes& Floats(const float* v) { return Float(v[0]).Float(v[1]).Float(v[2]); }
    ArchiveBytes& Vector(const float* v) { return Word(1).Floats(v); }
    ArchiveBytes& Box(const CollisionBox& box) { return Word(1).Vector(box.min).Vector(box.max); }
    // Present only in version-1 streams.
    ArchiveBytes& InternalPointer() { return mVersion < 2 ? Word(0) : *this; }
    ArchiveBytes& Bytes(const std::vector<std::uint8_t>& bytes) {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    [[nodiscard]] const std::vector<std::uint8_t>& Get() const { return mBytes; }

private:
    std::uint32_t mVersion;
    std::vector<std::uint8_t> mBytes;
};

std::uint32_t TagBits(std::uint32_t n) {
    std::uint32_t bits = 0;
    for (; n != 0; n >>= 1) {
        ++bits;
    }
    return bits;
}

std::int32_t Steps(float v, float granularity) {
    return static_cast<std::int32_t>(std::lround(v / granularity));
}

// False when a mode-1 cluster spans more than 65535 steps.
bool WriteCluster(ArchiveBytes& a, const CollisionMeshSource& s, const WrittenCluster& c) {
    const auto count = static_cast<std::uint32_t>(c.vertices.size());
    const std::uint32_t vertexBytes = s.vertexMode == 1 ? 12u + 6u * count : 12u * count;
    const std::uint32_t unitStart = (vertexBytes + 15u) / 16u;
    const auto unitBytes = static_cast<std::uint32_t>(c.units.size());
    a.Half(c.unitCount).Half(unitBytes).Half(unitStart).Half(unitStart).Half(16u + 16u * unitStart + unitBytes);
    a.Byte(s.vertexMode).Byte(count).Byte(0);
    if (s.vertexMode == 1) {
        std::int32_t base[3];
        for (int axis = 0; axis < 3; ++axis) {
            base[axis] = Steps(c.vertices[0][axis], s.granularity);
            for (const auto& v : c.vertices) {
                base[axis] = std::min(base[axis], Steps(v[axis], s.granularity));
            }
            a.Word(static_cast<std::uint32_t>(base[axis]));
        }
        for (const auto& v : c.vertices) {
            for (int axis = 0; axis < 3; ++axis) {
                const std::int64_t step = std::int64_t{Steps(v[axis], s.granularity)} - base[axis];
                if (step > 0xFFFF) {
                    return false;
                }
                a.Half(static_cast<std::uint32_t>(step));
            }
        }
    } else if (s.vertexMode == 2) {
        for (const auto& v : c.vertices) {
            for (int axis = 0; axis < 3; ++axis) {
                a.Word(static_cast<std::uint32_t>(Steps(v[axis], s.granularity)));
            }
        }
    } else {
        a.Word(1);
        for (const auto& v : c.vertices) {
            a.Floats(v.data());
        }
    }
    if (!(s.vertexMode == 0 && s.classVersion < 2)) {
        a.Word(1);  // no normals
    }
    a.Bytes(c.units);
    return true;
}

std::uint32_t MeshObjectMemory(const WrittenMesh& mesh) {
    return kCollisionHolderBytes + 48u + 32u * static_cast<std::uint32_t>(mesh.nodes.size()) +
           4u * static_cast<std::uint32_t>(mesh.clusters.size()) + mesh.clusterDataSize + 64u;
}

}  // namespace

std::vector<std::uint8_t> CollisionEnvelope(std::uint32_t objectMemory, const std::vector<std::uint8_t>& archive) {
    std::vector<std::uint8_t> out = {'Z', 'T', 'C', 0, 0, 0, 0, 0};
    AppendBe(out, objectMemory, 4);
    out.resize(out.size() + objectMemory, 0);
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

std::uint32_t CollisionObjectMemory(const CollisionMeshSource& mesh) {
    return MeshObjectMemory(LayOutCollisionMesh(mesh));
}

std::vector<std::uint8_t> WriteCollisionArchive(const CollisionMeshSource& s) {
    const WrittenMesh mesh = LayOutCollisionMesh(s);
    if (!mesh.ok) {
        return {};
    }
    const auto numClusters = static_cast<std::uint32_t>(mesh.clusters.size());
    const auto numNodes = static_cast<std::uint32_t>(mesh.nodes.size());
    ArchiveBytes a(s.archiveVersion);
    a.Word(kKindMesh).Word(1);
    a.Word(1).Word(numClusters).Word(mesh.clusterDataSize).Word(numNodes).Word(mesh.numUnits).Box(mesh.box);
    a.Word(s.objectId);
    a.Word(s.classVersion);
    a.Word(1).Word(1).Word(TagBits(mesh.numUnits + 1)).Word(mesh.numUnits).Box(mesh.box);  // Procedural, Aggregate
    a.Word(numClusters).Word(numClusters).Word(mesh.numUnits).Word(mesh.numUnits).Float(s.granularity);
    a.Word(mesh.storedSize).Half(s.flags).Half(0).Half(0).Byte(128).Byte(s.groupIdSize).Byte(s.surfaceIdSize);
    a.InternalPointer();
    a.Word(1).InternalPointer().Word(numNodes).Word(mesh.numUnits).Word(1);
    for (const WrittenKdNode& node : mesh.nodes) {
        a.Word(node.parent).Word(node.axis).Word(1);
        a.Word(node.content[0]).Word(node.index[0]).Word(node.content[1]).Word(node.index[1]);
        a.Float(node.extents[0]).Float(node.extents[1]);
    }
    a.Box(mesh.box);
    a.InternalPointer();
    for (const WrittenCluster& c : mesh.clusters) {
        a.Word(c.storedOffset);
    }
    for (const WrittenCluster& c : mesh.clusters) {
        if (!WriteCluster(a, s, c)) {
            return {};
        }
    }
    return a.Get();
}

std::vector<std::uint8_t> WriteCollisionArchive(const CollisionPropsSource& props) {
    const auto count = static_cast<std::uint32_t>(props.volumes.size());
    ArchiveBytes a(props.archiveVersion);
    a.Word(kKindProps).Word(1);
    a.Word(1).Word(count);
    a.Word(props.objectId);
    a.Word(1).Word(1).Word(1).Word(TagBits(count + 1)).Word(count).Box(props.box);  // object, MappedArray, Aggregate
    a.InternalPointer().Word(1);
    for (const CollisionVolumeSource& v : props.volumes) {
        a.Word(v.groupId).Word(v.surfaceId).Word(v.flags).Float(v.radius);
        float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        if (v.placed) {
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 3; ++c) {
                    rows[r][c] = v.rows[r][c];
                }
            }
        } else if (v.type == 2 || v.type == 5) {
            rows[1][1] = 0.0f;  // upright: the core along the holder's y
            rows[1][2] = -1.0f;
            rows[2][1] = 1.0f;
            rows[2][2] = 0.0f;
        }
        a.Word(1);
        for (const auto& row : rows) {
            a.Vector(row);
        }
        a.Word(v.type);
        switch (v.type) {
            case 2:
                a.Float(v.dimensions[1]);
                break;
            case 5:
                a.Float(v.dimensions[1]).Float(v.dimensions[0]);
                break;
            case 3:
            case 4:
                a.Floats(v.dimensions);
                break;
            case 6:
                a.Word(v.objectId);
                break;
            default:
                break;
        }
    }
    return a.Get();
}

std::vector<std::uint8_t> WriteCollisionAsset(const CollisionMeshSource& mesh) {
    const std::vector<std::uint8_t> archive = WriteCollisionArchive(mesh);
    return archive.empty() ? archive : CollisionEnvelope(MeshObjectMemory(LayOutCollisionMesh(mesh)), archive);
}

std::vector<std::uint8_t> WriteCollisionAsset(const CollisionPropsSource& props) {
    const auto count = static_cast<std::uint32_t>(props.volumes.size());
    return CollisionEnvelope(kCollisionHolderBytes + kCollisionVolumeBytes * count, WriteCollisionArchive(props));
}

std::vector<std::uint8_t> WriteEmptyCollisionAsset() {
    ArchiveBytes archive;
    archive.Word(kKindEmpty);
    return CollisionEnvelope(0, archive.Get());
}

}  // namespace Tools
