/*
 * Supplies a mixer voice with floats decoded from 16-bit samples held in one block, in a looped
 * block or in a run of packets. Registration gives the mixer an init function and a state size for
 * each variant; the init fills the state, sets the node's process function and leaves a frame
 * query in the params. Each process call resumes from the position its state kept. With decode at
 * zero the positions still advance, but nothing is written to the output.
 */
#include "audio/engine/mixer/snd_unpack16.h"

#include <algorithm>

#include "audio/engine/platform/snd_driver.h"
#include "audio/engine/streams/snd_pktplay.h"

namespace snd_unpack16 {

int FrameF(SFILTERNODE* n) {
    return reinterpret_cast<UNPACK16FSTATE*>(n)->position;
}

int FrameL(SFILTERNODE* n) {
    return reinterpret_cast<UNPACK16LSTATE*>(n)->position;
}

// Reports the running total, since position starts again at 0 with each packet.
int FrameP(SFILTERNODE* n) {
    return reinterpret_cast<UNPACK16PSTATE*>(n)->delivered;
}

// Here count is the end index of the buffer, not a length; from equal to count writes nothing.
void ZeroFrom(float* out, int from, int count) {
    std::fill(out + from, out + count, 0.0f);
}

}  // namespace snd_unpack16

void MIXI_initunpack16() {
    MIXI_setunpacker(0, kMixVariantOneShot, &SFILTER_unpackfinit, sizeof(UNPACK16FSTATE));
    MIXI_setunpacker(0, kMixVariantLooped, &SFILTER_unpacklfinit, sizeof(UNPACK16LSTATE));
    MIXI_setunpacker(0, kMixVariantPacket, &SFILTER_unpackpfinit, sizeof(UNPACK16PSTATE));
}

void SFILTER_unpackfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACK16FSTATE*>(state);
    s->node.process = &SFILTER_unpackf;
    s->node.release = nullptr;
    s->data = p->data;
    s->position = 0;
    s->length = std::max(p->samples, 0);
    s->decode = p->decode;
    p->frameQuery = &snd_unpack16::FrameF;
}

int SFILTER_unpackf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACK16FSTATE*>(state);
    if (s->position >= s->length) {
        return -1;
    }
    const int n = std::min(count, s->length - s->position);
    if (s->decode != 0) {
        decode16x87(n, s->data + 2 * static_cast<std::ptrdiff_t>(s->position), out);
        snd_unpack16::ZeroFrom(out, n, count);
    }
    // Moves by the whole request, zeros included: with length 100, position 96 and count 16, four
    // samples and twelve zeros go out, position becomes 112 and the next call returns -1.
    s->position += count;
    return 1;
}

void SFILTER_unpacklfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACK16LSTATE*>(state);
    s->node.process = &SFILTER_unpacklf;
    s->node.release = nullptr;
    s->data = p->data;
    s->position = 0;
    s->loopStart = p->loopStart;
    s->loopEnd = p->loopEnd;
    s->decode = p->decode;
    p->frameQuery = &snd_unpack16::FrameL;
}

int SFILTER_unpacklf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACK16LSTATE*>(state);
    int written = 0;
    while (written < count) {
        // The loop end is inclusive, hence the + 1: with loopEnd 19 and position 18 two samples
        // remain, then the position goes back to loopStart.
        const int n = std::min(count - written, s->loopEnd - s->position + 1);
        if (n <= 0 || s->position < 0) {
            break;  // a loop body of no samples: the rest is silence, and the request never spins
        }
        if (s->decode != 0) {
            decode16x87(n, s->data + 2 * static_cast<std::ptrdiff_t>(s->position), out + written);
        }
        written += n;
        s->position += n;
        if (s->position > s->loopEnd) {
            s->position = s->loopStart;
        }
    }
    if (s->decode != 0) {
        snd_unpack16::ZeroFrom(out, written, count);
    }
    return 1;
}

void SFILTER_unpackpfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACK16PSTATE*>(state);
    s->node.process = &SFILTER_unpackpf;
    s->node.release = nullptr;
    s->packet = nullptr;
    // A length below position makes the first pull fetch a packet before it reads any sample.
    s->length = -1;
    s->position = 0;
    s->player = SNDPKTPLAYI_voicetopackethandle(SNDDRV_getmastervoice(p->voice));
    s->consumed = 0;
    s->decode = p->decode;
    s->channel = SNDDRV_getsamplechan(p->voice);
    s->delivered = 0;
    p->frameQuery = &snd_unpack16::FrameP;
}

int SFILTER_unpackpf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACK16PSTATE*>(state);
    // Frames used by the previous call are given back only now, at the start of the next one.
    if (s->consumed > 0) {
        SNDPKTPLAYI_freeframes(s->player, s->channel, s->consumed);
        s->consumed = 0;
    }
    int written = 0;
    while (written < count) {
        if (s->position >= s->length) {
            int frames = 0;
            int continuation = 0;
            const std::uint8_t* const packet = SNDPKTPLAYI_get(s->player, s->channel, &frames, &continuation);
            if (packet == nullptr) {
                // A request that got no samples leaves the output untouched and returns 0; a
                // partly filled one is padded with zeros, which the returned count leaves out.
                if (written > 0 && s->decode != 0) {
                    snd_unpack16::ZeroFrom(out, written, count);
                }
                break;
            }
            s->packet = packet;
            s->length = frames;
            s->position = 0;
            // Goes back to the length test, so a packet of no frames is passed over.
            continue;
        }
        const int n = std::min(count - written, s->length - s->position);
        if (s->decode != 0) {
            decode16x87(n, s->packet + 2 * static_cast<std::ptrdiff_t>(s->position), out + written);
        }
        s->position += n;
        written += n;
    }
    s->consumed = written;
    s->delivered += written;
    return written;
}
