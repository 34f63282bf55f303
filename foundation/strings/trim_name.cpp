/*
 * Scans a path backwards for its last separator and copies what follows, up to the first dot or
 * the length limit.
 */
#include "foundation/strings/trim_name.h"

#include <cstring>

char* TrimNameFromPath(const char* path, char* out) {
    out[0] = '\0';
    if (path == nullptr) {
        return out;
    }
    const std::size_t length = std::strlen(path);
    const char* name = path;
    // Index 0 is not tested, so "/a.txt" gives "/a".
    for (std::size_t i = length; i-- > 1;) {
        if (path[i] == '\\' || path[i] == '/') {
            name = path + i + 1;
            break;
        }
    }
    std::size_t n = 0;
    while (n < kTrimNameMaxChars && name[n] != '\0' && name[n] != '.') {
        out[n] = name[n];
        ++n;
    }
    out[n] = '\0';
    return out;
}
