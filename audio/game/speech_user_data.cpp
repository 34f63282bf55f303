/*
 * Receives the user data blocks that accompany speech and hands their records on: subtitles to the
 * subtitle callbacks, cut-scenes to the handler that Process then advances. The living handlers
 * form a linked list from newest to oldest, and construction makes the newest one the registered
 * notifier.
 */
#include <cstring>

#include "audio/game/speech_cutscene_handler.h"
#include "audio/game/subtitle_callbacks.h"

namespace {

// Reads a big-endian word byte by byte, so neither the host's byte order nor the alignment
// matters: 00 00 01 02 gives 258.
std::uint32_t SpeechUserDataWord(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

}  // namespace

SpeechUserDataHandler::SpeechUserDataHandler() : m_pOlder(s_pNewest) {
    if (m_pOlder != nullptr) {
        m_pOlder->m_pNewer = this;
    }
    s_pNewest = this;
    audio::RegisterUserDataNotifier(this);
}

SpeechUserDataHandler::~SpeechUserDataHandler() {
    if (m_pOlder != nullptr) {
        m_pOlder->m_pNewer = m_pNewer;
    }
    if (m_pNewer != nullptr) {
        m_pNewer->m_pOlder = m_pOlder;
    } else {
        s_pNewest = m_pOlder;
    }
    // Tested after unlinking, so s_pNewest is already the successor, or null when no handler is
    // left. Destroying an older handler leaves the registration alone.
    if (audio::g_pUserDataNotifier == this) {
        audio::RegisterUserDataNotifier(s_pNewest);
    }
}

void SpeechUserDataHandler::UserDataNotify(void* block, int size) {
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    if (bytes == nullptr || size < static_cast<int>(kBlockHeaderBytes) || SpeechUserDataWord(bytes) != kBlockTag ||
        SpeechUserDataWord(bytes + 4) != kFormat) {
        return;
    }
    // The block's own length and count are not trusted past the bytes handed over.
    const auto end = static_cast<std::uint32_t>(size);
    std::uint32_t at = kBlockHeaderBytes;
    const std::uint32_t count = SpeechUserDataWord(bytes + 12);
    // end - at cannot wrap: the size check covers the header, and each length is compared with
    // what remains before at moves. With 20 bytes left, a length of 24 stops the walk, though
    // earlier records have already been delivered.
    for (std::uint32_t i = 0; i < count && end - at >= kRecordHeaderBytes; ++i) {
        const std::uint32_t tag = SpeechUserDataWord(bytes + at);
        const std::uint32_t length = SpeechUserDataWord(bytes + at + 4);
        at += kRecordHeaderBytes;
        if (length > end - at) {
            return;  // a record running past the block ends the walk
        }
        const auto* payload = bytes + at;
        if ((tag == kMulti || tag == kSubtitle) && m_pSubtitleCallbacks != nullptr) {
            m_pSubtitleCallbacks->OnMultiSubtitleStart(reinterpret_cast<const char*>(payload),
                                                       static_cast<int>(length));
        } else if (tag == kCutscene) {
            (void)m_CorvelHandler.Begin(payload, length);
        }
        // Records with other tags are stepped over by their length.
        at += length;
    }
}

void SpeechUserDataHandler::Process() {
    (void)m_CorvelHandler.Process();
}
