// Writes our own subtitle blocks as the game audio hands them over: a big-endian line count, then per
// line its start and end stream times, flags, length in 16-bit characters and the unterminated text.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace Tools {

class SubtitleWriter {
public:
    // Lines are counted as they are added; the count field is kept up to date.
    SubtitleWriter& Line(std::uint32_t start, std::uint32_t end, std::uint32_t flags, std::u16string_view text);
    // A line whose length field says `length` whatever the text (for refusal tests).
    SubtitleWriter& RawLine(std::uint32_t start, std::uint32_t end, std::uint32_t flags, std::uint32_t length,
                            std::u16string_view text);
    // Overrides the count field.
    SubtitleWriter& Count(std::uint32_t count);

    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes{0, 0, 0, 0};
    std::uint32_t mLines = 0;
};

}  // namespace Tools
