// Curves as level data stores them: big-endian vectors of four floats, or a list of 8-byte curve records
// (count, then the offset of the vectors in the asset). Read into native vectors, checked against the
// asset's end; a run that does not fit reads as no curve.
#pragma once
#include <vector>

#include "entities/hybrid_system/hybrid_seed.h"
#include "foundation/maths/vector.h"

// The vectors of one curve attribute; empty when the run is absent or overruns its asset.
[[nodiscard]] std::vector<cVector> ReadLevelCurve(const HybridArrayRef& run);
// The curves of a curve-list attribute; a record whose vectors overrun gives an empty curve, a list that
// overruns gives none.
[[nodiscard]] std::vector<std::vector<cVector>> ReadLevelCurveList(const HybridArrayRef& run);
