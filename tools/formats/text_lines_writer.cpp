/*
 * Joins strings into one block of zero-terminated lines closed by an "EOF" line; the other writers
 * only format their fields as lines and pass them on in the order given.
 */
#include "tools/formats/text_lines_writer.h"

namespace Tools {

std::vector<std::uint8_t> WriteTextLines(const std::vector<std::string>& lines) {
    std::vector<std::uint8_t> out;
    for (const std::string& line : lines) {
        out.insert(out.end(), line.begin(), line.end());
        out.push_back(0);
    }
    static constexpr char kEnd[] = "EOF";
    // sizeof counts the literal's own terminator, so four bytes are copied and the last line ends
    // in a 0 byte like the others.
    out.insert(out.end(), kEnd, kEnd + sizeof(kEnd));
    return out;
}

std::vector<std::uint8_t> WriteSkuAsset(const std::string& key, const std::string& code,
                                        const std::vector<std::string>& languages) {
    std::vector<std::string> lines{"SKUKEY:" + key, "SKUCODE:" + code};
    for (const std::string& language : languages) {
        lines.push_back("LANGUAGE:" + language);
    }
    return WriteTextLines(lines);
}

std::vector<std::uint8_t> WriteGlyphList(const std::vector<std::pair<std::string, std::string>>& glyphs) {
    std::vector<std::string> lines;
    for (const auto& [glyph, image] : glyphs) {
        lines.push_back(glyph + ":" + image);
    }
    return WriteTextLines(lines);
}

std::vector<std::uint8_t> WriteFontMap(const std::vector<std::pair<int, std::string>>& fonts) {
    std::vector<std::string> lines;
    for (const auto& [id, name] : fonts) {
        // The remainder keeps the key to a single character; an id of 12 would come out as '2',
        // the same as id 2.
        lines.push_back(std::string(1, static_cast<char>('0' + id % 10)) + ":" + name);
    }
    return WriteTextLines(lines);
}

}  // namespace Tools
