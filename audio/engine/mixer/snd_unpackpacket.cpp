/*
 * Sets a packet cursor before its first packet, its position already past its length so the first
 * pull fetches.
 */
#include "audio/engine/mixer/snd_unpackpacket.h"

#include "audio/engine/platform/snd_driver.h"

void SNDPACKETCURSOR_init(SNDPACKETCURSOR* c, int voice) {
    c->player = SNDPKTPLAYI_voicetopackethandle(SNDDRV_getmastervoice(voice));
    c->channel = SNDDRV_getsamplechan(voice);
    c->length = -1;
    c->position = 0;
    c->consumed = 0;
    c->delivered = 0;
}
