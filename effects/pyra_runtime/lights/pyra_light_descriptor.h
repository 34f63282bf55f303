// One light of a light effect: its keyframes, the fade-in, hold and fade-out timeline and the behaviour a
// frame derives from them. The records are those of the effect image (or built the same way on the
// heap), big-endian.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/time.h"

struct cPyraBindings;

namespace Pyra::Light {

// Descriptor flags. kDoRepeat is kept in the record but nothing reads it.
inline constexpr std::uint32_t kDoInfinite = 0x1;
inline constexpr std::uint32_t kDoRepeat = 0x2;

// Light sets, which kinds of scene objects the light reaches.
inline constexpr std::uint32_t kSetGlobal = 0x1;
inline constexpr std::uint32_t kSetPeople = 0x2;
inline constexpr std::uint32_t kSetCreature = 0x4;
inline constexpr std::uint32_t kSetProp = 0x8;
inline constexpr std::uint32_t kSetTarget = 0x10;

enum eType : std::uint32_t { kNone, kAmbient, kDirectional, kPoint, kSpotlight };

// Where a light is on its timeline.
enum eState : std::uint32_t { kDark, kFadingIn, kFull, kFadingOut };

// The behaviour a new keyframe starts as, and what fades start from and end at: black, pointing down.
void BehaviourDefault(Bin::cPyraLightBehaviour& b);
// Fills out from a and b at t; the cone angle, the current colour and the link stay as they were.
void BehaviourLerp(Bin::cPyraLightBehaviour& out, const Bin::cPyraLightBehaviour& a, const Bin::cPyraLightBehaviour& b,
                   float t);

// The state at time, with t the seconds into the current fade (0 otherwise).
[[nodiscard]] std::uint32_t IsActive(const Bin::cPyraLightDescriptor& d, const cTime& time,
                                     const cPyraBindings& bindings, float& t);
// Evaluates one frame into the scratch behaviour, which becomes the current one; the state.
std::uint32_t Update(Bin::cPyraLightDescriptor& d, const cTime& time, cPyraBindings& bindings);

// Keyframes of a heap-built descriptor, from the parser's allocator. Null when none can be had.
[[nodiscard]] Bin::cPyraLightBehaviour* BehaviourAdd(Bin::cPyraLightDescriptor& d);
void BehaviourRemove(Bin::cPyraLightDescriptor& d, Bin::cPyraLightBehaviour* behaviour);

}  // namespace Pyra::Light
