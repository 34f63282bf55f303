/*
 * Blends a packed colour towards the table entry its depth selects, without consulting the enabled
 * flag.
 */
#include "effects/pyra_runtime/pyra_fog.h"

#include <algorithm>

cPyraFog cPyraFog::mSingleton;

std::uint32_t cPyraFog::GetFoggedRGBA(float depth, std::uint32_t rgba) const {
    const float d = depth - mNearZ;
    // The negated test also returns the colour unchanged for a NaN depth.
    if (!(d >= 0.0f)) {
        return rgba;
    }
    // Truncated toward zero, then held to the table; a product past any integer is the last entry.
    const float scaled = std::min(d * mFogTableMul, static_cast<float>(kPlanes - 1));
    const auto entry = static_cast<std::uint32_t>(std::max(scaled, 0.0f));
    const std::uint32_t fog = mPlaneRGBAs[entry];
    // A top byte of 64 gives t = 0.5: channel 200 over fog 100 becomes 150.
    const float t = static_cast<float>(fog >> 24) / 128.0f;
    std::uint32_t out = 0;
    for (std::uint32_t shift = 0; shift < 24; shift += 8) {
        const auto c = static_cast<float>((rgba >> shift) & 0xFF);
        const auto f = static_cast<float>((fog >> shift) & 0xFF);
        out |= (static_cast<std::uint32_t>(static_cast<std::int32_t>(c + t * (f - c))) & 0xFF) << shift;
    }
    const auto a = static_cast<float>(rgba >> 24);
    // Alpha 255 at t = 0.5 truncates to 127.
    out |= (static_cast<std::uint32_t>(static_cast<std::int32_t>(a + t * (0.0f - a))) & 0xFF) << 24;
    return out;
}
