// Writes "TX" string tables: the header (magic, version 1) and a balanced search tree of nodes on the
// string ids, the root at offset 8, big-endian 16-bit texts, child offsets from the table start.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tools {

class TxWriter {
public:
    // A string by its name (the id is the name's folded FNV-1 hash) or by its id; a later text for
    // the same id replaces the earlier one.
    void Add(const std::string& name, std::u16string text);
    void AddId(std::uint32_t id, std::u16string text);

    // A table without strings is the bare header.
    [[nodiscard]] std::vector<std::uint8_t> Build() const;

    [[nodiscard]] static std::uint32_t StringId(const std::string& name);

private:
    std::map<std::uint32_t, std::u16string> mStrings;
};

}  // namespace Tools
