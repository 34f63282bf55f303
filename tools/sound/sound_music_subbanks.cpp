/*
 * Turns each sub-bank's named recipe into patches and then a bank, whose bytes go to `files` and
 * whose size may go back into the layout, so whatever reads aram from the layout has to come after
 * this.
 */
#include "tools/sound/sound_music_subbanks.h"

#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_recipe.h"

namespace Tools {

bool MakeMusicSubBanks(MusicProjectLayout& layout, const std::string& dir, std::vector<MusicSubBankFile>& files,
                       std::string& error) {
    error.clear();
    files.clear();
    for (MusicTrack& track : layout.tracks) {
        for (std::size_t n = 0; n < track.subBanks.size(); ++n) {
            MusicSubBank& sub = track.subBanks[n];
            if (sub.bank.empty()) {
                continue;
            }
            const std::string path = dir.empty() ? sub.bank : dir + "/" + sub.bank;
            std::vector<SoundPatch> patches;
            if (!ReadSoundRecipeFile(path, patches, error)) {
                return false;
            }
            std::vector<std::uint8_t> bank = WriteSoundBank(patches, error);
            if (bank.empty()) {
                error = path + ": " + error;
                return false;
            }
            // Rounds up to whole KB: 1024 bytes give 1, 1025 give 2.
            if (sub.aram == 0) {
                sub.aram = static_cast<std::uint32_t>((bank.size() + 1023) / 1024);
            }
            // n also counts the sub-banks skipped above, so the number is the sub-bank's index:
            // "drums" with only its third one named gives drums2.mus.
            files.push_back({track.name + std::to_string(n) + ".mus", std::move(bank)});
        }
    }
    return true;
}

}  // namespace Tools
