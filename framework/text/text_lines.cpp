/*
 * Checks a line-list asset before ForEachTextLine walks it, since that walk uses strlen and relies
 * on each line's 0 byte lying inside the asset.
 */
#include "framework/text/text_lines.h"

#include "platform/os/os_report.h"

namespace KRELL::Text {

bool CheckTextLines(const void* data, std::uint32_t size, const char* assetName, const char* kind) {
    const char* text = static_cast<const char*>(data);
    for (std::uint32_t at = 0; text != nullptr && at < size;) {
        if (LineIsEnd(text + at, size - at)) {
            break;
        }
        const void* end = std::memchr(text + at, 0, size - at);
        if (end == nullptr) {
            OSReport("%s: %s refused: line at offset 0x%X runs past the end\n", assetName != nullptr ? assetName : kind,
                     kind, at);
            return false;
        }
        // Steps past the 0 byte; a line ending on the last byte makes at equal size, which ends
        // the loop.
        at = static_cast<std::uint32_t>(static_cast<const char*>(end) - text) + 1;
    }
    return true;
}

}  // namespace KRELL::Text
