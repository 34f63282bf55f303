/*
 * Holds the bank game's arithmetic: throws, the aiming arrow, the safe test, the computer's
 * choices and the final order. The functions keep no state and take random draws as arguments, so
 * equal input gives equal results. ThrowFromDrag and AimArrow use the same dead length, cap and
 * angle limit; change them together, or the arrow stops matching the throw.
 */
#include "game/minigames/bankdividend/bankdividend_rules.h"

#include <algorithm>
#include <cmath>

namespace BankDividend {

namespace {

// A wealth outside the enum's range counts as Poor, which keeps the table lookups in range.
[[nodiscard]] std::uint32_t WealthIndex(const eMiniGameWealth wealth) {
    return wealth >= eMiniGameWealth_Richest && wealth < eMiniGameWealth_SIZE
               ? static_cast<std::uint32_t>(wealth)
               : static_cast<std::uint32_t>(eMiniGameWealth_Poor);
}

}  // namespace

std::uint32_t NumBagsForWealth(const eMiniGameWealth wealth) {
    return kauNumBagsForPlayerWealth[WealthIndex(wealth)];
}

float SafeRadiusSquared(const eMiniGameWealth wealth) {
    return karSafeRadiusSquared[WealthIndex(wealth)];
}

cThrow ThrowFromDrag(const FEVector3& grab, const FEVector3& release) {
    // Points from the release back to the grab, since a bag moves by minus its velocity.
    const FEVector3 d{grab.x - release.x, grab.y - release.y, grab.z - release.z};
    const float length = Length(d);
    const float extra = length - kDeadDrag;
    // Also keeps a release on the grab point itself from dividing by zero.
    if (!(extra > 0.0f)) {
        return {};
    }
    const FEVector3 u{d.x / length, d.y / length, d.z / length};
    if (!(u.y > krBagMinLaunchAngle)) {
        return {};
    }
    const float speed = std::min(extra, kMaxExtraDrag) * kLaunchScale;
    return {true, FEVector3{u.x * speed, u.y * speed, u.z * speed}};
}

cAimArrow AimArrow(const FEVector3& grab, const FEVector3& pointer) {
    const FEVector3 d{pointer.x - grab.x, pointer.y - grab.y, pointer.z - grab.z};
    const float length = Length(d);
    const float extra = length - kDeadDrag;
    if (extra < 0.0f || !(length > 0.0f)) {
        return {};
    }
    const float down = -d.y / length;  // the pull's share along straight up the screen
    // Rounding can push the share just past 1, where acos gives NaN. A pull of 3 right and 4 up
    // has a share of 0.8 and an angle of 0.64; 3 left gives -0.64.
    const float angle = std::acos(std::clamp(down, -1.0f, 1.0f));
    return {down > krBagMinLaunchAngle, std::min(extra, kMaxExtraDrag), d.x < 0.0f ? -angle : angle};
}

bool IsInSafeZone(const FEVector3& bag, const float radius, const FEVector3& safe, const float radiusSquared) {
    const float dx = bag.x - safe.x;
    const float dy = bag.y - safe.y;
    const float dz = bag.z - safe.z;
    // A bag 40 away with a radius of 30 adds up to 2500, so it is inside only if radiusSquared is
    // larger.
    return dx * dx + dy * dy + dz * dz + radius * radius < radiusSquared;
}

std::uint32_t AIBagIndex(const float draw, const std::uint32_t numBags) {
    if (numBags == 0) {
        return 0;
    }
    // With 5 bags a draw of 0.5 gives 2.49995, so bag 2, and even a draw of 1 gives bag 4.
    const auto index = static_cast<std::int32_t>(draw * (static_cast<float>(numBags - 1) + 0.9999f));
    return std::min(static_cast<std::uint32_t>(std::max(index, 0)), numBags - 1);
}

FEVector3 AIThrowTarget(const FEVector3& bag, const FEVector3& safe, const float a, const float b, const float c,
                        const float e) {
    const FEVector3 d{safe.x - bag.x, safe.y - bag.y, safe.z - bag.z};
    const float length = Length(d);
    const float uy = length > 0.0f ? d.y / length : 0.0f;
    const float m = 0.4f * e + 0.1f;
    // For a safe 200 straight above, uy is -1; with e = 0.5 and a = 0 the target lies 60 + 120 +
    // 70 = 250 above the bag.
    return FEVector3{bag.x + m * d.x, bag.y + m * d.y + (-60.0f * ((1.0f - a * b * c) - uy) - 70.0f), bag.z + m * d.z};
}

std::int32_t AIPauseTicks(const float draw) {
    return static_cast<std::int32_t>(static_cast<float>(cTime::kTicksPerSecond) * (2.1f * draw + 0.1f));
}

// A negative result puts a first: fewer bags left, then the earlier last collection, then the
// lower player number, so different players never tie.
int CompareBankDividendResults(const cResultEntry& a, const cResultEntry& b) {
    if (a.bagsLeft != b.bagsLeft) {
        return a.bagsLeft < b.bagsLeft ? -1 : 1;
    }
    const std::int32_t difference = (a.lastCollected - b.lastCollected).mTicks;
    if (difference != 0) {
        return difference < 0 ? -1 : 1;
    }
    return a.player < b.player ? -1 : (a.player > b.player ? 1 : 0);
}

// Counts the entries that beat the player's own, so the best place is 0. A player not in the list
// gets count, one past the last place.
std::uint32_t PlaceOf(const std::uint32_t player, const cResultEntry* entries, const std::uint32_t count) {
    const cResultEntry* own = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].player == player) {
            own = &entries[i];
        }
    }
    if (own == nullptr) {
        return count;
    }
    std::uint32_t place = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (&entries[i] != own && CompareBankDividendResults(entries[i], *own) < 0) {
            ++place;
        }
    }
    return place;
}

}  // namespace BankDividend
