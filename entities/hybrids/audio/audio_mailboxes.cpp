#include "entities/hybrids/audio/audio_mailboxes.h"

cMailbox gSoundFXMailbox("AudioSFX");
cMailbox gMusicMailbox("Music");
cMailbox gReverbMailbox("AudioReverb");
cMailbox gAmbienceMailbox("Ambience");
cMailbox gMixerMailbox("AudioMixer");
