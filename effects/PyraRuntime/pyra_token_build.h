// Helpers for writing keyword tables as constant data: names of enumerated values with keys 0 upward,
// tokens, and tables joined from parts. Shared by the effect and the material keyword tables.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "effects/PyraRuntime/pyra_enum_names.h"
#include "effects/PyraRuntime/pyra_image.h"
#include "effects/PyraRuntime/pyra_keyword_tables.h"
#include "effects/PyraRuntime/pyra_tokeniser.h"
#include "foundation/hash/key_string_table.h"

namespace PyraTokenBuild {

// Entries keyed 0, 1, 2, ... in the order of the names; hashes are filled at start-up.
template <std::size_t N>
constexpr std::array<sKeyString, N> KeyNames(const char* const (&names)[N]) {
    std::array<sKeyString, N> entries{};
    for (std::size_t i = 0; i < N; ++i) {
        entries[i] = {static_cast<std::uint32_t>(i), names[i], 0};
    }
    return entries;
}

template <std::size_t N>
constexpr cKeyStringTable Keys(std::array<sKeyString, N>& entries) {
    return {static_cast<std::uint32_t>(N), entries.data()};
}

constexpr sPyraMemberToken Tok(ePyraMember type, std::size_t offset, const char* keyword,
                               const cKeyStringTable* values = nullptr) {
    return {type, 0, static_cast<std::uint32_t>(offset), keyword, values, nullptr, 0};
}
constexpr sPyraMemberToken Flag(std::size_t offset, const char* keyword, std::uint32_t mask) {
    return {ePyraMember::Flag, mask, static_cast<std::uint32_t>(offset), keyword, nullptr, nullptr, 0};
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

// The start-up step of a set of tables: every name hashed once.
template <std::size_t K, std::size_t T>
void BuildHashes(cKeyStringTable* const (&keys)[K], const sPyraNamedTokenTable (&tables)[T]) {
    for (cKeyStringTable* table : keys) {
        table->BuildHashes();
    }
    for (const sPyraNamedTokenTable& table : tables) {
        const_cast<cPyraTokenTable*>(table.mpTable)->BuildHashes();
    }
}

// A table list with its length.
template <class E, std::size_t N>
const E* Counted(const E (&list)[N], std::uint32_t* count) {
    if (count != nullptr) {
        *count = static_cast<std::uint32_t>(N);
    }
    return list;
}

}  // namespace PyraTokenBuild
