// vantor-sound: builds the sound engine's banks and streams from our recipes.
//   vantor-sound bank <recipe> <out.bnk>
//   vantor-sound stream <recipe> <out.str>   (every timbre's first channel, one after another, in Layer III)
//   vantor-sound layer3 <in.mp3> <out.l3>    (an MP3 coded without a bit reservoir, one packet a granule)
//   vantor-sound category <recipe> <out.map> (the event runtime's category data)
//   vantor-sound mixer <recipe> <out.mxr>    (the event runtime's mixer data)
//   vantor-sound streambank <recipe> <out.sdh> <out.bank>   (a streamed bank: its header table and file)
//   vantor-sound streamingbank <recipe> <out.bank>          (a streaming bank: sample blobs behind a directory)
//   vantor-sound fxpreset <recipe> <out.fxp>  (a bus-effect preset: a filter graph for each configuration)
//   vantor-sound stretch <recipe> <out.tsa>   (time-stretch analysis of the recipe's run of samples)
//   vantor-sound music <recipe> <out.mpf>     (a music path project: its map, tracks and events; the tunes
//                                              its samples name go into <stream track>.mus beside it, and
//                                              each sub-bank's sound recipe into <bank track><n>.mus)
//   vantor-sound map <recipe> <out.map>       (the project's map image alone)
//   vantor-sound speech <source> <out.vrl>  (a speech data set: element tree, patches and index)
//   vantor-sound cad <source> <out.cad>     (a collision sound table)
//   vantor-sound speechbank <lines> <column> <voice> <cache> <out.sdh> <out.sdt>
//                                           (a streamed speech bank spoken by espeak-ng, sounds cached)
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formats/sequence_writer.h"
#include "tools/sound/collision_table_writer.h"
#include "tools/sound/sound_audio_recipe.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_fx_preset_writer.h"
#include "tools/sound/sound_layer3_packer.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_music_subbanks.h"
#include "tools/sound/sound_music_tunes.h"
#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"
#include "tools/sound/sound_streamed_bank_writer.h"
#include "tools/sound/sound_streaming_bank_writer.h"
#include "tools/sound/sound_stretch_analysis.h"
#include "tools/sound/speech_bank_writer.h"
#include "tools/sound/speech_data_set_writer.h"
#include "tools/formats/whole_file.h"

namespace {

constexpr int kStreamFramesPerChunk = 1280;  // a 25th of a second at 32000 Hz: one movie frame's sound
constexpr int kLayer3PacketsPerChunk = 2;    // 1152 samples, near a movie frame's sound
constexpr int kLayer3Kbps = 96;

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (!Tools::WriteWholeFile(path, bytes)) {
        std::cerr << "vantor-sound: " << path.string() << ": cannot be written\n";
        return false;
    }
    return true;
}

bool ReadText(const std::filesystem::path& path, std::string& text) {
    if (!Tools::ReadWholeFile(path, text)) {
        std::cerr << "vantor-sound: " << path.string() << ": cannot be read\n";
        return false;
    }
    return true;
}

// speechbank <lines> <column> <voice> <cache> <out.sdh> <out.sdt>
int SpeechBank(char** argv) {
    std::string text;
    if (!ReadText(argv[2], text)) {
        return 1;
    }
    const std::string column = argv[3];
    std::vector<Tools::SpokenLine> spoken;
    std::vector<Tools::SpokenSound> sounds;
    std::string error;
    if (!Tools::ParseSpokenLines(text, argv[2],
                                 column == "1"   ? 1
                                 : column == "2" ? 2
                                                 : 0,
                                 spoken, error) ||
        !Tools::SpeakLines(spoken, argv[4], argv[5], sounds, error)) {
        std::cerr << "vantor-sound: " << error << "\n";
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[2]).parent_path();
    std::vector<Tools::SpeechBankLine> lines;
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        Tools::SpeechBankLine line{spoken[i].id, spoken[i].text, std::move(sounds[i]), {}};
        if (!spoken[i].cutscene.empty()) {
            const std::filesystem::path source = folder / spoken[i].cutscene;
            std::string sequence;
            if (!ReadText(source, sequence)) {
                return 1;
            }
            const std::vector<std::uint8_t> bin = Tools::WriteSequenceBin(sequence, error);
            if (bin.empty()) {
                std::cerr << "vantor-sound: " << source.string() << ": " << error << "\n";
                return 1;
            }
            line.cutscene = Tools::SpeechCutsceneOfSequence(bin);
        }
        lines.push_back(std::move(line));
    }
    Tools::StreamedBank bank;
    if (!Tools::WriteSpeechBank(lines, kStreamFramesPerChunk, bank, error)) {
        std::cerr << "vantor-sound: " << argv[2] << ": " << error << "\n";
        return 1;
    }
    return WriteFile(argv[6], bank.header) && WriteFile(argv[7], bank.data) ? 0 : 1;
}

// The stream track's file beside the project, when its samples name tunes (read beside the recipe).
bool WriteMusicTunes(Tools::MusicProjectLayout& music, const char* recipe, const char* project, std::string& error) {
    const bool named = std::any_of(music.sampleTunes.begin(), music.sampleTunes.end(),
                                   [](const std::string& tune) { return !tune.empty(); });
    if (!named) {
        return true;
    }
    if (music.tracks.empty()) {
        error = std::string(recipe) + ": tunes need a stream track";
        return false;
    }
    const std::filesystem::path dir = std::filesystem::path(recipe).parent_path();
    const std::vector<std::uint8_t> packed = Tools::PackMusicTunes(music, dir.string(), kLayer3Kbps, error);
    if (!error.empty()) {
        error = std::string(recipe) + ": " + error;
        return false;
    }
    const std::filesystem::path mus = std::filesystem::path(project).parent_path() / (music.tracks[0].name + ".mus");
    if (!WriteFile(mus, packed)) {
        error = "the project's stream track was not written";
        return false;
    }
    return true;
}

// The sample banks of the project's sub-banks that name sound recipes (read beside the recipe), beside it.
bool WriteMusicSubBanks(Tools::MusicProjectLayout& music, const char* recipe, const char* project, std::string& error) {
    std::vector<Tools::MusicSubBankFile> files;
    if (!Tools::MakeMusicSubBanks(music, std::filesystem::path(recipe).parent_path().string(), files, error)) {
        error = std::string(recipe) + ": " + error;
        return false;
    }
    for (const Tools::MusicSubBankFile& file : files) {
        if (!WriteFile(std::filesystem::path(project).parent_path() / file.name, file.bytes)) {
            error = "the sub-bank " + file.name + " was not written";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::string(argv[1]) == "speechbank") {
        return SpeechBank(argv);
    }
    const bool streamBank = argc == 5 && std::string(argv[1]) == "streambank";
    const std::string mode = argc == 4 || streamBank ? argv[1] : "";
    if (mode != "bank" && mode != "stream" && mode != "layer3" && mode != "category" && mode != "mixer" &&
        mode != "streamingbank" && mode != "fxpreset" && mode != "stretch" && mode != "music" && mode != "map" &&
        mode != "speech" && mode != "cad" && !streamBank) {
        std::cerr << "usage: vantor-sound bank <recipe> <out.bnk>\n       vantor-sound stream <recipe> <out.str>\n"
                     "       vantor-sound layer3 <in.mp3> <out.l3>\n       vantor-sound category <recipe> <out.map>\n"
                     "       vantor-sound mixer <recipe> <out.mxr>\n"
                     "       vantor-sound streambank <recipe> <out.sdh> <out.bank>\n"
                     "       vantor-sound streamingbank <recipe> <out.bank>\n"
                     "       vantor-sound fxpreset <recipe> <out.fxp>\n       vantor-sound stretch <recipe> <out.tsa>\n"
                     "       vantor-sound music <recipe> <out.mpf>\n       vantor-sound map <recipe> <out.map>\n"
                     "       vantor-sound speech <source> <out.vrl>\n"
                     "       vantor-sound cad <source> <out.cad>\n"
                     "       vantor-sound speechbank <lines> <column> <voice> <cache> <out.sdh> <out.sdt>\n";
        return 2;
    }
    std::string text;
    if (!ReadText(argv[2], text)) {
        return 1;
    }
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (mode == "cad") {
        bytes = Tools::WriteCollisionTable(text, argv[2], error);
    } else if (mode == "speech") {
        Tools::SpeechDataSetSource speech;
        if (Tools::ParseSpeechDataSet(text, argv[2], speech, error)) {
            bytes = Tools::WriteSpeechDataSet(speech);
        }
    } else if (mode == "category") {
        Tools::CategoryLayout category;
        if (Tools::ParseCategoryRecipe(text, argv[2], category, error)) {
            bytes = Tools::WriteCategoryImage(category);
        }
    } else if (mode == "mixer") {
        Tools::MixerLayout mixer;
        if (Tools::ParseMixerRecipe(text, argv[2], mixer, error)) {
            bytes = Tools::WriteMixerImage(mixer);
        }
    } else if (mode == "fxpreset") {
        Tools::FxPresetLayout preset;
        if (Tools::ParseFxPresetRecipe(text, argv[2], preset, error)) {
            bytes = Tools::WriteFxPreset(preset);
        }
    } else if (mode == "music" || mode == "map") {
        Tools::MusicProjectLayout music;
        if (Tools::ParseMusicRecipe(text, argv[2], music, error) &&
            (mode == "map" ||
             (WriteMusicTunes(music, argv[2], argv[3], error) && WriteMusicSubBanks(music, argv[2], argv[3], error)))) {
            bytes = mode == "music" ? Tools::WriteMusicProject(music) : Tools::WriteMusicMap(music);
        }
    } else if (mode == "layer3") {
        Tools::Layer3Segment segment;
        if (Tools::PackLayer3(std::vector<std::uint8_t>(text.begin(), text.end()), segment, error)) {
            bytes = segment.bytes;
        } else {
            error = std::string(argv[2]) + ": " + error;
        }
    } else if (Tools::ParseSoundRecipe(text, argv[2], patches, error)) {
        std::vector<Tools::StreamedSection> sections;
        Tools::StreamedBank streamed;
        if (streamBank) {
            if (Tools::StreamedSectionsOfRecipe(patches, sections, error) &&
                Tools::WriteStreamedBank(sections, kStreamFramesPerChunk, streamed, error)) {
                return WriteFile(argv[3], streamed.header) && WriteFile(argv[4], streamed.data) ? 0 : 1;
            }
            error = std::string(argv[2]) + ": " + error;
        } else if (mode == "streamingbank") {
            std::vector<Tools::StreamingBankSample> samples;
            if (!Tools::StreamingSamplesOfRecipe(patches, samples, error) ||
                !Tools::WriteStreamingBank(samples, 8, bytes, error)) {
                error = std::string(argv[2]) + ": " + error;
            }
        } else if (mode == "bank") {
            bytes = Tools::WriteSoundBank(patches, error);
        } else if (mode == "stretch") {
            int rate = 0;
            const std::vector<std::int16_t> run = Tools::SoundRecipeSequence(patches, rate, error);
            if (error.empty()) {
                bytes = Tools::WriteStretchAnalysis(run, Tools::kStretchHalfFrame, error);
            }
        } else {
            int rate = 0;
            const std::vector<std::int16_t> tune = Tools::SoundRecipeSequence(patches, rate, error);
            if (error.empty()) {
                bytes = Tools::WriteLayer3TuneStream(tune, rate, kLayer3Kbps, kLayer3PacketsPerChunk, error);
            }
        }
    }
    if (!error.empty()) {
        std::cerr << "vantor-sound: " << error << "\n";
        return 1;
    }
    return WriteFile(argv[3], bytes) ? 0 : 1;
}
