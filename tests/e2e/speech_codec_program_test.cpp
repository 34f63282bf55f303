// The presenter's speech as the disc carries it and the program plays it: every line of the streamed speech
// bank is coded in MT blocks (codec 22), and the mini-game program, telling the players what GoToJail is
// about, plays that line: its sound, 20 ms by 20 ms, rises and falls in the mix as the line's MT blocks decode
// to, over the instructions' tune ducked under it (their levels correlate at about 0.94 where the line is
// heard; a line the program does not play finds no better than about 0.5 anywhere in the mix).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/engine/codecs/snd_mt.h"
#include "platform/dvd/dvd.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace speech_codec_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

constexpr char kLine[] = "Race to stay out of jail!";  // MiniGame-Instructions-GoToJail in English

std::uint32_t Le24(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16;
}

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// A section's sound stream from its "SCHl" chunk: the codec its generic header names (0 for none) and its
// MT packets decoded one after another, as the engine's packet unpacker feeds them.
struct Section {
    int codec = 0;
    std::vector<float> samples;
};

Section ReadSection(const std::vector<std::uint8_t>& bank, std::size_t at) {
    Section s;
    Snd::CMTBLKDecf decoder;
    decoder.SetCodecVersion(1);  // a generic header's platform version 3
    for (std::size_t p = at; p + 8 <= bank.size();) {
        const std::size_t size = Le24(bank, p + 4);
        if (size < 8 || p + size > bank.size()) {
            break;
        }
        const std::string type(bank.begin() + static_cast<std::ptrdiff_t>(p),
                               bank.begin() + static_cast<std::ptrdiff_t>(p + 4));
        if (type == "SCHl") {
            for (std::size_t i = p + 16; i + 6 <= p + size; ++i) {
                if (bank[i] == 0xA0 && bank[i + 1] == 4) {
                    s.codec = static_cast<int>(Be32(bank, i + 2));
                    break;
                }
            }
        } else if (type == "SCDl" && s.codec == 22) {
            const int count = static_cast<int>(Be32(bank, p + 8));
            // Past the count and the channel's offset, the byte the engine skips.
            if (decoder.Feed(bank.data() + p + 17, static_cast<int>(size - 17), count) != 0) {
                break;
            }
            const std::size_t from = s.samples.size();
            s.samples.resize(from + static_cast<std::size_t>(count));
            int got = 0;
            for (int n = decoder.Decode(s.samples.data() + from, count); n > 0;
                 n = decoder.Decode(s.samples.data() + from + got, count - got)) {
                got += n;
            }
        } else if (type == "SCEl") {
            break;
        }
        p += size;
    }
    return s;
}

// The level, window by window.
template <typename Sample>
std::vector<double> Envelope(const std::vector<Sample>& samples, std::size_t window) {
    std::vector<double> out;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double energy = 0.0;
        for (std::size_t i = at; i < at + window; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        out.push_back(std::sqrt(energy / static_cast<double>(window)));
    }
    return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t from) {
    double ma = 0.0, mb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[from + i];
    }
    ma /= static_cast<double>(a.size());
    mb /= static_cast<double>(a.size());
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[from + i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[from + i] - mb) * (b[from + i] - mb);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

TEST(SpeechCodecProgramTest, TheDiscsSpeechIsInMtBlocksAndTheProgramPlaysItsLine) {
    std::ifstream in(fs::path(Host::Disc::DefaultRoot()) / "Game" / "Speech" / "Vantor" / "EN-GB_S.sdt",
                     std::ios::binary);
    ASSERT_TRUE(in) << "no English speech bank on the disc";
    const std::vector<std::uint8_t> bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each section starts on 32 bytes, its user data ("ADAT", with the subtitle) first.
    std::u16string text(kLine, kLine + std::strlen(kLine));
    std::vector<std::uint8_t> subtitle;
    for (const char16_t c : text) {
        subtitle.push_back(static_cast<std::uint8_t>(c >> 8));
        subtitle.push_back(static_cast<std::uint8_t>(c & 0xFF));
    }
    int sections = 0;
    Section line;
    for (std::size_t at = 0, section = 0; at + 8 <= bank.size(); at += 32) {
        if (std::memcmp(bank.data() + at, "ADAT", 4) == 0) {
            section = at;
        }
        if (std::memcmp(bank.data() + at, "SCHl", 4) != 0) {
            continue;
        }
        ++sections;
        Section s = ReadSection(bank, at);
        EXPECT_EQ(s.codec, 22) << "the section at " << at;
        const auto said = std::search(bank.begin() + static_cast<std::ptrdiff_t>(section),
                                      bank.begin() + static_cast<std::ptrdiff_t>(at), subtitle.begin(), subtitle.end());
        if (said != bank.begin() + static_cast<std::ptrdiff_t>(at)) {
            line = std::move(s);
        }
    }
    EXPECT_GT(sections, 100);
    ASSERT_GT(line.samples.size(), 11025u / 2) << "no section speaks \"" << kLine << "\"";

    const fs::path root = fs::temp_directory_path() / ("vantor-speech-codec-" + std::to_string(::getpid()));
    fs::create_directories(root / "sound");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::MiniGame(), "-Game=GoToJail", "-MaxFrames=150", "-sound=" + (root / "sound").string()}, {},
        300);
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    EXPECT_NE(run.err.find("(MiniGame-Instructions-GoToJail) queued"), std::string::npos) << run.err;

    // 20 ms by 20 ms: the line at its 11025 Hz, the mix's front left at its 32000.
    const std::vector<double> spoken = Envelope(line.samples, 11025 / 50);
    const std::vector<double> heard = Envelope(mix.Channel(0), static_cast<std::size_t>(mix.rate / 50));
    ASSERT_GT(heard.size(), spoken.size());
    double best = -1.0;
    std::size_t at = 0;
    for (std::size_t from = 0; from + spoken.size() <= heard.size(); ++from) {
        const double c = Correlation(spoken, heard, from);
        if (c > best) {
            best = c;
            at = from;
        }
    }
    EXPECT_GT(best, 0.8) << "the line is not heard as its MT blocks decode, best at " << at * 20 << " ms";
}

}  // namespace
}  // namespace speech_codec_e2e
