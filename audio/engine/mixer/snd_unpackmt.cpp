/*
 * Decodes MT block data into float samples for mixer voices, in one-shot, looped and packet form.
 * Each init function sets the process and release functions, creates a decoder and, except for
 * packets, feeds it the first data; the process function then fills one slice of output a call.
 * The casts between node and state hold only while node is the first member of each state. When no
 * decoder could be made, the voice still runs, on zeros.
 */
#include "audio/engine/mixer/snd_unpackmt.h"

#include <algorithm>

#include "audio/engine/mixer/snd_unpackdecoder.h"

namespace snd_unpackmt {

// The decoder's state with the first-frame flag set (and, when asked, no samples pending).
void MarkFirstFrame(Snd::CMTBLKDecf* d, bool clearPending, bool clearBits) {
    // Read, changed and written back whole, so the fields not named here keep their values.
    Snd::MTFSTATE s = d->GetState();
    s.firstFrame = 1;
    if (clearPending) {
        s.pending = 0;
    }
    if (clearBits) {
        s.bitBuffer = 0;
    }
    d->SetState(&s);
}

// Advances by whole calls, so it can pass the length: 100 samples pulled 64 at a time end at 128.
int FrameF(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKMTFSTATE*>(n)->position;
}

int FrameL(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKMTLSTATE*>(n)->position;
}

int FrameP(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKMTPSTATE*>(n)->cursor.delivered;
}

void ReleaseF(SFILTERNODE* n) {
    SNDUNPACK_deletedecoder(reinterpret_cast<UNPACKMTFSTATE*>(n)->decoder);
}

void ReleaseL(SFILTERNODE* n) {
    SNDUNPACK_deletedecoder(reinterpret_cast<UNPACKMTLSTATE*>(n)->decoder);
}

void ReleaseP(SFILTERNODE* n) {
    SNDUNPACK_deletedecoder(reinterpret_cast<UNPACKMTPSTATE*>(n)->decoder);
}

}  // namespace snd_unpackmt

void MIXI_initunpackmt() {
    for (const int slot : {2, 3}) {
        MIXI_setunpacker(slot, kMixVariantOneShot, &SFILTER_unpackmtfinit, sizeof(UNPACKMTFSTATE));
        MIXI_setunpacker(slot, kMixVariantLooped, &SFILTER_unpackmtlfinit, sizeof(UNPACKMTLSTATE));
        MIXI_setunpacker(slot, kMixVariantPacket, &SFILTER_unpackmtpfinit, sizeof(UNPACKMTPSTATE));
    }
}

void SFILTER_unpackmtfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKMTFSTATE*>(state);
    s->node.process = &SFILTER_unpackmtf;
    s->node.release = &snd_unpackmt::ReleaseF;
    s->decoder = SNDUNPACK_newdecoder<Snd::CMTBLKDecf>();
    s->position = 0;
    // A negative count becomes 0, and the first pull then reports the end.
    s->length = std::max(p->samples, 0);
    if (s->decoder != nullptr) {
        snd_unpackmt::MarkFirstFrame(s->decoder, false, false);
        s->decoder->SetCodecVersion(p->version > 2 ? 1 : 0);
        s->decoder->Feed(p->data, SNDUNPACK_budget(s->length), s->length);
    }
    p->frameQuery = &snd_unpackmt::FrameF;
}

int SFILTER_unpackmtf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKMTFSTATE*>(state);
    if (s->position >= s->length) {
        return -1;
    }
    // Asks for no more than what is left: of 100 samples pulled by 64, the second call decodes 36
    // and zeroes 28.
    const int got = s->decoder != nullptr ? s->decoder->Decode(out, std::min(count, s->length - s->position)) : 0;
    std::fill(out + got, out + count, 0.0f);
    // By count rather than got, so a short decode or a missing decoder still reaches the end.
    s->position += count;
    return 1;
}

void SFILTER_unpackmtlfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKMTLSTATE*>(state);
    s->node.process = &SFILTER_unpackmtlf;
    s->node.release = &snd_unpackmt::ReleaseL;
    s->decoder = SNDUNPACK_newdecoder<Snd::CMTBLKDecf>();
    s->loopData = p->loopData;
    s->position = 0;
    s->loopStart = std::max(p->loopStart, 0);
    s->loopEnd = p->loopEnd;
    if (s->decoder != nullptr) {
        snd_unpackmt::MarkFirstFrame(s->decoder, false, false);
        // Only the samples before the loop start; the body is fed from loopData at the loop-back.
        s->decoder->Feed(p->data, SNDUNPACK_budget(s->loopStart), s->loopStart);
    }
    p->frameQuery = &snd_unpackmt::FrameL;
}

int SFILTER_unpackmtlf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKMTLSTATE*>(state);
    if (s->decoder == nullptr) {
        std::fill(out, out + count, 0.0f);
        return 1;
    }
    SNDUNPACK_loop(
        count, out, &s->position, [s](float* to, int n) { return s->decoder->Decode(to, n); },
        [s] {
            // The end sample belongs to the loop: start 100 and end 299 make 200 samples.
            const int body = s->loopEnd - s->loopStart + 1;
            s->position = s->loopStart;
            // Drops the samples and bits left by the pass before, which do not belong to the start
            // of the loop data.
            snd_unpackmt::MarkFirstFrame(s->decoder, true, true);
            s->decoder->Feed(s->loopData, SNDUNPACK_budget(body), body);
        });
    return 1;
}

void SFILTER_unpackmtpfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKMTPSTATE*>(state);
    s->node.process = &SFILTER_unpackmtpf;
    s->node.release = &snd_unpackmt::ReleaseP;
    s->decoder = SNDUNPACK_newdecoder<Snd::CMTBLKDecf>();
    SNDPACKETCURSOR_init(&s->cursor, p->voice);
    s->version = p->version;
    s->fromPacket = 0;
    p->frameQuery = &snd_unpackmt::FrameP;
}

int SFILTER_unpackmtpf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKMTPSTATE*>(state);
    auto onPacket = [s](const std::uint8_t* packet, int frames, bool continues) {
        s->fromPacket = 0;
        if (s->decoder == nullptr) {
            return;
        }
        // A continuing packet goes on from the decoder's present state; only a fresh one sets the
        // first-frame flag.
        if (!continues) {
            snd_unpackmt::MarkFirstFrame(s->decoder, s->version > 2, false);
        }
        s->decoder->SetCodecVersion(s->version > 2 ? 1 : 0);
        // The first byte of every packet is not part of the stream.
        s->decoder->Feed(packet + 1, SNDUNPACK_budget(frames), frames);
    };
    auto take = [s](float* to, int n) {
        // Returning 0 without a decoder makes the pull write zeros, so packets are still used up
        // and their frames freed.
        const int got = s->decoder != nullptr ? s->decoder->Decode(to, n) : 0;
        s->fromPacket = static_cast<std::uint16_t>(s->fromPacket + got);
        return got;
    };
    return SNDPACKETCURSOR_pull(&s->cursor, count, out, onPacket, take);
}
