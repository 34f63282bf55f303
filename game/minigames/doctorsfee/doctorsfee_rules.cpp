/*
 * Works out the game's choices and layout from plain values, keeping no state of its own: callers
 * pass in the players, the lists and the source of random numbers. DrawOrganList or a recorded
 * list that passes IsValidOrganList fills a player's list, and AssignOrgan then settles one entry
 * at a time, rewriting it when it clashes. Finishing times are ranked by PlaceOf through
 * CompareFinishes. The rest are lookups and sums for screen positions, and BuildXRayQuads, whose
 * output must be drawn in the order given.
 */
#include "game/minigames/doctorsfee/doctorsfee_rules.h"

#include <algorithm>

#include "game/minigames/doctorsfee/doctorsfee_sounds.h"

namespace DoctorsFee {

namespace {
using namespace Sounds::SFX::Minigame::DoctorsFee;

// Indexed by the wealth value, so the order must follow the enum. No entry may exceed
// kMaxAssigned, the length of a player's list.
constexpr std::uint32_t kauOrgansForWealth[eMiniGameWealth_SIZE] = {8, 7, 6, 5};

// Wide, then standard, for each player.
constexpr FEVector3 kaCorners[4][2] = {
    {{-450.0f, -250.0f, 55.0f}, {-314.0f, -250.0f, 55.0f}},
    {{450.0f, -250.0f, 55.0f}, {314.0f, -250.0f, 55.0f}},
    {{-450.0f, 260.0f, 55.0f}, {-314.0f, 260.0f, 55.0f}},
    {{450.0f, 260.0f, 55.0f}, {314.0f, 260.0f, 55.0f}},
};
constexpr FEVector3 kaResults[4][2] = {
    {{-476.0f, -258.0f, 55.0f}, {-346.0f, -258.0f, 55.0f}},
    {{476.0f, -258.0f, 55.0f}, {346.0f, -258.0f, 55.0f}},
    {{-476.0f, 258.0f, 55.0f}, {-346.0f, 258.0f, 55.0f}},
    {{476.0f, 258.0f, 55.0f}, {346.0f, 258.0f, 55.0f}},
};

// Even players sit on the left, matching the negative x values in the tables above.
[[nodiscard]] bool OnLeft(const std::uint32_t player) {
    return (player & 1) == 0;
}

[[nodiscard]] bool Contains(const std::uint32_t* list, const std::uint32_t count, const std::uint32_t c) {
    return std::find(list, list + count, c) != list + count;
}

// Only players with as many organs fixed or fewer count. With p at 2 fixed and another at 1, p
// must avoid the other's target, but the other need not avoid p's; at equal counts each avoids the
// other.
[[nodiscard]] bool Conflicts(const cSeeker (&players)[4], const std::uint32_t p, const std::uint32_t c) {
    for (std::uint32_t q = 0; q < 4; ++q) {
        const cSeeker& other = players[q];
        if (q != p && other.present && other.toFix > 0 && other.fixed <= players[p].fixed &&
            other.fixed < kMaxAssigned && other.list[other.fixed] == c) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The last column indexes kaTargetOrgans, so reordering that table means renumbering here. Both
// halves of a pair carry the same number, which lets either one satisfy the target.
const cOrganRow kaOrgans[kNumOrgans] = {
    {"Brain", 50.0f, nullptr, 0},        {"Stomach", 50.0f, &g_Stomach, 1},  {"Liver", 50.0f, nullptr, 2},
    {"LeftKidney", 50.0f, nullptr, 3},   {"RightKidney", 50.0f, nullptr, 3}, {"Gold_Coins", 50.0f, &g_Coins, 4},
    {"LeftEye", 32.0f, nullptr, 5},      {"RightEye", 32.0f, nullptr, 5},    {"LeftLung", 50.0f, nullptr, 6},
    {"RightLung", 50.0f, nullptr, 6},    {"Heart", 50.0f, nullptr, 7},       {"Teeth", 50.0f, &g_Teeth, 8},
    {"Diamond_Ring", 50.0f, nullptr, 9}, {"Money_Bag", 50.0f, nullptr, 10},
};

std::uint32_t NumOrgansForWealth(const eMiniGameWealth wealth) {
    return wealth >= 0 && wealth < eMiniGameWealth_SIZE ? kauOrgansForWealth[wealth] : kauOrgansForWealth[3];
}

// Truncation gives 0 to 10: a draw of 0.5 becomes 5.49995 and so 5. Even a draw of exactly 1 gives
// 10, and the clamp catches values outside the range.
std::uint32_t TargetFromDraw(const float r) {
    const auto c = static_cast<std::int32_t>(10.9999f * r);
    return static_cast<std::uint32_t>(std::clamp(c, 0, static_cast<std::int32_t>(kNumTargets) - 1));
}

void DrawOrganList(const std::uint32_t count, std::uint32_t& last, const DrawFn draw, std::uint32_t* list) {
    const std::uint32_t n = std::min(count, kMaxAssigned);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t c = TargetFromDraw(draw());
        // The limit guards against an endless loop; once it is reached the last draw is kept even
        // if it repeats.
        for (std::uint32_t tries = 0; tries < kMaxDraws && (c == last || Contains(list, i, c)); ++tries) {
            c = TargetFromDraw(draw());
        }
        list[i] = c;
        last = c;
    }
}

// The count is tested first, so an overlong list is never read. An empty list passes, and repeats
// are allowed.
bool IsValidOrganList(const std::uint32_t* list, const std::uint32_t count) {
    return count <= kMaxAssigned &&
           std::all_of(list, list + count, [](const std::uint32_t c) { return c < kNumTargets; });
}

std::uint32_t AssignOrgan(cSeeker (&players)[4], const std::uint32_t p, const DrawFn draw) {
    cSeeker& me = players[p & 3];
    if (me.fixed >= kMaxAssigned) {
        return 0;
    }
    std::uint32_t c = me.list[me.fixed];
    if (!me.human) {
        return c;
    }
    // Both loops share one budget of tries. An entry kept from the list is checked only against
    // the organ just fixed and the rivals' targets; after a redraw it must also differ from
    // everything fixed so far.
    bool redrawn = false;
    std::uint32_t tries = 0;
    if (me.fixed > 0) {
        for (; tries < kMaxDraws && c == me.list[me.fixed - 1]; ++tries) {
            c = TargetFromDraw(draw());
            redrawn = true;
        }
    }
    for (; tries < kMaxDraws && (Conflicts(players, p & 3, c) || (redrawn && Contains(me.list, me.fixed, c)));
         ++tries) {
        c = TargetFromDraw(draw());
        redrawn = true;
    }
    me.list[me.fixed] = c;
    return c;
}

// Comparing instead of subtracting keeps the sign right however far apart the ticks are.
int CompareFinishes(const cFinish& a, const cFinish& b) {
    if (a.time.mTicks != b.time.mTicks) {
        return a.time.mTicks > b.time.mTicks ? 1 : -1;
    }
    if (a.player != b.player) {
        return a.player > b.player ? 1 : -1;
    }
    return 0;
}

// The place is the number of finishes ahead. With player 0 at 300 ticks and players 1 and 3 at
// 100, player 1 is 0, player 3 is 1 and player 0 is 2.
std::uint32_t PlaceOf(const std::uint32_t player, const cFinish* finishes, const std::uint32_t count) {
    const cFinish* mine =
        std::find_if(finishes, finishes + count, [&](const cFinish& f) { return f.player == player; });
    if (mine == finishes + count) {
        return count;
    }
    return static_cast<std::uint32_t>(
        std::count_if(finishes, finishes + count, [&](const cFinish& f) { return CompareFinishes(f, *mine) < 0; }));
}

FEVector3 CornerBase(const std::uint32_t player, const bool wide) {
    return kaCorners[player & 3][wide ? 0 : 1];
}

FEVector3 ResultsPosition(const std::uint32_t player, const bool wide) {
    return kaResults[player & 3][wide ? 0 : 1];
}

// Markers run in rows of six. Marker 7 is column 1 of row 1, which gives (-32, 96) for player 0
// and (32, -104) for player 3.
FEVector3 MarkerOffset(const std::uint32_t player, const std::uint32_t marker) {
    const auto j = static_cast<float>(marker % 6);
    const auto k = static_cast<float>(marker / 6);
    const float dx = OnLeft(player) ? 32.0f * j - 64.0f : 64.0f - 32.0f * j;
    const float dy = player < 2 ? 64.0f + 32.0f * k : -72.0f - 32.0f * k;
    return {dx, dy, 0.0f};
}

FEVector3 TargetTextOffset(const std::uint32_t player) {
    return {OnLeft(player) ? 24.0f : -24.0f, -10.0f, -1.0f};
}

FEVector3 TargetIconOffset(const std::uint32_t player) {
    return {OnLeft(player) ? -48.0f : 48.0f, -5.0f, -1.0f};
}

std::uint32_t BuildXRayQuads(const float w, const float h, const float maskW, const float maskH, const bool wide,
                             const FEVector2* windows, const std::uint32_t count, cXRayQuad (&quads)[kMaxXRayQuads]) {
    std::uint32_t n = 0;
    quads[n++] = {0.0f, 0.0f, w, h, kXRayNearDepth, eXRay_Clear};
    // A mask 128 wide gives a half width of 52.48 on a wide display and 65.6 on a standard one;
    // the height is the same on both.
    const float halfW = kXRayWindowScale * (wide ? 1.0f : kStandardWidening) * maskW / 2.0f;
    const float halfH = kXRayWindowScale * maskH / 2.0f;
    // The bound keeps the last slot free for the picture, so at most four windows fit between it
    // and the clear.
    for (std::uint32_t i = 0; i < count && n < kMaxXRayQuads - 1; ++i) {
        const FEVector2& c = windows[i];
        quads[n++] = {c.x - halfW, c.y - halfH, c.x + halfW, c.y + halfH, kXRayFarDepth, eXRay_Mask};
    }
    quads[n++] = {0.0f, 0.0f, w, h, kXRayFarDepth, eXRay_Background};
    return n;
}

}  // namespace DoctorsFee
