/*
 * Reads and writes whole files in binary mode, so no line ending is translated. The string
 * versions do the file work, and the byte-vector versions pass through them.
 */
#include "tools/formats/whole_file.h"

#include <fstream>
#include <iterator>

namespace Tools {

bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
    text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        text.clear();
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::string text;
    const bool read = ReadWholeFile(path, text);
    // A failed read leaves text empty, so bytes is emptied too.
    bytes.assign(text.begin(), text.end());
    return read;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failure that shows only then, such as a full disk, still
    // reaches the test below.
    out.close();
    return static_cast<bool>(out);
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace Tools
