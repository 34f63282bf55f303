// The request a character animation's audio event posts to the "qrtaudio" mailbox for game audio to play
// at the character.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "framework/mail/mail_message.h"

struct cQRTAudioMailMessage : cMailMessage {
    static constexpr std::uint32_t kBodyBytes = 112;
    static inline std::uint32_t suMailMessageClassID = 0;

    // A body from the post office with its class id and size set, or null (no post office, or it is full).
    [[nodiscard]] static cQRTAudioMailMessage* CreateNewMessage();

    std::uint32_t m_MessageId;
    std::uint32_t m_CategoryId;
    std::uint32_t m_EventId;
    cMatrix m_Position;  // the character's transform; row wa its position
    std::uint32_t m_CharacterId;
    bool m_PlayerCharacter;
    std::uint32_t m_SurfaceId;
    std::uint32_t m_ObjectType;  // read when m_SurfaceId is 0
};
static_assert(sizeof(cQRTAudioMailMessage) == cQRTAudioMailMessage::kBodyBytes);
