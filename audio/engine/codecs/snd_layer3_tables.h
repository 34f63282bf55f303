// The Layer III tables of the MPEG audio standards: Huffman codes, scale factor bands by sample rate,
// the pre-emphasis table, the alias-reduction coefficients and the synthesis window.
#pragma once
#include <cstdint>

namespace Snd::Layer3 {

// One big-values code table: xlen x xlen entries in row-major order (x, then y).
struct HuffCodeTable {
    const std::uint16_t* codes;
    const std::uint8_t* lengths;
    int xlen;  // 0: the table codes nothing (tables 0, 4 and 14)
    int linbits;
};

// Big-values tables 0..31.
[[nodiscard]] const HuffCodeTable& BigValueTable(int table);
// Count-1 table A (16 quadruples, index v*8 + w*4 + x*2 + y).
inline constexpr std::uint16_t kCount1ACodes[16] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
inline constexpr std::uint8_t kCount1ALengths[16] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};

// Band edges in spectral lines: 23 long and 14 short (per window) edges for the nine sample rates
// (MPEG-1 44100, 48000, 32000; MPEG-2 22050, 24000, 16000; MPEG-2.5 11025, 12000, 8000).
struct BandEdges {
    std::int16_t longEdge[23];
    std::int16_t shortEdge[14];
};
[[nodiscard]] const BandEdges& Bands(int rateIndex);

inline constexpr std::uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
inline constexpr std::uint8_t kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                                             {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
// Scale factor counts of the lower sample rates: [table][long, short, mixed][group].
inline constexpr std::uint8_t kLsfBands[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},     {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};
inline constexpr double kAliasCoefficients[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
inline constexpr int kSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

// The synthesis window D[0..256]; the rest follows from D[512 - i] = -D[i] (D[i] where i is a multiple
// of 64).
extern const double kSynthesisWindow[257];

}  // namespace Snd::Layer3
