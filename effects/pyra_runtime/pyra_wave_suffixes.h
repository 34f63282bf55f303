// The keyword suffixes of a waveform's members ("<prefix>_AMP", ...) and where each member lies. The
// runtime's keyword tables and the effect text tool build the same keywords from them.
#pragma once
#include <cstddef>

#include "effects/pyra_runtime/pyra_image.h"

namespace PyraTokenBuild {

struct WaveSuffix {
    const char* mSuffix;
    std::size_t mOffset;
};

inline constexpr WaveSuffix kWaveSuffixes[] = {
    {"AMP", offsetof(Pyra::Bin::cParticleWaveForm, mAmp)},
    {"BASE", offsetof(Pyra::Bin::cParticleWaveForm, mBase)},
    {"CLAMPMIN", offsetof(Pyra::Bin::cParticleWaveForm, mClampMin)},
    {"CLAMPMAX", offsetof(Pyra::Bin::cParticleWaveForm, mClampMax)},
    {"FREQ", offsetof(Pyra::Bin::cParticleWaveForm, mFreq)},
    {"PHASE", offsetof(Pyra::Bin::cParticleWaveForm, mPhase)},
    {"AMP_VARIANCE", offsetof(Pyra::Bin::cParticleWaveForm, mAmpVariance)},
    {"BASE_VARIANCE", offsetof(Pyra::Bin::cParticleWaveForm, mBaseVariance)},
    {"CLAMPMIN_VARIANCE", offsetof(Pyra::Bin::cParticleWaveForm, mClampMinVariance)},
    {"CLAMPMAX_VARIANCE", offsetof(Pyra::Bin::cParticleWaveForm, mClampMaxVariance)},
    {"FREQ_VARIANCE", offsetof(Pyra::Bin::cParticleWaveForm, mFreqVariance)},
    {"PHASE_VARIANCE", offsetof(Pyra::Bin::cParticleWaveForm, mPhaseVariance)},
};

}  // namespace PyraTokenBuild
