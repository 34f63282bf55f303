// The five named audio mailboxes: audio triggers write to them, the level's audio players read them.
#pragma once
#include "foundation/core/start_up_object.h"
#include "framework/mail/mailbox.h"

extern cMailbox gSoundFXMailbox;                      // "AudioSFX"
extern cMailbox gMusicMailbox;                        // "Music"
extern cMailbox gReverbMailbox;                       // "AudioReverb"
extern cMailbox gAmbienceMailbox;                     // "Ambience"
extern StartUpObject<cMailbox> gMixerMailboxStartUp;  // built by the program's start-up
extern cMailbox& gMixerMailbox;
