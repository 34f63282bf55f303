// The audio message: one sound-name hash posted to the named audio mailboxes, which the level's audio
// players read.
#pragma once
#include <cstdint>

#include "framework/mail/mail_message.h"
#include "framework/mail/post_office.h"

struct cAudioMailMessage : cMailMessage {
    static inline std::uint32_t suMailMessageClassID = 0;

    // A body from the post office stamped with the class id and size, or null.
    [[nodiscard]] static cAudioMailMessage* CreateNewMessage() {
        cPostOffice* office = cPostOffice::GetMe();
        auto* message = office != nullptr
                            ? static_cast<cAudioMailMessage*>(office->AllocateMessageData(sizeof(cAudioMailMessage)))
                            : nullptr;
        if (message != nullptr) {
            message->muID = suMailMessageClassID;
            message->muSize = sizeof(cAudioMailMessage);
            message->m_MessageId = 0;
        }
        return message;
    }

    std::uint32_t m_MessageId;
};
static_assert(sizeof(cAudioMailMessage) == 12);

inline cMailMessageClassInfo gAudioMailMessageClassInfo("cAudioMailMessage", &cAudioMailMessage::suMailMessageClassID,
                                                        sizeof(cAudioMailMessage));
