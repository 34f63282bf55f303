// The five named audio mailboxes: audio triggers write to them, the level's audio players read them.
#pragma once
#include "framework/mail/mailbox.h"

extern cMailbox gSoundFXMailbox;   // "AudioSFX"
extern cMailbox gMusicMailbox;     // "Music"
extern cMailbox gReverbMailbox;    // "AudioReverb"
extern cMailbox gAmbienceMailbox;  // "Ambience"
extern cMailbox gMixerMailbox;     // "AudioMixer"
