// Where the audio frames go in a program: the host paces them on the time base (the real clock, or
// the simulated one in lock-step: every 3 ms the clock passes runs one frame), and writes what they
// mix into a directory, to an audio device, or to nothing.
//
// -sound=<dir> writes the four-channel 32 kHz mix as <dir>/mix.wav (front left, front right, rear left,
// rear right) and, as the output ends, what each remote's speaker played as <dir>/remote<n>.wav
// (n = 0 to 3, 6000 Hz mono). -live also plays the mix on the host's audio device; where none can be
// opened the program says so and plays on in silence.
#pragma once
#include <cstdint>
#include <string>

namespace Host::Ax {

inline constexpr const char* kMixFileName = "mix.wav";

struct OutputOptions {
    std::string directory;  // empty: no files
    bool live = false;
};

// Starts pacing the frames and the outputs; false, with the reason, when the directory cannot be written
// (the frames are then paced all the same). A second start changes nothing.
bool StartOutput(const OutputOptions& options, std::string* error);
// Whether a directory exists for the sound's files (the output does not make it).
[[nodiscard]] bool IsOutputDirectory(const std::string& directory);
// Runs the frames the clock has made due, stops pacing, and closes the device and the files. Called
// as the process ends; harmless when nothing was started.
void StopOutput();
[[nodiscard]] bool IsOutputStarted();
// Whether the audio device plays the mix.
[[nodiscard]] bool IsLive();

// The remote file's name for a channel.
[[nodiscard]] std::string RemoteFileName(int chan);

}  // namespace Host::Ax
