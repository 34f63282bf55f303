// The cut-scene blocks of speech lines: a line's user data may carry a cut-scene to run with it, as the
// cut-scene's name hash (one big-endian word) followed by its sequence binary. The handler copies the
// binary, hands it to the cut-scene manager and follows the cut-scene until it ends. Without a cut-scene
// manager there is nothing to run and the block ends at once.
#pragma once
#include <cstddef>
#include <cstdint>

namespace SpeechUserDataHandler {

class CorvelHandler {
public:
    static constexpr std::size_t kMaxSequenceBytes = 2048;
    static constexpr std::size_t kHashBytes = 4;

    CorvelHandler() = default;
    ~CorvelHandler() { Release(); }
    CorvelHandler(const CorvelHandler&) = delete;
    CorvelHandler& operator=(const CorvelHandler&) = delete;

    // False when the block ends at once: too short, a binary over 2,048 bytes, no cut-scene manager, or a
    // cut-scene the manager cannot start.
    bool Begin(const void* data, std::size_t size);
    // False once the cut-scene has ended.
    bool Process();
    void Abort();

    [[nodiscard]] bool IsActive() const { return mActive; }
    [[nodiscard]] std::uint32_t GetHash() const { return mHash; }

private:
    // Takes the binary back from the manager, which must not keep a pointer into this buffer.
    void Release();

    alignas(4) std::uint8_t mBuffer[kMaxSequenceBytes] = {};
    std::uint32_t mSize = 0;
    std::uint32_t mHash = 0;
    bool mActive = false;
    bool mHandedOver = false;
};

}  // namespace SpeechUserDataHandler
