/*
 * Changes a voice's length frame by frame: a frame goes out as it is, longer by an overlap shift,
 * or merged with the next into one shorter piece, whichever keeps the output nearest the wanted
 * ratio. Before pulling input, a dry run on copies of the state finds how many samples the request
 * will consume; rendering then makes the same decisions again, so the two loops must agree step
 * for step. Surplus output, and a frame read ahead, wait in the state for the next call.
 */
#include "audio/engine/filters/snd_timestretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/platform/snd_driver.h"
#include "audio/engine/streams/snd_pktplay.h"

namespace snd_timestretch {

struct Action {
    int shift;    // 0 keep, +d add, -d cut
    int advance;  // analysis bytes used
    float error;
};

// Compares the length error after keeping the frame with the error after changing it and takes the
// smaller; a tie goes to the change. With L 100, byte 10 (d 60), ratio 1.5 and error 0, keeping
// gives -50 and adding gives 160 - 150 = 10, so 60 samples are added and 10 is carried on.
Action Determine(int frame, float ratio, const std::uint8_t* cursor, float error) {
    // A shift past the frame would fade from samples not pulled yet: it is held to the frame.
    const int d = std::min(frame / 2 + cursor[0], frame);
    const float l = static_cast<float>(frame);
    const float keep = error + l - ratio * l;
    if (ratio < 1.0f) {
        // A cut merges two frames, so it is weighed over both and uses up two analysis bytes. With
        // d 60 and ratio 0.5 it leaves 140 - 100 = 40 against 50 for keeping, so it wins.
        const float cut = error + static_cast<float>(2 * frame - d) - 2.0f * ratio * l;
        return std::abs(keep) >= std::abs(cut) ? Action{-d, 2, cut} : Action{0, 1, keep};
    }
    const float add = error + static_cast<float>(frame + d) - ratio * l;
    return std::abs(keep) >= std::abs(add) ? Action{d, 1, add} : Action{0, 1, keep};
}

// a continues into b; out[k] fades between a shifted by |n| and a itself.
void Crossfade(const float* a, const float* b, float* out, int frame, int n) {
    const int m = std::abs(n);
    const float step = 1.0f / static_cast<float>(frame);
    // An insertion starts on the shifted copy and ends on a itself, so b follows on; a cut starts
    // on a and ends near b[m - 1], so the caller goes on from b[m].
    float w = n > 0 ? 1.0f : 0.0f;
    for (int k = 0; k < frame; ++k) {
        const float s = k < frame - m ? a[k + m] : b[k - (frame - m)];
        out[k] = w * s + (1.0f - w) * a[k];
        w += n > 0 ? -step : step;
    }
}

int Transfer(TIMESTRETCHSTATE* s, float* out, int wanted) {
    const int n = std::min(wanted, s->pending);
    std::copy(s->output + s->readPosition, s->output + s->readPosition + n, out);
    s->readPosition += n;
    s->pending -= n;
    return n;
}

// Returns fewer than count only when inputLeft runs out. A new piece is made only while delivered
// is below count, which means Transfer has emptied output, so writing it from the start loses
// nothing.
int Stretch(TIMESTRETCHSTATE* s, int count, const float* input, float* out) {
    const int l = s->frame;
    int delivered = Transfer(s, out, count);
    bool lastAdd = false;
    while (delivered < count && s->inputLeft >= l) {
        Action a{0, 0, s->error};
        // A change fades into the whole next frame; a last single frame is therefore kept, and
        // uses no analysis byte.
        if (s->inputLeft >= 2 * l) {
            a = Determine(l, s->ratio, s->cursor, s->error);
            s->cursor += a.advance;
            s->error = a.error;
        }
        const float* f = s->held != 0 ? s->hold : input;
        if (s->held == 0) {
            input += l;
        }
        if (a.shift == 0) {
            std::copy(f, f + l, s->output);
            s->pending = l;
            s->inputLeft -= l;
        } else if (a.shift > 0) {
            // The first d samples go out, then the fade resumes at f[d] and works back to the
            // frame's own end. The next frame is only looked at, not consumed.
            std::copy(f, f + a.shift, s->output);
            Crossfade(f, input, s->output + a.shift, l, a.shift);
            s->pending = l + a.shift;
            s->inputLeft -= l;
        } else {
            const int d = -a.shift;
            Crossfade(f, input, s->output, l, a.shift);
            std::copy(input + d, input + l, s->output + l);
            input += l;
            s->pending = 2 * l - d;
            s->inputLeft -= 2 * l;
        }
        lastAdd = a.shift > 0;
        s->held = 0;
        s->readPosition = 0;
        delivered += Transfer(s, out + delivered, count - delivered);
    }
    // The call ended on an insertion, so the next frame has already been pulled from the source.
    // It is kept for the next call and still counts in inputLeft.
    if (lastAdd) {
        std::copy(input, input + l, s->hold);
        s->held = l;
        input += l;
    }
    if (delivered < count) {
        const int n = std::min(count - delivered, s->inputLeft);
        std::copy(input, input + n, out + delivered);
        s->inputLeft -= n;
        delivered += n;
    }
    return delivered;
}

void PassThrough(TIMESTRETCHSTATE* s) {
    s->inputLeft = 0;
    s->frame = 0;
}

}  // namespace snd_timestretch

// The input pointer is cleared without a free, so a state already in use must be released first.
void SFILTER_timestretchinit(SFILTERNODE* state, const std::uint8_t* analysis, int voice) {
    auto* s = reinterpret_cast<TIMESTRETCHSTATE*>(state);
    s->node.process = &SFILTER_timestretch;
    s->node.release = &SFILTER_timestretchrestore;
    s->packet = voice >= 0 ? SNDPKTPLAYI_voicetopackethandle(SNDDRV_getmastervoice(voice)) : -1;
    s->ratio = 1.0f;
    s->error = 0.0f;
    s->held = 0;
    s->pending = 0;
    s->readPosition = 0;
    s->input = nullptr;
    s->capacity = 0;
    s->frame = analysis != nullptr ? 2 * analysis[1] : 0;
    s->cursor = analysis != nullptr ? analysis + 6 : nullptr;
    s->inputLeft = analysis != nullptr ? static_cast<std::int32_t>(std::min<std::uint32_t>(
                                             (static_cast<std::uint32_t>(analysis[2]) << 24) | (analysis[3] << 16) |
                                                 (analysis[4] << 8) | analysis[5],
                                             0x7FFFFFFF))
                                       : 0;
    if (s->frame < 2) {
        // No frame to stretch: a frame length of 0 would never consume input and hold the engine for ever.
        snd_timestretch::PassThrough(s);
    }
}

void SFILTER_timestretchsetratio(SFILTERNODE* state, int multiplier) {
    reinterpret_cast<TIMESTRETCHSTATE*>(state)->ratio = static_cast<float>(multiplier) / 4096.0f;
}

// Runs Stretch's loop on local copies and leaves the state alone. At ratio 1, L 100 and nothing
// pending, 256 samples take three kept frames, so 300 are needed, or 200 when one frame is held.
int SFILTER_timestretchneeded(const TIMESTRETCHSTATE* s, int count) {
    if (s->pending >= count) {
        return 0;
    }
    const int l = s->frame;
    int wanted = count - s->pending;
    int consumed = 0;
    int left = s->inputLeft;
    const std::uint8_t* cursor = s->cursor;
    float error = s->error;
    bool lastAdd = false;
    while (wanted > 0 && left >= l) {
        snd_timestretch::Action a{0, 0, error};
        if (left >= 2 * l) {
            a = snd_timestretch::Determine(l, s->ratio, cursor, error);
            cursor += a.advance;
            error = a.error;
        }
        if (a.shift >= 0) {
            consumed += l;
            left -= l;
            wanted -= l + a.shift;
        } else {
            consumed += 2 * l;
            left -= 2 * l;
            wanted -= 2 * l + a.shift;
        }
        lastAdd = a.shift > 0;
    }
    if (lastAdd) {
        consumed += l;
    }
    if (wanted > 0) {
        consumed += std::min(wanted, left);
    }
    return std::max(consumed - s->held, 0);
}

int SFILTER_timestretch(SFILTERNODE* state, int count, float* work, float* out, int) {
    auto* s = reinterpret_cast<TIMESTRETCHSTATE*>(state);
    SFILTERNODE* const in = s->node.input1;
    if (s->inputLeft <= 0) {
        return in != nullptr ? in->process(in, count, work, out, s->node.outputIndex) : count;
    }
    const int need = SFILTER_timestretchneeded(s, count);
    if (s->packet >= 0 && SNDPKTPLAY_framesoutstanding(s->packet) < need) {
        return 0;  // the packet stream does not hold enough yet: wait
    }
    if (need > 0) {
        if (need > s->capacity) {
            // Rounded up past the need (100 gives 128, 128 gives 192), so small changes do not
            // allocate again.
            const int grown = need / 64 * 64 + 64;
            auto* buffer = static_cast<float*>(SNDMEMI_allocz(static_cast<int>(sizeof(float)) * grown));
            if (buffer == nullptr) {
                std::fill(out, out + count, 0.0f);
                return count;
            }
            SNDMEMI_free(s->input);
            s->input = buffer;
            s->capacity = grown;
        }
        if (in != nullptr) {
            // The input goes to a private buffer because need may exceed count, being about twice
            // it at ratio 0.5. When nothing comes, the stretching state has not moved yet, so the
            // next call can simply try again.
            const int got = in->process(in, need, work, s->input, s->node.outputIndex);
            if (got <= 0) {
                return got;
            }
        } else {
            std::fill(s->input, s->input + need, 0.0f);
        }
    }
    const int made = snd_timestretch::Stretch(s, count, s->input, out);
    std::fill(out + made, out + count, 0.0f);
    return count;
}

void SFILTER_timestretchrestore(SFILTERNODE* state) {
    auto* s = reinterpret_cast<TIMESTRETCHSTATE*>(state);
    SNDMEMI_free(s->input);
    s->input = nullptr;
    s->capacity = 0;
}
