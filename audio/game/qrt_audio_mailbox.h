// The mailbox of the animation-event audio: event handlers find it by its name "qrtaudio" and write to it.
#pragma once
#include "foundation/core/start_up_object.h"
#include "framework/mail/mailbox.h"

class QRTAudioManager {
public:
    static cMailbox& smMailbox;
};

extern StartUpObject<cMailbox> gQRTAudioMailboxStartUp;  // built by the program's start-up
