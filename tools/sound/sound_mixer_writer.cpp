/*
 * Serialises a mixer layout into one big-endian image: an eight-byte file header, then a run of
 * chunks. Each chunk is built on its own in a ChunkWriter, where Reserve hands out zeroed space,
 * the other writers fill it by offset, and AppendTo closes the chunk and copies it to the image.
 * WriteTree and WriteBranches recurse over the nested parts, reserving a whole sibling array
 * before going down. The file header is filled in last, once the total size is known.
 */
#include "tools/sound/sound_mixer_writer.h"

#include <cstring>

#include "audio/runtime/brisel/mixer_data.h"

namespace Tools {

namespace {

namespace mx = KRELL::audio;

// One chunk being written: its header, then records appended; list offsets count from the header.
class ChunkWriter {
public:
    explicit ChunkWriter(std::uint32_t id) : mBytes(8, 0) { Word(0, id); }

    // Returns an offset rather than a pointer, since a later Reserve may move the vector's
    // storage. The new bytes are zero, so record bytes that nobody writes come out as 0.
    std::uint32_t Reserve(std::size_t size) {
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        mBytes.resize(mBytes.size() + size, 0);
        return at;
    }
    void Word(std::uint32_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            mBytes[at + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    }
    void Float(std::uint32_t at, float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Word(at, bits);
    }
    // Copies the terminator too, so the caller must have reserved size() + 1 bytes here.
    void Text(std::uint32_t at, const std::string& text) {
        std::memcpy(mBytes.data() + at, text.c_str(), text.size() + 1);
    }
    // Reserve(0) still returns the chunk's current end, so an empty list's offset is replaced by
    // 0.
    void List(std::uint32_t at, std::uint32_t first, std::size_t count) {
        Word(at, count != 0 ? first : 0);
        Word(at + 4, static_cast<std::uint32_t>(count));
    }
    void Fader(std::uint32_t at, const MixerFaderLayout& fader) {
        Word(at, static_cast<std::uint32_t>(fader.nameHash));
        Float(at + 4, fader.value);
        mBytes[at + 8] = fader.muted ? 1 : 0;
    }
    std::uint32_t Faders(const std::vector<MixerFaderLayout>& faders) {
        const std::uint32_t first = Reserve(faders.size() * sizeof(mx::Fader));
        for (std::size_t i = 0; i < faders.size(); ++i) {
            Fader(first + static_cast<std::uint32_t>(i * sizeof(mx::Fader)), faders[i]);
        }
        return first;
    }
    // Padding comes before the size is stored, so the size at offset 4 covers header, data and
    // padding and leads from one chunk's start to the next. A chunk of 30 bytes becomes (30 + 3) &
    // ~3 = 32.
    void AppendTo(std::vector<std::uint8_t>& image) {
        mBytes.resize((mBytes.size() + 3) & ~std::size_t{3}, 0);
        Word(4, static_cast<std::uint32_t>(mBytes.size()));
        image.insert(image.end(), mBytes.begin(), mBytes.end());
    }

private:
    std::vector<std::uint8_t> mBytes;
};

void WriteTree(ChunkWriter& chunk, std::uint32_t node, const MixerTreeLayout& layout) {
    chunk.Word(node, static_cast<std::uint32_t>(layout.faderNameHash));
    // All children are reserved in one block before any is written. The recursion then appends
    // grandchildren behind the block, and siblings stay adjacent, as an offset with a count
    // requires.
    const std::uint32_t first = chunk.Reserve(layout.children.size() * sizeof(mx::FaderTreeNode));
    chunk.List(node + 4, first, layout.children.size());
    for (std::size_t i = 0; i < layout.children.size(); ++i) {
        WriteTree(chunk, first + static_cast<std::uint32_t>(i * sizeof(mx::FaderTreeNode)), layout.children[i]);
    }
}

// Fills an eight-byte list field the caller has already reserved. Branches hold leaves and a leaf
// holds further branches in its list at leaf + 8; the recursion ends at a leaf without branches,
// whose list is 0, 0.
void WriteBranches(ChunkWriter& chunk, std::uint32_t field, const std::vector<MixerBranchLayout>& branches) {
    const std::uint32_t first = chunk.Reserve(branches.size() * sizeof(mx::Branch));
    chunk.List(field, first, branches.size());
    for (std::size_t b = 0; b < branches.size(); ++b) {
        const std::uint32_t branch = first + static_cast<std::uint32_t>(b * sizeof(mx::Branch));
        chunk.Word(branch, static_cast<std::uint32_t>(branches[b].nameHash));
        const std::vector<MixerLeafLayout>& leaves = branches[b].leaves;
        const std::uint32_t leafFirst = chunk.Reserve(leaves.size() * sizeof(mx::Leaf));
        chunk.List(branch + 4, leafFirst, leaves.size());
        for (std::size_t l = 0; l < leaves.size(); ++l) {
            const std::uint32_t leaf = leafFirst + static_cast<std::uint32_t>(l * sizeof(mx::Leaf));
            chunk.Word(leaf, static_cast<std::uint32_t>(leaves[l].nameHash));
            chunk.Word(leaf + 4, static_cast<std::uint32_t>(leaves[l].faderNameHash));
            WriteBranches(chunk, leaf + 8, leaves[l].branches);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> WriteMixerImage(const MixerLayout& layout) {
    std::vector<std::uint8_t> image(8, 0);
    ChunkWriter info(mx::kChunkInfo);
    const std::uint32_t at = info.Reserve(sizeof(mx::MixerInfo));
    info.Word(at, static_cast<std::uint32_t>(layout.nameHash));
    info.Word(at + 4, static_cast<std::uint32_t>(layout.version));
    info.Word(at + 8, static_cast<std::uint32_t>(layout.defaultFaderNameHash));
    info.Float(at + 12, layout.defaultValue);
    info.AppendTo(image);

    ChunkWriter tree(mx::kChunkFaderTree);
    WriteTree(tree, tree.Reserve(sizeof(mx::FaderTreeNode)), layout.tree);
    tree.AppendTo(image);

    ChunkWriter faders(mx::kChunkFaders);
    const std::uint32_t faderList = faders.Reserve(8);
    // The list field sits at 8, behind the chunk header, so the records start at 16. Faders runs
    // before List is entered, and List stores the offset it returned.
    faders.List(faderList, faders.Faders(layout.faders), layout.faders.size());
    faders.AppendTo(image);

    ChunkWriter decisions(mx::kChunkDecisions);
    WriteBranches(decisions, decisions.Reserve(8), layout.decisions);
    decisions.AppendTo(image);

    ChunkWriter presets(mx::kChunkPresets);
    const std::uint32_t presetList = presets.Reserve(8);
    const std::uint32_t presetFirst = presets.Reserve(layout.presets.size() * sizeof(mx::Preset));
    presets.List(presetList, presetFirst, layout.presets.size());
    for (std::size_t p = 0; p < layout.presets.size(); ++p) {
        const std::uint32_t preset = presetFirst + static_cast<std::uint32_t>(p * sizeof(mx::Preset));
        presets.Word(preset, static_cast<std::uint32_t>(layout.presets[p].nameHash));
        presets.List(preset + 4, presets.Faders(layout.presets[p].faders), layout.presets[p].faders.size());
    }
    presets.AppendTo(image);

    // With the flag set and no strings, the chunk is still written, holding an empty list.
    if (layout.withStrings) {
        ChunkWriter strings(mx::kChunkStrings);
        const std::uint32_t list = strings.Reserve(8);
        const std::uint32_t first = strings.Reserve(layout.strings.size() * sizeof(mx::HashString));
        strings.List(list, first, layout.strings.size());
        for (std::size_t s = 0; s < layout.strings.size(); ++s) {
            const std::uint32_t entry = first + static_cast<std::uint32_t>(s * sizeof(mx::HashString));
            const std::string& name = layout.strings[s].second;
            const std::uint32_t text = strings.Reserve(name.size() + 1);
            strings.Word(entry, static_cast<std::uint32_t>(layout.strings[s].first));
            strings.Word(entry + 4, text);
            strings.Text(text, name);
        }
        strings.AppendTo(image);
    }
    const auto size = static_cast<std::uint32_t>(image.size());
    // The size counts these eight header bytes as well as the chunks.
    const std::uint32_t header[2] = {mx::kMixerFileId, size};
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < 4; ++i) {
            image[static_cast<std::size_t>(w * 4 + i)] = static_cast<std::uint8_t>(header[w] >> (24 - 8 * i));
        }
    }
    return image;
}

}  // namespace Tools
