// Loading gropers (GPR) and bind groups (GBS): binary images relocated in place once every link, count and
// string has been checked, and the text form read with the effects tokeniser. Loaded records are attached
// to the registry; unloading detaches them.
#pragma once
#include <cstdint>

#include "effects/gropers/groper_records.h"
#include "foundation/image/image_view.h"

namespace Groper {

// The groper at the start of the image, relocated and attached; null when the image is refused (its
// version, or a link, count or string that leaves it; the view's error says which). A refused image is
// left exactly as it was.
[[nodiscard]] Bin::cGroper* GroperBinLoad(Image::ImageView& view);
// Detaches an attached groper; anything else is left alone. The memory stays the asset's.
void GroperBinUnLoad(Bin::cGroper* groper);
[[nodiscard]] Bin::cGroperBindGroup* BindGroupBinLoad(Image::ImageView& view);
void BindGroupBinUnLoad(Bin::cGroperBindGroup* group);

// The first GROPER element of the text from position on, built and attached; null without one. position
// ends after the last line read.
[[nodiscard]] Bin::cGroper* GroperTextLoad(const char* text, std::uint32_t size, std::uint32_t& position);
void GroperUnLoad(Bin::cGroper* groper);
[[nodiscard]] Bin::cGroperBindGroup* BindGroupTextLoad(const char* text, std::uint32_t size);
void BindGroupUnLoad(Bin::cGroperBindGroup* group);

}  // namespace Groper
