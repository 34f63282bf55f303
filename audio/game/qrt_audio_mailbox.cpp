/*
 * Supplies the storage behind the animation-audio mailbox and binds the class's static reference
 * to it during constant initialisation.
 */
#include "audio/game/qrt_audio_mailbox.h"

constinit StartUpObject<cMailbox> gQRTAudioMailboxStartUp{"QRTAudioManager::smMailbox",
                                                          [](cMailbox* at) { std::construct_at(at, "qrtaudio"); }};
constinit cMailbox& QRTAudioManager::smMailbox = gQRTAudioMailboxStartUp.Object();

namespace {
const StartUpFallback gQRTAudioMailboxOwnStartUp(gQRTAudioMailboxStartUp);
}  // namespace
