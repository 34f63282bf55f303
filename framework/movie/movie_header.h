// The movie file's chunk tags and its video header ("MVhd"). Chunks are the chunk stream's: two
// little-endian words, type and total size, then the payload. Tags are compared as their first four
// bytes read as a big-endian word.
#pragma once
#include <cstddef>
#include <cstdint>

namespace MOVRA {

[[nodiscard]] constexpr std::uint32_t ChunkTag(const char (&tag)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[3]));
}

inline constexpr std::uint32_t kTagHeader = ChunkTag("MVhd");
inline constexpr std::uint32_t kTagKeyFrame = ChunkTag("MV0K");
inline constexpr std::uint32_t kTagFrame = ChunkTag("MV0F");
inline constexpr std::size_t kChunkHeaderBytes = 8;
inline constexpr std::size_t kMovieHeaderBytes = 30;  // the header chunk up to its last field read
inline constexpr int kMaxMovieSide = 4096;            // the decoder's largest side; the picture size fits

// The tag of a chunk in memory (at least four bytes).
[[nodiscard]] std::uint32_t ReadChunkTag(const std::uint8_t* chunk);
// The chunk's little-endian total size word (at least eight bytes).
[[nodiscard]] std::uint32_t ReadChunkSize(const std::uint8_t* chunk);

struct MovieHeader {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t rateNumerator = 0;
    std::uint16_t rateDenominator = 0;
    [[nodiscard]] float FrameRate() const {
        return static_cast<float>(rateNumerator) / static_cast<float>(rateDenominator);
    }
};

enum class MovieHeaderResult { kOk, kTruncated, kNotAHeader, kBadSize, kBadFrameRate };

// Reads a header chunk of `available` bytes. Refused: fewer bytes than its fields need (or than its
// size word claims), another tag, a width or height of 0 or above kMaxMovieSide, a frame rate of 0
// or with a denominator of 0.
[[nodiscard]] MovieHeaderResult ReadMovieHeader(const std::uint8_t* chunk, std::size_t available, MovieHeader& out);

}  // namespace MOVRA
