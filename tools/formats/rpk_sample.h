// Asset-like bytes from a fixed seed: slowly changing records, names, noise and padding. The depacker's
// benchmark and its tests share them, so the tests mutate the very image the benchmark measures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tools {

[[nodiscard]] std::vector<std::uint8_t> MakeAssetLikeBytes(std::size_t size);

}  // namespace Tools
