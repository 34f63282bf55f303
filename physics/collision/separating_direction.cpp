/*
 * Chooses the direction along which two convex shapes are furthest apart, or overlap least. Both
 * finders collect candidate directions in a fixed array on the stack, and ScoreFrom projects the
 * two shapes onto them and keeps the largest gap; a negative result is an overlap depth. The
 * general finder scores in two passes and may stop after the first, while the cylinder finder adds
 * rim and axis candidates and scores them all at once. The sign of a candidate is irrelevant,
 * because scoring turns the result to point from a towards b.
 */
#include "physics/collision/separating_direction.h"
#include "physics/collision/small_numbers.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "physics/collision/rim_candidates.h"

namespace zt::collision {

namespace {

using zt::math::fpu::Cross;
using zt::math::fpu::InvSqrt;
using zt::math::fpu::MagnitudeSquared;
using Vector3 = GPInstance::Vector3;

// Three face normals from each shape and 3 x 3 edge pairs make 15; a shape with more than three
// edge directions would overrun the arrays.
constexpr std::uint32_t kMaxGeneralCandidates = 15;
// A box fills this exactly: the axis, 3 face normals, 2 x 3 rim-to-edge and 6 axis-to-edge
// candidates. Any candidate added for boxes needs a larger value.
constexpr std::uint32_t kMaxCylinderCandidates = 16;

// Appends v normalised when its length exceeds FLT_EPSILON.
void AppendIfLong(const Vector3& v, Vector3* candidates, std::uint32_t& count) {
    const float q = MagnitudeSquared(v);
    if (std::sqrt(q) > kFloatEpsilon) {
        candidates[count++] = v * InvSqrt(q);
    }
}

void AppendFaceNormals(const GPInstance& g, Vector3* candidates, std::uint32_t& count) {
    const std::uint32_t n = g.mNumFaceNormals;
    if (n < 1 || n > 3) {
        return;
    }
    // The last normal goes in first, and this order decides ties, since a later candidate must
    // score strictly higher to replace an earlier one.
    for (std::uint32_t i = n; i-- > 0;) {
        candidates[count++] = g.mFaceNormals[i];
    }
}

// Scores candidates from `from` to `count` on from the best of those before them (none when from is 0):
// for each, the larger of a.min - b.max (flipped) and b.min - a.max; the first best wins. True when one
// scored above apartAbove.
bool ScoreFrom(Vector3& dir, float& best, const GPInstance& a, const GPInstance& b, const Vector3* candidates,
               std::uint32_t from, std::uint32_t count, Interval* intervalsA, Interval* intervalsB, float apartAbove) {
    if (from >= count) {
        return false;
    }
    // All three arrays are offset alike so that interval k belongs to candidate k, also in a
    // second pass.
    a.GetIntervals(candidates + from, count - from, intervalsA + from);
    b.GetIntervals(candidates + from, count - from, intervalsB + from);
    bool apart = false;
    for (std::uint32_t k = from; k < count; ++k) {
        const float sA = intervalsA[k].min - intervalsB[k].max;
        const float sB = intervalsB[k].min - intervalsA[k].max;
        // With a at [5,7] and b at [1,2], sA is 3 and sB is -6: a lies beyond b, so the candidate
        // is negated to point from a to b.
        const bool flip = sA > sB;
        const float score = flip ? sA : sB;
        // Only candidate 0 is taken unconditionally; a pass that starts later relies on best and
        // dir from the pass before.
        if (k == 0 || score > best) {
            best = score;
            dir = flip ? -candidates[k] : candidates[k];
        }
        apart = apart || score > apartAbove;
    }
    return apart;
}

}  // namespace

float ScoreSeparatingCandidates(Vector3& dir, const GPInstance& a, const GPInstance& b, const Vector3* candidates,
                                std::uint32_t count, Interval* intervalsA, Interval* intervalsB) {
    float best = 0.0f;
    // No score exceeds infinity, so the flag carries nothing here and is dropped. With count 0,
    // dir is left unwritten and 0 is returned.
    ScoreFrom(dir, best, a, b, candidates, 0, count, intervalsA, intervalsB, std::numeric_limits<float>::infinity());
    return best;
}

float FindBestSeparatingDirection(Vector3& dir, const GPInstance& a, const GPInstance& b, float apartAbove) {
    Vector3 candidates[kMaxGeneralCandidates];
    Interval intervalsA[kMaxGeneralCandidates];
    Interval intervalsB[kMaxGeneralCandidates];
    std::uint32_t count = 0;
    AppendFaceNormals(a, candidates, count);
    AppendFaceNormals(b, candidates, count);
    // The face normals are scored first: the best of all candidates is at least the best of these, so
    // once one of them is above apartAbove the rest cannot bring the pair within it.
    const std::uint32_t faces = count;
    float best = 0.0f;
    if (ScoreFrom(dir, best, a, b, candidates, 0, faces, intervalsA, intervalsB, apartAbove)) {
        return best;
    }
    for (std::uint32_t i = 0; i < a.mNumEdgeDirections; ++i) {
        for (std::uint32_t j = 0; j < b.mNumEdgeDirections; ++j) {
            const Vector3 c = Cross(a.mEdgeDirections[i], b.mEdgeDirections[j]);
            const float q = MagnitudeSquared(c);
            // For unit edges q is the squared sine of their angle, so pairs within about 1.8
            // degrees of parallel are skipped as too poorly defined.
            if (q > 0.001f) {
                candidates[count++] = c * InvSqrt(q);
            }
        }
    }
    const bool bothLines = a.mNumEdgeDirections == 1 && b.mNumEdgeDirections == 1;
    if (bothLines) {
        const Vector3 c = Cross(a.mEdgeDirections[0], b.mEdgeDirections[0]);
        // This limit is far lower than the one above: lines with a cross product of length 0.01
        // add no common perpendicular but still add these two directions, each square to one line
        // and in the plane of both.
        if (std::sqrt(MagnitudeSquared(c)) > kFloatEpsilon) {
            AppendIfLong(Cross(a.mEdgeDirections[0], c), candidates, count);
            AppendIfLong(Cross(b.mEdgeDirections[0], c), candidates, count);
        }
    }
    // Reached without face normals or usable edge pairs, so faces is 0 and the final pass seeds
    // best itself. The fallbacks run from the offset square to the line, through the offset
    // between positions, to a fixed axis for coincident positions, so at least one candidate
    // exists.
    if (count == 0) {
        const Vector3 between = a.mPos - b.mPos;
        if (bothLines) {
            AppendIfLong(Cross(Cross(between, a.mEdgeDirections[0]), a.mEdgeDirections[0]), candidates, count);
        } else if (a.mNumEdgeDirections + b.mNumEdgeDirections == 1) {
            const Vector3& axis = a.mNumEdgeDirections == 1 ? a.mEdgeDirections[0] : b.mEdgeDirections[0];
            AppendIfLong(Cross(Cross(between, axis), axis), candidates, count);
        }
        if (count == 0) {
            AppendIfLong(between, candidates, count);
        }
        if (count == 0) {
            candidates[count++] = Vector3(0.0f, 0.0f, 1.0f);
        }
    }
    ScoreFrom(dir, best, a, b, candidates, faces, count, intervalsA, intervalsB, apartAbove);
    return best;
}

float FindBestSepDirWithCylinder(Vector3& dir, const GPCylinder& cyl, const GPInstance& other) {
    Vector3 candidates[kMaxCylinderCandidates];
    std::uint32_t count = 0;
    const Vector3& axis = cyl.mEdgeDirections[0];
    const float h1 = cyl.mDimensions.x;
    const float r1 = cyl.mDimensions.y;
    const Vector3 top = cyl.mPos + axis * h1;
    const Vector3 bottom = cyl.mPos - axis * h1;
    candidates[count++] = axis;
    for (std::uint32_t i = 0; i < other.mNumFaceNormals && i < 3; ++i) {
        candidates[count++] = other.mFaceNormals[i];
    }
    if (other.mVolumeType == GPInstance::SPHERE) {
        Vector3 c = Cross(axis, other.mPos - cyl.mPos);
        if (MagnitudeSquared(c) < FLT_MIN) {
            c = Cross(axis, axis.x > 0.5f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f));
        }
        c = c * InvSqrt(MagnitudeSquared(c));
        // Two crosses with the axis leave the part of the offset square to it, reversed. For axis
        // z and offset (3,0,5), c becomes (0,1,0) and the candidate (-1,0,0).
        candidates[count++] = Cross(axis, c);
    }
    if (other.mVolumeType == GPInstance::CYLINDER) {
        const Vector3& a2 = other.mEdgeDirections[0];
        const float h2 = other.mDimensions.x;
        const float r2 = other.mDimensions.y;
        const Vector3 top2 = other.mPos + a2 * h2;
        const Vector3 bottom2 = other.mPos - a2 * h2;
        AddRimToEdgeCandidate(top2, a2, r2, cyl.mPos, axis, 0.0f, h1, candidates, count);
        AddRimToEdgeCandidate(bottom2, a2, r2, cyl.mPos, axis, 0.0f, h1, candidates, count);
        Vector3 w = Cross(axis, a2);
        const float ww = MagnitudeSquared(w);
        // Parallel axes give no w to normalise, so they get no rim pairs.
        if (ww > FLT_MIN) {
            w = w * InvSqrt(ww);
            const struct {
                const Vector3& c1;
                Vector3 n1;
                const Vector3& c2;
                Vector3 n2;
                Vector3 w;
            } pairs[4] = {{top, axis, top2, a2, w},
                          {bottom, -axis, top2, a2, -w},
                          {top, axis, bottom2, -a2, -w},
                          {bottom, -axis, bottom2, -a2, w}};
            for (const auto& pair : pairs) {
                // On false the count stays put and the next candidate takes the slot.
                if (RimToRim(pair.c1, pair.n1, r1, pair.c2, pair.n2, r2, pair.w, candidates[count])) {
                    ++count;
                }
            }
        }
    }
    if (other.mNumEdgeDirections == 1) {
        const Vector3& line = other.mEdgeDirections[0];
        const float h2 = other.mDimensions.x;
        AddRimToEdgeCandidate(top, axis, r1, other.mPos, line, 0.0f, h2, candidates, count);
        AddRimToEdgeCandidate(bottom, -axis, r1, other.mPos, line, 0.0f, h2, candidates, count);
        AddLineToEdgeCandidate(cyl.mPos, axis, other.mPos, line, 0.0f, h2, candidates, count);
    } else if (other.mVolumeType == GPInstance::BOX) {
        const Vector3* e = other.mEdgeDirections;
        const float half[3] = {other.mDimensions.x, other.mDimensions.y, other.mDimensions.z};
        for (const Vector3* rim : {&top, &bottom}) {
            float signs[3];
            Vector3 corner = other.mPos;
            for (int k = 0; k < 3; ++k) {
                // Picks the box corner on the rim centre's side of each box axis; the three edges
                // meeting there are tried against the rim.
                signs[k] = Dot(*rim - other.mPos, e[k]) >= 0.0f ? half[k] : -half[k];
                corner += e[k] * signs[k];
            }
            for (int k = 0; k < 3; ++k) {
                // An edge runs from its corner back across the box, so its middle is at -signs[k]:
                // with half extent 2 and sign +2 it covers -4 to 0.
                AddRimToEdgeCandidate(*rim, axis, r1, corner, e[k], -signs[k], half[k], candidates, count);
            }
        }
        float signs[3];
        for (int k = 0; k < 3; ++k) {
            signs[k] = Dot(axis, e[k]) >= 0.0f ? half[k] : -half[k];
        }
        // Seen along the cylinder's axis, the box outline is made of the six edges that touch
        // neither the foremost nor the rearmost corner. Reversing sign k gives a corner next to
        // the foremost one, and its edges along the other two directions belong to that outline.
        constexpr int kAlong[3][2] = {{1, 2}, {2, 0}, {0, 1}};
        for (int k = 0; k < 3; ++k) {
            Vector3 corner = other.mPos;
            for (int j = 0; j < 3; ++j) {
                corner += e[j] * (j == k ? -signs[j] : signs[j]);
            }
            for (const int j : kAlong[k]) {
                const float s = j == k ? -signs[j] : signs[j];
                AddLineToEdgeCandidate(cyl.mPos, axis, corner, e[j], -s, half[j], candidates, count);
            }
        }
    } else if (other.mVolumeType == GPInstance::TRIANGLE) {
        // For a triangle, slots 1 and 2 of mFaceNormals are read as vertices, so mNumFaceNormals
        // must not exceed 1 or the loop above would take positions for directions.
        const Vector3 v[3] = {other.mPos, other.mFaceNormals[1], other.mFaceNormals[2]};
        for (const Vector3* rim : {&top, &bottom}) {
            for (int i = 0; i < 3; ++i) {
                RimToEdge(candidates[count++], *rim, axis, r1, v[i], v[(i + 1) % 3]);
            }
        }
        for (int i = 0; i < 3; ++i) {
            const Vector3 span = v[(i + 1) % 3] - v[i];
            const float length = std::sqrt(MagnitudeSquared(span));
            const Vector3 mid = (v[i] + v[(i + 1) % 3]) * 0.5f;
            // An edge of no length gets a zero direction, which sends AddLineToEdgeCandidate into
            // its parallel branch and yields the direction between the axis and that point.
            const Vector3 along = length > 0.0f ? span / length : Vector3(0.0f, 0.0f, 0.0f);
            AddLineToEdgeCandidate(cyl.mPos, axis, mid, along, 0.0f, 0.5f * length, candidates, count);
        }
    }
    Interval intervalsA[kMaxCylinderCandidates];
    Interval intervalsB[kMaxCylinderCandidates];
    return ScoreSeparatingCandidates(dir, cyl, other, candidates, count, intervalsA, intervalsB);
}

}  // namespace zt::collision
