// Filter nodes: small processing records with a process function, linked into graphs in which each node
// pulls its input from the node it is linked to; a graph runs by calling its output node. The mixer's
// voice chains, the bus effects and the output converters are built of them.
#pragma once
#include <cstdint>

struct SFILTERNODE;

// Writes count floats to out; work may be used as scratch. A node with a first input has it write count
// samples into work first; 0 or less from an input is handed back at once.
using SFILTERPROC = int (*)(SFILTERNODE* node, int count, float* work, float* out, int outputIndex);
using SFILTERRELEASE = void (*)(SFILTERNODE* node);

struct SFILTERNODE {
    SFILTERPROC process;
    SFILTERRELEASE release;
    SFILTERNODE* input1;
    SFILTERNODE* input2;
    SFILTERNODE* consumer1;
    SFILTERNODE* consumer2;
    std::uint16_t order;        // in a sorted chain, lowest first (nearest the output)
    std::uint8_t outputIndex;   // passed to the first input
    std::uint8_t spare;
};

struct SNDFIRSTATE {
    float h[8];  // h[0] the most recent
    float c[5];
    float f1, f2;
};

struct AMPLFSTATE {
    SFILTERNODE node;
    float gain;
};
struct FIR8STATE {  // the low-, high- and band-pass filters
    SFILTERNODE node;
    SNDFIRSTATE fir;
};
struct LPFRCSTATE {
    SFILTERNODE node;
    float b, a, memory;
};
struct ECHOSTATE {
    SFILTERNODE node;
    float gain;
    float* line;
    int length;
    int position;
};
struct RESONSTATE {
    SFILTERNODE node;
    int rate, centre, bandwidth;
    float r, c, k, y1, y2;
};
struct RSFSTATE {
    SFILTERNODE node;
    std::uint32_t ratio;     // 16.16
    std::uint32_t fraction;  // low 16 bits
    std::uint16_t primed;
    float history[4];
};
struct SPLITSTATE {
    SFILTERNODE node;
    float* kept;
    int capacity;
    bool fresh;  // the next call pulls from the input
};
struct MIXERSTATE {
    SFILTERNODE node;
    float* scratch;
    int capacity;
};
struct SRCSTATE {
    SFILTERNODE node;
    const float* buffer;  // read forward, count by count
    std::int32_t left;    // samples the buffer still holds (silence after), or -1 when unbounded
};
struct FT24_32STATE {
    SFILTERNODE node;
};

// Linking.
void SFILTER_add(SFILTERNODE** head, SFILTERNODE* node);
void SFILTER_remove(SFILTERNODE** head, SFILTERNODE* node);
// 0, or -1 (nothing changed) when the destination's input is taken or a number is not 1 or 2.
int SFILTER_connect(SFILTERNODE* source, SFILTERNODE* destination, int sourceOutput, int destinationInput);
// Runs a node's graph: its release first where it has one.
int SFILTER_run(SFILTERNODE* node, int count, float* work, float* out);

void SFILTER_createAMPLF(AMPLFSTATE* s);
void SFILTER_modifyAMPLF(AMPLFSTATE* s, const std::int32_t* p);  // gain x 256
void SFILTER_createLPFFIR8(FIR8STATE* s);
void SFILTER_modifyLPFFIR8(FIR8STATE* s, const std::int32_t* p);  // cut-off x 256, rate x 256
void SFILTER_createHPFFIR8(FIR8STATE* s);
void SFILTER_modifyHPFFIR8(FIR8STATE* s, const std::int32_t* p);
void SFILTER_createBPFFIR8(FIR8STATE* s);
void SFILTER_modifyBPFFIR8(FIR8STATE* s, const std::int32_t* p);  // low x 256, high x 256, rate x 256
void SFILTER_createLPFRC(LPFRCSTATE* s);
void SFILTER_modifyLPFRC(LPFRCSTATE* s, const std::int32_t* p);
void SFILTER_createECHO(ECHOSTATE* s);
// Feedback x 254, rate x 256, delay ms x 256; false when the heap has no room for the line.
bool SFILTER_modifyECHO(ECHOSTATE* s, const std::int32_t* p);
void SFILTER_createRESON(RESONSTATE* s);
void SFILTER_modifyRESON(RESONSTATE* s, const std::int32_t* p);  // centre, rate, bandwidth, gain, x 256
void SFILTER_rsfinit(RSFSTATE* s);
void SFILTER_rsfsetpitch(RSFSTATE* s, std::uint32_t ratio);
void SFILTER_createSPLIT(SPLITSTATE* s);
void SFILTER_createMIX(MIXERSTATE* s);
void SFILTER_createSOURCE(SRCSTATE* s);
void SFILTER_initSOURCE(SRCSTATE* s, const float* buffer);
// A source over a buffer of `samples`: pulled past its end, it gives silence.
void SFILTER_boundSOURCE(SRCSTATE* s, const float* buffer, int samples);
// The converter writes 32-bit integers into out (their bits, float by float).
void SFILTER_ft24_32init(FT24_32STATE* s);

// The shared symmetric 9-tap filter and its design (kind 2 low-, 3 high-, 4 band-pass).
float SNDI_fir8(SNDFIRSTATE* f, float x);
void SNDI_fir8init(SNDFIRSTATE* f);
void calcFIRCoeffs(SNDFIRSTATE* f, int kind);
