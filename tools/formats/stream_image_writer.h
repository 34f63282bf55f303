// Writes uncompressed stream images: a STRM container holding one AGRP per asset group (its GHDR, one
// ASET per asset and a DATA chunk with the assets' bytes), then a STRS chunk with the names. Header
// fields hold offsets from the image start, as the loader expects before relocation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

class StreamImageWriter {
public:
    // A group of assets of one type (the type name without a leading '.'); the alignment of their data
    // from the image start, a power of two up to 128. Returns the group's number.
    int AddGroup(std::string typeName, std::uint32_t alignment = 16);
    // An asset of a group, named by its file name (its base name gives the name hash). Slashes in the
    // name are written as backslashes, the disc's separator.
    void AddAsset(int group, std::string fileName, std::vector<std::uint8_t> data,
                  std::vector<std::uint8_t> extraData = {});

    [[nodiscard]] bool Build(std::vector<std::uint8_t>& image, std::string& error) const;

    // The hashes the resource header carries: the base name (after the last '/' or '\', up to the
    // first '.', at most 57 characters) and the type name without a leading '.'.
    [[nodiscard]] static std::uint32_t NameHash(const std::string& fileName);
    [[nodiscard]] static std::uint32_t TypeHash(const std::string& typeName);

private:
    struct Asset {
        std::string fileName;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> extra;
    };
    struct Group {
        std::string typeName;
        std::uint32_t alignment;
        std::vector<Asset> assets;
    };
    std::vector<Group> mGroups;
};

}  // namespace Tools
