// The cut-scene blocks of speech lines: a line's user data may carry a cut-scene to run with it, as the
// cut-scene's name hash (one big-endian word) followed by its sequence binary. The handler copies the
// binary, hands it to the cut-scene manager and follows the cut-scene until it ends. Without a cut-scene
// manager there is nothing to run and the block ends at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "audio/runtime/brisel/user_data_notifier.h"

namespace FE {
class SubtitleCallbacks;
}

// The user data of speech streams: "ADAT" blocks of format 2 whose subtitle records go to the subtitle display
// and whose cut-scene record runs with the line. A record or count that runs past the block ends the walk there.
class SpeechUserDataHandler final : public audio::IUserDataNotifier {
public:
    static constexpr std::uint32_t kBlockTag = 0x41444154;  // "ADAT"
    static constexpr std::uint32_t kFormat = 2;
    static constexpr std::uint32_t kMulti = 0x4D554C32;     // "MUL2"
    static constexpr std::uint32_t kSubtitle = 0x53554233;  // "SUB3"
    static constexpr std::uint32_t kCutscene = 0x43525631;  // "CRV1"
    static constexpr std::uint32_t kBlockHeaderBytes = 16;
    static constexpr std::uint32_t kRecordHeaderBytes = 8;

    // The cut-scene a line carries: its name hash (one big-endian word) followed by its sequence binary, which
    // is copied and handed to the cut-scene manager until the cut-scene ends.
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

    // The newest handler is the runtime's receiver; when it goes, the newest one left takes the blocks again.
    SpeechUserDataHandler();
    ~SpeechUserDataHandler() override;
    SpeechUserDataHandler(const SpeechUserDataHandler&) = delete;
    SpeechUserDataHandler& operator=(const SpeechUserDataHandler&) = delete;

    void UserDataNotify(void* block, int size) override;
    // Ends the line's cut-scene once the cut-scene manager has finished it.
    void Process();
    // The subtitle display registers itself; null forgets it.
    void SetSubtitleCallbacks(FE::SubtitleCallbacks* callbacks) { m_pSubtitleCallbacks = callbacks; }
    [[nodiscard]] FE::SubtitleCallbacks* GetSubtitleCallbacks() const { return m_pSubtitleCallbacks; }
    [[nodiscard]] CorvelHandler& GetCorvelHandler() { return m_CorvelHandler; }

private:
    FE::SubtitleCallbacks* m_pSubtitleCallbacks = nullptr;
    CorvelHandler m_CorvelHandler;
    // The live handlers, oldest to newest.
    SpeechUserDataHandler* m_pOlder = nullptr;
    SpeechUserDataHandler* m_pNewer = nullptr;
    static inline SpeechUserDataHandler* s_pNewest = nullptr;
};
