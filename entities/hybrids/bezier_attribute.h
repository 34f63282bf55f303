// A chain of cubic Bezier segments over an array of vectors: vector 3k is anchor k, 3k+1 and 3k+2 the
// handles between anchors k and k+1. Each anchor's w holds the arc length from the start, computed in
// place the first time a length is needed. The curve does not own its vectors.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

class BezierAttribute {
public:
    BezierAttribute() = default;
    BezierAttribute(cVector* data, std::uint32_t count) : mCount(count), mpData(data) {}

    // (count + 2) / 3.
    [[nodiscard]] std::int32_t GetControlPointCount() const { return static_cast<std::int32_t>((mCount + 2) / 3); }
    // Fewer than two anchors make no segment; such a curve behaves as empty.
    [[nodiscard]] bool IsEmpty() const { return GetControlPointCount() < 2 || mpData == nullptr; }

    void ConvertTToIU(float t, std::int32_t& i, float& u) const;
    [[nodiscard]] float ConvertIUToT(std::int32_t i, float u) const;

    [[nodiscard]] cVector EvaluateFromControlPoint(std::int32_t i, float u) const;
    [[nodiscard]] cVector Evaluate(float t) const;
    [[nodiscard]] cVector GetPointTangent(std::int32_t i, float u) const;
    [[nodiscard]] cVector GetPointTangent(float t) const;

    [[nodiscard]] std::int32_t GetClosestControlPoint(const cVector& position, bool withinHeight,
                                                      bool includeLast) const;
    [[nodiscard]] float GetUOnSegment(std::int32_t i, const cVector& position) const;
    cVector GetClosestPointOnSpline(const cVector& position, std::int32_t& i, float& u) const;

    void CalculateLengthOfSpline();
    // The vectors with their lengths filled in; null for an empty curve.
    [[nodiscard]] const cVector* GetDataIncludingLength();
    [[nodiscard]] float GetLength();

    [[nodiscard]] float GetLocatorOnBezierDnC(const cVector& position, std::int32_t iterations) const;
    [[nodiscard]] float GetTOnBezierIterate(const cVector& position);
    [[nodiscard]] float GetCummulativeLengthToControlPoint(std::int32_t i, float u);
    [[nodiscard]] float GetCummulativeLengthToControlPoint(float t);
    float IncrementTByDistance(float t, float distance, cVector& point, bool wrap) const;
    cVector IncrementTToClosestWorldPosition(const cVector& position, float t, float& tOut, bool unused,
                                             bool wrap) const;

    std::uint32_t mCount = 0;
    cVector* mpData = nullptr;

private:
    [[nodiscard]] std::int32_t SegmentCount() const { return GetControlPointCount() - 1; }
    [[nodiscard]] bool HasLengths() const;
};
