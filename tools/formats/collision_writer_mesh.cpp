/*
 * Decides how a triangle mesh is cut up and ordered before it is written. Triangles become units,
 * a KD-tree is split over the units, and the tree's leaf order is the order in which units are
 * packed into clusters. Leaves first point at places in that order; once the units have their
 * clusters, those places are replaced by references to cluster and byte. Last come the stored
 * offsets and sizes, which depend on the final node and cluster counts, and the mesh's box.
 */
#include "tools/formats/collision_writer_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace Tools {

namespace {

// Stands in a node's content where a leaf would have its unit count, and says that the index is
// another node's number.
constexpr std::uint32_t kBranch = 0xFFFFFFFFu;
constexpr std::uint32_t kStoredObjectArea = 96;  // the 84-byte mesh object, rounded to 16

std::uint32_t Up16(std::uint32_t n) {
    return (n + 15u) & ~15u;
}

// One triangle, or two joined ones, with its bounds; the tree sees only the bounds, the clusters
// only the rest.
struct SourceUnit {
    std::uint32_t kind = 1;
    std::vector<std::uint32_t> indices;  // global vertex numbers
    std::vector<std::uint8_t> edges;     // one per index
    std::uint16_t groupId = 0;
    std::uint16_t surfaceId = 0;
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
};

// True when b runs back along a's second edge: (0, 1, 2) and (3, 2, 1) pair, with 3 as the fourth
// corner. The same two triangles with b's corners started elsewhere, as (2, 1, 3), do not.
bool Pairs(const CollisionTriangle& a, const CollisionTriangle& b) {
    return b.v[1] == a.v[2] && b.v[2] == a.v[1];
}

std::vector<SourceUnit> MakeUnits(const CollisionMeshSource& s) {
    std::vector<SourceUnit> units;
    const bool pairing = s.unitKind == 2 || s.unitKind == 3;
    for (std::size_t t = 0; t < s.triangles.size(); ++t) {
        const CollisionTriangle& a = s.triangles[t];
        SourceUnit u;
        u.groupId = a.groupId;
        u.surfaceId = a.surfaceId;
        // Only neighbours in the source's order are joined, and a triangle joins at most one
        // other. The unit carries the first triangle's ids.
        if (pairing && t + 1 < s.triangles.size() && Pairs(a, s.triangles[t + 1])) {
            const CollisionTriangle& b = s.triangles[t + 1];
            u.kind = s.unitKind;
            u.indices = {a.v[0], a.v[1], a.v[2], b.v[0]};
            // The outline: v0–v1, v1–v3, v2–v0, v3–v2.
            u.edges = {a.edges[0], b.edges[2], a.edges[2], b.edges[0]};
            // Steps over the second triangle, which would otherwise become a unit of its own as
            // well.
            ++t;
        } else {
            // A triangle left alone where quads were asked for is written as kind 1, while for
            // lists it stays kind 3, as a list of one.
            u.kind = s.unitKind == 0 ? 0u : (s.unitKind == 3 ? 3u : 1u);
            u.indices = {a.v[0], a.v[1], a.v[2]};
            u.edges = {a.edges[0], a.edges[1], a.edges[2]};
        }
        for (int axis = 0; axis < 3; ++axis) {
            u.lo[axis] = u.hi[axis] = s.vertices.at(u.indices[0])[axis];
            for (const std::uint32_t i : u.indices) {
                u.lo[axis] = std::min(u.lo[axis], s.vertices.at(i)[axis]);
                u.hi[axis] = std::max(u.hi[axis], s.vertices.at(i)[axis]);
            }
        }
        units.push_back(std::move(u));
    }
    return units;
}

// Median splits on the longest axis of the unit centres; the units end up in leaf order.
class KdBuilder {
public:
    // A leaf size of zero is raised to 1, so Split gets at least two ids and neither half is ever
    // empty. The units are held by reference and must outlive the builder.
    KdBuilder(const std::vector<SourceUnit>& units, std::uint32_t leafUnits)
        : m_units(units), m_leaf(std::max<std::uint32_t>(leafUnits, 1)) {}

    void Build(std::vector<std::uint32_t> ids) {
        // A mesh that fits one leaf gets no nodes at all, just its units in source order; this
        // covers the empty mesh too.
        if (ids.size() > m_leaf) {
            (void)Split(ids, 0);
        } else {
            m_order = ids;
        }
    }

    std::vector<WrittenKdNode> nodes;
    const std::vector<std::uint32_t>& Order() const { return m_order; }

private:
    // Twice the centre, which is enough because it is only compared with others of its kind.
    float Centre(std::uint32_t id, std::uint32_t axis) const { return m_units[id].lo[axis] + m_units[id].hi[axis]; }

    // A reference to the subtree over ids: a leaf (count, first place in order) or a branch.
    std::pair<std::uint32_t, std::uint32_t> Ref(std::vector<std::uint32_t> ids, std::uint32_t parent) {
        // A leaf's units are appended at once, so the order builds up as the recursion reaches the
        // leaves. The returned place is provisional until LayOutCollisionMesh replaces it.
        if (ids.size() <= m_leaf) {
            const auto first = static_cast<std::uint32_t>(m_order.size());
            m_order.insert(m_order.end(), ids.begin(), ids.end());
            return {static_cast<std::uint32_t>(ids.size()), first};
        }
        return {kBranch, Split(std::move(ids), parent)};
    }

    // Ten units with leaves of up to four split into 5 and 5, then each into 2 and 3: three nodes,
    // and leaves that start at places 0, 2, 5 and 7.
    std::uint32_t Split(std::vector<std::uint32_t> ids, std::uint32_t parent) {
        float lo[3];
        float hi[3];
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            lo[axis] = hi[axis] = Centre(ids[0], axis);
            for (const std::uint32_t id : ids) {
                lo[axis] = std::min(lo[axis], Centre(id, axis));
                hi[axis] = std::max(hi[axis], Centre(id, axis));
            }
        }
        std::uint32_t axis = 0;
        for (std::uint32_t a = 1; a < 3; ++a) {
            // A tie keeps the lower axis.
            if (hi[a] - lo[a] > hi[axis] - lo[axis]) {
                axis = a;
            }
        }
        // Units with equal centres keep their earlier order.
        std::stable_sort(ids.begin(), ids.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return Centre(a, axis) < Centre(b, axis); });
        const std::size_t mid = ids.size() / 2;
        std::vector<std::uint32_t> left(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(mid));
        std::vector<std::uint32_t> right(ids.begin() + static_cast<std::ptrdiff_t>(mid), ids.end());
        // The node is added before its children, so the root is number 0 and a parent's number is
        // below its children's. It is reached by number throughout, because the recursion grows
        // the vector and would leave a reference dangling.
        const auto node = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({});
        nodes[node].parent = parent;
        nodes[node].axis = axis;
        float leftEnd = m_units[left[0]].hi[axis];
        for (const std::uint32_t id : left) {
            leftEnd = std::max(leftEnd, m_units[id].hi[axis]);
        }
        float rightStart = m_units[right[0]].lo[axis];
        for (const std::uint32_t id : right) {
            rightStart = std::min(rightStart, m_units[id].lo[axis]);
        }
        // The left half's furthest reach and the right half's nearest start. The split goes by
        // centres, so the two can overlap: units from 0 to 6 and from 5 to 9 give 6 and 5.
        nodes[node].extents[0] = leftEnd;
        nodes[node].extents[1] = rightStart;
        // Left before right, or the leaf order would no longer run from the low side to the high
        // side.
        const auto l = Ref(std::move(left), node);
        const auto r = Ref(std::move(right), node);
        nodes[node].content[0] = l.first;
        nodes[node].index[0] = l.second;
        nodes[node].content[1] = r.first;
        nodes[node].index[1] = r.second;
        return node;
    }

    const std::vector<SourceUnit>& m_units;
    std::uint32_t m_leaf;
    std::vector<std::uint32_t> m_order;
};

std::vector<std::uint8_t> UnitBytes(const CollisionMeshSource& s, const SourceUnit& u,
                                    const std::map<std::uint32_t, std::uint8_t>& local) {
    std::vector<std::uint8_t> out;
    std::uint8_t flag = static_cast<std::uint8_t>(u.kind);
    // A triangle of kind 1 with edge bytes and ids has the flag 0xE1 and, with one-byte ids, takes
    // 1 + 3 + 3 + 2 = 9 bytes.
    flag |= s.edgeBytes ? 0x20 : 0;
    flag |= s.ids ? 0xC0 : 0;
    out.push_back(flag);
    if (u.kind == 3) {
        // The number of triangles in the list: 1 for three indices, 2 for four.
        out.push_back(static_cast<std::uint8_t>(u.indices.size() - 2));
    }
    for (const std::uint32_t i : u.indices) {
        out.push_back(local.at(i));
    }
    if (s.edgeBytes) {
        out.insert(out.end(), u.edges.begin(), u.edges.end());
    }
    if (s.ids) {
        // Low byte first.
        out.push_back(static_cast<std::uint8_t>(u.groupId));
        if (s.groupIdSize == 2) {
            out.push_back(static_cast<std::uint8_t>(u.groupId >> 8));
        }
        out.push_back(static_cast<std::uint8_t>(u.surfaceId));
        if (s.surfaceIdSize == 2) {
            out.push_back(static_cast<std::uint8_t>(u.surfaceId >> 8));
        }
    }
    return out;
}

// Mode 1 has a 12-byte base and three halves a vertex, so ten vertices take 72 bytes; the other
// modes take 120.
std::uint32_t VertexBytes(std::uint32_t mode, std::uint32_t count) {
    return mode == 1 ? 12u + 6u * count : 12u * count;
}

}  // namespace

WrittenMesh LayOutCollisionMesh(const CollisionMeshSource& s) {
    // A cluster needs room for the four corners of a joined unit, and its vertex numbers and count
    // each have to fit one byte.
    if (s.vertexMode > 2 || (s.groupIdSize != 1 && s.groupIdSize != 2) ||
        (s.surfaceIdSize != 1 && s.surfaceIdSize != 2) || s.clusterVertices < 4 || s.clusterVertices > 255) {
        WrittenMesh refused;
        refused.ok = false;
        return refused;
    }
    const std::vector<SourceUnit> units = MakeUnits(s);
    WrittenMesh mesh;
    mesh.numUnits = static_cast<std::uint32_t>(units.size());
    std::vector<std::uint32_t> ids(units.size());
    std::iota(ids.begin(), ids.end(), 0u);
    KdBuilder builder(units, s.leafUnits);
    builder.Build(ids);
    mesh.nodes = builder.nodes;

    // Clusters in leaf order, each up to its vertex and byte limits; a unit's place is its reference.
    std::vector<std::uint32_t> refOfPlace(units.size(), 0);
    std::map<std::uint32_t, std::uint8_t> local;
    const auto close = [&] { local.clear(); };
    for (std::size_t place = 0; place < builder.Order().size(); ++place) {
        const SourceUnit& u = units[builder.Order()[place]];
        std::uint32_t fresh = 0;
        for (const std::uint32_t i : u.indices) {
            fresh += local.count(i) == 0 ? 1u : 0u;
        }
        // With 253 vertices held and a limit of 255, a unit that brings three new ones opens the
        // next cluster. The 32 spare bytes cover the longest unit, 14 bytes, so a unit's offset
        // fits in 16 bits.
        if (mesh.clusters.empty() || local.size() + fresh > s.clusterVertices ||
            mesh.clusters.back().units.size() + 32 > 0xFFFF) {
            close();
            mesh.clusters.push_back({});
        }
        WrittenCluster& c = mesh.clusters.back();
        for (const std::uint32_t i : u.indices) {
            if (local.count(i) == 0) {
                // Vertex numbers start again in each cluster, so a vertex used in two clusters is
                // stored in both.
                local[i] = static_cast<std::uint8_t>(c.vertices.size());
                c.vertices.push_back(s.vertices.at(i));
            }
        }
        const auto clusterIndex = static_cast<std::uint32_t>(mesh.clusters.size() - 1);
        // Cluster number above, byte offset of the unit below: with 4-byte units, the third unit
        // of cluster 1 is 0x00010008.
        refOfPlace[place] = (clusterIndex << 16) | static_cast<std::uint32_t>(c.units.size());
        const std::vector<std::uint8_t> bytes = UnitBytes(s, u, local);
        c.units.insert(c.units.end(), bytes.begin(), bytes.end());
        ++c.unitCount;
    }
    // The cluster number has only the upper 16 bits of a reference.
    if (mesh.clusters.size() > 0xFFFF) {
        mesh.ok = false;
    }
    // Has to wait until the units are packed; branches already hold their final node numbers.
    for (WrittenKdNode& node : mesh.nodes) {
        for (int side = 0; side < 2; ++side) {
            if (node.content[side] != kBranch) {
                node.index[side] = node.content[side] != 0 ? refOfPlace[node.index[side]] : 0u;
            }
        }
    }

    // Stored offsets from the 84-byte object: tree area, offset table, then the clusters.
    const auto numClusters = static_cast<std::uint32_t>(mesh.clusters.size());
    // Three nodes and one cluster put the first cluster at 96 + 144 + 16 = 256. With ten float
    // vertices and 40 unit bytes it takes 184, rounded to 192, so storedSize is 448 and
    // clusterDataSize 192.
    std::uint32_t offset =
        kStoredObjectArea + Up16(48u + 32u * static_cast<std::uint32_t>(mesh.nodes.size())) + Up16(4u * numClusters);
    const std::uint32_t first = offset;
    for (WrittenCluster& c : mesh.clusters) {
        c.storedOffset = offset;
        const std::uint32_t unitStart = Up16(VertexBytes(s.vertexMode, static_cast<std::uint32_t>(c.vertices.size())));
        offset += Up16(16u + unitStart + static_cast<std::uint32_t>(c.units.size()));
    }
    mesh.clusterDataSize = offset - first;
    mesh.storedSize = offset;

    if (s.triangles.empty()) {
        mesh.box = s.box;
    } else {
        // Only vertices that a triangle uses count, so a stray one does not widen the box.
        for (int axis = 0; axis < 3; ++axis) {
            mesh.box.min[axis] = mesh.box.max[axis] = s.vertices.at(s.triangles[0].v[0])[axis];
            for (const CollisionTriangle& t : s.triangles) {
                for (const std::uint32_t i : t.v) {
                    mesh.box.min[axis] = std::min(mesh.box.min[axis], s.vertices.at(i)[axis]);
                    mesh.box.max[axis] = std::max(mesh.box.max[axis], s.vertices.at(i)[axis]);
                }
            }
        }
    }
    return mesh;
}

}  // namespace Tools
