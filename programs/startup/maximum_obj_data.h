// The data block of the largest front-end object kind at rest: every value zero but the rotation's w,
// so that it reads as no colour, no offset, no size and no turn. Built by the program's start-up.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "frontend/engine/feng/fe_object.h"

namespace MaximumObjDataLayout {
inline constexpr std::uint32_t kValues = kFEColoredImageDataSize / sizeof(float);
inline constexpr std::uint32_t kRotationW = (40 + 12) / sizeof(float);  // the rotation starts at byte 40
}  // namespace MaximumObjDataLayout

using cMaximumObjData = std::array<float, MaximumObjDataLayout::kValues>;

extern StartUpObject<cMaximumObjData> MaximumObjDataStartUp;  // built by the program's start-up
extern const cMaximumObjData& MaximumObjData;
