// The fixed tables of the VP6 picture format that an intra picture's coder needs: the chances with which
// each coefficient model's update flag is coded (we never update, so each flag is a zero coded against its
// chance), the default models a key frame starts from, the dequantisation steps and the scan order.
#pragma once
#include <array>
#include <cstdint>

namespace Tools::Vp6 {

using Row11 = std::array<std::uint8_t, 11>;
using Row14 = std::array<std::uint8_t, 14>;
using Table64 = std::array<std::uint8_t, 64>;

// Update-flag chances: the DC models by plane kind (luma, chroma), the run models by coefficient band
// (below 6, from 6), the AC models by previous-token kind, plane kind and coefficient group.
extern const std::array<Row11, 2> kDcUpdateChance;
extern const std::array<Row14, 2> kRunUpdateChance;
extern const std::array<std::array<std::array<Row11, 6>, 2>, 3> kAcUpdateChance;

// The DC context models' first five chances: ((dc * scale + 128) >> 8) + offset, by neighbour count.
extern const std::array<std::array<std::array<int, 2>, 5>, 3> kDcContextMix;

// Each scan position's coefficient group.
extern const Table64 kCoefficientGroup;
// A key frame's default band of each zig-zag position; the scan takes positions band by band.
extern const Table64 kDefaultReorder;
// A key frame's run models.
extern const std::array<Row14, 2> kDefaultRunModel;

// The dequantisation steps by quantizer (0 coarsest, 63 finest), in units of an orthonormal DCT.
extern const Table64 kDcStep;
extern const Table64 kAcStep;

// The long tokens: their smallest magnitude, their extra bits' count less one and those bits' chances
// (index = bit).
extern const std::array<int, 6> kLongTokenBase;
extern const std::array<int, 6> kLongTokenTopBit;
extern const std::array<Row11, 6> kLongTokenBitChance;

// Zig-zag position to raster position (row * 8 + column).
extern const Table64 kZigZag;

}  // namespace Tools::Vp6
