// A 16-bit PCM WAV file written as it grows. The header's sizes are brought up to date at each flush,
// so that a run stopped between flushes still leaves a file every player reads.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Host {

class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates (or empties) the file; false, with the reason, when it cannot be written.
    bool Open(const std::string& path, int channels, int rate, std::string* error);
    // Interleaved samples, a whole number of sample frames.
    void Append(const std::int16_t* samples, std::size_t count);
    // Writes what is buffered and the header's sizes; false once a write has failed.
    bool Flush();
    bool Close();
    [[nodiscard]] bool IsOpen() const { return mFile != nullptr; }
    [[nodiscard]] std::uint64_t SampleFrames() const { return mBytes / (2u * static_cast<unsigned>(mChannels)); }

private:
    bool WriteHeader();

    std::FILE* mFile = nullptr;
    int mChannels = 1;
    int mRate = 0;
    std::uint64_t mBytes = 0;  // sample bytes written or buffered
    std::vector<std::uint8_t> mPending;
    bool mOk = true;
};

// Writes a whole mono file at once; false when it cannot be written.
bool WriteWavFile(const std::string& path, const std::int16_t* samples, std::size_t count, int rate);

}  // namespace Host
