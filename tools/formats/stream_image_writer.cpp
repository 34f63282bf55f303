/*
 * Serialises groups of assets into one image of nested, size-prefixed chunks. Each group writes
 * its asset headers first and its data after them, so data offsets are patched back into headers
 * already written; names go into a string chunk at the very end and are patched the same way.
 * Offsets count from the start of the image. A chunk must be closed after everything inside it,
 * because closing measures up to the current end.
 */
#include "tools/formats/stream_image_writer.h"

#include <algorithm>

#include "foundation/hash/elf_hash.h"
#include "tools/formats/byte_put.h"

namespace Tools {

namespace stream_image_writer {

// Opens a chunk; returns where its header lies so that Close can fill in the size.
std::size_t Open(std::vector<std::uint8_t>& out, const char* magic) {
    const std::size_t at = out.size();
    out.insert(out.end(), magic, magic + 4);
    AppendBe(out, 0, 4);
    return at;
}

// The size counts the 8-byte chunk header as well, so an empty chunk has size 8.
void Close(std::vector<std::uint8_t>& out, std::size_t at) {
    PatchBe(out, at + 4, static_cast<std::uint32_t>(out.size() - at), 4);
}

void PadTo(std::vector<std::uint8_t>& out, std::size_t alignment) {
    out.resize((out.size() + alignment - 1) / alignment * alignment, 0);
}

}  // namespace stream_image_writer

int StreamImageWriter::AddGroup(std::string typeName, std::uint32_t alignment) {
    mGroups.push_back(Group{std::move(typeName), alignment, {}});
    return static_cast<int>(mGroups.size()) - 1;
}

void StreamImageWriter::AddAsset(int group, std::string fileName, std::vector<std::uint8_t> data,
                                 std::vector<std::uint8_t> extraData) {
    // Names are written as the disc spells them, with backslashes between folders: string tables and
    // fonts take their names from the part after the last backslash.
    std::replace(fileName.begin(), fileName.end(), '/', '\\');
    // at() throws std::out_of_range for an index with no group, a negative one included, since the
    // cast makes it huge.
    mGroups.at(static_cast<std::size_t>(group))
        .assets.push_back(Asset{std::move(fileName), std::move(data), std::move(extraData)});
}

std::uint32_t StreamImageWriter::NameHash(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    std::string base = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    // Cuts at the first dot, or at 57 characters if that is sooner; with no dot, find gives npos
    // and min picks 57. 'ui/menu.en.bin' is hashed as 'menu'.
    base = base.substr(0, std::min<std::size_t>(base.find('.'), 57));
    return ELFHASH::BuildHash(base.c_str());
}

std::uint32_t StreamImageWriter::TypeHash(const std::string& typeName) {
    // One leading dot is skipped, so '.font' and 'font' hash alike.
    return ELFHASH::BuildHash(typeName.c_str() + (!typeName.empty() && typeName[0] == '.' ? 1 : 0));
}

bool StreamImageWriter::Build(std::vector<std::uint8_t>& image, std::string& error) const {
    using namespace stream_image_writer;
    image.clear();
    // Name fields are filled in once the strings are placed at the end.
    struct NameField {
        std::size_t field;
        const std::string* text;
    };
    std::vector<NameField> names;

    const std::size_t strm = Open(image, "STRM");
    for (const Group& group : mGroups) {
        // Zero needs its own test, as it would pass the bit test; 6 fails that one, since 6 & 5 is
        // 4.
        if (group.alignment == 0 || group.alignment > 128 || (group.alignment & (group.alignment - 1)) != 0) {
            error = "group '" + group.typeName + "': alignment must be a power of two up to 128";
            return false;
        }
        const std::size_t agrp = Open(image, "AGRP");
        const std::size_t ghdr = Open(image, "GHDR");
        AppendBe(image, group.alignment, 4);
        names.push_back({image.size(), &group.typeName});
        AppendBe(image, 0, 4);
        Close(image, ghdr);

        std::vector<std::size_t> headers;
        for (const Asset& asset : group.assets) {
            const std::size_t aset = Open(image, "ASET");
            // Position just past the chunk header. The data offset lies 16 bytes on and the extra
            // data offset 28, and both are patched by those distances below, so the order of
            // fields here must stay in step.
            headers.push_back(image.size());
            AppendBe(image, NameHash(asset.fileName), 4);
            AppendBe(image, TypeHash(group.typeName), 4);
            AppendBe(image, 0, 4);
            AppendBe(image, 0, 4);
            AppendBe(image, 0, 4);  // data, filled below
            AppendBe(image, static_cast<std::uint32_t>(asset.data.size()), 4);
            names.push_back({image.size(), &asset.fileName});
            AppendBe(image, 0, 4);
            AppendBe(image, 0, 4);  // extra data
            Close(image, aset);
        }
        const std::size_t data = Open(image, "DATA");
        for (std::size_t i = 0; i < group.assets.size(); ++i) {
            const Asset& asset = group.assets[i];
            PadTo(image, group.alignment);
            PatchBe(image, headers[i] + 16, static_cast<std::uint32_t>(image.size()), 4);
            image.insert(image.end(), asset.data.begin(), asset.data.end());
            // Without extra data the offset stays 0, which no real offset can be, as the image
            // opens with the STRM header.
            if (!asset.extra.empty()) {
                PadTo(image, 4);
                PatchBe(image, headers[i] + 28, static_cast<std::uint32_t>(image.size()), 4);
                image.insert(image.end(), asset.extra.begin(), asset.extra.end());
            }
        }
        PadTo(image, 4);
        Close(image, data);
        Close(image, agrp);
    }
    const std::size_t strs = Open(image, "STRS");
    for (const NameField& name : names) {
        PatchBe(image, name.field, static_cast<std::uint32_t>(image.size()), 4);
        image.insert(image.end(), name.text->begin(), name.text->end());
        image.push_back(0);
    }
    PadTo(image, 4);
    Close(image, strs);
    Close(image, strm);
    // No offset or size written above exceeds the final length, so this one test covers every
    // narrowing cast.
    if (image.size() > 0xFFFFFFFFu) {
        error = "image too large";
        return false;
    }
    return true;
}

}  // namespace Tools
