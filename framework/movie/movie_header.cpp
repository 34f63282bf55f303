/*
 * Reads the fields of a movie's header chunk byte by byte, so neither alignment nor the machine's
 * byte order matters, and refuses a short chunk before a field beyond its end is read.
 */
#include "framework/movie/movie_header.h"

namespace MOVRA {

namespace {

// Offsets in the header chunk, its 8-byte chunk header included.
constexpr std::size_t kWidthAt = 12;
constexpr std::size_t kHeightAt = 14;
constexpr std::size_t kRateNumeratorAt = 24;
constexpr std::size_t kRateDenominatorAt = 28;
// The denominator is the last field read, at bytes 28 and 29, which makes 30 bytes enough.
static_assert(kRateDenominatorAt + 2 == kMovieHeaderBytes);

std::uint32_t Le(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    // From the last byte down: 80 02 gives 0x02, then 0x0280, which is 640.
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

}  // namespace

std::uint32_t ReadChunkTag(const std::uint8_t* chunk) {
    return static_cast<std::uint32_t>(chunk[0]) << 24 | static_cast<std::uint32_t>(chunk[1]) << 16 |
           static_cast<std::uint32_t>(chunk[2]) << 8 | chunk[3];
}

std::uint32_t ReadChunkSize(const std::uint8_t* chunk) {
    return Le(chunk + 4, 4);
}

MovieHeaderResult ReadMovieHeader(const std::uint8_t* chunk, std::size_t available, MovieHeader& out) {
    if (chunk == nullptr || available < kChunkHeaderBytes) {
        return MovieHeaderResult::kTruncated;
    }
    // Tested before the size, so a short chunk of another kind is told apart from a cut header.
    if (ReadChunkTag(chunk) != kTagHeader) {
        return MovieHeaderResult::kNotAHeader;
    }
    const std::uint32_t size = ReadChunkSize(chunk);
    if (size < kMovieHeaderBytes || available < size) {
        return MovieHeaderResult::kTruncated;
    }
    MovieHeader header;
    header.width = static_cast<std::uint16_t>(Le(chunk + kWidthAt, 2));
    header.height = static_cast<std::uint16_t>(Le(chunk + kHeightAt, 2));
    header.rateNumerator = Le(chunk + kRateNumeratorAt, 4);
    header.rateDenominator = static_cast<std::uint16_t>(Le(chunk + kRateDenominatorAt, 2));
    if (header.width == 0 || header.height == 0 || header.width > kMaxMovieSide || header.height > kMaxMovieSide) {
        return MovieHeaderResult::kBadSize;
    }
    if (header.rateDenominator == 0 || header.rateNumerator == 0) {
        return MovieHeaderResult::kBadFrameRate;
    }
    // Written only on success; a refused chunk leaves the caller's header as it was.
    out = header;
    return MovieHeaderResult::kOk;
}

}  // namespace MOVRA
