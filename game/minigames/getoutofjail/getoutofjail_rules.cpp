/*
 * Decides a cell's bars and steps one saw through them, without drawing or playing anything
 * itself. A layout from GenerateLayout, or a recorded one that IsValidLayout accepts, feeds cSaw,
 * which derives the current bar, the half being cut and the saw's target from mFilingDone. Start
 * comes before the first Update, and each Update returns a cSawStep telling the caller what to
 * show and play. PlaceOf ranks players through CompareResults.
 */
#include "game/minigames/getoutofjail/getoutofjail_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/maths/rand_table.h"

namespace GetOutOfJail {

namespace {

constexpr std::int32_t kFirstHorizontalSprite = 3;

struct cBar {
    bool vertical;
    std::int32_t slot;
    std::int32_t sprite;
};

// Writes the bars in cutting order, then the leftover sprites behind them. The two lists together
// must name each sprite from 0 to 5 once, six entries in all, to fill the array exactly and
// satisfy IsValidLayout.
void SetBars(cBarLayout& layout, const std::initializer_list<cBar> bars,
             const std::initializer_list<std::int32_t> rest) {
    std::int32_t i = 0;
    layout.mVerticalBars = 0;
    layout.mHorizontalBars = 0;
    for (const cBar& bar : bars) {
        layout.mIsBarVertical[i] = bar.vertical ? 1 : 0;
        layout.mBarID[i] = bar.slot;
        layout.mBarSpriteToUse[i] = bar.sprite;
        ++(bar.vertical ? layout.mVerticalBars : layout.mHorizontalBars);
        ++i;
    }
    layout.mBarsToFile = i;
    for (const std::int32_t sprite : rest) {
        layout.mBarSpriteToUse[i++] = sprite;
    }
}

[[nodiscard]] float Length(const FEVector3& a, const FEVector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

[[nodiscard]] FEVector3 Offset(const FEVector3& v, const float x, const float y) {
    return {v.x + x, v.y + y, v.z};
}

// A recorded input is 0 or 1 a frame; anything else from a file is held to that range.
[[nodiscard]] float CheckedSpeed(const float speed) {
    return speed > 0.0f ? std::min(speed, 1.0f) : 0.0f;
}
[[nodiscard]] float CheckedMagnitude(const float magnitude) {
    return std::isfinite(magnitude) ? magnitude : 0.0f;
}

}  // namespace

// The order of orientations sets how often the saw must be turned, as it starts across bar 0:
// never for Poor (V V V), once for Average and Rich, twice for the default (V H H V or H V V H).
// Three bars need 4.5 of filing, four need 6.0.
cBarLayout GenerateLayout(const std::int32_t wealth) {
    constexpr bool V = true;
    constexpr bool H = false;
    cBarLayout layout;
    layout.mWealth = wealth;
    switch (wealth) {
        case eMiniGameWealth_Poor:
            SetBars(layout, {{V, 0, 0}, {V, 1, 1}, {V, 2, 2}}, {3, 4, 5});
            break;
        case eMiniGameWealth_Average:
            if (NextRand01() >= 0.5f) {
                SetBars(layout, {{V, 0, 0}, {V, 1, 1}, {H, 0, 3}}, {4, 2, 5});
            } else {
                SetBars(layout, {{H, 0, 3}, {V, 0, 0}, {V, 1, 1}}, {4, 2, 5});
            }
            break;
        case eMiniGameWealth_Rich:
            if (NextRand01() >= 0.5f) {
                SetBars(layout, {{V, 0, 0}, {V, 1, 1}, {H, 0, 3}, {H, 1, 4}}, {2, 5});
            } else {
                SetBars(layout, {{H, 0, 3}, {H, 1, 4}, {V, 0, 0}, {V, 1, 1}}, {2, 5});
            }
            break;
        default: {
            // With a = 1 the V H H V order begins at vertical slot 0 and ends at slot 1; with a =
            // 0 it is the other way round.
            const std::int32_t a = NextRand01() >= 0.5f ? 1 : 0;
            if (NextRand01() >= 0.5f) {
                SetBars(layout, {{V, 1 - a, 0}, {H, 0, 3}, {H, 1, 4}, {V, a, 1}}, {2, 5});
            } else {
                SetBars(layout, {{H, 1 - a, 3}, {V, 0, 0}, {V, 1, 1}, {H, a, 4}}, {2, 5});
            }
            break;
        }
    }
    return layout;
}

bool IsValidLayout(const cBarLayout& layout) {
    if (layout.mWealth < eMiniGameWealth_Richest || layout.mWealth > eMiniGameWealth_Poor) {
        return false;
    }
    // The counts are checked first because the loop over the bars uses mBarsToFile as its bound
    // and the slot counts to stay inside slotSeen.
    if (layout.mBarsToFile < 1 || layout.mBarsToFile > kMaxBars || layout.mVerticalBars < 0 ||
        layout.mHorizontalBars < 0 || layout.mVerticalBars + layout.mHorizontalBars != layout.mBarsToFile) {
        return false;
    }
    bool spriteSeen[kMaxBars] = {};
    for (std::int32_t i = 0; i < kMaxBars; ++i) {
        const std::int32_t sprite = layout.mBarSpriteToUse[i];
        if (sprite < 0 || sprite >= kMaxBars || spriteSeen[sprite]) {
            return false;
        }
        spriteSeen[sprite] = true;
    }
    bool slotSeen[2][kMaxBars] = {};
    std::int32_t vertical = 0;
    for (std::int32_t i = 0; i < layout.mBarsToFile; ++i) {
        if (layout.mIsBarVertical[i] > 1) {
            return false;
        }
        const bool isVertical = layout.mIsBarVertical[i] != 0;
        const std::int32_t slot = layout.mBarID[i];
        const std::int32_t slots = isVertical ? layout.mVerticalBars : layout.mHorizontalBars;
        if (slot < 0 || slot >= slots || slotSeen[isVertical ? 1 : 0][slot]) {
            return false;
        }
        slotSeen[isVertical ? 1 : 0][slot] = true;
        if (isVertical != (layout.mBarSpriteToUse[i] < kFirstHorizontalSprite)) {
            return false;
        }
        vertical += isVertical ? 1 : 0;
    }
    // The counts already add up to mBarsToFile, so a matching vertical count makes the horizontal
    // one match too.
    return vertical == layout.mVerticalBars;
}

// Spreads the bars of one orientation evenly: three vertical bars stand at x = -45, 0 and 45, two
// horizontal ones at about y = 128.3 and 201.7. The range check matters because cSaw::Update
// passes the bar count itself once all bars are cut.
FEVector3 GetBarPos(const cBarLayout& layout, const std::int32_t i) {
    if (i < 0 || i >= kMaxBars || i >= layout.mBarsToFile) {
        return {};
    }
    const float slot = static_cast<float>(layout.mBarID[i] + 1);
    const float z = 70.0f + static_cast<float>(i);
    if (layout.IsVertical(i)) {
        return {-90.0f + 180.0f * slot / static_cast<float>(1 + layout.mVerticalBars), 165.0f, z};
    }
    return {0.0f, 55.0f + 220.0f * slot / static_cast<float>(1 + layout.mHorizontalBars), z};
}

FEVector3 GetBarEnd1(const cBarLayout& layout, const std::int32_t i) {
    const FEVector3 pos = GetBarPos(layout, i);
    return layout.IsVertical(i) ? Offset(pos, 0.0f, -90.0f) : Offset(pos, -70.0f, 0.0f);
}

FEVector3 GetBarEnd2(const cBarLayout& layout, const std::int32_t i) {
    const FEVector3 pos = GetBarPos(layout, i);
    return layout.IsVertical(i) ? Offset(pos, 0.0f, 70.0f) : Offset(pos, 70.0f, 0.0f);
}

void cSaw::Start(const cBarLayout& layout) {
    const bool firstVertical = layout.IsVertical(0);
    mLastFrameAngle = firstVertical ? FEVector3{1.0f, 0.0f, 0.0f} : FEVector3{0.0f, 1.0f, 0.0f};
    mIsSawVertical = !firstVertical;
    mSawAngleState = eSAS_FINDING_ANGLE;
    mFilingDone = 0.0f;
    mFilingSpeed = 0.0f;
    mFilePosition = 0.0f;
    mIsCompleted = false;
    mHasCutABar = false;
}

// Truncation picks the bar: 1.6 of filing gives 1.07, so bar 1, and the full 4.5 of three bars
// gives 3, one past the last index.
std::int32_t cSaw::CurrentBar() const {
    return static_cast<std::int32_t>(mFilingDone / kFilingPerBar);
}

// Takes the input, then finds a cut bar or half by comparing with values kept from before, then
// moves the saw. Full speed files 1/30 an update, so a bar takes about 45 updates of sawing, plus
// the glides between cutting points.
cSawStep cSaw::Update(const cBarLayout& layout, const cSawInputs& inputs) {
    cSawStep step;
    const std::int32_t bar = CurrentBar();
    // Each bar is cut at two points: 0.6 of filing gives 0.8, still the first half, and 0.8 gives
    // 1.07, the second.
    const bool firstHalf = static_cast<std::int32_t>(2.0f * mFilingDone / kFilingPerBar) % 2 == 0;
    if (!mIsCompleted) {
        const float speed = CheckedSpeed(inputs.mSpeed);
        mFilingSpeed = speed / 30.0f;
        if (inputs.mFlipped) {
            mIsSawVertical = !mIsSawVertical;
        }
        const bool across = mIsSawVertical != layout.IsVertical(bar);
        const bool inPlace = mSawPositionState == eSPS_IN_PLACE;
        // Both conditions are needed: while the saw glides to its next point the state drops back
        // and filing stops, though a flip is still taken.
        mSawAngleState = across && inPlace ? eSAS_LOCKED : eSAS_FINDING_ANGLE;
        // While the saw lies across the bar in place it is the sawing that is wanted, not the button.
        step.mShowFlipPrompt = inPlace && !across;
        step.mShowSawPrompt = inPlace && across;
        if (mSawAngleState == eSAS_LOCKED) {
            mFilingDone += mFilingSpeed;
            mFilePosition = 10.0f * CheckedMagnitude(inputs.mMagnitude);
            step.mFx = speed > 0.25f ? cSawStep::eFx_Start : cSawStep::eFx_Stop;
            step.mForward = mFilePosition > 0.0f;
        } else {
            mFilingSpeed = 0.0f;
            mFilePosition = 0.0f;
            step.mFx = cSawStep::eFx_StopNow;
        }
        // Clamping to the exact total leaves SawingLeft at 0 and CurrentBar at the bar count.
        // Later updates skip this block, so mCompletedNow is reported once.
        if (mFilingDone >= layout.TotalFiling()) {
            mIsCompleted = true;
            mFilingDone = layout.TotalFiling();
            step.mCompletedNow = true;
            step.mFx = cSawStep::eFx_StopNow;
            step.mShowFlipPrompt = false;
            step.mShowSawPrompt = false;
        }
    }

    // An update adds at most 1/30 of filing, so it cannot cut more than one bar.
    if (CurrentBar() != bar) {
        if (bar + 1 < layout.mBarsToFile && layout.IsVertical(bar + 1) != layout.IsVertical(bar)) {
            mSawAngleState = eSAS_FINDING_ANGLE;
        }
        mHasCutABar = true;
        step.mCutBar = bar;
    }

    const FEVector3 along = mIsSawVertical ? FEVector3{0.0f, -1.0f, 0.0f} : FEVector3{1.0f, 0.0f, 0.0f};
    mLastFrameAngle = {0.2f * mLastFrameAngle.x + 0.8f * along.x, 0.2f * mLastFrameAngle.y + 0.8f * along.y, 0.0f};

    const std::int32_t half = static_cast<std::int32_t>(2.0f * mFilingDone / kFilingPerBar);
    if ((half % 2 == 0) != firstHalf) {
        mSawPositionState = eSPS_MOVING;
    }
    // bar is still the one from the start of this update, so after a cut the next bar's point
    // becomes the target one update later.
    const FEVector3 target = half % 2 == 0 ? GetBarEnd1(layout, bar) : GetBarEnd2(layout, bar);
    mTargetSawPosition = {target.x, target.y, kSawZ};
    if (mSawPositionState == eSPS_MOVING) {
        // A fifth of the remaining distance goes each update: the 160 units between a vertical
        // bar's two points shrink below 1 after 23 updates.
        mLastSawPosition = {0.2f * mTargetSawPosition.x + 0.8f * mLastSawPosition.x,
                            0.2f * mTargetSawPosition.y + 0.8f * mLastSawPosition.y,
                            0.2f * mTargetSawPosition.z + 0.8f * mLastSawPosition.z};
        if (Length(mLastSawPosition, mTargetSawPosition) < 1.0f) {
            mSawPositionState = eSPS_IN_PLACE;
        }
    }
    if (mSawPositionState == eSPS_IN_PLACE) {
        mLastSawPosition = mTargetSawPosition;
    }
    return step;
}

// Rearms the full grace and raises the level by 0.05 a call, so it takes about 20 calls to climb
// from 0 to 1.
void cSparks::Start() {
    mFXCatchFrames = kGraceFrames;
    mVFXLevel = std::min(1.0f, mVFXLevel + 0.05f);
}

// From level 0.5, the first two calls after a Start return false at 0.4 and 0.3, and the third
// returns true at 0.
bool cSparks::Stop(const bool immediately) {
    if (mFXCatchFrames > 0 && !immediately) {
        --mFXCatchFrames;
        mVFXLevel = std::max(0.0f, mVFXLevel - 0.1f);
        return false;
    }
    mFXCatchFrames = 0;
    mVFXLevel = 0.0f;
    return true;
}

// The player index settles full ties, so no two players compare equal and the result does not hang
// on how qsort treats equals.
int CompareResults(const void* a, const void* b) {
    const auto* l = static_cast<const cResultEntry*>(a);
    const auto* r = static_cast<const cResultEntry*>(b);
    if (l->mTimeLeft != r->mTimeLeft) {
        return l->mTimeLeft > r->mTimeLeft ? -1 : 1;
    }
    if (l->mSawingLeft != r->mSawingLeft) {
        return l->mSawingLeft < r->mSawingLeft ? -1 : 1;
    }
    if (l->muPlayer == r->muPlayer) {
        return 0;
    }
    return l->muPlayer > r->muPlayer ? -1 : 1;
}

// Reorders the caller's array. With 12, 0 and 0 seconds left and 0, 1.5 and 0.5 of sawing left,
// players 0, 1 and 2 get places 0, 2 and 1.
std::uint32_t PlaceOf(const std::uint32_t player, cResultEntry* entries, const std::uint32_t count) {
    std::qsort(entries, count, sizeof(cResultEntry), &CompareResults);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].muPlayer == player) {
            return i;
        }
    }
    return count;
}

}  // namespace GetOutOfJail
