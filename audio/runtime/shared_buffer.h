// The audio runtime's shared buffer: a stream buffer borrowed while the audio runtime uses it, marked
// in the stream so that nothing else takes it meanwhile.
#pragma once
#include <cstdint>

namespace audio {

class SharedBuffer {
public:
    explicit SharedBuffer(std::int32_t streamBufferId = -1) : mStreamBufferId(streamBufferId) {}

    // Marks the stream buffer as lent (when the id is not -1); true.
    bool Lock();
    // The stream lends no buffer any more.
    void UnLock();
    // False: a lent stream buffer is in use by audio, not locked against it, and a buffer that is no
    // stream buffer has no lock to ask about.
    [[nodiscard]] bool IsLocked() const { return false; }

    [[nodiscard]] std::int32_t GetStreamBufferId() const { return mStreamBufferId; }

private:
    std::int32_t mStreamBufferId;
};

}  // namespace audio
