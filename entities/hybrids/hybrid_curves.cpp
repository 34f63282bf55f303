/*
 * Copies curve data from level assets into vectors the hybrid owns and builds BezierAttribute
 * objects on that storage. Both Init methods go through the level_curve readers, so a run that
 * fails their checks arrives here as an empty curve or list. The static objects at the end
 * describe the two types to the hybrid system.
 */
#include "entities/hybrids/hybrid_curves.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/level_curve.h"

bool cHybridBezier::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    mVectors = ReadLevelCurve(static_cast<const HybridBezierSeed*>(seed)->m_Bezier);
    // Takes a pointer into mVectors, so the vector must not be resized or reassigned without
    // rebuilding m_Bezier.
    m_Bezier = BezierAttribute(mVectors.data(), static_cast<std::uint32_t>(mVectors.size()));
    return true;
}

bool cHybridPath::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    mCurves = ReadLevelCurveList(static_cast<const HybridPathSeed*>(seed)->m_BezierList);
    // Entries of an earlier Init would point into curve storage that the assignment above has just
    // replaced.
    m_BezierList.clear();
    for (auto& curve : mCurves) {
        m_BezierList.emplace_back(curve.data(), static_cast<std::uint32_t>(curve.size()));
    }
    // Stays true until the first SimUpdate clears it.
    m_FirstUpdate = true;
    return true;
}

namespace {

HybridAttributeEntry gHybridBezierMetaTags[] = {
    AttrArray(0, "Bezier", SeedOffset(&HybridBezierSeed::m_Bezier)),
    AttrEnd(),
};
HybridAttributeTable gHybridBezierAttributeTable(gHybridBezierMetaTags);
HybridPluginOffset gHybridBezierOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridBezierInfo("HybridBezier", &ConstructHybrid<cHybridBezier>, gHybridBezierOffsetEntries,
                             &cHybridBezier::mBaseID, sizeof(cHybridBezier), sizeof(HybridBezierSeed),
                             &gHybridBezierAttributeTable, nullptr);

HybridAttributeEntry gHybridPathMetaTags[] = {
    AttrArray(0, "Bezier List", SeedOffset(&HybridPathSeed::m_BezierList)),
    AttrEnd(),
};
HybridAttributeTable gHybridPathAttributeTable(gHybridPathMetaTags);
HybridPluginOffset gHybridPathOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridPathInfo("HybridPath", &ConstructHybrid<cHybridPath>, gHybridPathOffsetEntries, &cHybridPath::mBaseID,
                           sizeof(cHybridPath), sizeof(HybridPathSeed), &gHybridPathAttributeTable, &HybridSeed_Init);

}  // namespace
