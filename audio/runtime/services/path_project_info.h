// A loaded music project file: its name, its map image and the track and event tables the game names
// music by. The file is little-endian; it is read where it lies, and each table entry's hash word is
// filled with the sound-name hash of its name when the file is taken in.
#pragma once
#include <cstddef>
#include <cstdint>

namespace audio {

struct PathTrackInfo {
    const char* mName = nullptr;
    std::uint32_t mNameHash = 0;
    std::uint32_t mTrackId = 0;  // the track's selector
};

struct PathEventInfo {
    const char* mName = nullptr;
    std::uint32_t mNameHash = 0;
    std::uint32_t mPathEvent = 0;  // the event reference: id in bits 0-23, project-id bit in 24-27
};

class PathProjectInfo {
public:
    static constexpr std::uint32_t kHeaderBytes = 28;
    static constexpr std::uint32_t kEntryBytes = 12;

    // Takes in a project file of `size` bytes: false, with the reason in `why` (at least 128 characters),
    // when any name, table or the map image lies outside it, the map is not on a 4-byte boundary, or the
    // hash words written overlap a name or the header.
    bool SetData(std::uint8_t* data, std::uint32_t size, char* why);
    void Clear();

    [[nodiscard]] bool IsSet() const { return mData != nullptr; }
    [[nodiscard]] const char* Name() const { return mMpfName; }
    [[nodiscard]] std::uint8_t* MapImage() const { return mMpfData; }
    [[nodiscard]] std::uint32_t MapSize() const { return mMpfSize; }
    [[nodiscard]] std::uint32_t TrackCount() const { return mNumberOfTracks; }
    [[nodiscard]] std::uint32_t EventCount() const { return mNumberOfEvents; }
    // Entries past the count answer an empty record.
    [[nodiscard]] PathTrackInfo Track(std::uint32_t index) const;
    [[nodiscard]] PathEventInfo Event(std::uint32_t index) const;

private:
    [[nodiscard]] std::uint32_t Word(std::uint32_t at) const;
    // The NUL-terminated name at `at`, or null when it is not wholly inside the file.
    [[nodiscard]] const char* NameAt(std::uint32_t at) const;
    bool CheckTable(std::uint32_t count, std::uint32_t at, const char* what, char* why) const;
    void HashTable(std::uint32_t count, std::uint32_t at);
    // Every entry's name still terminated inside the file and its hash word its name's hash.
    [[nodiscard]] bool TableHolds(std::uint32_t count, std::uint32_t at) const;

    std::uint8_t* mData = nullptr;
    std::uint32_t mSize = 0;
    const char* mMpfName = nullptr;
    std::uint8_t* mMpfData = nullptr;
    std::uint32_t mMpfSize = 0;
    std::uint32_t mNumberOfTracks = 0;
    std::uint32_t mTrackInfos = 0;  // offsets of the tables
    std::uint32_t mNumberOfEvents = 0;
    std::uint32_t mEvents = 0;
};

// The longest folder a music project's files may lie in, with its end: the player's paths hold 128.
inline constexpr std::size_t kMusicFolderBytes = 128;

// Takes a project file in for a resource whose music lies in `folder`: false, said on the console, when
// the folder leaves no room for a name or the file does not hold together.
bool TakeInProject(PathProjectInfo& project, void* data, std::uint32_t size, const char* folder);

}  // namespace audio
