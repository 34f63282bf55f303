/*
 * Writes 16-bit PCM WAV files through a memory buffer. Append turns samples into little-endian
 * bytes and flushes once enough have gathered; Flush writes them out and then rewrites the header
 * at the file's start with the new sizes. A failed write is remembered in mOk until the next Open.
 */
#include "platform/ax/wav_file.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace Host {

namespace {

constexpr std::size_t kHeaderBytes = 44;
// 262144 bytes, about one second of four-channel 32 kHz sound.
constexpr std::size_t kFlushBytes = 1 << 18;
// A RIFF file's sizes are 32-bit: the data stops growing short of that.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

// Lowest byte first whatever the host's byte order: 32000 (0x7D00) in 4 bytes is 00 7D 00 00.
void Le(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

// A destructor cannot report a failed write; call Close to learn of one.
WavFileWriter::~WavFileWriter() {
    static_cast<void>(Close());
}

bool WavFileWriter::Open(const std::string& path, int channels, int rate, std::string* error) {
    static_cast<void>(Close());
    mFile = std::fopen(path.c_str(), "wb");
    if (mFile == nullptr) {
        if (error != nullptr) {
            *error = "cannot write " + path + ": " + std::strerror(errno);
        }
        return false;
    }
    mChannels = channels;
    mRate = rate;
    mBytes = 0;
    mPending.clear();
    mOk = WriteHeader();
    return mOk;
}

void WavFileWriter::Append(const std::int16_t* samples, std::size_t count) {
    // A block that would pass the limit is dropped whole, so the data still ends on a sample
    // frame.
    if (mFile == nullptr || mBytes + 2 * count > kMaxDataBytes) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto s = static_cast<std::uint16_t>(samples[i]);
        mPending.push_back(static_cast<std::uint8_t>(s & 0xFF));
        mPending.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    mBytes += 2 * count;
    if (mPending.size() >= kFlushBytes) {
        static_cast<void>(Flush());
    }
}

bool WavFileWriter::WriteHeader() {
    std::uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,
                                    0,   1,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,   'd',
                                    'a', 't', 'a'};
    const auto data = static_cast<std::uint32_t>(mBytes);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data.
    Le(h + 4, static_cast<std::uint32_t>(36 + data), 4);
    Le(h + 22, static_cast<std::uint32_t>(mChannels), 2);
    Le(h + 24, static_cast<std::uint32_t>(mRate), 4);
    Le(h + 28, static_cast<std::uint32_t>(mRate * mChannels * 2), 4);
    Le(h + 32, static_cast<std::uint32_t>(mChannels * 2), 2);
    Le(h + 34, 16, 2);
    Le(h + 40, data, 4);
    // Goes back to the end so that the next samples follow the data and do not overwrite it from
    // byte 44.
    return std::fseek(mFile, 0, SEEK_SET) == 0 && std::fwrite(h, 1, kHeaderBytes, mFile) == kHeaderBytes &&
           std::fseek(mFile, 0, SEEK_END) == 0;
}

bool WavFileWriter::Flush() {
    if (mFile == nullptr) {
        return false;
    }
    if (!mPending.empty()) {
        // After one failure nothing more is written, but the buffer is still emptied so that it
        // cannot grow without end.
        mOk = mOk && std::fwrite(mPending.data(), 1, mPending.size(), mFile) == mPending.size();
        mPending.clear();
    }
    // The header comes after the samples because mBytes already counts the buffered ones.
    mOk = mOk && WriteHeader() && std::fflush(mFile) == 0;
    return mOk;
}

bool WavFileWriter::Close() {
    if (mFile == nullptr) {
        return true;
    }
    const bool flushed = Flush();
    // Closed even when the flush failed, so the handle is released either way.
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    return flushed && closed;
}

bool WriteWavFile(const std::string& path, const std::int16_t* samples, std::size_t count, int rate) {
    WavFileWriter writer;
    if (!writer.Open(path, 1, rate, nullptr)) {
        return false;
    }
    writer.Append(samples, count);
    return writer.Close();
}

}  // namespace Host
