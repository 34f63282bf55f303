// The walk of one texture slot at draw time: the bindings' values pick each control's groper (two while a
// cross-fade runs), and every shown pass answers with its material, colour, texture-coordinate matrix,
// cull type and surface. It lives on the caller's stack for one draw and allocates nothing.
#pragma once
#include <cstdint>

#include "effects/gropers/groper_records.h"
#include "effects/gropers/gropers_registry.h"
#include "effects/particle_random.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

namespace Groper {

// Pass timing: whether the pass shows at time t (seconds into its groper's state), with t turned into the
// pass's own time and the incoming weight w adjusted by its fades.
[[nodiscard]] bool PassBuildTime(const Bin::cGroperPass& pass, float& t, float& w);
// The pass's colour at time t; false (and 0x80808080) when it gives none. Varied waveforms step the seed.
[[nodiscard]] bool PassBuildRGBA(const Bin::cGroperPass& pass, float t, std::uint32_t& colour,
                                 cParticleRandomSeed& seed);
// One UV operation multiplied onto the matrix (PROJECTED replaces it by the projection).
void UVBuild(const Bin::cGroperUV& uv, float t, cMatrix& matrix, const cMatrix& projection, cParticleRandomSeed& seed);

}  // namespace Groper

class cGroperIterator {
public:
    // Answer flags.
    static constexpr std::uint32_t kColour = 0x01;
    static constexpr std::uint32_t kUVMatrix = 0x02;
    static constexpr std::uint32_t kVertexModulate = 0x04;
    static constexpr std::uint32_t kPrePass = 0x08;
    static constexpr std::uint32_t kProjected = 0x10;

    // True when there is anything to draw with gropers for the slot.
    bool Init(std::uint16_t slot, const cTime& time);
    // True, with the answer fields filled, while there is a further thing to draw.
    bool PassBuild();

    cMatrix mMatUV;
    cTime mRenderTime{0};
    cGroperInstance* mpIns = nullptr;
    std::uint32_t mRGBA = 0x80808080;
    std::uint32_t mMaterialIndex = 0;
    std::uint32_t mMaterialHandle = 0;
    std::uint32_t mBaseMaterialHandle = 0;
    std::uint32_t mPrePassMaterialHandle = 0;
    std::uint32_t mFlags = 0;
    std::uint32_t mBaseMaterialDone = 0;
    std::uint32_t mPrePassDone = 0;
    std::uint32_t mCullType = 0;
    std::uint32_t mSurface = 0;
    std::uint32_t mControlIndex = 0;
    std::uint32_t mCrossCount = 0;
    std::uint32_t mCrossIndex = 0;
    std::uint32_t mPassIndex = 0;
    std::uint32_t mInterFrameIndex = 0;
    float mWeights[2] = {0.0f, 0.0f};
    float mTimes[2] = {0.0f, 0.0f};
    std::uint32_t mCrossValues[2] = {0, 0};
    float mCrossWeights[2] = {1.0f, 0.0f};
    const Groper::Bin::cGroper* mpGropers[2] = {nullptr, nullptr};

private:
    bool ControlInit();
    // Shows the state's groper as shown groper `at` when it has a pass shown at its time and weight.
    bool Show(std::uint32_t at, std::uint32_t state, float time, float weight);
    [[nodiscard]] std::uint32_t ControlCount() const;
    [[nodiscard]] cGroperControl* Control() const;
    void Compose(const Groper::Bin::cGroperPass& pass, float t, float w);
    [[nodiscard]] std::uint32_t Frame(const Groper::Bin::cGroperPass& pass, float t);
    [[nodiscard]] float Seconds(const cTime& since) const;
};
