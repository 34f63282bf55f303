// The sawing of the jail break, apart from what is drawn: the bars of a cell by wealth, where they stand,
// one update of a player's saw, the sparks' grace, and the order of the results.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_base.h"

namespace GetOutOfJail {

inline constexpr std::int32_t kMaxBars = 6;
inline constexpr float kFilingPerBar = 1.5f;
inline constexpr float kFilingPerUpdate = 1.0f / 30.0f;  // at full sawing speed
inline constexpr float kSawZ = 54.0f;

// A cell's bars in cutting order, laid out as a recording's header holds them (the tracker copies into
// these fields directly). Sprites 0 to 2 draw vertical bars, 3 to 5 horizontal ones.
struct cBarLayout {
    std::int32_t mWealth = eMiniGameWealth_Poor;
    std::int32_t mBarsToFile = kMaxBars;
    std::int32_t mVerticalBars = 3;
    std::int32_t mHorizontalBars = 3;
    std::uint8_t mIsBarVertical[kMaxBars] = {1, 1, 1, 0, 0, 0};  // a byte, not a bool: it comes from a file
    std::int32_t mBarID[kMaxBars] = {0, 1, 2, 0, 1, 2};          // the bar's slot among its orientation
    std::int32_t mBarSpriteToUse[kMaxBars] = {0, 1, 2, 3, 4, 5};

    [[nodiscard]] bool IsVertical(const std::int32_t bar) const {
        return bar >= 0 && bar < kMaxBars && mIsBarVertical[bar] != 0;
    }
    [[nodiscard]] bool operator==(const cBarLayout&) const = default;
    [[nodiscard]] float TotalFiling() const { return kFilingPerBar * static_cast<float>(mBarsToFile); }
};

// A fresh layout of the wealth's bars, drawing from the shared random table; any wealth other than
// Poor, Average and Rich gets the Richest layout.
[[nodiscard]] cBarLayout GenerateLayout(std::int32_t wealth);
// Whether a layout (a recorded one) can be played and drawn: a wealth, 1 to 6 bars whose orientations
// match the counts, slots within their orientation, and every sprite once, each drawing its bar's kind.
[[nodiscard]] bool IsValidLayout(const cBarLayout& layout);

// Where bar i stands in the cell, and its two cutting points; the origin beyond the bars in play.
[[nodiscard]] FEVector3 GetBarPos(const cBarLayout& layout, std::int32_t i);
[[nodiscard]] FEVector3 GetBarEnd1(const cBarLayout& layout, std::int32_t i);
[[nodiscard]] FEVector3 GetBarEnd2(const cBarLayout& layout, std::int32_t i);

enum SawAngleState : std::int32_t { eSAS_FINDING_ANGLE = 0, eSAS_LOCKED = 1 };
enum SawPositionState : std::int32_t { eSPS_IN_PLACE = 0, eSPS_MOVING = 1 };

// One update's input of a player: sawing speed (0 or 1), the stroke's offset, the A button.
struct cSawInputs {
    float mSpeed = 0.0f;
    float mMagnitude = 0.0f;
    bool mFlipped = false;
};

// What an update of the saw asks the cell to show and play.
struct cSawStep {
    enum Fx : std::uint8_t { eFx_None, eFx_Start, eFx_Stop, eFx_StopNow };
    std::int32_t mCutBar = -1;  // the bar cut through this update
    bool mCompletedNow = false;
    bool mShowFlipPrompt = false;
    bool mShowSawPrompt = false;
    Fx mFx = eFx_None;
    bool mForward = false;  // of a started stroke
};

// One player's saw on its bars.
struct cSaw {
    float mFilingDone = 0.0f;
    float mFilingSpeed = 0.0f;
    float mFilePosition = 0.0f;
    FEVector3 mLastFrameAngle{1.0f, 0.0f, 0.0f};
    FEVector3 mLastSawPosition{1.0f, 0.0f, 0.0f};
    FEVector3 mTargetSawPosition{1.0f, 0.0f, 0.0f};
    SawAngleState mSawAngleState = eSAS_FINDING_ANGLE;
    SawPositionState mSawPositionState = eSPS_IN_PLACE;
    bool mIsSawVertical = false;
    bool mIsCompleted = false;
    bool mHasCutABar = false;

    // Ready to saw: the saw lies across the first bar, in place.
    void Start(const cBarLayout& layout);
    cSawStep Update(const cBarLayout& layout, const cSawInputs& inputs);
    [[nodiscard]] float SawingLeft(const cBarLayout& layout) const { return layout.TotalFiling() - mFilingDone; }
    // The bar being cut (the bar count once all are cut).
    [[nodiscard]] std::int32_t CurrentBar() const;
};

// The sparks and stroke sounds keep going for a short grace after the sawing pauses.
struct cSparks {
    static constexpr std::int32_t kGraceFrames = 2;
    std::int32_t mFXCatchFrames = 0;
    float mVFXLevel = 0.0f;

    void Start();
    // true when the effects are to stop now; false while the grace lasts.
    [[nodiscard]] bool Stop(bool immediately);
};

struct cResultEntry {
    std::uint32_t muPlayer = 0;
    float mTimeLeft = 0.0f;
    float mSawingLeft = 0.0f;
};
// qsort order: more time left first, then less sawing left, then the higher player.
[[nodiscard]] int CompareResults(const void* a, const void* b);
// The place of player among the entries (sorted in place); count when he is not among them.
[[nodiscard]] std::uint32_t PlaceOf(std::uint32_t player, cResultEntry* entries, std::uint32_t count);

}  // namespace GetOutOfJail
