/*
 * Keeps strings in a map by id and writes them as a binary search tree. Build lists the map's
 * entries in order, and TxWriteNode recursively appends the middle one of a range, then its left
 * and right halves. A node's child offsets are filled in once both halves have been written.
 */
#include "tools/formats/tx_writer.h"

#include "foundation/hash/fnv.h"

namespace Tools {

namespace {

using TxEntry = std::pair<const std::uint32_t, std::u16string>;

void TxPut32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// Writes the middle entry of [first, last) and then its two halves; returns the node's offset.
std::uint32_t TxWriteNode(std::vector<std::uint8_t>& out, const std::vector<const TxEntry*>& entries, std::size_t first,
                          std::size_t last) {
    // An empty range writes nothing; this value marks a missing child.
    if (first >= last) {
        return 0xFFFFFFFFu;
    }
    const std::size_t middle = first + (last - first) / 2;
    const TxEntry& entry = *entries[middle];
    const std::size_t at = out.size();
    // The text field holds the terminator and is padded so that every node stays 4-byte aligned.
    const std::uint32_t length = static_cast<std::uint32_t>((entry.second.size() + 1) * 2 + 3) & ~3u;
    // A node is the id, the text field's length, the text and two child offsets. For "Hi" the
    // length is (3 * 2 + 3) & ~3 = 8, so the node takes 24 bytes. The zero fill supplies the
    // terminator and the padding.
    out.resize(at + 8 + length + 8, 0);
    TxPut32(out, at, entry.first);
    TxPut32(out, at + 4, length);
    for (std::size_t i = 0; i < entry.second.size(); ++i) {
        out[at + 8 + i * 2] = static_cast<std::uint8_t>(entry.second[i] >> 8);
        out[at + 8 + i * 2 + 1] = static_cast<std::uint8_t>(entry.second[i]);
    }
    // The recursion grows out and may move its storage, so the node is reached by its offset `at`
    // and not by a pointer.
    const std::uint32_t left = TxWriteNode(out, entries, first, middle);
    const std::uint32_t right = TxWriteNode(out, entries, middle + 1, last);
    TxPut32(out, at + 8 + length, left);
    TxPut32(out, at + 12 + length, right);
    return static_cast<std::uint32_t>(at);
}

}  // namespace

std::uint32_t TxWriter::StringId(const std::string& name) {
    return Hash::Fnv1Folded(name.c_str());
}

void TxWriter::Add(const std::string& name, std::u16string text) {
    AddId(StringId(name), std::move(text));
}

void TxWriter::AddId(std::uint32_t id, std::u16string text) {
    mStrings[id] = std::move(text);
}

std::vector<std::uint8_t> TxWriter::Build() const {
    std::vector<std::uint8_t> out(8, 0);
    TxPut32(out, 0, 0x20205854u);
    TxPut32(out, 4, 1);
    std::vector<const TxEntry*> entries;
    // The map iterates in ascending id order, which the tree needs: smaller ids go left of the
    // middle, larger ones right. The pointers stay valid because the map is not changed here.
    for (const TxEntry& entry : mStrings) {
        entries.push_back(&entry);
    }
    (void)TxWriteNode(out, entries, 0, entries.size());
    return out;
}

}  // namespace Tools
