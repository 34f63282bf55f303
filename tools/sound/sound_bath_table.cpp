/*
 * Builds a big-endian table of a tag, a count and the hashes as given, and wraps it in a patch as
 * user data.
 */
#include "tools/sound/sound_bath_table.h"

namespace Tools {

namespace {

void AppendWord(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift));
    }
}

}  // namespace

std::string BathTable(const std::vector<std::uint32_t>& hashes) {
    std::string table = "BATH";
    AppendWord(table, static_cast<std::uint32_t>(hashes.size()));
    for (const std::uint32_t hash : hashes) {
        AppendWord(table, hash);
    }
    return table;
}

SoundPatch BathPatch(const std::vector<std::uint32_t>& hashes) {
    SoundTimbre holder;
    // One channel of 16 zero samples gives the timbre sample data without sound.
    holder.channels = {std::vector<std::int16_t>(16, 0)};
    holder.userData = BathTable(hashes);
    return SoundPatch{{holder}};
}

}  // namespace Tools
