// Visibility of a model part's bounding box in the active render region: outside the view it is
// skipped; for regions drawn in anti-alias tiles the flags tell, tile by tile, whether it lies wholly
// inside or wholly outside. Set the object's transform once, then test any number of its boxes.
#pragma once
#include <cstdint>

#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"

// For tile k: kCullTileInside << 2k, the box lies wholly inside; kCullTileOutside << 2k, wholly outside.
inline constexpr std::uint32_t kCullTileInside = 0x10000;
inline constexpr std::uint32_t kCullTileOutside = 0x20000;

// Object space to the cull clip space of the active region and of its tiles.
inline cMatrix TransformScreenCull{};
inline cMatrix TransformScreenTileCull[4]{};

// The transform times the active region's cull matrices (its tile matrices too when it is tiled).
void Object_CalcVisibility_SetMat(const cMatrix& TransformMatrix);
// The transform times the caller's own cull matrix; a tiled region's tile matrices become plain copies
// of the transform, as the tile flags after this form have always been computed.
void Object_CalcVisibility_SetMat(const cMatrix& TransformMatrix, const cMatrix& cullMatrix);
// 0 when the box is wholly outside the view (flags untouched), else 1 with the tile flags in flags. The
// two floats are never written.
std::uint32_t Object_CalcVisibility_FromSetMat(const cBound* bound, std::uint32_t& flags, float& first, float& second);
