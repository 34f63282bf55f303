#pragma once

#include <cstdint>
#include <span>

#include "animation/anim_view_info.h"

// The names a skin matches its morph targets against, in the order of the character's blend-shape table
// (the order of the view's weights): each name without its prefix up to the last dot. The pointers look
// into the character and live as long as it. Returns how many of out were filled.
std::uint32_t MorphTargetNames(const ChrCntl_ChrInfo_s& character, std::span<const char*> out);
