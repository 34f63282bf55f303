// Turning a raw binary effect image into a usable definition in place: every record the image reaches is
// checked first (range, alignment, lists that end, strings that end, counts the runtime relies on), and
// only a wholly sound image is relocated. Links then hold console addresses.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/image/image_view.h"

namespace Pyra {

// The definition at the start of the image, relocated; null when the image is refused, with the view's
// error naming the image and the offset. A refused image is left exactly as it was.
[[nodiscard]] Bin::cPyraEffectDefinition* ImageLoad(Image::ImageView& view);

}  // namespace Pyra
