// The stocking game's rules apart from its objects: the stocking targets and sections by wealth, how the
// content sinks through a stocking, the stuck present, the swing, the shake test, the scattering of the
// presents, the computer's choice and the finishing order.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/vector.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_base.h"

enum ePresentImageType : std::int32_t {
    ePresentImageType_Small = 0,
    ePresentImageType_Medium = 1,
    ePresentImageType_Large = 2,
    ePresentImageType_Count = 3,
};

namespace ChristmasFund {

inline constexpr std::uint32_t kNumPresents = 25;
inline constexpr std::uint32_t kMaxMidSections = 5;
inline constexpr std::uint32_t kBottomSection = kMaxMidSections;  // capacities: middles 0-4, then the bottom
inline constexpr float gcaMGCFPP_Internal_RankTargets[eMiniGameWealth_SIZE] = {100000.0f, 80000.0f, 50000.0f, 30000.0f};
inline constexpr std::uint32_t gcaMGCFPP_Internal_RankMidsections[eMiniGameWealth_SIZE] = {5, 4, 3, 2};
inline constexpr FEVector2 mav2PresentVisibleSizes[ePresentImageType_Count] = {
    {64.0f, 44.0f}, {75.0f, 78.0f}, {52.0f, 113.0f}};
inline constexpr float kMaxSectionMove = 33333.33f;  // the most content one section passes on per update
inline constexpr float kMaxSwing = 0.06545f;         // radians, 3.75 degrees
inline constexpr float kSwingStep = 0.006545f;
inline constexpr float kMinSwing = 0.01f;
inline constexpr float kPresentSwing = 0.1309f;  // 7.5 degrees
inline constexpr float kSwingDecay = 0.95f;
inline constexpr float kShakeThresholdSquared = 0.05f;
inline constexpr float kFallSpeed = 980.0f;  // units a second
inline constexpr float kGameSeconds = 30.0f;

// A wealth outside the tables counts as the poorest.
[[nodiscard]] std::uint32_t WealthIndex(std::int32_t wealth);
[[nodiscard]] float TargetFor(std::int32_t wealth);
[[nodiscard]] std::uint32_t MidSectionsFor(std::int32_t wealth);

// A stocking's fill: capacities of the five middle sections, then the bottom.
struct cStockingFill {
    std::array<float, kMaxMidSections + 1> max{};
    std::array<float, kMaxMidSections + 1> current{};
    float sum = 0.0f;  // the area collected, never above the target
    float target = 0.0f;
    std::uint32_t midSections = 0;

    // Empty, sized so that the used middle sections and the bottom hold exactly the target.
    void Reset(std::int32_t wealth);
    // Would the area take the collected sum over the target?
    [[nodiscard]] bool IsAreaOverTarget(float area) const { return target < sum + area; }
    [[nodiscard]] bool HasReachedTarget() const { return sum >= target; }
    // A present fell in: into the top section, the sum capped at the target.
    void Receive(float area);
    // One update of the content sinking from the top section towards the bottom.
    void Settle();
};

// The stocking's swing amount after one update.
[[nodiscard]] float NextSwing(float amount, bool shaking);
// A reversal of a strong enough movement of the remote.
[[nodiscard]] bool IsShake(const cVector& delta, const cVector& oldDelta);

// Where a present lies, from its package place and three random values.
struct cPresentPlacement {
    float scale = 1.0f;
    bool mirrored = false;
    std::uint32_t row = 0;
    float floorLine = 0.0f;
    FEVector3 position;
    FEVector2 visibleSize;
};
[[nodiscard]] cPresentPlacement PlacePresent(const FEVector3& packagePosition, const FEVector2& visibleSize,
                                             float screenWidth, float r1, float r2, float r3);

// The j-th idle present a computer goes for, of n idle ones.
[[nodiscard]] std::uint32_t PickIdlePresent(std::uint32_t idle, float random);

// One player's standing for the finishing order.
struct cStanding {
    std::uint32_t player = 0;
    bool succeeded = false;
    bool finished = false;
    std::int32_t finishTicks = 0;
};
// Success first, then finished before playing, then the earlier finish, then the lower index.
[[nodiscard]] bool RanksBefore(const cStanding& a, const cStanding& b);
[[nodiscard]] std::uint32_t RankOf(std::uint32_t player, const cStanding* standings, std::uint32_t count);

// The flames' opacity at t seconds, the second half a period behind the first.
[[nodiscard]] float FlameAlpha(float seconds, std::uint32_t flame);

}  // namespace ChristmasFund
