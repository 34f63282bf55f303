/*
 * Decodes XA block data into float samples for mixer voices, from one piece of data, a loop or
 * packets. The init functions prepare state and decoder; the process functions fill a slice a
 * call, with zeros where the decoder gives nothing. Behaviour splits by version: above 2 the loop
 * body is separate data, while up to 2 it is replayed from a block boundary with the decoder's
 * history put back, and packets carry their own history. The node must stay the first member of
 * each state for the casts to hold.
 */
#include "audio/engine/mixer/snd_unpackxa.h"

#include <algorithm>

#include "audio/engine/mixer/snd_unpackdecoder.h"

namespace snd_unpackxa {

int FrameF(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKXAFSTATE*>(n)->position;
}

int FrameL(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKXALSTATE*>(n)->position;
}

int FrameP(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKXAPSTATE*>(n)->cursor.delivered;
}

void ReleaseF(SFILTERNODE* n) {
    SNDUNPACK_deletedecoder(reinterpret_cast<UNPACKXAFSTATE*>(n)->decoder);
}

void ReleaseL(SFILTERNODE* n) {
    SNDUNPACK_deletedecoder(reinterpret_cast<UNPACKXALSTATE*>(n)->decoder);
}

void ReleaseP(SFILTERNODE* n) {
    SNDUNPACK_deletedecoder(reinterpret_cast<UNPACKXAPSTATE*>(n)->decoder);
}

// The looped source's loop-back: versions above 2 keep the body apart at the loop data; versions up to
// 2 replay it from the block holding the loop start, the history of the first pass restored.
void LoopBack(UNPACKXALSTATE* s) {
    if (s->version > 2) {
        // The loop end is itself played, hence the 1.
        const int n = s->loopEnd - s->loopStart + 1;
        s->position = s->loopStart;
        s->decoder->Feed(s->loopData, SNDUNPACK_budget(n), n);
        return;
    }
    // Feeding starts at a whole block, so b is the loop start rounded down and r the samples
    // between. If a block held 28 samples, a loop from 100 to 299 would give b 84, r 16 and m 216.
    const int b = s->loopStart / Snd::kXaBlockSamples * Snd::kXaBlockSamples;
    const int r = s->loopStart - b;
    const int m = s->loopEnd - b + 1;
    s->position = b;
    // The first pass goes on from the intro, which was fed only up to b; later passes must put
    // that history back.
    if (s->loops > 0) {
        s->decoder->SetState(&s->saved);
    }
    s->decoder->Feed(s->data + static_cast<std::ptrdiff_t>(Snd::kXaBlockBytes) * (b / Snd::kXaBlockSamples), SNDUNPACK_budget(m), m);
    // Saved before any of the body is decoded, so it is the history at b. The first pass plays the
    // r samples before the loop start, because the intro stopped short of them.
    if (s->loops == 0) {
        s->saved = s->decoder->GetState();
    } else if (r > 0) {
        // Later passes decode these samples only to bring history and position to the loop start.
        // r is less than a block, so the buffer holds them.
        float discard[Snd::kXaBlockSamples];
        s->position += s->decoder->Decode(discard, r);
    }
    ++s->loops;
}

}  // namespace snd_unpackxa

void MIXI_initunpackxa() {
    MIXI_setunpacker(1, kMixVariantOneShot, &SFILTER_unpackxafinit, sizeof(UNPACKXAFSTATE));
    MIXI_setunpacker(1, kMixVariantLooped, &SFILTER_unpackxalfinit, sizeof(UNPACKXALSTATE));
    MIXI_setunpacker(1, kMixVariantPacket, &SFILTER_unpackxapfinit, sizeof(UNPACKXAPSTATE));
}

void SFILTER_unpackxafinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKXAFSTATE*>(state);
    s->node.process = &SFILTER_unpackxaf;
    s->node.release = &snd_unpackxa::ReleaseF;
    s->decoder = SNDUNPACK_newdecoder<Snd::CQVXABLKDecf>();
    s->position = 0;
    s->length = std::max(p->samples, 0);
    if (s->decoder != nullptr) {
        s->decoder->Feed(p->data, SNDUNPACK_budget(s->length), s->length);
    }
    p->frameQuery = &snd_unpackxa::FrameF;
}

int SFILTER_unpackxaf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKXAFSTATE*>(state);
    if (s->position >= s->length) {
        return -1;
    }
    // The decoder is asked only for what is left; the last slice is filled up with zeros and the
    // call after it returns -1.
    const int got = s->decoder != nullptr ? s->decoder->Decode(out, std::min(count, s->length - s->position)) : 0;
    std::fill(out + got, out + count, 0.0f);
    s->position += count;
    return count;
}

void SFILTER_unpackxalfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKXALSTATE*>(state);
    s->node.process = &SFILTER_unpackxalf;
    s->node.release = &snd_unpackxa::ReleaseL;
    s->decoder = SNDUNPACK_newdecoder<Snd::CQVXABLKDecf>();
    s->data = p->data;
    s->loopData = p->loopData;
    s->position = 0;
    s->loopStart = std::max(p->loopStart, 0);
    s->loopEnd = p->loopEnd;
    s->version = p->version;
    s->loops = 0;
    s->fed = 0;
    s->saved = {0.0f, 0.0f};
    // Versions up to 2 are fed at the first pull instead.
    if (s->decoder != nullptr && s->version > 2) {
        s->decoder->Feed(s->data, SNDUNPACK_budget(s->loopStart), s->loopStart);
        s->fed = 1;
    }
    p->frameQuery = &snd_unpackxa::FrameL;
}

int SFILTER_unpackxalf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKXALSTATE*>(state);
    if (s->decoder == nullptr) {
        std::fill(out, out + count, 0.0f);
        return 0;
    }
    if (s->fed == 0) {
        // Rounded down to a block; the samples from there to the loop start come from the first
        // LoopBack.
        const int k = s->loopStart / Snd::kXaBlockSamples * Snd::kXaBlockSamples;
        s->decoder->Feed(s->data, SNDUNPACK_budget(k), k);
        s->fed = 1;
    }
    return SNDUNPACK_loop(
        count, out, &s->position, [s](float* to, int n) { return s->decoder->Decode(to, n); },
        [s] { snd_unpackxa::LoopBack(s); });
}

void SFILTER_unpackxapfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKXAPSTATE*>(state);
    s->node.process = &SFILTER_unpackxapf;
    s->node.release = &snd_unpackxa::ReleaseP;
    s->decoder = SNDUNPACK_newdecoder<Snd::CQVXABLKDecf>();
    SNDPACKETCURSOR_init(&s->cursor, p->voice);
    s->version = p->version;
    p->frameQuery = &snd_unpackxa::FrameP;
}

int SFILTER_unpackxapf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKXAPSTATE*>(state);
    auto onPacket = [s](const std::uint8_t* packet, int frames, bool) {
        if (s->decoder == nullptr) {
            return;
        }
        // Big-endian and signed: bytes FF FE give -2. The four bytes are skipped before feeding,
        // as they are not block data.
        if (s->version <= 2) {
            // The packet opens with the history: the last sample, then the one before.
            const Snd::XAFSTATE history = {static_cast<float>(static_cast<std::int16_t>((packet[0] << 8) | packet[1])),
                                           static_cast<float>(static_cast<std::int16_t>((packet[2] << 8) | packet[3]))};
            s->decoder->SetState(&history);
            packet += 4;
        }
        s->decoder->Feed(packet, SNDUNPACK_budget(frames), frames);
    };
    auto take = [s](float* to, int n) { return s->decoder != nullptr ? s->decoder->Decode(to, n) : 0; };
    return SNDPACKETCURSOR_pull(&s->cursor, count, out, onPacket, take);
}
