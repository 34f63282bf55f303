// Loaders that turn an image's offsets into addresses in place must rewrite each word once, and never a
// word inside bytes they go on reading as they stand (a header, a count, a string): a shared or misplaced
// link would become an address of nothing, or turn a count into an address.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/image/image_view.h"

namespace Image {

// [begin, end) byte ranges of an image.
using ByteRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// True when no 4-byte word at the given offsets is listed twice or overlaps a kept range; otherwise fails
// the view at the first clash with the caller's words for it.
bool RewritesAreSound(const ImageView& view, std::vector<std::uint32_t> words, const ByteRanges& kept,
                      std::string_view twice, std::string_view inside);

}  // namespace Image
