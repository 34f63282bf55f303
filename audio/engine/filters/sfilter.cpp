/*
 * Audio filters as nodes that pull their input: running the last node calls its input for a block,
 * which calls its own input, and so on back to a source. A create or init call sets up a node's
 * header and clears its state, modify calls turn integer parameters into coefficients, and
 * SFILTER_add or SFILTER_connect links the nodes. Process functions return the sample count, or
 * pass on a result of zero or less from their input. Nodes that own memory have a release function
 * for it.
 */
#include "audio/engine/filters/sfilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_util.h"

namespace sfilter {

constexpr float kPi = 3.14159265f;
// Added inside feedback loops so that a decaying tail does not sink into denormal numbers, which
// many processors handle slowly.
constexpr float kAntiDenormal = 1e-20f;

// Resets the whole node, links included, so it has to run before the node is added or connected.
// The process functions cast the node back to its state type, which requires the node to be the
// state's first member.
void Header(SFILTERNODE* n, SFILTERPROC process, SFILTERRELEASE release) {
    *n = SFILTERNODE{};
    n->process = process;
    n->release = release;
}

// The node's input into work, with the node's output as the input's scratch (or work as it is when it
// has none); the input's result.
int Pull(SFILTERNODE* n, int count, float* work, float* out) {
    if (n->input1 == nullptr) {
        return count;
    }
    // The two buffers swap roles at every stage, so a chain of such nodes needs only two, however
    // long it is.
    return n->input1->process(n->input1, count, out, work, n->outputIndex);
}

int Amplf(SFILTERNODE* n, int count, float* work, float* out, int) {
    const int got = Pull(n, count, work, out);
    // Zero or less means that there is no block to work on; out is then left without a result. Any
    // positive value is treated as a full block.
    if (got <= 0) {
        return got;
    }
    const float gain = reinterpret_cast<AMPLFSTATE*>(n)->gain;
    for (int i = 0; i < count; ++i) {
        out[i] = gain * work[i];
    }
    return count;
}

int Fir8(SFILTERNODE* n, int count, float* work, float* out, int) {
    const int got = Pull(n, count, work, out);
    if (got <= 0) {
        return got;
    }
    // The delay line moves on with every sample, so a block must go through the filter once only
    // and in order.
    SNDFIRSTATE& f = reinterpret_cast<FIR8STATE*>(n)->fir;
    for (int i = 0; i < count; ++i) {
        out[i] = SNDI_fir8(&f, work[i]);
    }
    return count;
}

int LpfRc(SFILTERNODE* n, int count, float* work, float* out, int) {
    const int got = Pull(n, count, work, out);
    if (got <= 0) {
        return got;
    }
    auto* s = reinterpret_cast<LPFRCSTATE*>(n);
    for (int i = 0; i < count; ++i) {
        // A one-pole filter: the last output is the whole state and carries over from block to
        // block.
        s->memory = s->b * work[i] + s->a * s->memory;
        out[i] = s->memory;
    }
    return count;
}

int Echo(SFILTERNODE* n, int count, float* work, float* out, int) {
    const int got = Pull(n, count, work, out);
    if (got <= 0) {
        return got;
    }
    auto* s = reinterpret_cast<ECHOSTATE*>(n);
    if (s->line == nullptr || s->length <= 0) {
        std::copy(work, work + count, out);
        return count;
    }
    for (int i = 0; i < count; ++i) {
        // An all-pass loop: the delayed value feeds back with the gain and the input goes forward
        // with its negative. A single 1 at gain 0.5 gives -0.5 at once, 0.75 one line length
        // later, then 0.375.
        const float d = s->line[s->position];
        const float w = work[i] + s->gain * d + kAntiDenormal;
        s->line[s->position] = w;
        out[i] = d - s->gain * w;
        if (++s->position >= s->length) {
            s->position = 0;
        }
    }
    return count;
}

void EchoRestore(SFILTERNODE* n) {
    auto* s = reinterpret_cast<ECHOSTATE*>(n);
    SNDMEMI_free(s->line);
    s->line = nullptr;
    // A null line with length 0 is the state in which Echo copies its input through.
    s->length = 0;
}

int Reson(SFILTERNODE* n, int count, float* work, float* out, int) {
    const int got = Pull(n, count, work, out);
    if (got <= 0) {
        return got;
    }
    auto* s = reinterpret_cast<RESONSTATE*>(n);
    // The bandwidth limit is the point where r = 1 - pi x bandwidth / rate would reach -1 and the
    // poles would leave the unit circle. At 48000 Hz it is about 30558. The centre has to lie
    // between 0 and half the rate; outside these limits the input is copied.
    const bool valid = static_cast<float>(s->bandwidth) < 2.0f * static_cast<float>(s->rate) / kPi && s->centre > 0 &&
                       s->centre < s->rate / 2;
    if (!valid) {
        std::copy(work, work + count, out);
        return count;
    }
    for (int i = 0; i < count; ++i) {
        const float y = s->k * (work[i] + kAntiDenormal) + 2.0f * s->r * s->c * s->y1 - s->r * s->r * s->y2;
        s->y2 = s->y1;
        s->y1 = y;
        out[i] = y;
    }
    return count;
}

// Linear interpolation over the work sequence; returns the index after the last sample used.
int Rsflc(RSFSTATE* s, const float* seq, int count, float* out) {
    int j = 0;
    float t = 0.0f;
    std::uint32_t bits = 0x377FFC9C;  // slightly under 1/65536
    float scale = 0.0f;
    std::memcpy(&scale, &bits, sizeof(scale));
    for (int i = 0; i < count; ++i) {
        t = static_cast<float>(s->fraction) * scale;
        out[i] = seq[j] + t * (seq[j + 1] - seq[j]);
        s->fraction += s->ratio;
        j += static_cast<int>(s->fraction >> 16);
        s->fraction &= 0xFFFF;
    }
    return j;
}

// Resamples by asking its input for as many samples as the ratio uses up. Four samples are kept
// between blocks so that interpolation can read past the end of what a block consumes. Both
// buffers therefore need room for more than count: at ratio 2.0 and 256 outputs, 516 samples land
// in work.
int Rsf(SFILTERNODE* n, int count, float* work, float* out, int outputIndex) {
    auto* s = reinterpret_cast<RSFSTATE*>(n);
    SFILTERNODE* const in = n->input1;
    const auto pull = [&](int wanted, float* into, float* scratch) {
        return in == nullptr ? wanted : in->process(in, wanted, scratch, into, n->outputIndex);
    };
    static_cast<void>(outputIndex);
    // At a ratio of exactly 1.0 nothing is interpolated, and the input goes straight into out,
    // which needs room for count + 4 samples.
    if (s->ratio == 0x10000) {
        const int got = s->primed != 0 ? pull(count, out + 4, work) : pull(count + 4, out, work);
        if (got <= 0) {
            // After a missing block the next one starts from four zero samples instead of pulling
            // four extra ones.
            s->primed = 1;
            std::fill(s->history, s->history + 4, 0.0f);
            return got;
        }
        if (s->primed != 0) {
            std::copy(s->history, s->history + 4, out);
        }
        std::copy(out + count, out + count + 4, s->history);
        s->primed = 1;
        return count;
    }
    // The same number of samples as Rsflc steps over, worked out in advance; the product needs 64
    // bits.
    const int need = static_cast<int>((static_cast<std::uint64_t>(count) * s->ratio + s->fraction) >> 16);
    const int got = s->primed != 0 ? pull(need, work + 4, out) : pull(need + 4, work, out);
    if (got <= 0) {
        s->primed = 1;
        std::fill(s->history, s->history + 4, 0.0f);
        return got;
    }
    if (s->primed != 0) {
        std::copy(s->history, s->history + 4, work);
    }
    const int j = Rsflc(s, work, count, out);
    // The index returned equals need, so these are the last four samples in work and the first the
    // next block reads.
    std::copy(work + j, work + j + 4, s->history);
    s->primed = 1;
    return count;
}

// Grows but does not shrink, and does not carry the old contents over. The old buffer goes only
// once the new one exists, so a failure leaves buffer and capacity as they were.
bool Grow(float*& buffer, int& capacity, int count) {
    if (count <= capacity) {
        return true;
    }
    auto* grown = static_cast<float*>(SNDMEMI_allocz(count * static_cast<int>(sizeof(float))));
    if (grown == nullptr) {
        return false;
    }
    SNDMEMI_free(buffer);
    buffer = grown;
    capacity = count;
    return true;
}

// Serves two consumers from one input. The first pull of a block runs the input and keeps a copy,
// the second returns that copy, and fresh tells which one is due. Both consumers therefore have to
// pull once a block with the same count.
int Splitter(SFILTERNODE* n, int count, float* work, float* out, int) {
    auto* s = reinterpret_cast<SPLITSTATE*>(n);
    if (!Grow(s->kept, s->capacity, count)) {
        return 0;
    }
    if (s->fresh) {
        s->fresh = false;
        const int got = n->input1 == nullptr ? count : n->input1->process(n->input1, count, work, out, 1);
        if (got <= 0) {
            // Nothing was kept, so the next pull has to ask the input again.
            s->fresh = true;
            return got;
        }
        std::copy(out, out + count, s->kept);
        return count;
    }
    s->fresh = true;
    std::copy(s->kept, s->kept + count, out);
    return count;
}

void SplitRestore(SFILTERNODE* n) {
    auto* s = reinterpret_cast<SPLITSTATE*>(n);
    SNDMEMI_free(s->kept);
    s->kept = nullptr;
    s->capacity = 0;
}

int Mixer(SFILTERNODE* n, int count, float* work, float* out, int) {
    auto* s = reinterpret_cast<MIXERSTATE*>(n);
    if (!Grow(s->scratch, s->capacity, count)) {
        return 0;
    }
    const int first = n->input1 == nullptr ? count : n->input1->process(n->input1, count, work, out, 1);
    if (first <= 0) {
        return first;
    }
    // The second input needs a buffer of its own because out already holds the first; work can
    // serve both as scratch. If this input gives nothing, the first is passed on alone.
    const int second = n->input2 == nullptr ? 0 : n->input2->process(n->input2, count, work, s->scratch, 2);
    if (second > 0) {
        for (int i = 0; i < count; ++i) {
            out[i] += s->scratch[i];
        }
    }
    return count;
}

void MixerRestore(SFILTERNODE* n) {
    auto* s = reinterpret_cast<MIXERSTATE*>(n);
    SNDMEMI_free(s->scratch);
    s->scratch = nullptr;
    s->capacity = 0;
}

int Source(SFILTERNODE* n, int count, float*, float* out, int) {
    auto* s = reinterpret_cast<SRCSTATE*>(n);
    if (s->buffer == nullptr) {
        std::fill(out, out + count, 0.0f);
        return count;
    }
    // A negative left means no limit. With 100 samples left and a count of 256, 100 are copied and
    // 156 zeros follow; the full count is still returned, so filters further on can play out their
    // tails.
    const int held = s->left < 0 ? count : std::min(count, s->left);
    std::copy(s->buffer, s->buffer + held, out);
    std::fill(out + held, out + count, 0.0f);
    s->buffer += held;
    if (s->left >= 0) {
        s->left -= held;
    }
    return count;
}

void NoRelease(SFILTERNODE*) {}

int Ft24_32(SFILTERNODE*, int count, float* work, float* out, int) {
    for (int i = 0; i < count; ++i) {
        // Does not pull: it converts what is already in work. NaN becomes 0 first, since casting
        // it to an integer is undefined.
        const float v = std::isnan(work[i]) ? 0.0f : std::trunc(work[i]);
        const auto sample = static_cast<std::int32_t>(std::clamp(v, -32767.0f, 32767.0f));
        // Out receives the bits of 32-bit integers, so a float filter cannot follow this node.
        std::memcpy(&out[i], &sample, sizeof(sample));
    }
    return count;
}

// Only the edges and coefficients change; the delay line stays, so the filter can be altered
// between blocks without a restart.
void ModifyFir(FIR8STATE* s, int kind, float f1, float f2) {
    s->fir.f1 = f1;
    s->fir.f2 = f2;
    calcFIRCoeffs(&s->fir, kind);
}

}  // namespace sfilter

// The list runs from the output end back toward the source through input1, in ascending order.
// Pulling from the head thus processes the highest order first. A node goes ahead of those with an
// equal order.
void SFILTER_add(SFILTERNODE** head, SFILTERNODE* node) {
    SFILTERNODE* previous = nullptr;
    SFILTERNODE* at = *head;
    while (at != nullptr && at->order < node->order) {
        previous = at;
        at = at->input1;
    }
    node->input1 = at;
    node->consumer1 = previous;
    if (at != nullptr) {
        at->consumer1 = node;
    }
    if (previous != nullptr) {
        previous->input1 = node;
    } else {
        *head = node;
    }
}

void SFILTER_remove(SFILTERNODE** head, SFILTERNODE* node) {
    // Looks for the node in this list first: unlinking one that is not in it would change the head
    // or the neighbours of another list.
    bool found = false;
    for (SFILTERNODE* at = *head; at != nullptr && !found; at = at->input1) {
        found = at == node;
    }
    if (!found) {
        return;
    }
    if (node->consumer1 != nullptr) {
        node->consumer1->input1 = node->input1;
    } else {
        *head = node->input1;
    }
    if (node->input1 != nullptr) {
        node->input1->consumer1 = node->consumer1;
    }
    node->input1 = nullptr;
    node->consumer1 = nullptr;
}

// Inputs and outputs are numbered 1 and 2. An input already in use is refused and keeps its
// source, while the source's consumer link is simply set.
int SFILTER_connect(SFILTERNODE* source, SFILTERNODE* destination, int sourceOutput, int destinationInput) {
    if ((sourceOutput != 1 && sourceOutput != 2) || (destinationInput != 1 && destinationInput != 2)) {
        return -1;
    }
    SFILTERNODE*& input = destinationInput == 1 ? destination->input1 : destination->input2;
    if (input != nullptr) {
        return -1;
    }
    input = source;
    (sourceOutput == 1 ? source->consumer1 : source->consumer2) = destination;
    // Pull hands this number to the source with each request, to say which of its outputs is
    // wanted.
    destination->outputIndex = static_cast<std::uint8_t>(sourceOutput);
    return 0;
}

int SFILTER_run(SFILTERNODE* node, int count, float* work, float* out) {
    return node->process(node, count, work, out, node->outputIndex);
}

void SFILTER_createAMPLF(AMPLFSTATE* s) {
    sfilter::Header(&s->node, &sfilter::Amplf, nullptr);
    s->gain = 0.0f;
}
void SFILTER_modifyAMPLF(AMPLFSTATE* s, const std::int32_t* p) {
    // Parameters are in units of 1/256, so 256 is a gain of 1.0. Until this call the gain is 0 and
    // the node gives silence.
    s->gain = static_cast<float>(p[0]) / 256.0f;
}

void SFILTER_createLPFFIR8(FIR8STATE* s) {
    sfilter::Header(&s->node, &sfilter::Fir8, nullptr);
    s->fir = SNDFIRSTATE{};
}
void SFILTER_modifyLPFFIR8(FIR8STATE* s, const std::int32_t* p) {
    // Edges are fractions of half the sample rate: 6000 Hz at 48000 Hz gives 0.25. A low-pass uses
    // f2 alone, so f1 is handed back unchanged.
    sfilter::ModifyFir(s, 2, s->fir.f1, 2.0f * static_cast<float>(p[0] / 256) / static_cast<float>(p[1] / 256));
}
void SFILTER_createHPFFIR8(FIR8STATE* s) {
    // The three FIR types share one state and process function; only the kind given by the modify
    // call tells them apart.
    SFILTER_createLPFFIR8(s);
}
void SFILTER_modifyHPFFIR8(FIR8STATE* s, const std::int32_t* p) {
    sfilter::ModifyFir(s, 3, 2.0f * static_cast<float>(p[0] / 256) / static_cast<float>(p[1] / 256), s->fir.f2);
}
void SFILTER_createBPFFIR8(FIR8STATE* s) {
    SFILTER_createLPFFIR8(s);
}
void SFILTER_modifyBPFFIR8(FIR8STATE* s, const std::int32_t* p) {
    const auto rate = static_cast<float>(p[2] / 256);
    sfilter::ModifyFir(s, 4, 2.0f * static_cast<float>(p[0] / 256) / rate,
                       2.0f * static_cast<float>(p[1] / 256) / rate);
}

void SFILTER_createLPFRC(LPFRCSTATE* s) {
    sfilter::Header(&s->node, &sfilter::LpfRc, nullptr);
    s->b = 0.0f;
    s->a = 0.0f;
    s->memory = 0.0f;
}
void SFILTER_modifyLPFRC(LPFRCSTATE* s, const std::int32_t* p) {
    // Both values carry the same scale, which cancels in the division. A cutoff of 4800 at 48000
    // gives 0.2, so at gain 256 b is 0.2 and a is 0.8.
    const float ratio = 2.0f * static_cast<float>(p[0]) / static_cast<float>(p[1]);
    const float gain = static_cast<float>(p[2]) / 256.0f;
    s->b = ratio * gain;
    s->a = (1.0f - ratio) * gain;
}

void SFILTER_createECHO(ECHOSTATE* s) {
    sfilter::Header(&s->node, &sfilter::Echo, &sfilter::EchoRestore);
    s->gain = 0.0f;
    s->line = nullptr;
    s->length = 0;
    s->position = 0;
}
bool SFILTER_modifyECHO(ECHOSTATE* s, const std::int32_t* p) {
    // The old line is dropped first, so changing any parameter clears the echo's tail and starts
    // again from silence.
    sfilter::EchoRestore(&s->node);
    s->gain = static_cast<float>(p[0] / 2) / 127.0f;
    const int length = SNDI_findmult16(p[1] / 256, p[2] / 256);
    s->line = static_cast<float*>(SNDMEMI_allocz(length * static_cast<int>(sizeof(float))));
    s->position = 0;
    if (s->line == nullptr) {
        return false;  // no line: the echo passes its input
    }
    std::fill(s->line, s->line + length, 0.0f);
    s->length = length;
    return true;
}

void SFILTER_createRESON(RESONSTATE* s) {
    sfilter::Header(&s->node, &sfilter::Reson, nullptr);
    s->rate = 0;
    // A centre of 0 fails the test in Reson, so the node copies its input until it has been set
    // up.
    s->centre = 0;
    s->bandwidth = 0;
    s->r = s->c = s->k = s->y1 = s->y2 = 0.0f;
}
void SFILTER_modifyRESON(RESONSTATE* s, const std::int32_t* p) {
    s->centre = p[0] / 256;
    s->rate = p[1] / 256;
    s->bandwidth = p[2] / 256;
    // Avoids dividing by zero. The stored rate also makes Reson copy its input, so the old
    // coefficients are not used.
    if (s->rate <= 0) {
        return;
    }
    const auto rate = static_cast<float>(s->rate);
    // The pole radius: a narrow band brings it close to 1 and makes the filter ring longer. A
    // bandwidth of 480 at 48000 gives about 0.969.
    s->r = 1.0f - sfilter::kPi * static_cast<float>(s->bandwidth) / rate;
    s->c = 2.0f * s->r * SNDI_cos(2.0f * sfilter::kPi * static_cast<float>(s->centre) / rate) / (1.0f + s->r * s->r);
    s->k = (1.0f - s->r * s->r) * (static_cast<float>(p[3]) / 256.0f) * SNDI_rootof1plusx(-(s->c * s->c));
}

void SFILTER_rsfinit(RSFSTATE* s) {
    sfilter::Header(&s->node, &sfilter::Rsf, nullptr);
    // No usable ratio yet: SFILTER_rsfsetpitch has to follow before the first run.
    s->ratio = 0;
    s->fraction = 0;
    s->primed = 0;
    std::fill(s->history, s->history + 4, 0.0f);
}
void SFILTER_rsfsetpitch(RSFSTATE* s, std::uint32_t ratio) {
    // Fraction and history are left alone, so the pitch can change between blocks while the read
    // position carries on.
    s->ratio = ratio;
}

void SFILTER_createSPLIT(SPLITSTATE* s) {
    sfilter::Header(&s->node, &sfilter::Splitter, &sfilter::SplitRestore);
    s->kept = nullptr;
    s->capacity = 0;
    s->fresh = true;
}

void SFILTER_createMIX(MIXERSTATE* s) {
    sfilter::Header(&s->node, &sfilter::Mixer, &sfilter::MixerRestore);
    s->scratch = nullptr;
    s->capacity = 0;
}

void SFILTER_createSOURCE(SRCSTATE* s) {
    SFILTER_initSOURCE(s, nullptr);
}
void SFILTER_initSOURCE(SRCSTATE* s, const float* buffer) {
    // Also clears the node's links. To give a connected source new data, SFILTER_boundSOURCE
    // changes only the buffer and the length.
    sfilter::Header(&s->node, &sfilter::Source, &sfilter::NoRelease);
    s->buffer = buffer;
    s->left = -1;
}
void SFILTER_boundSOURCE(SRCSTATE* s, const float* buffer, int samples) {
    s->buffer = buffer;
    // A negative count would be read as no limit, so it becomes 0 and gives silence.
    s->left = std::max(samples, 0);
}

void SFILTER_ft24_32init(FT24_32STATE* s) {
    sfilter::Header(&s->node, &sfilter::Ft24_32, nullptr);
}

// Nine symmetric taps from five coefficients: samples at equal distance from the middle are added
// before the multiplication. The middle tap is h[3], so the output lags the input by four samples.
float SNDI_fir8(SNDFIRSTATE* f, float x) {
    float* h = f->h;
    const float* c = f->c;
    const float y =
        c[0] * (x + h[7]) + c[1] * (h[0] + h[6]) + c[2] * (h[1] + h[5]) + c[3] * (h[2] + h[4]) + c[4] * h[3];
    for (int i = 7; i > 0; --i) {
        h[i] = h[i - 1];
    }
    h[0] = x;
    return y;
}

void SNDI_fir8init(SNDFIRSTATE* f) {
    std::fill(f->h, f->h + 8, 0.0f);
}

// Kind 2 is a low-pass up to f2, 3 a high-pass from f1, and 4 a band from f1 to f2. c[4] is the
// middle tap and c[0] the outermost. For a low-pass at 0.25, c[4] starts as 0.25 and c[3] as
// sin(pi / 4) / pi = 0.225.
void calcFIRCoeffs(SNDFIRSTATE* f, int kind) {
    if (kind == 3 || kind == 4) {
        f->f1 = std::min(f->f1, 0.8f);
    }
    float* c = f->c;
    const float edge = kind == 3 ? f->f1 : f->f2;
    c[4] = kind == 4 ? f->f2 - f->f1 : edge;
    for (int i = 1; i <= 4; ++i) {
        const float w = sfilter::kPi * static_cast<float>(i);
        if (kind == 4) {
            c[4 - i] = 2.0f * SNDI_sin(w * (f->f2 - f->f1) / 2.0f) * SNDI_cos(w * (f->f2 + f->f1) / 2.0f) / w;
        } else {
            c[4 - i] = SNDI_sin(edge * w) / w;
        }
    }
    float s = 0.0f;
    for (int i = 0; i <= 4; ++i) {
        // A Hamming window that rises from 0.08 at the outermost tap to 1.0 in the middle.
        const float window = 0.54f - 0.46f * SNDI_cos(sfilter::kPi * static_cast<float>(i) / 4.0f);
        if (kind == 3) {
            c[i] = -c[i] * window;
            // A high-pass is measured at half the sample rate, where neighbouring taps count with
            // opposite signs; the low-pass sum is its gain at 0 Hz.
            s += (i % 2 == 0) ? c[i] : -c[i];
        } else {
            c[i] = c[i] * window;
            s += c[i];
        }
    }
    if (kind == 3) {
        // The high-pass is a single unit pulse minus the low-pass, whose taps were negated above.
        // The sum takes the same 1 so that it still matches the taps.
        c[4] += 1.0f;
        s += 1.0f;
    }
    // The outer taps are used twice in the filter and the middle one once, hence twice the sum
    // less c[4]. Dividing by this brings the measured gain to 1 in size.
    float g = 2.0f * s - c[4];
    if (g < 0.0f) {
        g = -g;
    }
    if (g != 0.0f) {
        for (int i = 0; i <= 4; ++i) {
            c[i] /= g;
        }
    }
}
