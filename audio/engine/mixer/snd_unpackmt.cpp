#include "audio/engine/mixer/snd_unpackmt.h"

#include <algorithm>
#include <new>

#include "audio/engine/core/snd_heap.h"

namespace snd_unpackmt {

// A decoder from the engine's heap; null when it is full (the voice then plays silence).
Snd::CMTBLKDecf* NewDecoder() {
    void* block = SNDMEMI_allocz(sizeof(Snd::CMTBLKDecf));
    return block != nullptr ? new (block) Snd::CMTBLKDecf() : nullptr;
}

void DeleteDecoder(Snd::CMTBLKDecf*& d) {
    if (d != nullptr) {
        d->~CMTBLKDecf();
        SNDMEMI_free(d);
        d = nullptr;
    }
}

int Budget(int samples) {
    return samples > 0x1FFFFFFF ? 0x7FFFFFFF : 4 * std::max(samples, 0);
}

// The decoder's state with the first-frame flag set (and, when asked, no samples pending).
void MarkFirstFrame(Snd::CMTBLKDecf* d, bool clearPending, bool clearBits) {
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
    DeleteDecoder(reinterpret_cast<UNPACKMTFSTATE*>(n)->decoder);
}

void ReleaseL(SFILTERNODE* n) {
    DeleteDecoder(reinterpret_cast<UNPACKMTLSTATE*>(n)->decoder);
}

void ReleaseP(SFILTERNODE* n) {
    DeleteDecoder(reinterpret_cast<UNPACKMTPSTATE*>(n)->decoder);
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
    s->decoder = snd_unpackmt::NewDecoder();
    s->position = 0;
    s->length = std::max(p->samples, 0);
    if (s->decoder != nullptr) {
        snd_unpackmt::MarkFirstFrame(s->decoder, false, false);
        s->decoder->SetCodecVersion(p->version > 2 ? 1 : 0);
        s->decoder->Feed(p->data, snd_unpackmt::Budget(s->length), s->length);
    }
    p->frameQuery = &snd_unpackmt::FrameF;
}

int SFILTER_unpackmtf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKMTFSTATE*>(state);
    if (s->position >= s->length) {
        return -1;
    }
    const int got = s->decoder != nullptr ? s->decoder->Decode(out, std::min(count, s->length - s->position)) : 0;
    std::fill(out + got, out + count, 0.0f);
    s->position += count;
    return 1;
}

void SFILTER_unpackmtlfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKMTLSTATE*>(state);
    s->node.process = &SFILTER_unpackmtlf;
    s->node.release = &snd_unpackmt::ReleaseL;
    s->decoder = snd_unpackmt::NewDecoder();
    s->loopData = p->loopData;
    s->position = 0;
    s->loopStart = std::max(p->loopStart, 0);
    s->loopEnd = p->loopEnd;
    if (s->decoder != nullptr) {
        snd_unpackmt::MarkFirstFrame(s->decoder, false, false);
        s->decoder->Feed(p->data, snd_unpackmt::Budget(s->loopStart), s->loopStart);
    }
    p->frameQuery = &snd_unpackmt::FrameL;
}

int SFILTER_unpackmtlf(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKMTLSTATE*>(state);
    int written = 0;
    bool refed = false;
    while (s->decoder != nullptr && written < count) {
        const int n = s->decoder->Decode(out + written, count - written);
        written += n;
        s->position += n;
        if (written < count) {
            if (refed && n == 0) {
                break;  // a loop body that yields nothing: the rest is silence, and the request never spins
            }
            const int body = s->loopEnd - s->loopStart + 1;
            s->position = s->loopStart;
            snd_unpackmt::MarkFirstFrame(s->decoder, true, true);
            s->decoder->Feed(s->loopData, snd_unpackmt::Budget(body), body);
            refed = true;
        }
    }
    std::fill(out + written, out + count, 0.0f);
    return 1;
}

void SFILTER_unpackmtpfinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKMTPSTATE*>(state);
    s->node.process = &SFILTER_unpackmtpf;
    s->node.release = &snd_unpackmt::ReleaseP;
    s->decoder = snd_unpackmt::NewDecoder();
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
        if (!continues) {
            snd_unpackmt::MarkFirstFrame(s->decoder, s->version > 2, false);
        }
        s->decoder->SetCodecVersion(s->version > 2 ? 1 : 0);
        // The first byte of every packet is not part of the stream.
        s->decoder->Feed(packet + 1, snd_unpackmt::Budget(frames), frames);
    };
    auto take = [s](float* to, int n) {
        const int got = s->decoder != nullptr ? s->decoder->Decode(to, n) : 0;
        s->fromPacket = static_cast<std::uint16_t>(s->fromPacket + got);
        return got;
    };
    return SNDPACKETCURSOR_pull(&s->cursor, count, out, onPacket, take);
}
