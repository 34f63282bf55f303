/*
 * Turns navigation sources into big-endian bodies and reads those sources from text. The two
 * readers share ForEachLine, which cuts the text into words and numbers the lines, and hand each
 * record to a lambda that checks it and adds it to the source. The two writers then append header,
 * records and lists strictly in file order, since nothing is patched afterwards. Counts in the
 * headers come from the same vectors that are written later, so a source must not change during a
 * write. WriteNavMesh also derives the box, neighbours, normals and reach.
 */
#include "tools/formats/nav_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "foundation/strings/text_lines.h"
#include "tools/formats/byte_put.h"

namespace Tools {

namespace {

// Widening to 64 bits keeps the sign, so a negative value goes out in two's complement at the
// width asked for: -1 in two bytes is FF FF.
void PutI(std::vector<std::uint8_t>& out, std::int64_t v, int bytes) {
    AppendBe(out, static_cast<std::uint64_t>(v), bytes);
}

void PutVector(std::vector<std::uint8_t>& out, float x, float y, float z, float w) {
    AppendFloatBe(out, x);
    AppendFloatBe(out, y);
    AppendFloatBe(out, z);
    AppendFloatBe(out, w);
}

void PutZeros(std::vector<std::uint8_t>& out, std::size_t n) {
    out.insert(out.end(), n, 0);
}

[[nodiscard]] NavPoint Sub(const NavPoint& a, const NavPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Local index of the triangle that shares edge (a, b) with triangle `self`, or -1.
[[nodiscard]] std::int32_t SharedEdge(const NavMeshSource& mesh, std::size_t self, std::int16_t a, std::int16_t b) {
    // The order of a and b does not matter, because neighbours usually run along a shared edge in
    // opposite directions. The first match in list order wins, so an edge shared by three
    // triangles names the one with the lowest index. The scan covers the whole mesh for each edge,
    // which makes the cost grow with the square of the triangle count.
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        if (t == self) {
            continue;
        }
        const auto& v = mesh.triangles[t].vertices;
        const bool hasA = std::find(v.begin(), v.end(), a) != v.end();
        const bool hasB = std::find(v.begin(), v.end(), b) != v.end();
        if (hasA && hasB) {
            return static_cast<std::int32_t>(t);
        }
    }
    return -1;
}

void PutList(std::vector<std::uint8_t>& out, const std::vector<std::int32_t>& list) {
    for (const std::int32_t i : list) {
        PutI(out, i, 4);
    }
}

// Whole numbers may be written in hexadecimal after "0x".
template <class T>
[[nodiscard]] bool Number(std::string_view word, T& value) {
    const char* end = word.data() + word.size();
    if constexpr (std::is_integral_v<T>) {
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
            const auto result = std::from_chars(word.data() + 2, end, value, 16);
            return result.ec == std::errc() && result.ptr == end;
        }
    }
    // The whole word has to be used up, so "12a" is refused, as is a value that does not fit T. A
    // false result may still have changed `value`.
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

[[nodiscard]] bool Point(const std::vector<std::string_view>& w, std::size_t at, NavPoint& p) {
    return w.size() >= at + 3 && Number(w[at], p.x) && Number(w[at + 1], p.y) && Number(w[at + 2], p.z);
}

// Calls fn(words, error) for each line that holds a record; stops at the first error with "line N: ".
template <class Fn>
[[nodiscard]] bool ForEachLine(std::string_view text, std::string& error, Fn&& fn) {
    // Blank and comment lines are counted as well, so that the number in a message agrees with the
    // line in the source text.
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline leaves an empty rest, which ends the loop after that line
        // has been handled.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = KRELL::SplitWords(line);
        if (words.empty()) {
            continue;
        }
        std::string reason;
        if (!fn(words, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> WriteNavMesh(const NavMeshSource& mesh) {
    std::vector<std::uint8_t> out;
    NavPoint lo{0, 0, 0};
    NavPoint hi{0, 0, 0};
    // The box starts from the first vertex rather than from zero; otherwise it would stretch to
    // the origin for a mesh that lies away from it. A mesh without vertices keeps a zero box.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const NavPoint& p = mesh.vertices[i];
        lo = i == 0 ? p : NavPoint{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = i == 0 ? p : NavPoint{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    PutI(out, 1, 4);  // version
    PutZeros(out, 4);
    PutI(out, mesh.dynamic ? 1 : 0, 4);
    PutI(out, static_cast<std::int64_t>(mesh.vertices.size()), 4);
    PutVector(out, lo.x, lo.y, lo.z, 0.0f);
    PutVector(out, hi.x, hi.y, hi.z, 0.0f);
    PutI(out, static_cast<std::int64_t>(mesh.triangles.size()), 4);
    PutI(out, static_cast<std::int64_t>(mesh.connections.size()), 4);
    PutI(out, static_cast<std::int64_t>(mesh.dynamics.size()), 4);
    PutI(out, static_cast<std::int64_t>(mesh.airlocks.size()), 4);
    PutI(out, static_cast<std::int64_t>(mesh.specials.size()), 4);
    PutZeros(out, 12);
    // The second copy is what a dynamic mesh keeps untransformed; at this point the two are
    // identical. The vertex count in the header stays that of one copy.
    for (int copy = 0; copy < (mesh.dynamic ? 2 : 1); ++copy) {
        for (const NavPoint& p : mesh.vertices) {
            PutVector(out, p.x, p.y, p.z, 1.0f);
        }
    }
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const NavTriangleSource& tri = mesh.triangles[t];
        NavPoint p[3];
        for (int i = 0; i < 3; ++i) {
            // A negative index becomes a huge unsigned one, so the single comparison below catches
            // both ends of the range. Such a corner is taken as the origin for the derived values,
            // while the index itself is still written as given.
            const auto v = static_cast<std::size_t>(tri.vertices[static_cast<std::size_t>(i)]);
            p[i] = v < mesh.vertices.size() ? mesh.vertices[v] : NavPoint{};
        }
        std::int32_t edges[3];
        // Edge e runs from corner e to corner (e + 1) % 3, so the third one closes the triangle
        // from 2 back to 0. Given edges are used only when there are exactly three.
        for (int e = 0; e < 3; ++e) {
            edges[e] = tri.edges.size() == 3 ? tri.edges[static_cast<std::size_t>(e)]
                                             : SharedEdge(mesh, t, tri.vertices[static_cast<std::size_t>(e)],
                                                          tri.vertices[static_cast<std::size_t>((e + 1) % 3)]);
        }
        const NavPoint centre{(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f,
                              (p[0].z + p[1].z + p[2].z) / 3.0f};
        const NavPoint e1 = Sub(p[1], p[0]);
        const NavPoint e2 = Sub(p[2], p[0]);
        // The cross product makes the direction depend on the order of the corners: (0,0,0),
        // (0,0,1), (1,0,0) give (0,1,0), straight up, and swapping the last two turns it down.
        NavPoint n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A triangle without area has no direction; its normal stays zero instead of being divided
        // by zero.
        if (length != 0.0f) {
            n = {n.x / length, n.y / length, n.z / length};
        }
        // Height is left out, so this is the squared distance from the centre to the farthest
        // corner as seen from above.
        float reachSq = 0.0f;
        for (const NavPoint& q : p) {
            reachSq = std::max(reachSq, (q.x - centre.x) * (q.x - centre.x) + (q.z - centre.z) * (q.z - centre.z));
        }
        // Rounding up and adding one keeps the corners themselves within reach despite float
        // error. Corners (0,0), (0,3), (3,0) on the ground have their centre at (1,1) and a
        // squared reach of 5, which is stored as 501. The cap keeps the value within its two
        // bytes.
        const auto maxRadius = static_cast<std::uint32_t>(std::min(65535.0f, std::ceil(reachSq * 100.0f) + 1.0f));
        PutI(out, static_cast<std::int64_t>(t), 4);
        for (const std::int16_t v : tri.vertices) {
            PutI(out, v, 2);
        }
        // One byte an edge, 1 where there is no neighbour; the neighbour indices themselves follow
        // further down in the record.
        for (const std::int32_t e : edges) {
            out.push_back(e == -1 ? 1 : 0);
        }
        out.push_back(0);  // door flags
        PutI(out, maxRadius, 2);
        PutVector(out, centre.x, centre.y, centre.z, 0.0f);
        PutVector(out, n.x, n.y, n.z, 0.0f);
        PutVector(out, centre.x, centre.y, centre.z, 0.0f);
        PutI(out, static_cast<std::int32_t>(tri.flags), 4);
        for (const std::int32_t e : edges) {
            PutI(out, e, 4);
        }
        PutI(out, -1, 4);  // parent node
        PutZeros(out, 12);
    }
    // The lists carry no lengths of their own. They must come in the order of the four counts in
    // the header, or a reader would split them in the wrong places.
    PutList(out, mesh.connections);
    PutList(out, mesh.dynamics);
    PutList(out, mesh.airlocks);
    PutList(out, mesh.specials);
    return out;
}

// Vertices must be given before the triangles that use them, but edges and lists may name
// triangles further down. Those indices are therefore only held to -1 or more while reading, and
// compared with the final triangle count once the text has ended. Such late errors carry no line
// number.
bool ReadNavMeshText(std::string_view text, NavMeshSource& mesh, std::string& error) {
    mesh = NavMeshSource{};
    const bool read = ForEachLine(text, error, [&](const std::vector<std::string_view>& w, std::string& reason) {
        if (w[0] == "dynamic" && w.size() == 1) {
            mesh.dynamic = true;
            return true;
        }
        if (w[0] == "v") {
            NavPoint p;
            if (w.size() != 4 || !Point(w, 1, p)) {
                reason = "a vertex is three numbers";
                return false;
            }
            mesh.vertices.push_back(p);
            return true;
        }
        if (w[0] == "t") {
            NavTriangleSource tri;
            if (w.size() < 4) {
                reason = "a triangle names three vertices";
                return false;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                if (!Number(w[1 + i], tri.vertices[i]) || tri.vertices[i] < 0 ||
                    static_cast<std::size_t>(tri.vertices[i]) >= mesh.vertices.size()) {
                    reason = "vertex index '" + std::string(w[1 + i]) + "' is not a vertex given before";
                    return false;
                }
            }
            // The fields may come in either order; `flags` takes two words and `edges` four. When
            // one is repeated the last one counts. A flags value that is no number ends in the
            // unknown-field message.
            for (std::size_t i = 4; i < w.size();) {
                if (w[i] == "flags" && i + 1 < w.size() && Number(w[i + 1], tri.flags)) {
                    i += 2;
                } else if (w[i] == "edges" && i + 3 < w.size()) {
                    tri.edges.resize(3);
                    for (std::size_t e = 0; e < 3; ++e) {
                        if (!Number(w[i + 1 + e], tri.edges[e]) || tri.edges[e] < -1) {
                            reason = "an edge is a triangle index or -1";
                            return false;
                        }
                    }
                    i += 4;
                } else {
                    reason = "unknown triangle field '" + std::string(w[i]) + "'";
                    return false;
                }
            }
            mesh.triangles.push_back(tri);
            return true;
        }
        // Records of one kind add to the same list, so a long list can be spread over several
        // lines.
        std::vector<std::int32_t>* list = w[0] == "connection" ? &mesh.connections
                                          : w[0] == "dynamics" ? &mesh.dynamics
                                          : w[0] == "airlock"  ? &mesh.airlocks
                                          : w[0] == "special"  ? &mesh.specials
                                                               : nullptr;
        if (list == nullptr) {
            reason = "unknown record '" + std::string(w[0]) + "'";
            return false;
        }
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::int32_t index = 0;
            if (!Number(w[i], index) || index < -1) {
                reason = "a list entry is a triangle index or -1";
                return false;
            }
            list->push_back(index);
        }
        return true;
    });
    if (!read) {
        return false;
    }
    const auto count = static_cast<std::int32_t>(mesh.triangles.size());
    auto inRange = [count](std::int32_t i) { return i >= -1 && i < count; };
    for (const auto* list : {&mesh.connections, &mesh.dynamics, &mesh.airlocks, &mesh.specials}) {
        if (!std::all_of(list->begin(), list->end(), inRange)) {
            error = "a list names a triangle that is not there";
            return false;
        }
    }
    for (const NavTriangleSource& tri : mesh.triangles) {
        if (!std::all_of(tri.edges.begin(), tri.edges.end(), inRange)) {
            error = "an edge names a triangle that is not there";
            return false;
        }
    }
    return true;
}

// The header comes to 48 bytes, a zone to 128 and a connection to 80. Zones and connections are
// known by their positions in the source vectors, so reordering either one changes what the
// written indices mean.
std::vector<std::uint8_t> WriteNavWorld(const NavWorldSource& world) {
    std::vector<std::uint8_t> out;
    PutI(out, 1, 4);
    PutZeros(out, 4);
    PutI(out, static_cast<std::int64_t>(world.zones.size()), 4);
    PutI(out, static_cast<std::int64_t>(world.connections.size()), 4);
    PutZeros(out, 12);  // triangles, vertices, area
    PutI(out, static_cast<std::int64_t>(world.obstructions.size()), 4);
    PutZeros(out, 16);
    for (std::size_t z = 0; z < world.zones.size(); ++z) {
        const NavZoneSource& zone = world.zones[z];
        PutVector(out, zone.centre.x, zone.centre.y, zone.centre.z, 1.0f);
        // The field is zero-filled and takes at most 47 characters, so the name always ends in a
        // zero byte.
        char name[48] = {};
        zone.name.copy(name, sizeof name - 1);
        out.insert(out.end(), name, name + sizeof name);
        std::vector<std::int16_t> links;
        // A zone lists the indices of the connections that start in it, not of those that arrive.
        // There is room for 16; further ones would be left out, which is why ReadNavWorldText
        // refuses them.
        for (std::size_t c = 0; c < world.connections.size(); ++c) {
            if (world.connections[c].fromZone == static_cast<std::int32_t>(z) && links.size() < 16) {
                links.push_back(static_cast<std::int16_t>(c));
            }
        }
        PutI(out, 0x7FFF, 4);  // cell, found at registration
        PutI(out, static_cast<std::int64_t>(z), 4);
        PutI(out, static_cast<std::int64_t>(links.size()), 4);
        PutZeros(out, 4);
        PutI(out, -1, 4);  // parent zone
        PutZeros(out, 12);
        for (std::size_t i = 0; i < 16; ++i) {
            PutI(out, i < links.size() ? links[i] : -1, 2);
        }
    }
    for (const NavConnectionSource& c : world.connections) {
        PutVector(out, c.from.x, c.from.y, c.from.z, 1.0f);
        PutVector(out, c.to.x, c.to.y, c.to.z, 1.0f);
        PutVector(out, 0.0f, 0.0f, 0.0f, 0.0f);
        PutI(out, c.fromZone, 4);
        PutI(out, c.toZone, 4);
        const NavPoint d = Sub(c.to, c.from);
        AppendFloatBe(out, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        PutI(out, c.open ? 1 : 0, 4);
        PutI(out, -1, 4);  // obstruction
        PutZeros(out, 12);
    }
    for (const std::uint32_t hash : world.obstructions) {
        PutI(out, hash, 4);
    }
    // Two bits an obstruction, rounded up to whole 32-bit words: 1 to 16 obstructions take 4
    // bytes, 17 take 8, and none takes nothing.
    PutZeros(out, 4 * ((2 * world.obstructions.size() + 31) / 32));
    return out;
}

bool ReadNavWorldText(std::string_view text, NavWorldSource& world, std::string& error) {
    world = NavWorldSource{};
    return ForEachLine(text, error, [&](const std::vector<std::string_view>& w, std::string& reason) {
        if (w[0] == "zone") {
            NavZoneSource zone;
            if (w.size() != 5 || !Point(w, 2, zone.centre)) {
                reason = "a zone is a name and three numbers";
                return false;
            }
            if (w[1].size() >= 48) {
                reason = "a zone name has at most 47 characters";
                return false;
            }
            zone.name = std::string(w[1]);
            world.zones.push_back(zone);
            return true;
        }
        if (w[0] == "link") {
            NavConnectionSource c;
            const auto zones = static_cast<std::int32_t>(world.zones.size());
            // Nine words make an open link, and a tenth is accepted only if it is "closed". That
            // is what lets `open` be set from the word count alone further down.
            if ((w.size() != 9 && w.size() != 10) || !Number(w[1], c.fromZone) || !Number(w[2], c.toZone) ||
                !Point(w, 3, c.from) || !Point(w, 6, c.to) || (w.size() == 10 && w[9] != "closed")) {
                reason = "a link is two zones, two points and maybe 'closed'";
                return false;
            }
            // Zones are named by their position in the text so far, starting at 0, so a link must
            // stand below both of its zones.
            if (c.fromZone < 0 || c.fromZone >= zones || c.toZone < 0 || c.toZone >= zones) {
                reason = "a link names a zone not given before";
                return false;
            }
            const auto fromCount =
                std::count_if(world.connections.begin(), world.connections.end(),
                              [&](const NavConnectionSource& o) { return o.fromZone == c.fromZone; });
            if (fromCount >= 16) {
                reason = "a zone has at most 16 links";
                return false;
            }
            c.open = w.size() == 9;
            world.connections.push_back(c);
            return true;
        }
        if (w[0] == "obstruction") {
            std::uint32_t hash = 0;
            if (w.size() != 2 || !Number(w[1], hash)) {
                reason = "an obstruction is one name hash";
                return false;
            }
            world.obstructions.push_back(hash);
            return true;
        }
        reason = "unknown record '" + std::string(w[0]) + "'";
        return false;
    });
}

}  // namespace Tools
