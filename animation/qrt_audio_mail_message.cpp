/*
 * Builds audio request messages in memory taken from the post office and describes their class to
 * the mail system by name, id address and body size.
 */
#include "animation/qrt_audio_mail_message.h"

#include <cstdint>
#include <new>

#include "framework/mail/post_office.h"

namespace {

cMailMessageClassInfo gQRTAudioMailMessageClass("QRTAudioMailMessage", &cQRTAudioMailMessage::suMailMessageClassID,
                                                cQRTAudioMailMessage::kBodyBytes);

}  // namespace

cQRTAudioMailMessage* cQRTAudioMailMessage::CreateNewMessage() {
    cPostOffice* office = cPostOffice::GetMe();
    void* body = office != nullptr ? office->AllocateMessageData(kBodyBytes) : nullptr;
    if (body == nullptr) {
        return nullptr;
    }
    if (reinterpret_cast<std::uintptr_t>(body) % alignof(cQRTAudioMailMessage) != 0) {
        office->FreeMessageData(body, kBodyBytes);  // the matrix needs its alignment
        return nullptr;
    }
    // The empty braces zero the number fields and the flag. The id is copied now, so
    // suMailMessageClassID must have its final value before the first message is made.
    auto* message = new (body) cQRTAudioMailMessage{};
    message->muID = suMailMessageClassID;
    message->muSize = kBodyBytes;
    return message;
}
