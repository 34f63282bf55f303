// Helpers for writing keyword tables as constant data, hashed by the compiler: tokens, and tables joined
// from parts (names of enumerated values, keyed 0 upward, are foundation's KeyStringsOf). Shared by the
// effect and the material keyword tables.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "effects/pyra_runtime/pyra_enum_names.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/hash/key_string_table.h"

namespace PyraTokenBuild {

template <std::size_t N>
constexpr cKeyStringTable Keys(std::array<sKeyString, N>& entries) {
    return {static_cast<std::uint32_t>(N), entries.data()};
}

// Tokens carry their keyword's hash, worked out by the compiler.
constexpr sPyraMemberToken Tok(ePyraMember type, std::size_t offset, const char* keyword,
                               const cKeyStringTable* values = nullptr) {
    return {type, 0, static_cast<std::uint32_t>(offset), keyword, values, nullptr, ELFHASH::BuildHash(keyword, 0)};
}
constexpr sPyraMemberToken Flag(std::size_t offset, const char* keyword, std::uint32_t mask) {
    return {ePyraMember::Flag, mask,    static_cast<std::uint32_t>(offset),
            keyword,           nullptr, nullptr,
            ELFHASH::BuildHash(keyword, 0)};
}

// The parts one after another, then the token that ends a table.
template <std::size_t... N>
constexpr auto Join(const std::array<sPyraMemberToken, N>&... parts) {
    std::array<sPyraMemberToken, (N + ... + 0) + 1> table{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), table.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return table;
}

// The thirteen keywords of a waveform section, for a waveform at offset in its record.
constexpr std::array<sPyraMemberToken, 13> WaveSection(std::size_t offset, const cKeyStringTable* types) {
    using W = Pyra::Bin::cParticleWaveForm;
    using enum ePyraMember;
    return {{Tok(U32, offset + offsetof(W, mType), "TYPE", types), Tok(FP32, offset + offsetof(W, mAmp), "AMP"),
             Tok(FP32, offset + offsetof(W, mBase), "BASE"), Tok(FP32, offset + offsetof(W, mClampMin), "CLAMP_MIN"),
             Tok(FP32, offset + offsetof(W, mClampMax), "CLAMP_MAX"), Tok(FP32, offset + offsetof(W, mFreq), "FREQ"),
             Tok(FP32, offset + offsetof(W, mPhase), "PHASE"),
             Tok(FP32, offset + offsetof(W, mAmpVariance), "AMP_VARIANCE"),
             Tok(FP32, offset + offsetof(W, mBaseVariance), "BASE_VARIANCE"),
             Tok(FP32, offset + offsetof(W, mClampMinVariance), "CLAMPMIN_VARIANCE"),
             Tok(FP32, offset + offsetof(W, mClampMaxVariance), "CLAMPMAX_VARIANCE"),
             Tok(FP32, offset + offsetof(W, mFreqVariance), "FREQ_VARIANCE"),
             Tok(FP32, offset + offsetof(W, mPhaseVariance), "PHASE_VARIANCE")}};
}

inline constexpr const char* kAlphaTestNames[] = {"NEVER", "ALWAYS", "LESS",    "LEQUAL",
                                                  "EQUAL", "GEQUAL", "GREATER", "NOTEQUAL"};
inline constexpr const char* kZTestNames[] = {"NEVER", "ALWAYS", "GEQUAL", "GREATER", "LEQUAL", "LESS"};

// A table list with its length.
template <class E, std::size_t N>
const E* Counted(const E (&list)[N], std::uint32_t* count) {
    if (count != nullptr) {
        *count = static_cast<std::uint32_t>(N);
    }
    return list;
}

}  // namespace PyraTokenBuild
