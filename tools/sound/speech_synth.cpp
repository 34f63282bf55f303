/*
 * Gives every spoken line a sound, using espeak-ng and a cache directory. SpeakLines derives a
 * file name from the voice, speaking rate and text, has up to eight threads make the files that
 * are not there yet, and then reads, trims and halves the sounds in line order on the calling
 * thread. The cache holds the WAV files as espeak-ng wrote them, so trimming and halving run again
 * on each call. The threads share a fixed work list, an atomic counter and one failure flag per
 * line.
 */
#include "tools/sound/speech_synth.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace Tools {

namespace {

constexpr int kWordsPerMinute = 165;
const std::string kSpeaker = "espeak-ng";
const std::string kVoiceFlag = "-v";
const std::string kRateFlag = "-s";
const std::string kWavFlag = "-w";
const std::string kTextFlag = "-f";
constexpr unsigned kSpeakers = 8;  // espeak-ng runs at once: each mostly waits, using little of a core

// Reads up to four bytes, lowest first, starting from the last: 44 AC 00 00 gives 0xAC44, or
// 44100. There is no bounds check, so callers make sure the bytes exist.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    }
    return v;
}

// A voice is a plain name: one starting with '-' would read as an option.
bool PlainVoice(const std::string& s) {
    return !s.empty() && s.front() != '-' && std::all_of(s.begin(), s.end(), [](const char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) != 0 || c == '-' || c == '+' || c == '_' || c == '.' || c == '/';
    });
}

// Runs espeak-ng directly, without a shell, its diagnostics dropped; true when it exits with 0.
bool RunSpeaker(const std::string& voice, const std::filesystem::path& txt, const std::filesystem::path& wav) {
    const std::string rate = std::to_string(kWordsPerMinute);
    const std::string wavPath = wav.string();
    const std::string txtPath = txt.string();
    // The arguments are pointers into the strings above, which therefore have to stay alive until
    // the spawn. The cast only meets the parameter type of posix_spawnp, which does not change
    // them.
    std::vector<char*> argv;
    for (const std::string* arg :
         {&kSpeaker, &kVoiceFlag, &voice, &kRateFlag, &rate, &kWavFlag, &wavPath, &kTextFlag, &txtPath}) {
        argv.push_back(const_cast<char*>(arg->c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, kSpeaker.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, so it is taken up again. Without a wait that succeeds, the
    // ended child would stay in the process table.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // A child ended by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty vector, which ReadMonoWav then refuses.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Speaks one text into the cache (written aside, then renamed, so a stopped build leaves no half file).
bool Speak(const std::string& voice, const std::string& text, const std::filesystem::path& wav) {
    const std::filesystem::path txt = wav.string() + ".txt";
    const std::filesystem::path part = wav.string() + ".part";
    {
        // The inner block closes the stream, so the text is on file before espeak-ng opens it.
        std::ofstream out(txt, std::ios::binary);
        out << text << "\n";
        if (!out) {
            return false;
        }
    }
    const bool spoken = RunSpeaker(voice, txt, part);
    std::error_code ec;
    std::filesystem::remove(txt, ec);
    if (!spoken) {
        std::filesystem::remove(part, ec);
        return false;
    }
    // The part file lies beside its target, so the rename stays within one directory. It also
    // resets ec, so trouble in removing the text file does not count as a failure.
    std::filesystem::rename(part, wav, ec);
    return !ec;
}

}  // namespace

// Walks the chunks after the 12-byte RIFF header, passing over unknown ones, and returns at the
// first data chunk that follows a format chunk.
bool ReadMonoWav(const std::vector<std::uint8_t>& bytes, SpokenSound& sound, std::string& error) {
    sound = {};
    if (bytes.size() < 12 || Le(bytes, 0, 4) != 0x46464952u || Le(bytes, 8, 4) != 0x45564157u) {  // RIFF, WAVE
        error = "not a WAV file";
        return false;
    }
    bool format = false;
    for (std::size_t at = 12; bytes.size() - at >= 8;) {
        const std::uint32_t id = Le(bytes, at, 4);
        const std::uint32_t size = Le(bytes, at + 4, 4);
        at += 8;
        // espeak-ng writing to a pipe leaves the data size at its largest: the data then runs to the end.
        const std::size_t available = bytes.size() - at;
        if (id == 0x20746D66u) {  // "fmt "
            if (size < 16 || size > available) {
                error = "a WAV format chunk cut short";
                return false;
            }
            // Within the format chunk, offset 0 holds the coding (1 is PCM), 2 the channel count
            // and 14 the bits per sample.
            if (Le(bytes, at, 2) != 1 || Le(bytes, at + 2, 2) != 1 || Le(bytes, at + 14, 2) != 16) {
                error = "not mono 16-bit PCM";
                return false;
            }
            // A rate too large for an int turns negative here and is refused by the check below.
            sound.sampleRate = static_cast<int>(Le(bytes, at + 4, 4));
            if (sound.sampleRate < 1 || sound.sampleRate > 0xFFFF) {
                error = "a sample rate of " + std::to_string(sound.sampleRate);
                return false;
            }
            format = true;
        } else if (id == 0x61746164u) {  // "data"
            if (!format) {
                error = "WAV data before its format";
                return false;
            }
            // Takes the smaller of the stated and the real size, then drops an odd last byte: 101
            // bytes become 100, or 50 samples.
            const std::size_t length = std::min<std::size_t>(size, available) & ~std::size_t{1};
            sound.samples.resize(length / 2);
            for (std::size_t i = 0; i < sound.samples.size(); ++i) {
                sound.samples[i] = static_cast<std::int16_t>(Le(bytes, at + 2 * i, 2));
            }
            return true;
        }
        if (size > available) {
            break;
        }
        at += size + (size & 1u);
    }
    error = "a WAV file without data";
    return false;
}

// Cuts the quiet ends but keeps a short margin, so soft starts and fading ends survive. Values
// from -64 to 64 count as quiet.
void TrimSilence(SpokenSound& sound) {
    constexpr int kQuiet = 64;
    const auto loud = [](const std::int16_t v) { return v > kQuiet || v < -kQuiet; };
    std::vector<std::int16_t>& s = sound.samples;
    const auto first = std::find_if(s.begin(), s.end(), loud);
    if (first == s.end()) {
        // With no loud sample nothing is left, which SpeakLines reports as nothing spoken.
        s.clear();
        return;
    }
    // The base of a reverse iterator points one past the element it found, so this is the end of
    // the loud part.
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    const auto rate = static_cast<std::ptrdiff_t>(std::max(sound.sampleRate, 1));
    // At 22050 samples a second the margins are 441 before and 2205 after, or less where the sound
    // has fewer.
    const auto before = std::min(first - s.begin(), rate / 50);  // 20 ms
    const auto after = std::min(s.end() - last, rate / 10);      // 100 ms
    s = std::vector<std::int16_t>(first - before, last + after);
}

// Averages each kept sample with its neighbours, weighted 1-2-1, because dropping every second
// sample alone would fold high tones into low ones. Neighbours outside the sound count as 0. The
// samples 0, 100, 200, 300 give (0 + 0 + 100) / 4 = 25 and (100 + 400 + 300) / 4 = 200. An odd
// length rounds up, so 5 samples become 3.
void HalveRate(SpokenSound& sound) {
    const std::vector<std::int16_t>& in = sound.samples;
    std::vector<std::int16_t> out((in.size() + 1) / 2);
    const auto at = [&in](const std::size_t i) { return i < in.size() ? static_cast<int>(in[i]) : 0; };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t j = 2 * i;
        const int before = j > 0 ? at(j - 1) : 0;
        out[i] = static_cast<std::int16_t>((before + 2 * at(j) + at(j + 1)) / 4);
    }
    sound.samples = std::move(out);
    sound.sampleRate = std::max(sound.sampleRate / 2, 1);
}

// Everything that shapes the spoken file goes into the hash, so a new voice, rate or text gets a
// new file. The separator keeps "ab" with "c" apart from "a" with "bc".
std::string SpokenCacheName(const std::string& voice, const std::string& text) {
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    const auto mix = [&h](const std::string& s) {
        for (const char c : s) {
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        }
        h = (h ^ 0xFFu) * 0x100000001B3ull;  // a separator no UTF-8 text holds
    };
    mix(voice);
    mix(std::to_string(kWordsPerMinute));
    mix(text);
    // Sixteen hex digits, ".wav" and the terminator take 21 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(h));
    return name;
}

bool SpeakLines(const std::vector<SpokenLine>& lines, const std::string& voice, const std::string& cacheDir,
                std::vector<SpokenSound>& sounds, std::string& error) {
    // Sized up front, so each sound keeps the index of its line.
    sounds.assign(lines.size(), {});
    error.clear();
    if (!PlainVoice(voice)) {
        error = "a voice is a name of letters, digits and -+_./, not starting with -";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    if (ec) {
        error = cacheDir + ": " + ec.message();
        return false;
    }
    std::vector<std::filesystem::path> files(lines.size());
    // Maps each file to the first line that needs it. Without this, two threads could write the
    // same part file at once.
    std::map<std::filesystem::path, std::size_t> unique;  // a text said twice is spoken once
    for (std::size_t i = 0; i < lines.size(); ++i) {
        files[i] = std::filesystem::path(cacheDir) / SpokenCacheName(voice, lines[i].text);
        unique.emplace(files[i], i);
    }
    std::vector<std::pair<std::filesystem::path, std::size_t>> work;
    for (const auto& [file, line] : unique) {
        if (!std::filesystem::exists(file)) {
            work.emplace_back(file, line);
        }
    }
    // Chars rather than bools: vector<bool> packs its entries into shared words, and threads
    // setting neighbouring ones would race.
    std::vector<char> failed(lines.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto speaker = [&] {
        // Each increment hands out a different index, so no two threads take the same file, and a
        // thread ends once the list is used up.
        for (std::size_t i = next++; i < work.size(); i = next++) {
            failed[work[i].second] = Speak(voice, lines[work[i].second].text, work[i].first) ? 0 : 1;
        }
    };
    std::vector<std::thread> speakers;
    // Three missing files start three threads; with all files in the cache none start.
    for (unsigned i = 0; i < std::min<std::size_t>(kSpeakers, work.size()); ++i) {
        speakers.emplace_back(speaker);
    }
    for (std::thread& t : speakers) {
        t.join();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        // A repeated text finds its result under the first line that had it. Going in line order
        // makes the error name the earliest failing line.
        if (failed[unique[files[i]]] != 0) {
            why = "espeak-ng failed (is Debian's espeak-ng installed?)";
        } else if (!ReadMonoWav(ReadAll(files[i]), sounds[i], why)) {
            std::filesystem::remove(files[i], ec);  // not kept for the next build
        } else if (TrimSilence(sounds[i]); sounds[i].samples.empty()) {
            why = "nothing was spoken";
        } else {
            // Halving comes after trimming, so the quiet limit is applied to the samples as they
            // were spoken.
            HalveRate(sounds[i]);
        }
        if (!why.empty()) {
            error = lines[i].id + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace Tools
