/*
 * Reads big-endian curve data out of a level asset into native vectors, with a bounds check before
 * each block is read. A single curve is a run of vectors. A list is a run of records that lead to
 * such runs elsewhere in the same asset, so both readers end in ReadVectors.
 */
#include "entities/hybrids/level_curve.h"

#include <cstdint>

#include "foundation/image/byte_order.h"

namespace {

constexpr std::uint64_t kVectorBytes = 16;
constexpr std::uint64_t kCurveRecordBytes = 8;

struct LevelVector {
    Image::BeF32 x, y, z, w;
};
static_assert(sizeof(LevelVector) == kVectorBytes);

struct LevelCurveRecord {
    Image::BeU32 count;   // 0x00
    Image::BeU32 offset;  // 0x04: in the asset; 0 for none
};
static_assert(sizeof(LevelCurveRecord) == kCurveRecordBytes);

// Whether count records of the given size start at offset and end inside the asset.
[[nodiscard]] bool Fits(const HybridArrayRef& run, std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
    // The first test keeps the subtraction from wrapping, and dividing avoids an overflow in count
    // * size. With a 100-byte asset, offset 40 and 16-byte records, 60 / 16 gives 3, so a count of
    // 3 fits and 4 does not.
    return offset <= run.mAssetSize && count <= (run.mAssetSize - offset) / size;
}

[[nodiscard]] std::vector<cVector> ReadVectors(const HybridArrayRef& run, std::uint64_t offset, std::uint32_t count) {
    std::vector<cVector> vectors;
    if (count == 0 || offset == 0 || !Fits(run, offset, count, kVectorBytes)) {
        return vectors;
    }
    const auto* level = reinterpret_cast<const LevelVector*>(run.mpAsset + offset);
    vectors.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        vectors.emplace_back(level[k].x, level[k].y, level[k].z, level[k].w);
    }
    return vectors;
}

[[nodiscard]] bool HasAsset(const HybridArrayRef& run) {
    // Data placed before the asset's start would make the unsigned result of OffsetOf wrap to a
    // huge value.
    return run.mpAsset != nullptr && run.mpData != nullptr &&
           static_cast<const std::uint8_t*>(run.mpData) >= run.mpAsset;
}

[[nodiscard]] std::uint64_t OffsetOf(const HybridArrayRef& run) {
    return static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(run.mpData) - run.mpAsset);
}

}  // namespace

std::vector<cVector> ReadLevelCurve(const HybridArrayRef& run) {
    if (!HasAsset(run)) {
        return {};
    }
    return ReadVectors(run, OffsetOf(run), run.mCount);
}

std::vector<std::vector<cVector>> ReadLevelCurveList(const HybridArrayRef& run) {
    std::vector<std::vector<cVector>> curves;
    if (!HasAsset(run) || !Fits(run, OffsetOf(run), run.mCount, kCurveRecordBytes)) {
        return curves;
    }
    const auto* records = reinterpret_cast<const LevelCurveRecord*>(run.mpData);
    curves.reserve(run.mCount);
    for (std::uint32_t k = 0; k < run.mCount; ++k) {
        // A failed record still adds its empty curve, so curve k keeps matching record k.
        curves.push_back(ReadVectors(run, records[k].offset, records[k].count));
    }
    return curves;
}
