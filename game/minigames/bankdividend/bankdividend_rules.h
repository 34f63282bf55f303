// The bank game's rules apart from its objects: the handicap by wealth, the throw a drag makes, the safe's
// catch test, the computer player's aim and pause, and the finishing order.
#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_base.h"

namespace BankDividend {

[[nodiscard]] inline FEVector3 Add(const FEVector3& a, const FEVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
[[nodiscard]] inline FEVector3 Sub(const FEVector3& a, const FEVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[nodiscard]] inline FEVector3 Scale(const FEVector3& a, const float s) {
    return {a.x * s, a.y * s, a.z * s};
}
[[nodiscard]] inline float Dot(const FEVector3& a, const FEVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[nodiscard]] inline float Length(const FEVector3& v) {
    return std::sqrt(Dot(v, v));
}

inline constexpr FEVector3 kvFEUp{0.0f, 1.0f, 0.0f};
inline constexpr FEVector3 kvFERight{1.0f, 0.0f, 0.0f};
inline constexpr FEVector3 kvFELeft{-1.0f, 0.0f, 0.0f};
inline constexpr cVector kBagWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr cVector kBagShaded{0.5f, 0.5f, 0.5f, 1.0f};  // under a pointer, or inside a safe

inline constexpr std::uint32_t kBagsPerPlayer = 6;
inline constexpr std::uint32_t kNumBags = 4 * kBagsPerPlayer;
inline constexpr std::uint32_t kauNumBagsForPlayerWealth[eMiniGameWealth_SIZE] = {6, 5, 4, 3};
inline constexpr float karSafeRadiusSquared[eMiniGameWealth_SIZE] = {6561.0f, 6561.0f, 6561.0f, 6561.0f};
inline constexpr float kParkedBagX = 3000.0f;  // the bags a richer handicap leaves out wait off screen

inline constexpr float kDeadDrag = 96.0f;               // a drag this long or shorter throws nothing
inline constexpr float kMaxExtraDrag = 135.0f;          // drag beyond the dead length that still adds speed
inline constexpr float kLaunchScale = 0.2962963f;       // 8/27: the longest drag launches at 40 units an update
inline constexpr float krBagMinLaunchAngle = 0.17365f;  // cos 80 degrees

// Bags to collect at a wealth index; an index out of range counts as the poorest.
[[nodiscard]] std::uint32_t NumBagsForWealth(eMiniGameWealth wealth);
[[nodiscard]] float SafeRadiusSquared(eMiniGameWealth wealth);

struct cThrow {
    bool launched = false;
    FEVector3 velocity;  // the bag's velocity, stored negated as the bag keeps it
};
// Releasing a bag grabbed at grab with the pointer at release: the bag flies from the grab point toward
// the pointer, which must lie within 80 degrees of straight up and more than the dead length away.
[[nodiscard]] cThrow ThrowFromDrag(const FEVector3& grab, const FEVector3& release);

struct cAimArrow {
    bool visible = false;
    float length = 0.0f;  // the drag beyond the dead length, capped
    float angle = 0.0f;   // radians from straight up the screen, negative to the left
};
// The arrow that previews the throw while a bag is held at grab and the pointer stands at pointer.
[[nodiscard]] cAimArrow AimArrow(const FEVector3& grab, const FEVector3& pointer);

// A bag of the given hit radius at bag lies inside a safe centred at safe; the squares are added.
[[nodiscard]] bool IsInSafeZone(const FEVector3& bag, float radius, const FEVector3& safe, float radiusSquared);

// The computer player's first pick among its numBags bags for a draw in [0, 1].
[[nodiscard]] std::uint32_t AIBagIndex(float draw, std::uint32_t numBags);
// Where a computer player drags a bag at bag before letting go, toward its safe at safe and upward, for
// four draws.
[[nodiscard]] FEVector3 AIThrowTarget(const FEVector3& bag, const FEVector3& safe, float a, float b, float c, float e);
// The pause after a throw, 0.1 s to 2.2 s, for a draw.
[[nodiscard]] std::int32_t AIPauseTicks(float draw);

struct cResultEntry {
    std::uint32_t player = 0;
    std::uint32_t bagsLeft = 0;
    cTime lastCollected{0};
};
// Fewer bags left first, then the earlier last collection, then the lower index.
[[nodiscard]] int CompareBankDividendResults(const cResultEntry& a, const cResultEntry& b);
// The player's place (0 the first) among count entries; count when the player has none.
[[nodiscard]] std::uint32_t PlaceOf(std::uint32_t player, const cResultEntry* entries, std::uint32_t count);

}  // namespace BankDividend
