// The effects' depth fog: a table of fog colours by distance beyond a near depth, applied to particles and
// animated materials while enabled. It starts off; nothing in the game switches it on.
#pragma once
#include <cstdint>

class cPyraFog {
public:
    static constexpr std::uint32_t kPlanes = 256;

    std::uint32_t mEnabledFlag = 0;  // the first word: non-zero applies the fog
    std::uint32_t mPlaneCount = 0;
    float mFogTableMul = 0.0f;  // table entries per unit of depth beyond mNearZ
    float mNearZ = 0.0f;
    float mFarZ = 0.0f;
    float mPlaneZs[kPlanes] = {};
    // Colours with channel 0 in the low byte; the top byte, over 128, is how much fog an entry lays on.
    std::uint32_t mPlaneRGBAs[kPlanes] = {};

    [[nodiscard]] bool Enabled() const { return mEnabledFlag != 0; }
    void Disable() { mEnabledFlag = 0; }
    // The colour at a depth: channels 0 to 2 towards the entry's colour and alpha towards 0.
    [[nodiscard]] std::uint32_t GetFoggedRGBA(float depth, std::uint32_t rgba) const;

    static cPyraFog mSingleton;
};
