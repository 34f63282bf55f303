/*
 * Turns a requested name into its disc name by overwriting three characters in place, so the
 * length stays the same.
 */
#include "assets/stream/stream_file_name.h"

namespace SOV {

bool StreamDiscName(std::string_view requested, std::string& discName) {
    const std::size_t length = requested.size();
    if (length < 3 || length >= kStreamPathLength) {
        return false;
    }
    std::size_t at = length - 3;
    if (requested[at] != 's') {
        if (length < 7) {
            return false;
        }
        // "Game.str.bin" has 12 characters, so index 5 gives "Game.rpk.bin".
        at = length - 7;
    }
    discName.assign(requested);
    discName.replace(at, 3, "rpk");
    return true;
}

}  // namespace SOV
