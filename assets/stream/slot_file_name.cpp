/*
 * Builds a file name in one pass over the path and then hashes the finished text, so the hash is
 * taken from what the buffer holds.
 */
#include "assets/stream/slot_file_name.h"

namespace SOV {

void FileName::Set(const char* path) {
    std::size_t length = 0;
    bool lastWasSlash = true;  // drops leading slashes as well as doubled ones
    // The limit counts characters kept, so dropped slashes use no room. A null path gives the
    // empty name, with hash 0.
    for (const char* c = path; c != nullptr && *c != 0 && length < kCapacity - 1; ++c) {
        char ch = *c == '\\' ? '/' : *c;
        if (ch == '/') {
            if (lastWasSlash) {
                continue;
            }
            lastWasSlash = true;
        } else {
            lastWasSlash = false;
            if (ch >= 'A' && ch <= 'Z') {
                ch = static_cast<char>(ch + 32);
            }
        }
        // For example "\Data//Zone" is stored as "data/zone".
        mFileName[length++] = ch;
    }
    mFileName[length] = 0;
    mHashCode = Hash(mFileName);
}

std::uint32_t FileName::Hash(const char* normalised) {
    if (normalised == nullptr || normalised[0] == 0) {
        return 0;
    }
    std::uint32_t h = 5381;
    for (const char* c = normalised; *c != 0; ++c) {
        // The sign extension gives the same hash whether or not plain char is signed: byte 0xFF
        // adds -1. The name "a" gives 5381 * 33 + 97 = 177670.
        h = h * 33 + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
    }
    return h;
}

}  // namespace SOV
