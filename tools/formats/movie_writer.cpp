/*
 * Builds a movie in one growing byte vector. Header and the frame calls pass through Chunk, which
 * puts the tag and size before the payload, while Raw appends chunks that already have theirs.
 * KeyFrameMovie drives the writer, merging the soundtrack into the pictures.
 */
#include "tools/formats/movie_writer.h"

#include <cstdlib>
#include "tools/formats/byte_put.h"

namespace Tools {

MovieWriter& MovieWriter::Header(std::uint16_t width, std::uint16_t height, std::uint32_t rateNumerator,
                                 std::uint16_t rateDenominator) {
    std::vector<std::uint8_t> payload;
    AppendLe(payload, 0, 4);  // offset 8
    AppendLe(payload, width, 2);
    AppendLe(payload, height, 2);
    AppendLe(payload, 0, 4);  // offset 16
    AppendLe(payload, 0, 4);
    AppendLe(payload, rateNumerator, 4);  // offset 24
    AppendLe(payload, rateDenominator, 2);
    AppendLe(payload, 0, 2);
    return Chunk("MVhd", payload);
}

MovieWriter& MovieWriter::Raw(const std::vector<std::uint8_t>& chunks) {
    mBytes.insert(mBytes.end(), chunks.begin(), chunks.end());
    return *this;
}

MovieWriter& MovieWriter::Chunk(std::string_view tag, const std::vector<std::uint8_t>& payload) {
    if (tag.size() != 4) {
        std::abort();  // a tool's own misuse
    }
    mBytes.insert(mBytes.end(), tag.begin(), tag.end());
    // The size counts its own eight bytes: the 24-byte header payload is written as 32.
    AppendLe(mBytes, static_cast<std::uint32_t>(payload.size() + 8), 4);
    mBytes.insert(mBytes.end(), payload.begin(), payload.end());
    return *this;
}

std::vector<std::uint8_t> KeyFrameMovie(std::uint16_t width, std::uint16_t height, std::uint32_t fps,
                                        const std::vector<std::vector<std::uint8_t>>& pictures,
                                        const std::vector<SoundtrackChunk>& sound) {
    MovieWriter writer;
    writer.Header(width, height, fps, 1);
    std::size_t next = 0;
    // `next` only moves forward and stops at the first chunk placed later than `frame`. The chunks
    // therefore keep their order, and one with a late place holds back those behind it.
    const auto soundUpTo = [&](std::uint32_t frame) {
        for (; next < sound.size() && sound[next].firstFrame <= frame; ++next) {
            writer.Raw(sound[next].bytes);
        }
    };
    for (std::uint32_t i = 0; i < pictures.size(); ++i) {
        soundUpTo(i);
        writer.KeyFrame(pictures[i]);
    }
    soundUpTo(0xFFFFFFFF);
    return writer.Bytes();
}

}  // namespace Tools
