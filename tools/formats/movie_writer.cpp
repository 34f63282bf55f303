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

MovieWriter& MovieWriter::Chunk(std::string_view tag, const std::vector<std::uint8_t>& payload) {
    if (tag.size() != 4) {
        std::abort();  // a tool's own misuse
    }
    mBytes.insert(mBytes.end(), tag.begin(), tag.end());
    AppendLe(mBytes, static_cast<std::uint32_t>(payload.size() + 8), 4);
    mBytes.insert(mBytes.end(), payload.begin(), payload.end());
    return *this;
}

std::vector<std::uint8_t> Vp6FlatKeyFrame(std::uint8_t mbCols, std::uint8_t mbRows) {
    constexpr std::uint8_t kQuantizer = 10;
    constexpr std::uint8_t kVersion = 6;
    std::vector<std::uint8_t> frame = {
        static_cast<std::uint8_t>(kQuantizer << 1),         // bit 7 clear: a key frame; one coefficient partition
        static_cast<std::uint8_t>(kVersion << 3 | 1 << 1),  // version, loop-filter header present, progressive
        mbRows,
        mbCols,
        mbRows,
        mbCols,  // stored, then displayed
    };
    frame.resize(frame.size() + 16, 0);
    return frame;
}

}  // namespace Tools
