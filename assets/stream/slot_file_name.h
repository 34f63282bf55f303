// Names of stream files as slots compare them: normalised (slashes, lower case, no leading or doubled
// slashes) and hashed, so that differently written paths to one file are one name.
#pragma once
#include <cstdint>

namespace SOV {

struct FileNameHash {
    std::uint32_t mHashCode = 0;  // 0 for the empty name (an unload request)
    friend bool operator==(const FileNameHash&, const FileNameHash&) = default;
};

struct FileName : FileNameHash {
    static constexpr std::size_t kCapacity = 127;  // names of up to 126 characters

    FileName() = default;
    // A longer path is cut to 126 characters before it is normalised.
    explicit FileName(const char* path) { Set(path); }
    void Set(const char* path);

    [[nodiscard]] const char* Get() const { return mFileName; }
    // djb2 over the characters taken as signed bytes; 0 for the empty name.
    [[nodiscard]] static std::uint32_t Hash(const char* normalised);

    char mFileName[kCapacity] = {};
};

}  // namespace SOV
