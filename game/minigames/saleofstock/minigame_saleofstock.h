// The share sale: a share price is drawn one trading day at a time over five days; before each day every
// player calls whether it will rise or fall, right calls earn points that grow by the day and wrong ones
// cost a few. The highest score after the fifth day wins.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/common/timeline.h"
#include "game/minigames/fe/feng_animated_image.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/saleofstock/saleofstock_per_player.h"
#include "game/minigames/saleofstock/saleofstock_rules.h"

// A dynamic image whose fades keep the tint its package gives it: "white" is the tint at full strength.
class cTintedImage : public cFEngDynamicImage {
public:
    // Call this before Opaque or Clear is used for a fade, because both build their colour from
    // mTint.
    void Init(FEObject* object);
    // Takes only the tint's x, y and z; the argument replaces its fourth component, so whatever
    // alpha mTint holds has no effect here.
    [[nodiscard]] cVector Opaque(float alpha = 1.0f) const { return {mTint.x, mTint.y, mTint.z, alpha}; }
    // The same colour at alpha 0, so a fade between Clear and Opaque changes only the alpha and
    // never drifts in hue.
    [[nodiscard]] cVector Clear() const { return Opaque(0.0f); }

    // Starts as white, so an image without a tint of its own fades as a plain one.
    cVector mTint{1.0f, 1.0f, 1.0f, 1.0f};
};

class cMiniGameSaleOfStock : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "SaleOfStock.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_SaleOfStock.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_SaleOfStock.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_SaleOfStock.fng";
    // The four steps are uneven (218, then 208 and 208), so a single spacing cannot replace the
    // table.
    static constexpr float mXPOSResults[4] = {-318.0f, -100.0f, 108.0f, 316.0f};
    static constexpr float mYPOSResults = 252.0f;

    // The events of the four day timelines, by identifier.
    enum eDayEvent : std::int32_t {
        // Only this first identifier has a written value and the rest count up from it, to 19 for
        // eDay_NextDay. Inserting one in the middle renumbers all those after it.
        eDay_ShowDialogue = 0,
        eDay_ShowDialogueText,
        eDay_HideDialogue,
        eDay_OpenBidding,
        eDay_CountdownTick,
        eDay_TradingBell,
        eDay_CloseBidding,
        eDay_ShowResult,
        eDay_AfterResult,
        eDay_Crosses,
        eDay_IncorrectSound,
        eDay_AfterLosers,
        eDay_Ticks,
        eDay_CorrectSound,
        eDay_ShowDividends,
        eDay_FlyDividends,
        eDay_FadeDividends,
        eDay_StartTidyUp,
        eDay_GrowStacks,
        eDay_NextDay,
    };

    // These counts size the event arrays below, so a timeline that gains an event needs its count
    // raised too. Together they give 22 slots for 20 identifiers, so an identifier need not belong
    // to a single slot.
    static constexpr std::uint32_t kNumBettingEvents = 11;
    static constexpr std::uint32_t kNumLosersEvents = 3;
    static constexpr std::uint32_t kNumWinnersEvents = 6;
    static constexpr std::uint32_t kNumTidyUpEvents = 2;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameCountDownStart() override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    // Static, so it has no game object of its own; HandleDayEvent is the member that acts on an
    // event's identifier.
    static void TimelineGameEvent(const cTimelineEvent* event);
    void HandleDayEvent(std::int32_t id);

    // Gives null for a player of 4 or more, and also for a slot that has not been filled, so
    // callers must check the result.
    [[nodiscard]] cMGComponentSaleOfStockPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? mapSaleOfStockPerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] std::uint32_t NumRightPlayers() const;

    cMGComponentSaleOfStockPerPlayer* mapSaleOfStockPerPlayerComponent[4] = {};
    cMGComponentTimeline mBettingTimelineComponent;
    cMGComponentTimeline mLosersTimelineComponent;
    cMGComponentTimeline mWinnersTimelineComponent;
    cMGComponentTimeline mTidyupTimelineComponent;
    cTimelineEvent maBettingEvents[kNumBettingEvents];
    cTimelineEvent maLosersEvents[kNumLosersEvents];
    cTimelineEvent maWinnersEvents[kNumWinnersEvents];
    cTimelineEvent maTidyUpEvents[kNumTidyUpEvents];
    // Indexed by row and piece exactly like the delta tables in the rules and the in-use flags
    // below; the three must keep the same order. Two rows of eight give 16 pieces for five days,
    // so using one piece a day cannot run out.
    cFEngDynamicImage maaStockGraphSectionImages[eStock_Count][SaleOfStock::kNumPieces];
    cFEngDynamicImage maPlayerShareStack[4];
    cFEngDynamicImage maStockGraphFillersPerDay[SaleOfStock::kNumDays];
    cTintedImage maPlayerChoosingArrows[4];
    cFEngDynamicImage maPlayerArrows[4];
    cTintedImage maRedCrosses[4];
    cTintedImage maGreenTicks[4];
    cTintedImage maDividends[4];
    // Indexed by the day's result, not by player, unlike the arrays of four around it.
    cTintedImage maResultArrows[eStock_Count];
    cTintedImage mDialogueBox;
    cTintedImage mDottedLine;
    cFEngAnimatedImage mBidCountdownAnim;
    cFEngImage mGraphFadeImage;
    cFEngObject mBidPrompt;
    cFEngString mPercentageStrings[2];
    cFEngDynamicString mRoundScoreStrings[4];
    cFEngDynamicString mRoundScoreStringShadows[4];
    cFEngString mDialogueText;
    // Kept apart from each component's own meCurrentBid, so the two can differ; both start at
    // none.
    eStockBid maeCurrentPlayerStockBids[4] = {eStockBid_None, eStockBid_None, eStockBid_None, eStockBid_None};
    FEVector3 mavStockBarBasePositions[4];
    // Starts true, so no arrow counts as moving before its first animation.
    bool mabChoosingArrowAnimationFinished[4] = {true, true, true, true};
    // Sixteen bits are enough for a level from NextStartLevel, which lies in -167 to 167. At 0,
    // the centre line, RiseChance gives 50.
    std::int16_t mn16CurrentStockGraphStartY = 0;
    // The empty braces set every flag to false; without them the flags would start with
    // indeterminate values.
    SaleOfStock::PiecesInUse maabStockGraphSectionImageInUse{};
    // Counts from 0, like the rules' day tables, whose last index is 4.
    std::uint8_t mu8CurrentWeekDay = 0;
    // eStock has no value for "none", so this reads as a rise even before a day has been drawn.
    eStock mResultThisRound = eStock_Up;

private:
    void ShowDialogueBox(bool show);
    void OpenBidding();
    void FinishBidding();
    void SetUpNextStockDay();
    void ShowDayResult();
    // Takes the array together with its length, so only a set of exactly four images compiles;
    // maResultArrows, with two, would not.
    void ShowMarks(cTintedImage (&marks)[4], bool forRight);
    void ShowDividends();
    void FlyDividends();
    void FadeDividends();
    void SetShareStack(std::uint32_t player, bool animate);
    void DrawCallChanges();
    void EndGame();
    [[nodiscard]] float BidPromptX() const;
};
