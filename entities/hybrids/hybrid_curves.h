// Hybrids that only carry curves: one curve ("HybridBezier") or a list of them ("HybridPath"). The
// curves are read from level data into vectors the hybrid owns, so that lengths can be written in place.
#pragma once
#include <cstdint>
#include <vector>

#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrids/bezier_attribute.h"

struct alignas(16) HybridBezierSeed : HybridSeed {
    HybridArrayRef m_Bezier;
};

struct alignas(16) HybridPathSeed : HybridSeed {
    HybridArrayRef m_BezierList;
};

class cHybridBezier final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    [[nodiscard]] cVector Evaluate(float t) const { return m_Bezier.Evaluate(t); }

    BezierAttribute m_Bezier;

private:
    std::vector<cVector> mVectors;
};

class cHybridPath final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    void SimUpdate(const cTime& /*time*/) override { m_FirstUpdate = false; }

    std::vector<BezierAttribute> m_BezierList;
    bool m_FirstUpdate = false;

private:
    std::vector<std::vector<cVector>> mCurves;
};
