/*
 * Appends each line to one growing buffer and rewrites the count at offset 0 every time, so the
 * buffer can be read between calls without a closing step.
 */
#include "tools/formats/subtitle_writer.h"

#include "tools/formats/byte_put.h"

namespace Tools {

SubtitleWriter& SubtitleWriter::Line(const std::uint32_t start, const std::uint32_t end, const std::uint32_t flags,
                                     const std::u16string_view text) {
    return RawLine(start, end, flags, static_cast<std::uint32_t>(text.size()), text);
}

SubtitleWriter& SubtitleWriter::RawLine(const std::uint32_t start, const std::uint32_t end, const std::uint32_t flags,
                                        const std::uint32_t length, const std::u16string_view text) {
    AppendBe(mBytes, start, 4);
    AppendBe(mBytes, end, 4);
    AppendBe(mBytes, flags, 4);
    AppendBe(mBytes, length, 4);
    for (const char16_t c : text) {
        AppendBe(mBytes, c, 2);
    }
    PatchBe(mBytes, 0, ++mLines, 4);
    return *this;
}

// Leaves mLines alone, so a line added afterwards replaces this value with the number of lines
// added; call it last.
SubtitleWriter& SubtitleWriter::Count(const std::uint32_t count) {
    PatchBe(mBytes, 0, count, 4);
    return *this;
}

}  // namespace Tools
