/*
 * Defines the five audio mailboxes: four are ordinary globals, while the mixer's sits in start-up
 * storage, so that its reference can bind before the mailbox is constructed.
 */
#include "entities/hybrids/audio/audio_mailboxes.h"

cMailbox gSoundFXMailbox("AudioSFX");
cMailbox gMusicMailbox("Music");
cMailbox gReverbMailbox("AudioReverb");
cMailbox gAmbienceMailbox("Ambience");
constinit StartUpObject<cMailbox> gMixerMailboxStartUp{"cHybridMixerPlayer::smMailbox",
                                                       [](cMailbox* at) { std::construct_at(at, "AudioMixer"); }};
constinit cMailbox& gMixerMailbox = gMixerMailboxStartUp.Object();
namespace {
const StartUpFallback gMixerMailboxOwnStartUp(gMixerMailboxStartUp);
}  // namespace
