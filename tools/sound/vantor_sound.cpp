// vantor-sound: builds the sound engine's banks from our recipes.
//   vantor-sound bank <recipe> <out.bnk>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>
#include <string>

#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_recipe.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "bank") {
        std::cerr << "usage: vantor-sound bank <recipe> <out.bnk>\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "vantor-sound: " << argv[2] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    std::vector<std::uint8_t> bank;
    if (Tools::ParseSoundRecipe(text.str(), argv[2], patches, error)) {
        bank = Tools::WriteSoundBank(patches, error);
    }
    if (!error.empty()) {
        std::cerr << "vantor-sound: " << error << "\n";
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
    if (!out) {
        std::cerr << "vantor-sound: " << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
