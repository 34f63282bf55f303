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

    [[nodiscard]] std::int32_t GetStreamBufferId() const { return mStreamBufferId; }

private:
    std::int32_t mStreamBufferId;
};

}  // namespace audio
