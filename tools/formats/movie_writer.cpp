#include "tools/formats/movie_writer.h"

#include <cstdlib>

namespace Tools {

namespace {
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}
}  // namespace

MovieWriter& MovieWriter::Header(std::uint16_t width, std::uint16_t height, std::uint32_t rateNumerator,
                                 std::uint16_t rateDenominator) {
    std::vector<std::uint8_t> payload;
    PutLe(payload, 0, 4);  // offset 8
    PutLe(payload, width, 2);
    PutLe(payload, height, 2);
    PutLe(payload, 0, 4);  // offset 16
    PutLe(payload, 0, 4);
    PutLe(payload, rateNumerator, 4);  // offset 24
    PutLe(payload, rateDenominator, 2);
    PutLe(payload, 0, 2);
    return Chunk("MVhd", payload);
}

MovieWriter& MovieWriter::Chunk(std::string_view tag, const std::vector<std::uint8_t>& payload) {
    if (tag.size() != 4) {
        std::abort();  // a tool's own misuse
    }
    mBytes.insert(mBytes.end(), tag.begin(), tag.end());
    PutLe(mBytes, static_cast<std::uint32_t>(payload.size() + 8), 4);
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
