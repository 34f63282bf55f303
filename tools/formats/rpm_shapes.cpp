/*
 * Builds boxes, lathed solids and extruded outlines as plain triangle lists, three vertices each,
 * appended to the primitive the caller passes in. The box picks its winding from each face's sign;
 * the other two solids hand Triangle an outward direction and let it order the corners and drop
 * slivers. Lathe and extrusion check their input before appending, so a false return leaves the
 * primitive as it was. Normals and texture coordinates are rounded to the vertex's small integers
 * as each vertex is made. Turning and measuring work on every triangle vertex already in the
 * primitive, so bounds have to be taken after a turn, not before.
 */
#include "tools/formats/rpm_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tools {

namespace {

using Vec = std::array<float, 3>;

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Scales any vector to unit length and then to the vertex's 64-is-1.0 bytes, so callers may pass
// sums or unnormalised directions. A zero vector skips the loop and comes back as 0, 0, 0 instead
// of dividing by zero.
std::array<std::int8_t, 3> Normal(const Vec& n) {
    const float length = std::sqrt(Dot(n, n));
    std::array<std::int8_t, 3> out{0, 0, 0};
    for (int i = 0; length > 0 && i < 3; ++i) {
        out[i] = static_cast<std::int8_t>(std::lround(std::clamp(n[i] / length, -1.0f, 1.0f) * 64.0f));
    }
    return out;
}

// The clamp keeps the product inside 16 bits: 7 * 4096 is 28672, while 8 * 4096 would be 32768,
// one past the largest value.
std::int16_t Uv(float t) { return static_cast<std::int16_t>(std::lround(std::clamp(t, -7.0f, 7.0f) * 4096.0f)); }

RpmVertex Vertex(const Vec& pos, const Vec& normal, float u, float v, std::uint32_t colour) {
    RpmVertex out;
    out.pos = pos;
    out.normal = Normal(normal);
    out.colour = colour;
    out.uv = {Uv(u), Uv(v)};
    return out;
}

// One triangle wound clockwise seen from the side `outward` points to; a triangle of no area is left out.
void Triangle(RpmPrimitive& prim, const RpmVertex& a, RpmVertex b, RpmVertex c, const Vec& outward) {
    const Vec n = Cross(Sub(b.pos, a.pos), Sub(c.pos, a.pos));
    // The cross product is twice the area long, so this drops triangles of under about 5e-8 square
    // units. The lathe counts on it where a ring shrinks to a point on the axis, and the extrusion
    // where an outline edge has no length.
    if (Dot(n, n) < 1e-14f) {
        return;
    }
    // A cross product along outward means a, b, c run anticlockwise from outside; swapping two
    // corners reverses that. Callers may therefore pass corners in either order.
    if (Dot(n, outward) > 0) {
        std::swap(b, c);
    }
    prim.triangles.push_back(a);
    prim.triangles.push_back(b);
    prim.triangles.push_back(c);
}

// Twice the signed area of an outline: positive when it runs anticlockwise.
float TwiceArea(const std::vector<std::array<float, 2>>& p) {
    // Sums the cross product of each edge's ends, the modulo joining the last point to the first.
    // The square (0,0) (1,0) (1,1) (0,1) gives 0 + 1 + 1 + 0 = 2.
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        area += a[0] * b[1] - b[0] * a[1];
    }
    return area;
}

// Twice the signed area of a, b, c: positive when c lies left of the line from a to b, negative
// when right, zero when the three are in line.
float Turn(const std::array<float, 2>& a, const std::array<float, 2>& b, const std::array<float, 2>& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Two edges cross when each one's ends lie strictly on opposite sides of the other. A touching end
// or edges along one line give a zero, which does not count as a crossing.
bool Crosses(const std::array<float, 2>& a, const std::array<float, 2>& b, const std::array<float, 2>& c,
             const std::array<float, 2>& d) {
    const float d1 = Turn(c, d, a);
    const float d2 = Turn(c, d, b);
    const float d3 = Turn(a, b, c);
    const float d4 = Turn(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Tests every pair of edges that are not neighbours, so the work grows with the square of the
// point count. A triangle has no such pair and passes.
bool Simple(const std::vector<std::array<float, 2>>& p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            // Starting j at i + 2 skips the next edge; this skips the one remaining neighbour
            // pair, the first edge with the last.
            if ((j + 1) % n == i) {
                continue;  // the edges meet at a shared corner
            }
            if (Crosses(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

// Ear clipping of an anticlockwise simple outline: index triples, or empty when it cannot be cut.
std::vector<std::array<std::size_t, 3>> Triangulate(const std::vector<std::array<float, 2>>& p) {
    std::vector<std::size_t> left(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        left[i] = i;
    }
    std::vector<std::array<std::size_t, 3>> out;
    // Each pass removes one corner or gives up, so the loop ends. For a square the first pass cuts
    // {3, 0, 1} and leaves {1, 2, 3} as the last triangle. The outline needs at least three
    // points, which AddExtrusion checks.
    while (left.size() > 3) {
        bool cut = false;
        for (std::size_t k = 0; k < left.size() && !cut; ++k) {
            const std::size_t a = left[(k + left.size() - 1) % left.size()];
            const std::size_t b = left[k];
            const std::size_t c = left[(k + 1) % left.size()];
            const float turn = Turn(p[a], p[b], p[c]);
            if (turn < 0) {
                continue;  // a reflex corner
            }
            if (turn == 0) {  // a corner on a straight edge: drop it
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
                cut = true;
                break;
            }
            bool empty = true;
            // A corner is an ear only if no other remaining point lies inside its triangle. The
            // comparisons include zero, so a point on the triangle's border blocks the cut too.
            for (const std::size_t other : left) {
                if (other != a && other != b && other != c && Turn(p[a], p[b], p[other]) >= 0 &&
                    Turn(p[b], p[c], p[other]) >= 0 && Turn(p[c], p[a], p[other]) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (empty) {
                out.push_back({a, b, c});
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
                cut = true;
            }
        }
        if (!cut) {
            return {};
        }
    }
    // The last three are taken untested; if they are in line, Triangle drops them later for want
    // of area.
    out.push_back({left[0], left[1], left[2]});
    return out;
}

}  // namespace

// Appends 36 vertices, six for each face. Corners are not shared between faces, since each face
// needs its own normal and texture cell. The atlas columns and rows must not be zero, as both are
// divisors.
void AddBox(RpmPrimitive& prim, const RpmBound& b, std::uint32_t colour, const RpmBoxAtlas& atlas) {
    struct Face {
        int axis;
        int sign;
    };
    // The order matters: a face's place in this table is also its atlas cell.
    static constexpr Face kFaces[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
    for (std::size_t f = 0; f < std::size(kFaces); ++f) {
        const Face& face = kFaces[f];
        // Taking the next two axes cyclically makes u x v point along +axis for each face, which
        // the winding tables below depend on.
        const int u = (face.axis + 1) % 3;
        const int v = (face.axis + 2) % 3;
        // A one-cell atlas shows the whole texture on every face. With 3 columns and 2 rows, +z is
        // face 4: column 1, row 1, so its u starts at 1/3 and its v at 1/2.
        const std::size_t cell = atlas.columns * atlas.rows > 1 ? f : 0;
        const float u0 = static_cast<float>(cell % atlas.columns) / atlas.columns;
        const float v0 = static_cast<float>(cell / atlas.columns) / atlas.rows;
        RpmVertex corner[4];
        for (int k = 0; k < 4; ++k) {
            RpmVertex& c = corner[k];
            c.pos[face.axis] = face.sign > 0 ? b.max[face.axis] : b.min[face.axis];
            // Corners 0 to 3 go round the face: (min, min), (max, min), (max, max), (min, max) in
            // u and v.
            const bool su = k == 1 || k == 2;
            const bool sv = k >= 2;
            c.pos[u] = su ? b.max[u] : b.min[u];
            c.pos[v] = sv ? b.max[v] : b.min[v];
            c.normal[face.axis] = static_cast<std::int8_t>(64 * face.sign);
            c.colour = colour;
            c.uv = {Uv(u0 + (su ? 1.0f : 0.0f) / atlas.columns), Uv(v0 + (sv ? 1.0f : 0.0f) / atlas.rows)};
        }
        // Wound clockwise seen from outside, the console's front face. Corners 0 to 3 turn anticlockwise
        // about the axis u x v, which is the face's outward normal on the + side.
        const int clockwise[6] = {0, 2, 1, 0, 3, 2};
        const int anticlockwise[6] = {0, 1, 2, 0, 2, 3};
        for (const int k : face.sign > 0 ? clockwise : anticlockwise) {
            prim.triangles.push_back(corner[k]);
        }
    }
}

// Sweeps each profile segment round the axis as a band of quads, each split into two triangles.
bool AddLathe(RpmPrimitive& prim, const RpmLathe& lathe) {
    if (lathe.segments < 3) {
        return false;
    }
    // Runs of distinct points, split where a point repeats (a crease).
    std::vector<std::vector<std::array<float, 2>>> runs(1);
    float maxRadius = 0;
    for (const auto& point : lathe.profile) {
        if (point[0] < 0 || !std::isfinite(point[0]) || !std::isfinite(point[1])) {
            return false;
        }
        maxRadius = std::max(maxRadius, point[0]);
        // The repeated point ends one run and starts the next, so normals are not averaged across
        // it. Points (0,0) (1,0) (1,0) (1,2) give a flat run facing down and an upright run facing
        // out, with a hard edge between.
        if (!runs.back().empty() && runs.back().back() == point) {
            runs.push_back({point});
        } else {
            runs.back().push_back(point);
        }
    }
    float total = 0;
    std::size_t segments = 0;
    for (const auto& run : runs) {
        for (std::size_t i = 1; i < run.size(); ++i) {
            total += std::hypot(run[i][0] - run[i - 1][0], run[i][1] - run[i - 1][1]);
            ++segments;
        }
    }
    // Past this check both total and maxRadius are above zero, and both are divided by below. A
    // profile lying wholly on the axis has no surface and is refused.
    if (segments == 0 || maxRadius <= 0) {
        return false;
    }
    const float step = 2.0f * std::numbers::pi_v<float> / lathe.segments;
    float along = 0;
    for (const auto& run : runs) {
        // A point given three times in a row leaves a run of one point, which has no segment to
        // draw.
        if (run.size() < 2) {
            continue;
        }
        // Each segment's outward normal in the profile's plane (radius, height): right of its travel.
        std::vector<std::array<float, 2>> faceNormals;
        for (std::size_t i = 1; i < run.size(); ++i) {
            const float dr = run[i][0] - run[i - 1][0];
            const float dy = run[i][1] - run[i - 1][1];
            const float length = std::hypot(dr, dy);
            // The length cannot be zero, because equal neighbours were split into separate runs.
            // For a wall going straight up, dr is 0 and the normal is (1, 0), away from the axis.
            faceNormals.push_back({dy / length, -dr / length});
        }
        std::vector<std::array<float, 2>> pointNormals(run.size());
        for (std::size_t i = 0; i < run.size(); ++i) {
            // At either end of a run both references fall on the same segment, so the end point
            // takes that segment's normal. The sum is left unscaled because Normal does the
            // scaling.
            const auto& before = faceNormals[i == 0 ? 0 : i - 1];
            const auto& after = faceNormals[std::min(i, faceNormals.size() - 1)];
            pointNormals[i] = {before[0] + after[0], before[1] + after[1]};
        }
        for (std::size_t i = 1; i < run.size(); ++i) {
            const float length = std::hypot(run[i][0] - run[i - 1][0], run[i][1] - run[i - 1][1]);
            // The distance along the profile carries on across creases, so the texture does not
            // restart there. v is 1 at the first point and 0 at the last.
            const float v0 = 1.0f - along / total;
            const float v1 = 1.0f - (along + length) / total;
            along += length;
            const auto ring = [&](std::size_t p, std::uint16_t k, float v) {
                // The modulo puts the closing column exactly on the first one, with no gap from
                // rounding. u still uses the plain k, so it reaches 1 at the seam instead of
                // falling back to 0.
                const float angle = step * static_cast<float>(k % lathe.segments);
                const float c = std::cos(angle);
                const float s = std::sin(angle);
                const float r = run[p][0];
                const Vec pos{lathe.centre[0] + r * c, lathe.centre[1] + run[p][1], lathe.centre[2] + r * s};
                const Vec normal{pointNormals[p][0] * c, pointNormals[p][1], pointNormals[p][0] * s};
                // Seen from above, the axis lands at 0.5, 0.5 and the widest radius just reaches
                // the texture's edges.
                if (lathe.uv == RpmLatheUv::Top) {
                    return Vertex(pos, normal, 0.5f + r * c / (2 * maxRadius), 0.5f + r * s / (2 * maxRadius),
                                  lathe.colour);
                }
                return Vertex(pos, normal, static_cast<float>(k) / lathe.segments, v, lathe.colour);
            };
            for (std::uint16_t k = 0; k < lathe.segments; ++k) {
                // The band's flat normal at the middle of this quad only decides the winding; the
                // smooth vertex normals play no part in that.
                const float mid = step * (static_cast<float>(k) + 0.5f);
                const auto& n = faceNormals[i - 1];
                const Vec outward{n[0] * std::cos(mid), n[1], n[0] * std::sin(mid)};
                const RpmVertex a = ring(i - 1, k, v0);
                const RpmVertex b = ring(i - 1, static_cast<std::uint16_t>(k + 1), v0);
                const RpmVertex c = ring(i, static_cast<std::uint16_t>(k + 1), v1);
                const RpmVertex d = ring(i, k, v1);
                Triangle(prim, a, b, c, outward);
                Triangle(prim, a, c, d, outward);
            }
        }
    }
    return !prim.triangles.empty();
}

// Makes two caps from one triangulation and a flat quad for each outline edge. It works on a copy
// of the outline, because the order may have to be reversed.
bool AddExtrusion(RpmPrimitive& prim, const RpmExtrusion& extrusion) {
    std::vector<std::array<float, 2>> outline = extrusion.outline;
    const bool finite = std::all_of(outline.begin(), outline.end(),
                                    [](const auto& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); });
    if (outline.size() < 3 || !finite || extrusion.z0 == extrusion.z1 || !Simple(outline)) {
        return false;
    }
    const float area = TwiceArea(outline);
    if (std::fabs(area) < 1e-8f) {
        return false;
    }
    // Both Triangulate and the outward direction of the sides take an anticlockwise outline for
    // granted.
    if (area < 0) {
        std::reverse(outline.begin(), outline.end());
    }
    const std::vector<std::array<std::size_t, 3>> caps = Triangulate(outline);
    if (caps.empty()) {
        return false;
    }
    float minX = outline[0][0], maxX = minX, minY = outline[0][1], maxY = minY;
    for (const auto& p : outline) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    const float width = std::max(maxX - minX, 1e-6f);
    const float height = std::max(maxY - minY, 1e-6f);
    const float frontZ = std::max(extrusion.z0, extrusion.z1);
    const float backZ = std::min(extrusion.z0, extrusion.z1);
    // Seen from the front the picture is upright; from behind it is upright too, and mirrored so that it reads
    // as the same figure turned round.
    const auto capVertex = [&](std::size_t i, bool front) {
        const auto& p = outline[i];
        // For x from -1 to 3, the point x = 0 has u 0.25 in front and 0.75 behind. v is measured
        // down from the top, so the highest point has v 0.
        const float u = front ? (p[0] - minX) / width : (maxX - p[0]) / width;
        return Vertex({p[0], p[1], front ? frontZ : backZ}, {0, 0, front ? 1.0f : -1.0f}, u, (maxY - p[1]) / height,
                      extrusion.colour);
    };
    // The same index triples serve both caps, since Triangle winds each one to suit its own
    // outward direction.
    for (const auto& t : caps) {
        Triangle(prim, capVertex(t[0], true), capVertex(t[1], true), capVertex(t[2], true), {0, 0, 1});
        Triangle(prim, capVertex(t[0], false), capVertex(t[1], false), capVertex(t[2], false), {0, 0, -1});
    }
    // The sides are flat and take the front's colour at their edge.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const std::size_t j = (i + 1) % outline.size();
        // The edge direction turned a quarter to the right, which points out of an anticlockwise
        // outline: a bottom edge from (0,0) to (1,0) gives (0, -1).
        const Vec outward{outline[j][1] - outline[i][1], outline[i][0] - outline[j][0], 0};
        const auto side = [&](std::size_t k, float z) {
            // Starting from the front cap's vertex keeps its u and v at both depths, so the
            // texture does not change from front to back along a side.
            RpmVertex v = capVertex(k, true);
            v.pos[2] = z;
            v.normal = Normal(outward);
            return v;
        };
        const RpmVertex a = side(i, frontZ);
        const RpmVertex b = side(j, frontZ);
        const RpmVertex c = side(j, backZ);
        const RpmVertex d = side(i, backZ);
        Triangle(prim, a, b, c, outward);
        Triangle(prim, a, c, d, outward);
    }
    return true;
}

// A pure rotation keeps the winding, so the triangles need no reordering. Normals are turned from
// their rounded bytes and rounded again, so rounding can build up over repeated turns; zero
// degrees returns early and changes nothing.
void TurnAboutUpright(RpmPrimitive& prim, float degrees) {
    if (degrees == 0) {
        return;
    }
    const float angle = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (RpmVertex& v : prim.triangles) {
        // Both old values are saved first, because the new z needs the x from before the turn.
        const float x = v.pos[0];
        const float z = v.pos[2];
        v.pos[0] = c * x + s * z;
        v.pos[2] = -s * x + c * z;
        const Vec n{static_cast<float>(v.normal[0]), static_cast<float>(v.normal[1]), static_cast<float>(v.normal[2])};
        v.normal = Normal({c * n[0] + s * n[2], n[1], -s * n[0] + c * n[2]});
    }
}

// Looks only at the triangle vertices, not at a raw display list. With no triangles both corners
// stay at the origin.
RpmBound PrimitiveBounds(const RpmPrimitive& prim) {
    RpmBound b;
    for (std::size_t i = 0; i < prim.triangles.size(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            const float c = prim.triangles[i].pos[axis];
            // The first vertex sets both corners; starting from the zero defaults would wrongly
            // pull the origin into the bounds.
            b.min[axis] = i == 0 ? c : std::min(b.min[axis], c);
            b.max[axis] = i == 0 ? c : std::max(b.max[axis], c);
        }
    }
    return b;
}

}  // namespace Tools
