#include "tools/formats/stream_image_writer.h"

#include <algorithm>

#include "foundation/hash/elf_hash.h"

namespace Tools {

namespace stream_image_writer {

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 24);
    out[at + 1] = static_cast<std::uint8_t>(value >> 16);
    out[at + 2] = static_cast<std::uint8_t>(value >> 8);
    out[at + 3] = static_cast<std::uint8_t>(value);
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, value);
}

// Opens a chunk; returns where its header lies so that Close can fill in the size.
std::size_t Open(std::vector<std::uint8_t>& out, const char* magic) {
    const std::size_t at = out.size();
    out.insert(out.end(), magic, magic + 4);
    AppendU32(out, 0);
    return at;
}

void Close(std::vector<std::uint8_t>& out, std::size_t at) {
    PutU32(out, at + 4, static_cast<std::uint32_t>(out.size() - at));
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
    mGroups.at(static_cast<std::size_t>(group))
        .assets.push_back(Asset{std::move(fileName), std::move(data), std::move(extraData)});
}

std::uint32_t StreamImageWriter::NameHash(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    std::string base = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, std::min<std::size_t>(base.find('.'), 57));
    return ELFHASH::BuildHash(base.c_str());
}

std::uint32_t StreamImageWriter::TypeHash(const std::string& typeName) {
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
        if (group.alignment == 0 || group.alignment > 128 || (group.alignment & (group.alignment - 1)) != 0) {
            error = "group '" + group.typeName + "': alignment must be a power of two up to 128";
            return false;
        }
        const std::size_t agrp = Open(image, "AGRP");
        const std::size_t ghdr = Open(image, "GHDR");
        AppendU32(image, group.alignment);
        names.push_back({image.size(), &group.typeName});
        AppendU32(image, 0);
        Close(image, ghdr);

        std::vector<std::size_t> headers;
        for (const Asset& asset : group.assets) {
            const std::size_t aset = Open(image, "ASET");
            headers.push_back(image.size());
            AppendU32(image, NameHash(asset.fileName));
            AppendU32(image, TypeHash(group.typeName));
            AppendU32(image, 0);
            AppendU32(image, 0);
            AppendU32(image, 0);  // data, filled below
            AppendU32(image, static_cast<std::uint32_t>(asset.data.size()));
            names.push_back({image.size(), &asset.fileName});
            AppendU32(image, 0);
            AppendU32(image, 0);  // extra data
            Close(image, aset);
        }
        const std::size_t data = Open(image, "DATA");
        for (std::size_t i = 0; i < group.assets.size(); ++i) {
            const Asset& asset = group.assets[i];
            PadTo(image, group.alignment);
            PutU32(image, headers[i] + 16, static_cast<std::uint32_t>(image.size()));
            image.insert(image.end(), asset.data.begin(), asset.data.end());
            if (!asset.extra.empty()) {
                PadTo(image, 4);
                PutU32(image, headers[i] + 28, static_cast<std::uint32_t>(image.size()));
                image.insert(image.end(), asset.extra.begin(), asset.extra.end());
            }
        }
        PadTo(image, 4);
        Close(image, data);
        Close(image, agrp);
    }
    const std::size_t strs = Open(image, "STRS");
    for (const NameField& name : names) {
        PutU32(image, name.field, static_cast<std::uint32_t>(image.size()));
        image.insert(image.end(), name.text->begin(), name.text->end());
        image.push_back(0);
    }
    PadTo(image, 4);
    Close(image, strs);
    Close(image, strm);
    if (image.size() > 0xFFFFFFFFu) {
        error = "image too large";
        return false;
    }
    return true;
}

}  // namespace Tools
