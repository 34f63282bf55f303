// Writes BIG archives: a directory of named entries (big-endian offsets and sizes, NUL-terminated
// names) followed by the entries' data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

enum class BigWriterLayout : std::uint8_t {
    Compact,   // 0xC0 0xFB, 3-byte fields
    Standard,  // "BIGF", 4-byte fields
    Widened,   // "BIG" and a digit: offsets of that many bytes, sizes of at most 4
};

struct BigWriterOptions {
    BigWriterLayout layout = BigWriterLayout::Standard;
    int offsetWidth = 4;           // the widened layout's digit, 1 to 9
    bool trailer = true;           // close the directory with a version trailer
    char trailerLetter = 'L';
    int version = 1;               // 0 to 999
    std::uint32_t trailerValue = 0;
    std::uint32_t alignment = 32;  // of each entry's data in the file
};

class BigWriter {
public:
    // Entry names are stored as given, with '/' between directories.
    void Add(std::string name, std::vector<std::uint8_t> data);

    // The whole archive; false with a reason when an entry does not fit the layout's fields.
    [[nodiscard]] bool Build(const BigWriterOptions& options, std::vector<std::uint8_t>& archive,
                             std::string& error) const;

private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> data;
    };
    std::vector<Entry> mEntries;
};

}  // namespace Tools
