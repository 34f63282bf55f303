/*
 * Turns a collision mesh or a list of volumes into asset bytes, and fills both kinds of source
 * from a small line-based text. For a mesh, LayOutCollisionMesh first settles the units, tree,
 * clusters and stored offsets, and WriteCollisionArchive then streams that layout through
 * ArchiveBytes. CollisionEnvelope puts the object memory size and that many zero bytes in front.
 * An empty vector stands for a mesh that cannot be written, and WriteCollisionAsset passes it on
 * without an envelope. The two text parsers share one line reader, which keeps the rules for
 * comments, blank lines and errors, and supply only their shapes.
 */
#include "tools/formats/collision_writer.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>

#include "tools/formats/byte_put.h"
#include "tools/formats/collision_writer_mesh.h"

namespace Tools {

namespace {

constexpr std::uint32_t kKindProps = 0;
constexpr std::uint32_t kKindMesh = 1;
constexpr std::uint32_t kKindEmpty = 2;

// Builds an archive strictly front to back; the puts return the object, so a record reads as one
// chain in stream order. Nothing is patched later, so counts and offsets have to be known before
// they are written.
class ArchiveBytes {
public:
    // The version is big-endian although the numbers after the header are little-endian. Version 2
    // gives 42 4E 52 59, 00 00 00 02, 4C 54 4C 45.
    explicit ArchiveBytes(std::uint32_t version = 2) : mVersion(version) {
        mBytes = {'B', 'N', 'R', 'Y'};
        AppendBe(mBytes, version, 4);
        mBytes.insert(mBytes.end(), {'L', 'T', 'L', 'E'});
    }
    ArchiveBytes& Word(std::uint32_t w) {
        AppendLe(mBytes, w, 4);
        return *this;
    }
    // Keeps only the low 16 bits, so a value that may be larger has to be checked first, as
    // WriteCluster does with its steps.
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
    // The leading 1 makes a vector 16 bytes long; a box, with a 1 of its own, takes 36.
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

// The number of bits that hold n: 5 is 101 in binary and gives 3, and 0 gives 0.
std::uint32_t TagBits(std::uint32_t n) {
    std::uint32_t bits = 0;
    for (; n != 0; n >>= 1) {
        ++bits;
    }
    return bits;
}

// Rounds to the nearest step, so at a granularity of 0.01 a coordinate of 2.5 becomes 250 and -1
// becomes -100. The granularity must not be zero.
std::int32_t Steps(float v, float granularity) {
    return static_cast<std::int32_t>(std::lround(v / granularity));
}

// False when a mode-1 cluster spans more than 65535 steps.
bool WriteCluster(ArchiveBytes& a, const CollisionMeshSource& s, const WrittenCluster& c) {
    const auto count = static_cast<std::uint32_t>(c.vertices.size());
    const std::uint32_t vertexBytes = s.vertexMode == 1 ? 12u + 6u * count : 12u * count;
    // Units start on the next 16-byte boundary after the vertices, counted in blocks of 16: ten
    // float vertices take 120 bytes, so unitStart is 8. LayOutCollisionMesh sizes the clusters by
    // the same rule, and the two must change together.
    const std::uint32_t unitStart = (vertexBytes + 15u) / 16u;
    const auto unitBytes = static_cast<std::uint32_t>(c.units.size());
    // The last half is the cluster's size in the stored layout, with a 16-byte header and the
    // padding: 16 + 128 + 40 = 184 for ten float vertices and 40 unit bytes. The stream itself
    // carries no padding.
    a.Half(c.unitCount).Half(unitBytes).Half(unitStart).Half(unitStart).Half(16u + 16u * unitStart + unitBytes);
    a.Byte(s.vertexMode).Byte(count).Byte(0);
    if (s.vertexMode == 1) {
        // The base is the lowest step on each axis, not the first vertex's, so no offset is
        // negative. Steps -100 and 250 give the base -100 and the offsets 0 and 350.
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
                // Subtracted in 64 bits, because two 32-bit steps of opposite sign can lie further
                // apart than 32 bits hold.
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

// Three nodes and one cluster with 192 bytes of data ask for 256 + 48 + 96 + 4 + 192 + 64 = 660
// bytes.
std::uint32_t MeshObjectMemory(const WrittenMesh& mesh) {
    return kCollisionHolderBytes + 48u + 32u * static_cast<std::uint32_t>(mesh.nodes.size()) +
           4u * static_cast<std::uint32_t>(mesh.clusters.size()) + mesh.clusterDataSize + 64u;
}

}  // namespace

// An object memory of 384 is stored as 00 00 01 80, and the archive then begins at byte 12 + 384 =
// 396.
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

// The fields carry no names or lengths, so moving, adding or dropping one put shifts everything
// behind it. Counts that appear both in the descriptor and in the object come from the same layout
// and therefore agree.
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
    // Ten units give TagBits(11), which is 4.
    a.Word(1).Word(1).Word(TagBits(mesh.numUnits + 1)).Word(mesh.numUnits).Box(mesh.box);  // Procedural, Aggregate
    a.Word(numClusters).Word(numClusters).Word(mesh.numUnits).Word(mesh.numUnits).Float(s.granularity);
    a.Word(mesh.storedSize).Half(s.flags).Half(0).Half(0).Byte(128).Byte(s.groupIdSize).Byte(s.surfaceIdSize);
    a.InternalPointer();
    a.Word(1).InternalPointer().Word(numNodes).Word(mesh.numUnits).Word(1);
    // Nodes go out in array order, because parents and branches name each other by their place in
    // it.
    for (const WrittenKdNode& node : mesh.nodes) {
        a.Word(node.parent).Word(node.axis).Word(1);
        a.Word(node.content[0]).Word(node.index[0]).Word(node.content[1]).Word(node.index[1]);
        a.Float(node.extents[0]).Float(node.extents[1]);
    }
    a.Box(mesh.box);
    a.InternalPointer();
    // The whole offset table precedes the first cluster. Its offsets count in the padded stored
    // layout, so they are not positions in this stream.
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

// Volumes go out in the order given and are not checked; an empty list still gives a complete
// archive with a count of zero.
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
        // Placed rows are used as they are, even for a capsule or cylinder, so the caller has to
        // turn those itself.
        if (v.placed) {
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 3; ++c) {
                    rows[r][c] = v.rows[r][c];
                }
            }
        } else if (v.type == 2 || v.type == 5) {
            // The z row becomes (0, 1, 0) and the y row (0, 0, -1). The minus sign keeps the frame
            // right-handed: x cross y is still z.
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
        // The radius has already gone out above, so a sphere adds nothing here. A cylinder writes
        // its half length before its inner radius, the reverse of their order in dimensions.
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
    // The mesh is laid out once for the archive and again for the memory size; both runs agree
    // because the layout depends on the source alone. Testing the archive first keeps a refused
    // mesh from becoming an envelope with nothing in it.
    const std::vector<std::uint8_t> archive = WriteCollisionArchive(mesh);
    return archive.empty() ? archive : CollisionEnvelope(MeshObjectMemory(LayOutCollisionMesh(mesh)), archive);
}

std::vector<std::uint8_t> WriteCollisionAsset(const CollisionPropsSource& props) {
    // Three volumes ask for 256 + 3 * 128 = 640 bytes.
    const auto count = static_cast<std::uint32_t>(props.volumes.size());
    return CollisionEnvelope(kCollisionHolderBytes + kCollisionVolumeBytes * count, WriteCollisionArchive(props));
}

// No holder follows the kind word, so the asset is 12 bytes of envelope, 12 of archive header and
// 4 of kind: 28 in all.
std::vector<std::uint8_t> WriteEmptyCollisionAsset() {
    ArchiveBytes archive;
    archive.Word(kKindEmpty);
    return CollisionEnvelope(0, archive.Get());
}

namespace {

// A rectangle as two triangles: corners in turn round it, wound so its face looks along the normal the
// caller's order gives.
void AddCollisionRectangle(CollisionMeshSource& mesh, const std::array<std::array<float, 3>, 4>& corners) {
    // Taken before the corners are added, so it is the number of the first new vertex: with four
    // vertices present the triangles are (4, 5, 6) and (4, 6, 7). Rectangles share no vertices,
    // even where they touch.
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), corners.begin(), corners.end());
    CollisionTriangle a;
    a.v[0] = first;
    a.v[1] = first + 1;
    a.v[2] = first + 2;
    CollisionTriangle b;
    b.v[0] = first;
    b.v[1] = first + 2;
    b.v[2] = first + 3;
    mesh.triangles.push_back(a);
    mesh.triangles.push_back(b);
}

}  // namespace

namespace {

// Reads our collision text sources a shape a line ('#' starts a comment): each line's first word and its
// numbers go to the handler, which answers what is wrong or nothing. False with the line number on the
// first wrong line, or "no shapes" when the source has none.
template <class Handler, class Empty>
bool ReadCollisionShapeLines(std::string_view text, std::string& error, Handler&& handler, Empty&& empty) {
    std::istringstream lines{std::string(text)};
    std::string line;
    std::uint32_t number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error matches the one a text
        // editor shows.
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string shape;
        if (!(words >> shape)) {
            continue;
        }
        // Exactly count finite numbers, nothing after them.
        const auto numbers = [&words](float* out, int count) {
            for (int i = 0; i < count; ++i) {
                if (!(words >> out[i]) || !std::isfinite(out[i])) {
                    return false;
                }
            }
            // A leftover word is an error, so "sphere 1 0 0 0 5" is refused. A carriage return
            // before the line's end is white space to the stream and does no harm.
            std::string extra;
            return !(words >> extra);
        };
        const std::string what = handler(shape, numbers);
        if (!what.empty()) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        }
    }
    if (empty()) {
        error = "no shapes";
        return false;
    }
    return true;
}

// An axis-aligned extent X0 Y0 Z0 X1 Y1 Z1 that is neither empty nor inverted.
bool CollisionExtentHolds(const float* b) {
    // Strict on each axis, so a flat box such as 0 0 0 1 0 1 is refused for its y.
    return b[0] < b[3] && b[1] < b[4] && b[2] < b[5];
}

}  // namespace

bool ParseCollisionMeshText(std::string_view text, CollisionMeshSource& mesh, std::string& error) {
    // Settings made in the mesh beforehand, such as its vertex mode, are lost here and have to be
    // made after parsing. On failure the mesh keeps the shapes of the lines before the wrong one.
    mesh = CollisionMeshSource{};
    return ReadCollisionShapeLines(
        text, error,
        [&mesh](const std::string& shape, const auto& numbers) -> std::string {
            if (shape == "granularity") {
                float g = 0.0f;
                if (!numbers(&g, 1) || g <= 0.0f) {
                    return "granularity takes one positive number";
                }
                // One granularity serves the whole mesh, so a later line replaces an earlier one.
                mesh.granularity = g;
            } else if (shape == "quad") {
                float q[5];
                if (!numbers(q, 5)) {
                    return "quad takes X0 Z0 X1 Z1 Y";
                }
                if (!(q[0] < q[2]) || !(q[1] < q[3])) {
                    return "quad's extent is empty or inverted";
                }
                const float y = q[4];
                // "quad 0 0 10 20 5" gives (0, 5, 0), (0, 5, 20), (10, 5, 20), (10, 5, 0). The
                // first edge runs along +z and the next along +x, and z cross x is +y, so the face
                // looks up.
                AddCollisionRectangle(mesh, {{{q[0], y, q[1]}, {q[0], y, q[3]}, {q[2], y, q[3]}, {q[2], y, q[1]}}});
            } else if (shape == "box") {
                float b[6];
                if (!numbers(b, 6)) {
                    return "box takes X0 Y0 Z0 X1 Y1 Z1";
                }
                if (!CollisionExtentHolds(b)) {
                    return "box's extent is empty or inverted";
                }
                const float x0 = b[0], y0 = b[1], z0 = b[2], x1 = b[3], y1 = b[4], z1 = b[5];
                // Each side starts at a lower corner and goes up first; the direction of the
                // second edge then decides which way the face looks. A box adds 20 vertices and 10
                // triangles.
                AddCollisionRectangle(mesh, {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}});  // top
                AddCollisionRectangle(mesh, {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}});  // -z
                AddCollisionRectangle(mesh, {{{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}});  // +z
                AddCollisionRectangle(mesh, {{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}});  // -x
                AddCollisionRectangle(mesh, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}});  // +x
            } else {
                return "unknown shape '" + shape + "'";
            }
            return {};
        },
        [&mesh] { return mesh.triangles.empty(); });
}

bool ReadCollisionMeshFile(const std::string& path, CollisionMeshSource& mesh, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Only a failed read of the file ends here. An empty file marks the text stream instead, goes
    // on to the parser and is refused with "no shapes".
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    if (!ParseCollisionMeshText(text.str(), mesh, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool ParseCollisionPropsText(std::string_view text, CollisionPropsSource& props, std::string& error) {
    props = CollisionPropsSource{};
    return ReadCollisionShapeLines(
        text, error,
        [&props](const std::string& shape, const auto& numbers) -> std::string {
            CollisionVolumeSource volume;
            volume.placed = true;
            if (shape == "box") {
                float b[6];
                if (!numbers(b, 6)) {
                    return "box takes X0 Y0 Z0 X1 Y1 Z1";
                }
                if (!CollisionExtentHolds(b)) {
                    return "box's extent is empty or inverted";
                }
                volume.type = 4;
                // "box 1 0 0 5 2 6" becomes the half extents (2, 1, 3) round the centre (3, 1, 3).
                // The other rows keep their defaults, so the box is unturned.
                for (int i = 0; i < 3; ++i) {
                    volume.dimensions[i] = 0.5f * (b[i + 3] - b[i]);
                    volume.rows[3][i] = 0.5f * (b[i] + b[i + 3]);
                }
            } else if (shape == "sphere") {
                float v[4];
                if (!numbers(v, 4)) {
                    return "sphere takes R X Y Z";
                }
                if (!(v[0] > 0.0f)) {
                    return "sphere's radius is not positive";
                }
                volume.type = 1;
                volume.radius = v[0];
                volume.rows[3][0] = v[1];
                volume.rows[3][1] = v[2];
                volume.rows[3][2] = v[3];
            } else {
                return "unknown shape '" + shape + "'";
            }
            props.volumes.push_back(volume);
            return {};
        },
        [&props] { return props.volumes.empty(); });
}

}  // namespace Tools
