// What the unpackers of the compressed codecs share: their decoders live in the engine's heap, a feed's
// byte budget is four bytes a sample, and a looped source decodes until the request is met, going back to
// the loop whenever the decoder runs dry.
#pragma once
#include <algorithm>
#include <new>

#include "audio/engine/core/snd_heap.h"

// A decoder from the engine's heap; null when it is full (the voice then plays silence).
template <typename Decoder>
Decoder* SNDUNPACK_newdecoder() {
    void* block = SNDMEMI_allocz(sizeof(Decoder));
    return block != nullptr ? new (block) Decoder() : nullptr;
}

template <typename Decoder>
void SNDUNPACK_deletedecoder(Decoder*& d) {
    if (d != nullptr) {
        d->~Decoder();
        SNDMEMI_free(d);
        d = nullptr;
    }
}

// The byte budget a feed of `samples` gets.
inline int SNDUNPACK_budget(int samples) {
    return samples > 0x1FFFFFFF ? 0x7FFFFFFF : 4 * std::max(samples, 0);
}

// Fills count samples: decode(out, n) gives what the decoder has (up to n), loopBack() feeds the loop
// again when it runs dry. A loop body that yields nothing ends the request with the rest zeroed: the
// request never spins. Returns the samples decoded.
template <typename Decode, typename LoopBack>
int SNDUNPACK_loop(int count, float* out, int* position, Decode&& decode, LoopBack&& loopBack) {
    int written = 0;
    bool refed = false;
    while (written < count) {
        const int n = decode(out + written, count - written);
        written += n;
        *position += n;
        if (written < count) {
            if (refed && n == 0) {
                break;
            }
            loopBack();
            refed = true;
        }
    }
    std::fill(out + written, out + count, 0.0f);
    return written;
}
