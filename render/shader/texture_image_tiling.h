// The console's tiled texel layouts: images are cut into 32-byte tiles (64 for 32-bit texels) stored
// row by row, and a tile row or column cut by the image edge still takes a whole tile.
#pragma once
#include <cstdint>

enum class TexelTiling : std::uint8_t { k32, k16, k8, k4 };

// Bytes of the tiled image; 0 for an empty one.
[[nodiscard]] std::uint64_t TiledSize(TexelTiling tiling, std::uint32_t width, std::uint32_t height);
// Bytes of the same image in plain row order: rows of 4 x width (A, R, G, B a texel), 2 x width,
// width or ceil(width / 2) bytes.
[[nodiscard]] std::uint64_t LinearSize(TexelTiling tiling, std::uint32_t width, std::uint32_t height);

// Moves a row-order image into tiles. dst holds TiledSize bytes; padding bytes are left as they are.
void TileTexels(TexelTiling tiling, const std::uint8_t* linear, std::uint32_t width, std::uint32_t height,
                std::uint8_t* dst);
// The inverse: dst holds LinearSize bytes.
void UntileTexels(TexelTiling tiling, const std::uint8_t* tiled, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* dst);

// 32-bit tiling of a whole image whose source rows are rowBytes apart (4 x width for a packed image).
void GC_swizzle32(const std::uint8_t* src, std::uint32_t width, std::uint32_t height, std::uint32_t rowBytes,
                  std::uint8_t* dst);
