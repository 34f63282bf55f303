/*
 * The stocking game's arithmetic, kept apart from objects and input: fill targets, the flow
 * between sections, swing and shake, where presents lie, and the final ranking. Random numbers and
 * times come in as arguments, so the same input gives the same result. The one lasting state is
 * cStockingFill: Reset sizes it, Receive adds area at the top and repeated Settle calls pass it
 * down.
 */
#include "game/minigames/christmasfund/christmasfund_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ChristmasFund {

std::uint32_t WealthIndex(const std::int32_t wealth) {
    return wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor ? static_cast<std::uint32_t>(wealth)
                                                                               : std::uint32_t{eMiniGameWealth_Poor};
}

float TargetFor(const std::int32_t wealth) {
    return gcaMGCFPP_Internal_RankTargets[WealthIndex(wealth)];
}

std::uint32_t MidSectionsFor(const std::int32_t wealth) {
    return gcaMGCFPP_Internal_RankMidsections[WealthIndex(wealth)];
}

void cStockingFill::Reset(const std::int32_t wealth) {
    target = TargetFor(wealth);
    midSections = MidSectionsFor(wealth);
    // The bottom counts as three sections: a target of 700 with four mid sections gives 100 each
    // and 300 for the bottom.
    const float unit = target / static_cast<float>(3 + midSections);
    for (std::uint32_t i = 0; i < kMaxMidSections; ++i) {
        max[i] = unit;
    }
    max[kBottomSection] = 3.0f * unit;
    current.fill(0.0f);
    sum = 0.0f;
}

// The sum stops at the target, but the top section takes the whole area and may exceed its maximum
// until Settle drains it.
void cStockingFill::Receive(const float area) {
    sum = std::min(sum + area, target);
    current[0] += area;
}

// Each joint moves the least of the free room, kMaxSectionMove and what is there. Working from the
// top down lets area pass several joints in one call.
void cStockingFill::Settle() {
    const auto move = [this](const std::uint32_t from, const std::uint32_t to) {
        const float free = max[to] - current[to];
        if (free > 0.0f && current[from] > 0.0f) {
            const float amount = std::min({free, kMaxSectionMove, current[from]});
            current[from] -= amount;
            current[to] += amount;
        }
    };
    for (std::uint32_t i = 1; i < kMaxMidSections && i < midSections; ++i) {
        move(i - 1, i);
    }
    if (midSections > 0) {
        move(midSections - 1, kBottomSection);
    }
}

// Shaking below the maximum adds a step; otherwise the swing decays, even while shaking at the
// maximum. Under kMinSwing it snaps to zero, so decay comes to an end.
float NextSwing(const float amount, const bool shaking) {
    float next = amount;
    if (shaking && amount < kMaxSwing) {
        // Shaking alone never swings it further than the most a stuck present allows.
        next = std::min(std::max(amount + kSwingStep, kMinSwing), kMaxSwing);
    } else {
        next *= kSwingDecay;
    }
    return next < kMinSwing ? 0.0f : next;
}

// A shake is a strong movement that also reverses: the dot product is negative when the direction
// turned by more than 90 degrees.
bool IsShake(const cVector& delta, const cVector& oldDelta) {
    const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    const float dot = delta.x * oldDelta.x + delta.y * oldDelta.y + delta.z * oldDelta.z;
    return squared > kShakeThresholdSquared && dot < 0.0f;
}

cPresentPlacement PlacePresent(const FEVector3& packagePosition, const FEVector2& visibleSize, const float screenWidth,
                               const float r1, const float r2, const float r3) {
    cPresentPlacement placed;
    placed.scale = 0.5f * r1 + 1.0f;
    placed.mirrored = r2 < 0.5f;
    placed.visibleSize = FEVector2{visibleSize.x * placed.scale, visibleSize.y * placed.scale};
    // The factor just under 25 keeps the row at 24 even when r3 is 1.
    placed.row = static_cast<std::uint32_t>(24.9999f * r3);
    float line = 333.0f - 70.0f * static_cast<float>(placed.row) / 24.0f;
    // Opens a gap between rows 16 and 17: row 16 stays at about 286.3, while row 17 moves from
    // about 283.4 to 258.4.
    if (line < 286.0f) {
        line -= 25.0f;
    }
    placed.floorLine = line;
    // Raised by half the height so the present's lower edge rests on the line. The tiny z step per
    // row keeps overlapping rows apart in depth.
    placed.position = FEVector3{packagePosition.x * 0.8f * screenWidth / 1080.0f, line - 0.5f * placed.visibleSize.y,
                                packagePosition.z + 0.0001f * static_cast<float>(placed.row)};
    return placed;
}

std::uint32_t PickIdlePresent(const std::uint32_t idle, const float random) {
    if (idle == 0) {
        return 0;
    }
    // With four idle presents and random at 1 this gives 3.99, so index 3; the min guards against
    // rounding for large counts. Zero idle also returns 0, so the caller must check for that.
    const auto j = static_cast<std::uint32_t>((static_cast<float>(idle) - 0.01f) * random);
    return std::min(j, idle - 1);
}

// Success first, then having finished, then the earlier finish; the player index breaks ties so
// that the order is the same each time.
bool RanksBefore(const cStanding& a, const cStanding& b) {
    if (a.succeeded != b.succeeded) {
        return a.succeeded;
    }
    if (a.finished != b.finished) {
        return a.finished;
    }
    if (a.finished && a.finishTicks != b.finishTicks) {
        return a.finishTicks < b.finishTicks;
    }
    return a.player < b.player;
}

// Zero-based: counts the standings ahead of the player's own. A player who is not listed also gets
// 0.
std::uint32_t RankOf(const std::uint32_t player, const cStanding* standings, const std::uint32_t count) {
    const cStanding* own = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (standings[i].player == player) {
            own = &standings[i];
        }
    }
    if (own == nullptr) {
        return 0;
    }
    std::uint32_t rank = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        rank += (&standings[i] != own && RanksBefore(standings[i], *own)) ? 1 : 0;
    }
    return rank;
}

// Pulses between 0 and 1 once a second, with neighbouring flames half a cycle apart: at 0 s flame
// 0 is at 1 and flame 1 at 0.
float FlameAlpha(const float seconds, const std::uint32_t flame) {
    const float phase = 2.0f * std::numbers::pi_v<float> * (seconds + 0.5f * static_cast<float>(flame));
    return 0.5f * std::cos(phase) + 0.5f;
}

}  // namespace ChristmasFund
