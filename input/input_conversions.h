// Item values turned into the records' floats and flags.
#pragma once
#include <cstdint>

namespace InputConversions {

inline constexpr float kDeadZone = 0.3f;

// 0 gives -1.0, 0x7FFF gives 0.0, 0xFFFF gives 1.000031.
[[nodiscard]] inline float Axis(std::uint16_t v) {
    return (static_cast<float>(v) - 32767.0f) / 32767.0f;
}
[[nodiscard]] inline float Level(std::uint16_t v) {
    return static_cast<float>(v) / 65535.0f;
}
[[nodiscard]] float AxialDeadZone(float x);
void RadialDeadZone(float& a, float& b);
// Of a positive, a negative and a stick item: the larger in magnitude, the negative side on a tie.
[[nodiscard]] float CombinedAxis(bool hasPos, std::uint16_t pos, bool hasNeg, std::uint16_t neg, bool hasStick,
                                 std::uint16_t stick);
inline void SetPair(bool& state, bool& changed, bool now) {
    changed = now != state;
    state = now;
}

}  // namespace InputConversions
