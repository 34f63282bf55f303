/*
 * Decodes a compressed sound for mixer voices in one-shot, looped and packet form, with one
 * decoder shared by the two voices of a stereo sound. The channel-0 init makes the context and
 * parks it in a global, where the channel-1 init picks it up, so no other channel-0 init may come
 * between them. On each request channel 0 decodes both channels, keeps its own and queues the
 * other in the context's buffer; channel 1 only copies from there, so it has to run after channel
 * 0 to find its samples. The context goes when its last voice releases it.
 */
#include "audio/engine/mixer/snd_unpackl3.h"

#include <algorithm>
#include <cstring>

#include "audio/engine/codecs/snd_layer3.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/mixer/snd_unpackdecoder.h"

namespace snd_unpackl3 {

constexpr int kUnlimitedBytes = 0x7FFFFFFF;
// The channel-1 buffer never holds more than this many samples: a channel-1 voice that stopped pulling
// does not make it grow for ever.
constexpr int kMaxBuffered = 4096;

// The context the last channel-0 init made, for the channel-1 init of the same sound that follows it.
L3CONTEXT* gLastContext = nullptr;

// Drops one voice's reference; the test itself does the decrement, so a stereo context goes from 2
// to 1 on the first release and is freed on the second.
void FreeContext(L3CONTEXT* c) {
    if (c == nullptr || --c->references > 0) {
        return;
    }
    // Keeps a later channel-1 init from picking up a freed context when channel 0 is released
    // before its partner was set up.
    if (gLastContext == c) {
        gLastContext = nullptr;
    }
    SNDUNPACK_deletedecoder(c->decoder);
    SNDMEMI_free(c->buffer);
    SNDMEMI_free(c);
}

// A new context with its decoder reset; null when the engine's heap cannot hold them (the voice then
// plays silence).
L3CONTEXT* NewContext(int channels) {
    auto* c = static_cast<L3CONTEXT*>(SNDMEMI_allocz(sizeof(L3CONTEXT)));
    if (c == nullptr) {
        return nullptr;
    }
    std::memset(c, 0, sizeof(L3CONTEXT));
    c->references = 1;
    c->channels = channels;
    c->decoder = SNDUNPACK_newdecoder<Snd::CQVLayer3DecF>();
    if (c->decoder == nullptr) {
        SNDMEMI_free(c);
        return nullptr;
    }
    c->decoder->Reset();
    return c;
}

// The channel-0 voice makes the context; the channel-1 voice of a stereo sound shares it.
L3CONTEXT* ContextFor(int channels, int channel) {
    if (channels == 2 && channel == 1) {
        L3CONTEXT* const c = gLastContext;
        // The context is handed over once: a second channel-1 init in a row gets null instead of a
        // third share.
        gLastContext = nullptr;
        if (c != nullptr) {
            c->references = 2;
        }
        return c;
    }
    L3CONTEXT* const c = NewContext(channels);
    // A single-channel sound clears the global too, so a stereo context left waiting cannot be
    // paired with a later, unrelated channel-1 voice.
    gLastContext = channels == 2 ? c : nullptr;
    return c;
}

// Room for n more channel-1 samples at the write position, or null.
float* ChannelOneRoom(L3CONTEXT* c, int n) {
    // Without a channel-1 voice holding the context nobody would empty the buffer, so channel 1 is
    // not queued at all.
    if (c->channels != 2 || c->references < 2) {
        return nullptr;
    }
    const int need = c->write + n;
    // With 4000 samples queued, a request for 128 would need 4128, so it gets no room and channel
    // 1 of that request is dropped. The limit also keeps the write index within its 16 bits.
    if (need > kMaxBuffered) {
        return nullptr;
    }
    if (need > c->capacity) {
        auto* grown = static_cast<float*>(SNDMEMI_allocz(static_cast<int>(sizeof(float)) * need));
        if (grown == nullptr) {
            return nullptr;
        }
        if (c->buffer != nullptr) {
            // Copies everything up to the write position, samples already read included, so the
            // read index stays valid in the new buffer.
            std::memcpy(grown, c->buffer, sizeof(float) * c->write);
            SNDMEMI_free(c->buffer);
        }
        c->buffer = grown;
        c->capacity = need;
    }
    return c->buffer + c->write;
}

// Channel 0 (or a single channel): decodes up to n samples to out and channel 1 to the shared buffer;
// what the decoder does not have is zeros.
int DecodeInto(L3CONTEXT* c, float* out, int n) {
    float* const room = ChannelOneRoom(c, n);
    float* outputs[2] = {out, room};
    const int got = c->decoder->Decode(outputs, n);
    std::fill(out + got, out + n, 0.0f);
    if (room != nullptr) {
        std::fill(room + got, room + n, 0.0f);
        // Moves by n, not by what was decoded, so both channels stay in step: if 100 of 128
        // samples come out, each gets the same 28 zeros.
        c->write = static_cast<std::uint16_t>(c->write + n);
    }
    return got;
}

// Channel 1: up to n samples from the shared buffer, zeros for what channel 0 did not leave.
void CopyChannelOne(L3CONTEXT* c, float* out, int n) {
    const int k = std::clamp(c->write - c->read, 0, n);
    if (k > 0) {
        std::memcpy(out, c->buffer + c->read, sizeof(float) * static_cast<std::size_t>(k));
    }
    std::fill(out + k, out + n, 0.0f);
    c->read = static_cast<std::uint16_t>(c->read + k);
    // An emptied queue starts again at index 0, which lets the same memory serve the next request
    // instead of growing towards the limit.
    if (c->read >= c->write) {
        c->read = 0;
        c->write = 0;
    }
}

int FrameF(SFILTERNODE* n) {
    // The position lives in the shared context, so both voices of a stereo sound report the same
    // frame.
    const L3CONTEXT* c = reinterpret_cast<UNPACKL3FSTATE*>(n)->context;
    return c != nullptr ? c->position : 0;
}

int FrameL(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKL3LSTATE*>(n)->position;
}

int FrameP(SFILTERNODE* n) {
    return reinterpret_cast<UNPACKL3PSTATE*>(n)->cursor.delivered;
}

void ReleaseF(SFILTERNODE* n) {
    auto* s = reinterpret_cast<UNPACKL3FSTATE*>(n);
    FreeContext(s->context);
    // Clearing the pointer makes a repeated release harmless to the count, as FreeContext ignores
    // null.
    s->context = nullptr;
}

void ReleaseL(SFILTERNODE* n) {
    auto* s = reinterpret_cast<UNPACKL3LSTATE*>(n);
    FreeContext(s->context);
    s->context = nullptr;
}

void ReleaseP(SFILTERNODE* n) {
    auto* s = reinterpret_cast<UNPACKL3PSTATE*>(n);
    FreeContext(s->context);
    s->context = nullptr;
}

void EnterFamily() {
    MIXI_setunpacker(5, kMixVariantOneShot, &SFILTER_unpackqvlayer3init, sizeof(UNPACKL3FSTATE));
    MIXI_setunpacker(5, kMixVariantLooped, &SFILTER_unpackqvlayer3linit, sizeof(UNPACKL3LSTATE));
    MIXI_setunpacker(5, kMixVariantPacket, &SFILTER_unpackqvlayer3pinit, sizeof(UNPACKL3PSTATE));
}

}  // namespace snd_unpackl3

void SNDSYS_linkqvlayer3() {
    MIXI_setlinkedunpackers(&snd_unpackl3::EnterFamily);
    snd_unpackl3::EnterFamily();
}

void SFILTER_unpackqvlayer3init(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKL3FSTATE*>(state);
    s->node.process = &SFILTER_unpackqvlayer3;
    s->node.release = &snd_unpackl3::ReleaseF;
    // The channel comes from the node's output index, which must therefore be set before the init
    // runs.
    s->channel = s->node.outputIndex;
    s->context = snd_unpackl3::ContextFor(p->channels, s->channel);
    // One reference means this voice made the context; the channel-1 voice sees 2 here and must
    // not feed the shared decoder a second time.
    if (s->context != nullptr && s->context->references == 1) {
        s->context->length = std::max(p->samples, 0);
        s->context->decoder->Feed(p->data, snd_unpackl3::kUnlimitedBytes, s->context->length);
    }
    p->frameQuery = &snd_unpackl3::FrameF;
}

int SFILTER_unpackqvlayer3(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKL3FSTATE*>(state);
    L3CONTEXT* const c = s->context;
    if (c == nullptr || c->position >= c->length) {
        return -1;
    }
    const int n = std::min(count, c->length - c->position);
    if (c->channels == 2 && s->channel == 1) {
        snd_unpackl3::CopyChannelOne(c, out, n);
        // In stereo only channel 1 moves the shared position, as it runs second. With length 100,
        // position 96 and count 16, both voices take 4 samples; had channel 0 moved it to 100,
        // channel 1 would have returned -1 and lost its last four.
        c->position += n;
    } else {
        snd_unpackl3::DecodeInto(c, out, n);
        if (c->channels != 2 || c->references < 2) {
            c->position += n;  // no channel-1 voice (any more) to count the samples
        }
    }
    std::fill(out + n, out + count, 0.0f);
    return 1;
}

void SFILTER_unpackqvlayer3linit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKL3LSTATE*>(state);
    s->node.process = &SFILTER_unpackqvlayer3l;
    s->node.release = &snd_unpackl3::ReleaseL;
    s->channel = s->node.outputIndex;
    s->channels = p->channels;
    s->position = 0;
    s->loopStart = std::max(p->loopStart, 0);
    s->loopEnd = p->loopEnd;
    s->loopData = p->loopData;
    s->context = snd_unpackl3::ContextFor(p->channels, s->channel);
    if (s->context != nullptr && s->context->references == 1) {
        // The first feed covers just the samples before the loop; the loop body comes from
        // loopData once these run out. With loopStart 0 the feed holds no samples.
        s->context->decoder->Feed(p->data, snd_unpackl3::kUnlimitedBytes, s->loopStart);
    }
    p->frameQuery = &snd_unpackl3::FrameL;
}

int SFILTER_unpackqvlayer3l(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKL3LSTATE*>(state);
    L3CONTEXT* const c = s->context;
    if (c == nullptr) {
        std::fill(out, out + count, 0.0f);
        return 0;
    }
    if (s->channels == 2 && s->channel == 1) {
        snd_unpackl3::CopyChannelOne(c, out, count);
        s->position += count;
        return count;
    }
    // Unlike DecodeInto this adds no zeros when the decoder falls short, because SNDUNPACK_loop
    // asks again after refeeding and padding would put a gap at the loop point. Channel 1's write
    // index moves by the same decoded count, so its queue is seamless as well.
    auto decode = [c](float* to, int n) {
        float* const room = snd_unpackl3::ChannelOneRoom(c, n);
        float* outputs[2] = {to, room};
        const int got = c->decoder->Decode(outputs, n);
        if (room != nullptr && got > 0) {
            c->write = static_cast<std::uint16_t>(c->write + got);
        }
        return got;
    };
    return SNDUNPACK_loop(count, out, &s->position, decode, [s, c] {
        s->position = s->loopStart;
        c->decoder->Reset();
        // The loop end is inclusive: loopStart 1000 and loopEnd 4999 give a feed of 4000 samples.
        c->decoder->Feed(s->loopData, snd_unpackl3::kUnlimitedBytes, s->loopEnd - s->loopStart + 1);
    });
}

void SFILTER_unpackqvlayer3pinit(SFILTERNODE* state, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKL3PSTATE*>(state);
    s->node.process = &SFILTER_unpackqvlayer3p;
    s->node.release = &snd_unpackl3::ReleaseP;
    s->channel = s->node.outputIndex;
    s->channels = p->channels;
    // Each voice has its own cursor, so channel 1 steps through the packets itself although it
    // decodes nothing.
    SNDPACKETCURSOR_init(&s->cursor, p->voice);
    s->context = snd_unpackl3::ContextFor(p->channels, s->channel);
    p->frameQuery = &snd_unpackl3::FrameP;
}

int SFILTER_unpackqvlayer3p(SFILTERNODE* state, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKL3PSTATE*>(state);
    L3CONTEXT* const c = s->context;
    // The channel-1 voice of a stereo sound only follows the packet lengths and copies.
    const bool follower = s->channels == 2 && s->channel == 1;
    auto onPacket = [c, follower](const std::uint8_t* packet, int frames, bool continues) {
        if (!follower && c != nullptr) {
            // A packet that continues the one before relies on the decoder's carried state; any
            // other starts from a reset decoder.
            if (!continues) {
                c->decoder->Reset();
            }
            c->decoder->Feed(packet, snd_unpackl3::kUnlimitedBytes, frames);
        }
    };
    auto take = [c, follower](float* to, int n) {
        if (c == nullptr) {
            return 0;
        }
        if (follower) {
            snd_unpackl3::CopyChannelOne(c, to, n);
            return n;
        }
        snd_unpackl3::DecodeInto(c, to, n);
        // Returns n even when the decoder gave less, since DecodeInto has filled the rest with
        // zeros.
        return n;
    };
    return SNDPACKETCURSOR_pull(&s->cursor, count, out, onPacket, take);
}
