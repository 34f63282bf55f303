#include "physics/dynamics/capsule_mesh.h"

namespace zt::collision {

namespace {

using Vec = CapsuleTrianglePairs::Vector3;
using zt::math::fpu::Abs;
using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::MagnitudeSquared;

struct CapMeshPair {
    Vec p;  // triangle
    Vec q;  // segment
};

CapsuleTrianglePairs CapMeshNone() {
    return CapsuleTrianglePairs{};
}

CapsuleTrianglePairs CapMeshOne(const CapMeshPair& first) {
    CapsuleTrianglePairs r;
    r.count = 1;
    r.p[0] = r.p[1] = first.p;
    r.q[0] = r.q[1] = first.q;
    return r;
}

CapsuleTrianglePairs CapMeshTwo(const CapMeshPair& first, const CapMeshPair& second) {
    CapsuleTrianglePairs r;
    r.count = 2;
    r.p[0] = first.p;
    r.q[0] = first.q;
    r.p[1] = second.p;
    r.q[1] = second.q;
    return r;
}

float CapMeshClamp(float x, float m) {
    return x < -m ? -m : (x > m ? m : x);
}

// The core segment c + t·u, t in [-h, h] (u is the axis or its reverse).
struct CapMeshSegment {
    Vec c;
    Vec u;
    float h;
};

// An edge from start along e against the segment's line: the closest points of the two lines (p on the
// edge at b/den, q at c - (a/den)·u), and the clamped variant at the segment end the line's point lies
// beyond.
struct CapMeshEdge {
    CapMeshEdge(const CapMeshSegment& s, const Vec& edgeStart, const Vec& edge)
        : start(edgeStart), e(edge), c(s.c), u(s.u), h(s.h) {
        const Vec w = s.c - edgeStart;
        ee = MagnitudeSquared(edge);
        eu = Dot(edge, s.u);
        ew = Dot(edge, w);
        wu = Dot(w, s.u);
        den = ee - eu * eu;
        a = ee * wu - ew * eu;
        b = ew - wu * eu;
    }

    [[nodiscard]] bool Interior() const { return Abs(a) < Abs(h * den); }
    [[nodiscard]] bool BInside() const { return b >= 0.0f && b < den; }
    [[nodiscard]] CapMeshPair LinePair() const {
        const float inv = CapsuleFastReciprocal(den);
        return CapMeshPair{start + e * (b * inv), c - u * (a * inv)};
    }
    // The segment end at t (h or -h) with its projection onto the edge's line; bInside says whether the
    // projection falls on the edge.
    [[nodiscard]] CapMeshPair EndPair(float t, bool& bInside) const {
        const float bt = ew - t * eu;
        bInside = bt >= 0.0f && bt < ee;
        return CapMeshPair{start + e * (bt * CapsuleFastReciprocal(ee)), c - u * t};
    }
    // The edge's closest pair if it is accepted with the reference vector (pointing out of the triangle
    // across the edge).
    [[nodiscard]] bool Accept(const Vec& reference, CapMeshPair& out) const {
        bool inside = false;
        out = Interior() ? LinePair() : EndPair(a >= 0.0f ? h : -h, inside);
        if (Interior()) {
            inside = BInside();
        }
        return inside && Dot(out.q - out.p, reference) >= 0.0f;
    }

    Vec start;
    Vec e;
    Vec c;
    Vec u;
    float h;
    float ee, eu, ew, wu, den, a, b;
};

struct CapMeshTriangle {
    CapMeshTriangle(const Vec& a, const Vec& b, const Vec& c) : v{a, b, c} {
        e[0] = v[0] - v[1];
        e[1] = v[1] - v[2];
        e[2] = v[2] - v[0];
        n = Cross(e[0], e[1]);
    }
    // X projected onto the plane along the normal.
    [[nodiscard]] Vec Project(const Vec& x) const {
        return x - n * (Dot(x - v[0], n) * CapsuleFastReciprocal(MagnitudeSquared(n)));
    }

    Vec v[3];
    Vec e[3];
    Vec n;
};

// The edges in the order they are tried: from V2 along E1, from V0 along E2, from V1 along E0, each with
// its reference vector (from the opposite vertex to the start) and its opposite vertex.
struct CapMeshEdgeSlot {
    int start;
    int edge;
    int reference;
    int opposite;
};
constexpr CapMeshEdgeSlot kCapMeshEdges[3] = {{2, 1, 2, 0}, {0, 2, 0, 1}, {1, 0, 1, 2}};

// X lies across the edge from its opposite vertex, in the plane.
bool CapMeshOutside(const Vec& x, const Vec& start, const Vec& edge, const Vec& opposite, const Vec& n) {
    return Dot(Cross(x - start, edge), n) * Dot(Cross(opposite - start, edge), n) < 0.0f;
}

bool CapMeshOutside(const CapMeshTriangle& t, int slot, const Vec& x) {
    const CapMeshEdgeSlot& s = kCapMeshEdges[slot];
    return CapMeshOutside(x, t.v[s.start], t.e[s.edge], t.v[s.opposite], t.n);
}

bool CapMeshInsideAll(const CapMeshTriangle& t, const Vec& x) {
    return !CapMeshOutside(t, 0, x) && !CapMeshOutside(t, 1, x) && !CapMeshOutside(t, 2, x);
}

// The vertex test: the axis point nearest the vertex, accepted when it lies beyond both neighbours.
bool CapMeshVertex(const CapMeshSegment& s, const Vec& vertex, const Vec& n1, const Vec& n2, CapMeshPair& out) {
    const Vec q = s.c - s.u * CapMeshClamp(Dot(s.c - vertex, s.u), s.h);
    out = CapMeshPair{vertex, q};
    return Dot(n1 - vertex, q - vertex) <= 0.0f && Dot(n2 - vertex, q - vertex) <= 0.0f;
}

enum class CapMeshHit { kNone, kVertex, kEdgeInterior, kEdgeClamped };

// Vertices, then edges; the edge's slot when an edge is hit.
CapMeshHit CapMeshVertexOrEdge(const CapMeshSegment& s, const CapMeshTriangle& t, CapMeshPair& out, int& slot) {
    for (int i = 0; i < 3; ++i) {
        if (CapMeshVertex(s, t.v[i], t.v[(i + 1) % 3], t.v[(i + 2) % 3], out)) {
            return CapMeshHit::kVertex;
        }
    }
    for (slot = 0; slot < 3; ++slot) {
        const CapMeshEdgeSlot& k = kCapMeshEdges[slot];
        const CapMeshEdge edge(s, t.v[k.start], t.e[k.edge]);
        if (edge.Accept(t.e[k.reference], out)) {
            return edge.Interior() ? CapMeshHit::kEdgeInterior : CapMeshHit::kEdgeClamped;
        }
    }
    return CapMeshHit::kNone;
}

// The face: nothing when the segment crosses the plane, else the end nearer the plane (sign s) and its
// foot.
bool CapMeshNearEnd(const CapMeshSegment& s, const CapMeshTriangle& t, float& sign, CapMeshPair& out) {
    const float wn = Dot(s.c - t.v[0], t.n);
    const float dn = Dot(s.u, t.n);
    if (Abs(wn) < Abs(s.h * dn)) {
        return false;
    }
    sign = wn * dn >= 0.0f ? s.h : -s.h;
    const Vec q = s.c - s.u * sign;
    out = CapMeshPair{q - t.n * ((wn - sign * dn) * CapsuleFastReciprocal(MagnitudeSquared(t.n))), q};
    return true;
}

CapsuleTrianglePairs CapMeshGeneral(const CapMeshSegment& s, const CapMeshTriangle& t) {
    CapMeshPair pair;
    int slot = 0;
    if (CapMeshVertexOrEdge(s, t, pair, slot) != CapMeshHit::kNone) {
        return CapMeshOne(pair);
    }
    float sign = 0.0f;
    return CapMeshNearEnd(s, t, sign, pair) ? CapMeshOne(pair) : CapMeshNone();
}

// An edge parallel to the segment, running from B to A (u points from B to A), C the third vertex.
CapsuleTrianglePairs CapMeshAlongEdge(const CapMeshSegment& s, const Vec& A, const Vec& B, const Vec& C) {
    const Vec& c = s.c;
    const Vec& u = s.u;
    const float h = s.h;
    if (Dot(c - A, u) >= h && Dot(C - A, c - u * h - A) <= 0.0f) {
        return CapMeshOne({A, c - u * h});
    }
    if (Dot(c - B, u) <= -h && Dot(C - B, c + u * h - B) <= 0.0f) {
        return CapMeshOne({B, c + u * h});
    }
    CapMeshPair pair;
    if (CapMeshVertex(s, C, A, B, pair)) {
        return CapMeshOne(pair);
    }
    const Vec ab = A - B;
    const float ab2 = MagnitudeSquared(ab);
    const float alpha = Dot(c - A, u);
    const float beta = Dot(c - B, u);
    const float L = Dot(ab, u);
    const float K = Dot(ab, c - B);
    const bool overlaps = (Abs(alpha) < h && Dot(C - A, c - u * alpha - A) <= 0.0f) ||
                          (alpha <= h && beta >= -h && ab2 * Dot(B - C, c - B) >= Dot(B - C, ab) * K);
    if (overlaps) {
        const float inv = CapsuleFastReciprocal(ab2);
        const CapMeshPair atA{A, c - u * alpha};
        const CapMeshPair atB{B, c - u * beta};
        const CapMeshPair atPlus{B + ab * ((K + h * L) * inv), c + u * h};
        const CapMeshPair atMinus{B + ab * ((K - h * L) * inv), c - u * h};
        if (alpha < -h) {
            if (beta < h) {
                return K <= beta * L ? CapMeshTwo(atB, atPlus) : CapMeshTwo(atPlus, atB);
            }
            return ab2 * beta <= K * L ? CapMeshTwo(atPlus, atMinus) : CapMeshTwo(atMinus, atPlus);
        }
        if (beta < h) {
            return K <= beta * L ? CapMeshTwo(atB, atA) : CapMeshTwo(atA, atB);
        }
        return Dot(ab, c - A) >= alpha * L ? CapMeshTwo(atA, atMinus) : CapMeshTwo(atMinus, atA);
    }
    // The other two edges, then the face, in the plane N = (A - B) x (B - C).
    const Vec n = Cross(ab, B - C);
    const auto project = [&](const Vec& x) {
        return x - n * (Dot(x - A, n) * CapsuleFastReciprocal(MagnitudeSquared(n)));
    };
    const Vec plusEnd = c + u * h;
    const Vec minusEnd = c - u * h;
    const CapMeshPair plus{project(plusEnd), plusEnd};
    const CapMeshPair minus{project(minusEnd), minusEnd};
    const CapMeshEdge cb(s, C, B - C);
    const CapMeshEdge ac(s, A, C - A);
    bool inside = false;
    if (cb.Interior()) {
        const CapMeshPair first = cb.LinePair();
        if (cb.BInside() && Dot(first.q - first.p, C - A) >= 0.0f) {
            if (ac.a >= -h * ac.den) {
                return ac.BInside() ? CapMeshTwo(first, ac.LinePair()) : CapMeshOne(first);
            }
            return CapMeshTwo(first, plus);
        }
    } else if (cb.a < 0.0f) {
        const CapMeshPair first = cb.EndPair(-h, inside);
        if (inside && Dot(first.q - first.p, C - A) >= 0.0f) {
            return CapMeshOne(first);
        }
    } else {
        const CapMeshPair first = cb.EndPair(h, inside);
        if (inside && Dot(first.q - first.p, C - A) >= 0.0f) {
            return CapMeshTwo(first, ac.a >= -h * ac.den ? ac.LinePair() : plus);
        }
    }
    if (ac.Interior()) {
        const CapMeshPair first = ac.LinePair();
        if (ac.BInside()) {
            if (cb.a <= h * cb.den) {
                return cb.BInside() ? CapMeshTwo(first, cb.LinePair()) : CapMeshOne(first);
            }
            if (Dot(first.q - first.p, ab) >= 0.0f) {
                return CapMeshTwo(first, minus);
            }
        }
    } else if (ac.a < 0.0f) {
        const CapMeshPair first = ac.EndPair(-h, inside);
        if (inside && Dot(first.q - first.p, ab) >= 0.0f) {
            return CapMeshTwo(first, cb.a <= h * cb.den ? cb.LinePair() : minus);
        }
    } else {
        const CapMeshPair first = ac.EndPair(h, inside);
        if (inside && Dot(first.q - first.p, ab) >= 0.0f) {
            return CapMeshOne(first);
        }
    }
    const bool minusOutsideCB = CapMeshOutside(minusEnd, C, B - C, A, n);
    const bool plusOutsideAC = CapMeshOutside(plusEnd, A, C - A, B, n);
    if (minusOutsideCB && cb.Interior()) {
        return CapMeshTwo(plus, cb.LinePair());
    }
    if (plusOutsideAC && ac.Interior()) {
        return CapMeshTwo(minus, ac.LinePair());
    }
    if (minusOutsideCB) {
        return CapMeshOne(plus);
    }
    if (plusOutsideAC) {
        return CapMeshOne(minus);
    }
    return Dot(c - A, n) * Dot(u, n) < 0.0f ? CapMeshTwo(plus, minus) : CapMeshTwo(minus, plus);
}

// The segment along the plane with no edge parallel to it.
CapsuleTrianglePairs CapMeshAlongFace(const CapMeshSegment& s, const CapMeshTriangle& t) {
    CapMeshPair first;
    int slot = 0;
    const CapMeshHit hit = CapMeshVertexOrEdge(s, t, first, slot);
    if (hit == CapMeshHit::kVertex || hit == CapMeshHit::kEdgeClamped) {
        return CapMeshOne(first);
    }
    const Vec plusEnd = s.c + s.u * s.h;
    const Vec minusEnd = s.c - s.u * s.h;
    if (hit == CapMeshHit::kEdgeInterior) {
        const CapMeshEdgeSlot& k = kCapMeshEdges[slot];
        const Vec& e = t.e[k.edge];
        const Vec& f = t.e[kCapMeshEdges[(slot + 1) % 3].edge];
        const CapMeshEdge edge(s, t.v[k.start], e);
        const float ee = edge.ee;
        const float ef = Dot(e, f);
        const float x = edge.eu * ef - ee * Dot(f, s.u);
        if (x * x < 0.999f * edge.den * (ee * MagnitudeSquared(f) - ef * ef)) {
            return CapMeshOne(first);
        }
        for (int step = 1; step < 3; ++step) {
            const int other = (slot + step) % 3;
            const CapMeshEdgeSlot& o = kCapMeshEdges[other];
            const CapMeshEdge second(s, t.v[o.start], t.e[o.edge]);
            const bool reaches = CapMeshOutside(t, other, plusEnd) || CapMeshOutside(t, other, minusEnd);
            if (reaches && second.Interior() && second.BInside()) {
                return CapMeshTwo(first, second.LinePair());
            }
        }
        if (CapMeshInsideAll(t, minusEnd)) {
            return CapMeshTwo(first, {t.Project(minusEnd), minusEnd});
        }
        if (CapMeshInsideAll(t, plusEnd)) {
            return CapMeshTwo(first, {t.Project(plusEnd), plusEnd});
        }
        return CapMeshOne(first);
    }
    float sign = 0.0f;
    if (!CapMeshNearEnd(s, t, sign, first)) {
        return CapMeshNone();
    }
    const Vec farEnd = s.c + s.u * sign;
    for (int slot2 = 0; slot2 < 3; ++slot2) {
        const CapMeshEdgeSlot& k = kCapMeshEdges[slot2];
        const Vec& start = t.v[k.start];
        const Vec& e = t.e[k.edge];
        if (!CapMeshOutside(t, slot2, farEnd)) {
            continue;
        }
        // Where the axis's line, seen along the normal, crosses the edge's line: between its vertices.
        const float across = Dot(Cross(e, s.u), t.n);
        if (across == 0.0f) {
            continue;
        }
        const float at = Dot(Cross(s.c - start, s.u), t.n) / across;
        const CapMeshEdge edge(s, start, e);
        if (at >= 0.0f && at - 1.0f < 0.0f && edge.Interior()) {
            return CapMeshTwo(first, edge.LinePair());
        }
    }
    if (CapMeshInsideAll(t, farEnd)) {
        return CapMeshTwo(first, {t.Project(farEnd), farEnd});
    }
    return CapMeshOne(first);
}

}  // namespace

CapsuleTrianglePairs FindCapsuleTrianglePairs(const CapsuleCore& core, const Vec& v0, const Vec& v1, const Vec& v2) {
    const CapMeshTriangle t(v0, v1, v2);
    const CapMeshSegment s{core.centre, core.axis, core.hh};
    const Vec plane = Cross(t.e[0], v2 - v0);
    const float nd = Dot(plane, core.axis);
    if (nd * nd >= 0.001f * MagnitudeSquared(plane)) {
        return CapMeshGeneral(s, t);
    }
    // Along the plane: an edge parallel to the segment first (V0-V1, then V2-V0, then V1-V2).
    const Vec* const ends[3][3] = {{&v0, &v1, &v2}, {&v2, &v0, &v1}, {&v1, &v2, &v0}};
    for (const auto& abc : ends) {
        const Vec edge = *abc[0] - *abc[1];
        const float ed = Dot(edge, core.axis);
        if (ed * ed > 0.999f * MagnitudeSquared(edge)) {
            const CapMeshSegment along{core.centre, ed >= 0.0f ? core.axis : -core.axis, core.hh};
            return CapMeshAlongEdge(along, *abc[0], *abc[1], *abc[2]);
        }
    }
    return CapMeshAlongFace(s, t);
}

}  // namespace zt::collision
