/*
 * Converts between a parameter t over the whole curve and a pair (i, u) of segment index and local
 * position, and evaluates points and unit tangents from either form. The t overloads go through
 * ConvertTToIU and hand over to the (i, u) ones; the searches for a near point or a travelled
 * distance sample those evaluations. Segments get equal shares of t whatever their length, so
 * equal steps in t are not equal distances. Length queries pass through GetDataIncludingLength,
 * which may write into the vectors, so they are not const.
 */
#include "entities/hybrids/bezier_attribute.h"

#include <algorithm>
#include <cmath>

namespace {

[[nodiscard]] float DistanceSquared(const cVector& a, const cVector& b) {
    const cVector d = a - b;
    return d.Dot(d);
}

[[nodiscard]] float Distance(const cVector& a, const cVector& b) {
    return std::sqrt(DistanceSquared(a, b));
}

[[nodiscard]] float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

void BezierAttribute::ConvertTToIU(float t, std::int32_t& i, float& u) const {
    if (IsEmpty()) {  // no segment: anchors - 1 would be a division by zero
        i = 0;
        u = 0.0f;
        return;
    }
    const std::int32_t segments = SegmentCount();
    // With 3 segments, t = 0.5 gives f = 1.5, hence i = 1 and u = 0.5.
    const float f = Clamp01(t) * static_cast<float>(segments);
    i = static_cast<std::int32_t>(f);
    u = f - static_cast<float>(i);
    if (i < 0) {
        i = 0;
        u = 0.0f;
    } else if (i >= segments) {
        // t = 1 gives i equal to the segment count, which has no handles after it. It becomes the
        // end of the last segment instead: with 3 segments, i = 2 and u = 1.
        i = segments - 1;
        u = 1.0f;
    }
}

float BezierAttribute::ConvertIUToT(std::int32_t i, float u) const {
    if (IsEmpty()) {
        return 0.0f;
    }
    // Inverse of ConvertTToIU: i = 1, u = 0.5 on 3 segments gives 0.5. Neither argument is
    // clamped, so an out-of-range pair gives a t outside 0 to 1.
    return (static_cast<float>(i) + u) / static_cast<float>(SegmentCount());
}

cVector BezierAttribute::EvaluateFromControlPoint(std::int32_t i, float u) const {
    if (IsEmpty() || i < 0 || i >= SegmentCount()) {
        return cVector(0.0f, 0.0f, 0.0f);
    }
    u = Clamp01(u);
    // Neighbouring segments share an anchor, so each starts three vectors after the last: segment
    // 2 uses vectors 6 to 9.
    const cVector* p = mpData + 3 * i;
    const float v = 1.0f - u;
    // The four weights sum to 1; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return p[0] * (v * v * v) + p[1] * (3.0f * u * v * v) + p[2] * (3.0f * u * u * v) + p[3] * (u * u * u);
}

cVector BezierAttribute::Evaluate(float t) const {
    std::int32_t i = 0;
    float u = 0.0f;
    ConvertTToIU(t, i, u);
    return EvaluateFromControlPoint(i, u);
}

cVector BezierAttribute::GetPointTangent(std::int32_t i, float u) const {
    const cVector zero(0.0f, 0.0f, 0.0f);
    if (IsEmpty() || i < 0 || i >= SegmentCount()) {
        return zero;
    }
    u = Clamp01(u);
    const cVector* p = mpData + 3 * i;
    const float v = 1.0f - u;
    // First derivative of the cubic. It vanishes at u = 0 when the first handle lies on its
    // anchor, and the length test below then returns zero instead of dividing by it.
    const cVector d = (p[1] - p[0]) * (3.0f * v * v) + (p[2] - p[1]) * (6.0f * u * v) + (p[3] - p[2]) * (3.0f * u * u);
    const float length = std::sqrt(d.Dot(d));
    return length > 0.0f ? d / length : zero;
}

cVector BezierAttribute::GetPointTangent(float t) const {
    std::int32_t i = 0;
    float u = 0.0f;
    ConvertTToIU(t, i, u);
    return GetPointTangent(i, u);
}

// Compares anchors only, not the curve between them, and keeps the lower index on a tie. Without
// includeLast the result is also a valid segment index. Index 0 is returned when the height test
// rejects every anchor, so it does not prove a match.
std::int32_t BezierAttribute::GetClosestControlPoint(const cVector& position, bool withinHeight,
                                                     bool includeLast) const {
    if (IsEmpty()) {
        return 0;
    }
    const std::int32_t anchors = GetControlPointCount();
    const std::int32_t last = includeLast ? anchors - 1 : anchors - 2;
    std::int32_t best = 0;
    float bestDistance = 0.0f;
    bool found = false;
    for (std::int32_t k = 0; k <= last; ++k) {
        const cVector& anchor = mpData[3 * k];
        if (withinHeight) {
            float low = anchor.y;
            float high = anchor.y;
            for (const std::int32_t n : {k - 1, k + 1}) {
                if (n >= 0 && n < anchors) {
                    low = std::min(low, mpData[3 * n].y);
                    high = std::max(high, mpData[3 * n].y);
                }
            }
            // The band spans the heights of the anchor and its neighbours, widened by 1 below and
            // 0.5 above. Heights 2, 3 and 5 accept a position strictly between 1 and 5.5.
            if (!(position.y > low - 1.0f && position.y < high + 0.5f)) {
                continue;
            }
        }
        const float distance = DistanceSquared(anchor, position);
        if (!found || distance < bestDistance) {
            best = k;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

// Descends from the middle of the segment, moving by a step that halves each round and only when
// that brings the point closer. The steps 0.25, 0.125 and so on add up to no more than 0.5, so u
// stays within 0 to 1. On a strongly bent segment it can settle on a local minimum.
float BezierAttribute::GetUOnSegment(std::int32_t i, const cVector& position) const {
    float u = 0.5f;
    float step = 0.5f;
    float best = DistanceSquared(EvaluateFromControlPoint(i, u), position);
    for (int round = 0; round < 100; ++round) {
        step *= 0.5f;
        const float up = DistanceSquared(EvaluateFromControlPoint(i, u + step), position);
        if (up < best) {
            u += step;
            best = up;
            continue;
        }
        const float down = DistanceSquared(EvaluateFromControlPoint(i, u - step), position);
        if (down < best) {
            u -= step;
            best = down;
        }
    }
    return u;
}

cVector BezierAttribute::GetClosestPointOnSpline(const cVector& position, std::int32_t& i, float& u) const {
    i = 0;
    u = 0.0f;
    if (IsEmpty()) {
        return cVector(0.0f, 0.0f, 0.0f);
    }
    float best = 0.0f;
    for (std::int32_t k = 0; k < SegmentCount(); ++k) {
        const float uk = GetUOnSegment(k, position);
        const float distance = Distance(EvaluateFromControlPoint(k, uk), position);
        // Taking segment 0 unconditionally gives best a real value before any comparison; later
        // ties keep the earlier segment.
        if (k == 0 || distance < best) {
            best = distance;
            i = k;
            u = uk;
        }
    }
    return EvaluateFromControlPoint(i, u);
}

// Sums 20 straight chords per segment and stores the running total in the w of each anchor,
// leaving the handles' w alone. Call it again after moving a vector, since the lazy path does not
// notice such changes.
void BezierAttribute::CalculateLengthOfSpline() {
    if (IsEmpty()) {
        return;
    }
    float total = 0.0f;
    mpData[0].w = 0.0f;
    for (std::int32_t k = 0; k < SegmentCount(); ++k) {
        cVector previous = EvaluateFromControlPoint(k, 0.0f);
        for (int step = 1; step <= 20; ++step) {
            const cVector point = EvaluateFromControlPoint(k, 0.05f * static_cast<float>(step));
            total += Distance(point, previous);
            previous = point;
        }
        mpData[3 * (k + 1)].w = total;
    }
}

bool BezierAttribute::HasLengths() const {
    // A non-zero w on the last anchor stands for lengths already computed, so data arriving with
    // one is taken as measured. A curve of zero length is measured again on each request. The
    // curve must not be empty here.
    return mpData[3 * SegmentCount()].w != 0.0f;
}

const cVector* BezierAttribute::GetDataIncludingLength() {
    if (IsEmpty()) {
        return nullptr;
    }
    if (!HasLengths()) {
        CalculateLengthOfSpline();
    }
    return mpData;
}

float BezierAttribute::GetLength() {
    const cVector* data = GetDataIncludingLength();
    return data != nullptr ? data[3 * SegmentCount()].w : 0.0f;
}

// Halves the range of t each round, keeping the half on the side of the nearer end; a tie keeps
// the upper half. Three iterations leave a range 1/8 wide, whose middle is returned; none returns
// 0.5.
float BezierAttribute::GetLocatorOnBezierDnC(const cVector& position, std::int32_t iterations) const {
    if (IsEmpty()) {
        return 0.0f;
    }
    float lower = 0.0f;
    float upper = 1.0f;
    for (std::int32_t k = 0; k < iterations; ++k) {
        const float middle = 0.5f * (lower + upper);
        if (DistanceSquared(Evaluate(lower), position) < DistanceSquared(Evaluate(upper), position)) {
            upper = middle;
        } else {
            lower = middle;
        }
    }
    return 0.5f * (lower + upper);
}

float BezierAttribute::GetTOnBezierIterate(const cVector& position) {
    const float total = GetLength();
    // Aims at one sample per 0.1 units of length on average: a length of 20 gives a step of 0.005,
    // about 200 samples. The cost therefore grows with the curve, and t = 1 itself is not sampled.
    const float step = total > 0.0f ? 0.1f / total : 0.01f;
    float bestT = 0.0f;
    float best = DistanceSquared(Evaluate(0.0f), position);
    for (int n = 1;; ++n) {
        const float t = step * static_cast<float>(n);
        if (!(t < 1.0f)) {
            break;
        }
        const float distance = DistanceSquared(Evaluate(t), position);
        if (distance < best) {
            best = distance;
            bestT = t;
        }
    }
    return bestT;
}

float BezierAttribute::GetCummulativeLengthToControlPoint(std::int32_t i, float u) {
    // The call also fills in the lengths, so it must come before the read of w below.
    if (GetDataIncludingLength() == nullptr || i < 0 || i >= SegmentCount()) {
        return 0.0f;
    }
    float length = mpData[3 * i].w;
    int n = 1;
    // Uses the same 0.05 chords as CalculateLengthOfSpline and leaves the rest to one final chord.
    // For u = 0.12 the loop adds 0 to 0.05, and the last chord runs from 0.05 to 0.12.
    for (; 0.05f * static_cast<float>(n) <= u - 0.05f; ++n) {
        const float s = 0.05f * static_cast<float>(n);
        length += Distance(EvaluateFromControlPoint(i, s), EvaluateFromControlPoint(i, s - 0.05f));
    }
    const float lastSample = 0.05f * static_cast<float>(n) - 0.05f;
    return length + Distance(EvaluateFromControlPoint(i, lastSample), EvaluateFromControlPoint(i, u));
}

float BezierAttribute::GetCummulativeLengthToControlPoint(float t) {
    std::int32_t i = 0;
    float u = 0.0f;
    ConvertTToIU(t, i, u);
    return GetCummulativeLengthToControlPoint(i, u);
}

// Returns the change in t, not the new t, that moves the point by the given straight-line
// distance; a negative distance goes backwards. The point written out is the last one sampled,
// before the final rescaling of the step.
float BezierAttribute::IncrementTByDistance(float t, float distance, cVector& point, bool wrap) const {
    const cVector zero(0.0f, 0.0f, 0.0f);
    if (IsEmpty()) {
        point = zero;
        return 0.0f;
    }
    if (distance == 0.0f) {
        point = Evaluate(t);
        return 0.0f;
    }
    const cVector start = Evaluate(t);
    float step = distance > 0.0f ? 0.1f : -0.1f;
    for (int round = 0; round < 10; ++round) {
        float tn = t + step;
        if (wrap) {
            if (tn < 0.0f) {
                tn += 1.0f;
            } else if (tn > 1.0f) {
                tn -= 1.0f;
            }
        } else {
            tn = Clamp01(tn);
        }
        point = Evaluate(tn);
        const float d = Distance(start, point);
        // Too little movement to divide by: restart from a small fixed step in the same direction.
        if (d < 0.001f) {
            step = distance > 0.0f ? 0.01f : -0.01f;
            continue;
        }
        const float ratio = std::fabs(distance / d);
        // Scales the guess by wanted over measured distance. If 0.1 moves 2 units and 1 is wanted,
        // the step becomes 0.05.
        step *= ratio;
        if (step == 0.0f || ratio == 0.0f) {
            point = zero;
            return 0.0f;
        }
    }
    return std::clamp(step, -1.0f, 1.0f);
}

// Searches forward only, over the stretch of t that covers about 2 units, in steps of a fortieth,
// and returns the nearest sample with its t in tOut. Ties keep the earlier sample.
cVector BezierAttribute::IncrementTToClosestWorldPosition(const cVector& position, float t, float& tOut,
                                                          bool /*unused*/, bool wrap) const {
    cVector scratch;
    const float delta = IncrementTByDistance(t, 2.0f, scratch, wrap);
    cVector best(0.0f, 0.0f, 0.0f);
    float bestDistance = 0.0f;
    bool found = false;
    tOut = t;
    const float step = delta / 40.0f;
    for (int n = 0;; ++n) {
        const float s = step * static_cast<float>(n);
        if (!(s <= delta)) {
            break;
        }
        float tn = t + s;
        const bool beyond = tn > 1.0f;
        if (beyond) {
            // Past the end, a looped curve continues from its start, while an open one stays at t
            // = 1.
            tn = wrap ? tn - 1.0f : 1.0f;
        }
        const cVector point = Evaluate(tn);
        const float distance = DistanceSquared(point, position);
        if (!found || distance < bestDistance) {
            best = point;
            bestDistance = distance;
            tOut = tn;
            found = true;
        }
        // A zero increment samples t alone: stepping by zero would never end.
        if (step == 0.0f || (beyond && !wrap && t >= 1.0f)) {
            break;
        }
    }
    return best;
}
