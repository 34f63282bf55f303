/*
 * Checks a music project file in memory, then answers names, hashes and ids straight from it
 * without copying. SetData tests the name, the map image and both tables, writes a hash into the
 * second word of each table entry, and tests again, since those writes can land on bytes already
 * checked. The table offsets and counts are stored after all this has passed, and Track and Event
 * rely on that, testing just the index. The caller's buffer is changed in place and has to outlive
 * the use of this object.
 */
#include "audio/runtime/services/path_project_info.h"

#include <cstdio>
#include <cstring>

#include "audio/runtime/services/audio_services.h"
#include "foundation/image/byte_order.h"
#include "platform/os/os_report.h"

namespace audio {

namespace {

constexpr std::size_t kWhy = 128;

}  // namespace

// Does no bounds check: the caller must know that the four bytes at this offset lie inside the
// file.
std::uint32_t PathProjectInfo::Word(const std::uint32_t at) const {
    return reinterpret_cast<const Image::LeU32*>(mData + at)->Get();
}

const char* PathProjectInfo::NameAt(const std::uint32_t at) const {
    // The offset is tested first, so that mSize - at cannot wrap around. An offset equal to the
    // size is refused too.
    if (at >= mSize || std::memchr(mData + at, '\0', mSize - at) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(mData + at);
}

bool PathProjectInfo::CheckTable(const std::uint32_t count, const std::uint32_t at, const char* what, char* why) const {
    // Divides rather than multiplies, because count * 12 can wrap: 0x15555556 entries would come
    // out as 8 bytes. With a table at 900 in a file of 1000 bytes, 100 / 12 allows 8 entries.
    if (at > mSize || count > (mSize - at) / kEntryBytes) {
        std::snprintf(why, kWhy, "its %s table (%u entries at %u) runs past its %u bytes", what, count, at, mSize);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (NameAt(Word(at + i * kEntryBytes)) == nullptr) {
            std::snprintf(why, kWhy, "the name of its %s %u lies outside it", what, i);
            return false;
        }
    }
    return true;
}

// Run it after CheckTable has accepted the table. An entry is the name's offset, the hash and the
// id, four bytes each: entry 2 of a table at 100 starts at 124 and gets its hash at 128.
void PathProjectInfo::HashTable(const std::uint32_t count, const std::uint32_t at) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t entry = at + i * kEntryBytes;
        reinterpret_cast<Image::LeU32*>(mData + entry + 4)->Set(AudioServicesHandler::MakeHash(NameAt(Word(entry))));
    }
}

bool PathProjectInfo::TableHolds(const std::uint32_t count, const std::uint32_t at) const {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t entry = at + i * kEntryBytes;
        const char* name = NameAt(Word(entry));
        if (name == nullptr || Word(entry + 4) != AudioServicesHandler::MakeHash(name)) {
            return false;
        }
    }
    return true;
}

bool PathProjectInfo::SetData(std::uint8_t* data, const std::uint32_t size, char* why) {
    // Whatever project was held is gone from here on, even if the new file is refused.
    Clear();
    if (data == nullptr || size < kHeaderBytes) {
        std::snprintf(why, kWhy, "it is shorter (%u bytes) than its header", size);
        return false;
    }
    mData = data;
    mSize = size;
    // A copy of the seven header words: it supplies the offsets and is later compared with the
    // file to show whether a hash was written over the header.
    std::uint32_t header[kHeaderBytes / 4];
    for (std::uint32_t w = 0; w < kHeaderBytes / 4; ++w) {
        header[w] = Word(4 * w);
    }
    const std::uint32_t map = header[1];
    const std::uint32_t mapSize = header[2];
    bool good = NameAt(header[0]) != nullptr;
    if (!good) {
        std::snprintf(why, kWhy, "its name lies outside it");
    } else if (map > size || mapSize > size - map || mapSize == 0) {
        std::snprintf(why, kWhy, "its map image (%u bytes at %u) does not lie inside its %u bytes", mapSize, map, size);
        good = false;
    } else if (((reinterpret_cast<std::uintptr_t>(data) + map) & 3U) != 0) {
        std::snprintf(why, kWhy, "its map image is not on a 4-byte boundary");
        good = false;
    }
    // The && stops at the first failure, so `why` keeps the first reason and the tables are not
    // touched by a file refused so far.
    good = good && CheckTable(header[3], header[4], "track", why) && CheckTable(header[5], header[6], "event", why);
    if (good) {
        HashTable(header[3], header[4]);
        HashTable(header[5], header[6]);
        // A hash word written over a name, another entry or the header leaves the file meaning something else.
        bool same = NameAt(header[0]) != nullptr;
        for (std::uint32_t w = 0; w < kHeaderBytes / 4; ++w) {
            same = same && Word(4 * w) == header[w];
        }
        good = same && TableHolds(header[3], header[4]) && TableHolds(header[5], header[6]);
        if (!good) {
            std::snprintf(why, kWhy, "its tables overlap its names or header");
        }
    }
    // mData and mSize were set early because Word and NameAt need them; a refusal has to take them
    // back, or IsSet would answer true.
    if (!good) {
        Clear();
        return false;
    }
    mMpfName = NameAt(header[0]);
    mMpfData = data + map;
    mMpfSize = mapSize;
    mNumberOfTracks = header[3];
    mTrackInfos = header[4];
    mNumberOfEvents = header[5];
    mEvents = header[6];
    return true;
}

void PathProjectInfo::Clear() {
    *this = PathProjectInfo{};
}

// The name in the record points into the file's buffer, so it lasts no longer than that buffer.
PathTrackInfo PathProjectInfo::Track(const std::uint32_t index) const {
    if (index >= mNumberOfTracks) {
        return {};
    }
    const std::uint32_t entry = mTrackInfos + index * kEntryBytes;
    return {NameAt(Word(entry)), Word(entry + 4), Word(entry + 8)};
}

PathEventInfo PathProjectInfo::Event(const std::uint32_t index) const {
    if (index >= mNumberOfEvents) {
        return {};
    }
    const std::uint32_t entry = mEvents + index * kEntryBytes;
    return {NameAt(Word(entry)), Word(entry + 4), Word(entry + 8)};
}

bool TakeInProject(PathProjectInfo& project, void* data, const std::uint32_t size, const char* folder) {
    // Tested before SetData, so a folder that is too long leaves the project as it was. 127
    // characters is the longest accepted.
    if (std::strlen(folder) >= kMusicFolderBytes) {
        OSReport("music project refused: its folder \"%.40s...\" is too long\n", folder);
        return false;
    }
    char why[128] = {};
    if (!project.SetData(static_cast<std::uint8_t*>(data), size, why)) {
        OSReport("music project refused: %s\n", why);
        return false;
    }
    return true;
}

}  // namespace audio
