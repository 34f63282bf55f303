/*
 * Runs a stock guessing game for up to four players, who bid each day on whether the graph will
 * rise or fall. Init binds front-end objects by hashed name and fills four event tables; their
 * timelines call TimelineGameEvent, which passes the event to HandleDayEvent. The betting timeline
 * leads to the losers', winners' or tidy-up timeline, and tidy-up starts the next day's betting or
 * ends the game. Day counter, opening level, result and used-piece flags carry over between
 * events, so bidding must close before the day is worked out, and that must precede showing its
 * result. Update advances the animations and draws changed bids.
 */
#include "game/minigames/saleofstock/minigame_saleofstock.h"

#include <initializer_list>
#include <iterator>

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/saleofstock/saleofstock_sounds.h"

namespace SaleOfStock {
namespace {

using Game = cMiniGameSaleOfStock;
namespace Sfx = Sounds::SFX::Minigame::SaleOfStock;

// The hash of stem followed by the digit n.
constexpr std::uint32_t NumberedHash(const char* stem, const std::uint32_t n) {
    // The copy stops after 30 characters, which leaves index 30 for the digit and index 31 for the
    // terminator that the zero fill supplies. A longer stem would be cut without notice, and n
    // must be 0 to 9 to give a digit.
    char name[32] = {};
    std::uint32_t i = 0;
    for (; stem[i] != '\0' && i < 30; ++i) {
        name[i] = stem[i];
    }
    name[i] = static_cast<char>('0' + n);
    return FEHashUpper(name);
}
// Proves at compile time that building the name from stem and digit hashes the same as the whole
// name written out.
static_assert(NumberedHash("GraphUp", 3) == FEHashUpper("GraphUp3"));

// Equals the gap between closing the bidding (7.4 s) and showing the result (10.4 s) in
// kaBettingEvents, so the graph finishes drawing just as the result appears. Change both together.
constexpr float kDayAnimSeconds = 3.0f;
constexpr float kGraphPieceTexels = 256.0f;
// The revealed window runs from texel 47 to texel 209, which is 162 of the piece's 256 texels
// across.
constexpr float kRevealLeftUV = 47.0f / 256.0f;
constexpr float kRevealRightUV = 209.0f / 256.0f;
constexpr float kGraphBottomY = kGraphCentreY + static_cast<float>(kGraphHalfHeight);  // 123
constexpr std::int32_t kFullPieceStartLimit = 39;  // below it a full piece leaves room for a filler
constexpr float kMarkerSpacing = 40.0f;
constexpr float kMarkerX0 = -60.0f;
constexpr float kStackWidth = 128.0f;
// This is 20 / 192, the same 20-texel offset and 192-texel height that SetShareStack uses for the
// lower edge of the stack's texture.
constexpr float kStackTopUV = 0.1041666f;

struct cDayEventTime {
    std::int32_t id;
    float seconds;
};
// Times count from the start of each timeline. Bidding is open from 3.4 s to 7.4 s, which is the 4
// seconds OpenBidding gives the countdown. A day takes 12.4 s of betting plus what follows: 5 s
// when everybody was right, 6 s when some were, 2 s when nobody was.
constexpr cDayEventTime kaBettingEvents[] = {
    {Game::eDay_ShowDialogue, 0.0f},  {Game::eDay_ShowDialogueText, 0.2f}, {Game::eDay_HideDialogue, 3.2f},
    {Game::eDay_OpenBidding, 3.4f},   {Game::eDay_CountdownTick, 3.6f},    {Game::eDay_CountdownTick, 4.6f},
    {Game::eDay_CountdownTick, 5.6f}, {Game::eDay_TradingBell, 6.6f},      {Game::eDay_CloseBidding, 7.4f},
    {Game::eDay_ShowResult, 10.4f},   {Game::eDay_AfterResult, 12.4f}};
constexpr cDayEventTime kaLosersEvents[] = {
    {Game::eDay_Crosses, 0.0f}, {Game::eDay_IncorrectSound, 0.5f}, {Game::eDay_AfterLosers, 1.0f}};
// Dividends pop in at 1 s and are at rest from 2 s, fly from 3 s to 4 s, then fade while the
// tidy-up timeline grows the stacks. Moving one time means checking the one-second animations on
// either side of it.
constexpr cDayEventTime kaWinnersEvents[] = {{Game::eDay_Ticks, 0.0f},         {Game::eDay_CorrectSound, 0.5f},
                                             {Game::eDay_ShowDividends, 1.0f}, {Game::eDay_FlyDividends, 3.0f},
                                             {Game::eDay_FadeDividends, 4.0f}, {Game::eDay_StartTidyUp, 4.0f}};
constexpr cDayEventTime kaTidyUpEvents[] = {{Game::eDay_GrowStacks, 0.0f}, {Game::eDay_NextDay, 1.0f}};
// The event arrays are members sized by these constants, so adding a row to a table also means
// raising its count in the class.
static_assert(std::size(kaBettingEvents) == Game::kNumBettingEvents);
static_assert(std::size(kaLosersEvents) == Game::kNumLosersEvents);
static_assert(std::size(kaWinnersEvents) == Game::kNumWinnersEvents);
static_assert(std::size(kaTidyUpEvents) == Game::kNumTidyUpEvents);

// The table's events, each carrying the game for the call-back.
template <std::size_t N>
void FillEvents(cTimelineEvent (&events)[N], const cDayEventTime (&table)[N], const Game* game) {
    // The shared N makes the compiler reject a table and an event array of different lengths.
    // Adding 0.5 before the cast rounds to the nearest tick; without it a product a hair below a
    // whole number would lose a tick. This holds for times of zero or more, as in the tables here.
    for (std::size_t i = 0; i < N; ++i) {
        events[i].mnEventID = table[i].id;
        events[i].mEventTime = cTime(static_cast<std::int32_t>(table[i].seconds * cTime::kTicksPerSecond + 0.5f));
        events[i].mpData = game;
    }
}

// Day 0 is centred at x = -324 and each later day stands one day width further right.
[[nodiscard]] float DayCentreX(const std::uint32_t day) {
    return static_cast<float>(ku16StockGraphDayWidth) * static_cast<float>(day) - 324.0f;
}

void SetSize(FEObject* object, const float w, const float h) {
    object->SetSize(FEVector3{w, h, 0.0f}, false);
}

// Starts the flagged channels from their start values, which apply at once.
void StartAnimation(cFEngDynamicImage& image, const std::uint8_t flags, const float seconds) {
    // The flags choose which channels run, so the caller must have set both start and end values
    // for every flagged channel. Writing the start values to the object now keeps it from showing
    // its old place, colour or size until the next update.
    image.mx8Flags = flags;
    FEObject* object = image.GetObject();
    if ((flags & cFEngDynamicObject::kPosition) != 0) {
        object->SetPosition(image.mStartPosition, false);
    }
    if ((flags & cFEngDynamicObject::kColour) != 0) {
        object->SetColor(FEColor(PackFEngColour(image.mStartColour)), false);
    }
    if ((flags & cFEngDynamicObject::kSize) != 0) {
        SetSize(object, image.mStartSize.x, image.mStartSize.y);
    }
    if ((flags & cFEngDynamicObject::kUpperLeftUV) != 0) {
        object->SetUpperLeftUV(image.mStartUpperLeftUV);
    }
    if ((flags & cFEngDynamicObject::kLowerRightUV) != 0) {
        object->SetLowerRightUV(image.mStartLowerRightUV);
    }
    image.Animate(seconds, nullptr);
}

// Fades in from clear while shrinking, at a fixed place.
void PopIn(cTintedImage& image, const FEVector3& at, const FEVector2& from, const FEVector2& to, const float seconds) {
    image.mFEngObject.Show();
    image.mStartPosition = at;
    // Start and end are the same, so the position channel serves to put the image in place rather
    // than to move it.
    image.mEndPosition = at;
    image.mStartColour = image.Clear();
    image.mEndColour = image.Opaque();
    image.mStartSize = from;
    image.mEndSize = to;
    StartAnimation(image, cFEngDynamicObject::kPosition | cFEngDynamicObject::kColour | cFEngDynamicObject::kSize,
                   seconds);
}

// Swapping both texture corners turns the picture by 180 degrees, so one arrow image serves both
// directions. The unturned image is the one that points up.
void Orient(const cFEngObject& image, const bool up) {
    FEObject* object = image.GetObject();
    object->SetUpperLeftUV(up ? FEVector2{0.0f, 0.0f} : FEVector2{1.0f, 1.0f});
    object->SetLowerRightUV(up ? FEVector2{1.0f, 1.0f} : FEVector2{0.0f, 0.0f});
}

void SetWide(const cFEngString& text, const char16_t* value) {
    FEObject* object = text.GetObject();
    // The cast is valid for string objects alone, so an object of another type is left as it is.
    if (object->Type == FE_String) {
        static_cast<FEString*>(object)->string = value;
    }
}

}  // namespace
}  // namespace SaleOfStock

// Reads the tint from the colour the object has at this moment, so it must run before anything
// recolours the object. Channels are scaled from 0-255 to 0-1, 51 becoming 0.2, and the object's
// own alpha is dropped in favour of 1.
void cTintedImage::Init(FEObject* object) {
    cFEngDynamicImage::Init(object);
    const FEColor colour = GetObject()->GetColor();
    mTint = cVector(static_cast<float>(colour.r) / 255.0f, static_cast<float>(colour.g) / 255.0f,
                    static_cast<float>(colour.b) / 255.0f, 1.0f);
}

void cMiniGameSaleOfStock::Create(const std::uint8_t numPlayers, bool* humans) {
    // The callback gets this game as its data, so the game must outlive the pushed package.
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    MiniGameComponents::CreatePerPlayer(*this, mapSaleOfStockPerPlayerComponent);
    for (cMGComponentTimeline* timeline : {&mBettingTimelineComponent, &mLosersTimelineComponent,
                                           &mWinnersTimelineComponent, &mTidyupTimelineComponent}) {
        timeline->Create();
        AddComponent(timeline);
    }
}

// Takes things down in the reverse order of Create: timelines, then the per-player components,
// then the framework.
void cMiniGameSaleOfStock::Destroy() {
    for (cMGComponentTimeline* timeline : {&mBettingTimelineComponent, &mLosersTimelineComponent,
                                           &mWinnersTimelineComponent, &mTidyupTimelineComponent}) {
        timeline->Destroy();
    }
    MiniGameComponents::DestroyPerPlayer(mapSaleOfStockPerPlayerComponent);
    cMiniGameFramework::Destroy();
}

void cMiniGameSaleOfStock::Init() {
    using namespace SaleOfStock;
    cMiniGameFramework::Init();
    for (std::uint32_t p = 0; p < 4; ++p) {
        // A null entry means that there is no player in that seat, and the loops over this array
        // skip it.
        cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        if (player == nullptr) {
            continue;
        }
        if (player->mpRootGroup != nullptr) {
            player->mpRootGroup->SetPosition(FEVector3{}, false);
        }
        player->mPointerComponent.mrChangeUpDownY = kGraphCentreY;
        player->Init(p, maeWealthForPlayer[p], nullptr);
    }
    // Needs the loop above to have run, because SetShareStack reads the player's score. Stacks of
    // empty seats are still bound, so that Update and Deinit can treat all four alike, but they
    // are hidden.
    for (std::uint32_t p = 0; p < 4; ++p) {
        maPlayerShareStack[p].Init(GetFEngObject(NumberedHash("ShareStack", p)));
        if (mapSaleOfStockPerPlayerComponent[p] == nullptr) {
            maPlayerShareStack[p].mFEngObject.Hide();
            continue;
        }
        // The base must be read before SetShareStack moves the object, since each later height is
        // placed relative to it. Reading it after a move would shift the stack's foot.
        mavStockBarBasePositions[p] = maPlayerShareStack[p].GetObject()->GetPosition();
        mavStockBarBasePositions[p].y -= 10.0f;
        SetShareStack(p, false);
    }
    for (std::int32_t row = eStock_Down; row < eStock_Count; ++row) {
        for (std::uint32_t i = 0; i < kNumPieces; ++i) {
            cFEngDynamicImage& piece = maaStockGraphSectionImages[row][i];
            piece.Init(GetFEngObject(NumberedHash(row == eStock_Up ? "GraphUp" : "GraphDown", i)));
            piece.mFEngObject.Hide();
            // Marks the piece as free. SetUpNextStockDay sets the flag when it uses a piece and
            // nothing clears it during play, because the image stays on screen in its day's
            // column.
            maabStockGraphSectionImageInUse[row][i] = false;
        }
    }
    for (std::uint32_t d = 0; d < kNumDays; ++d) {
        maStockGraphFillersPerDay[d].Init(GetFEngObject(NumberedHash("Filler", d)));
        maStockGraphFillersPerDay[d].mFEngObject.Hide();
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        maPlayerChoosingArrows[p].Init(GetFEngObject(NumberedHash("ChoosingArrow", p)));
        maPlayerArrows[p].Init(GetFEngObject(NumberedHash("PlayerArrow", p)));
        maRedCrosses[p].Init(GetFEngObject(NumberedHash("RedCross", p)));
        maGreenTicks[p].Init(GetFEngObject(NumberedHash("GreenTick", p)));
        maDividends[p].Init(GetFEngObject(NumberedHash("Dividend", p)));
        for (cFEngDynamicImage* image : std::initializer_list<cFEngDynamicImage*>{
                 &maPlayerChoosingArrows[p], &maPlayerArrows[p], &maRedCrosses[p], &maGreenTicks[p], &maDividends[p]}) {
            image->mFEngObject.Hide();
        }
        mRoundScoreStrings[p].Init(GetFEngObject(NumberedHash("RoundScore", p)));
        mRoundScoreStringShadows[p].Init(GetFEngObject(NumberedHash("RoundScoreShadow", p)));
        HideFEngObject(mRoundScoreStrings[p].GetObject());
        HideFEngObject(mRoundScoreStringShadows[p].GetObject());
        // No bid has been drawn yet, so a player's first choice counts as a change in
        // DrawCallChanges. The finished flag starts as true so that no selection sound is stopped
        // before an arrow has ever moved.
        maeCurrentPlayerStockBids[p] = eStockBid_None;
        mabChoosingArrowAnimationFinished[p] = true;
    }
    maResultArrows[eStock_Down].Init(GetFEngObject(FEHashUpper("ResultArrowDown")));
    maResultArrows[eStock_Up].Init(GetFEngObject(FEHashUpper("ResultArrowUp")));
    maResultArrows[eStock_Down].mFEngObject.Hide();
    maResultArrows[eStock_Up].mFEngObject.Hide();
    mDialogueBox.Init(GetFEngObject(FEHashUpper("DialogueBox")));
    mDialogueBox.mFEngObject.Hide();
    mDottedLine.Init(GetFEngObject(FEHashUpper("DottedLine")));
    FEObject* frames[4] = {};
    for (std::uint32_t f = 0; f < 4; ++f) {
        frames[f] = GetFEngObject(NumberedHash("BidCountdown", f));
    }
    mBidCountdownAnim.Init(frames, 4);
    mBidCountdownAnim.SetVisible(false);
    mPercentageStrings[0].Init(GetFEngObject(FEHashUpper("RiseChance")));
    mPercentageStrings[1].Init(GetFEngObject(FEHashUpper("FallChance")));
    mDialogueText.Init(GetFEngObject(FEHashUpper("DialogueText")));
    mDialogueText.Hide();
    mBidPrompt.Init(GetFEngObject(FEHashUpper("BidPrompt")));

    // Level 0 lies on the graph's centre line; positive levels are lower on the screen. The result
    // set here is what stands if the first day finds no graph piece.
    mu8CurrentWeekDay = 0;
    mn16CurrentStockGraphStartY = 0;
    mResultThisRound = eStock_Up;

    mGraphFadeImage.Init(GetFEngObject(FEHashUpper("GraphFade")));
    mGraphFadeImage.GetObject()->SetPosition(FEVector3{0.0f, kGraphCentreY, 97.0f}, false);
    SetSize(mGraphFadeImage.GetObject(), 810.0f, 2.0f * kGraphHalfHeight);
    mGraphFadeImage.Hide();

    // The arrays have to be filled before the timelines receive them below. They are members, so
    // they stay in place for as long as the game exists.
    FillEvents(maBettingEvents, kaBettingEvents, this);
    FillEvents(maLosersEvents, kaLosersEvents, this);
    FillEvents(maWinnersEvents, kaWinnersEvents, this);
    FillEvents(maTidyUpEvents, kaTidyUpEvents, this);
    mBettingTimelineComponent.Init(maBettingEvents, kNumBettingEvents, &TimelineGameEvent);
    mLosersTimelineComponent.Init(maLosersEvents, kNumLosersEvents, &TimelineGameEvent);
    mWinnersTimelineComponent.Init(maWinnersEvents, kNumWinnersEvents, &TimelineGameEvent);
    mTidyupTimelineComponent.Init(maTidyUpEvents, kNumTidyUpEvents, &TimelineGameEvent);
}

void cMiniGameSaleOfStock::Deinit() {
    // The game's own front-end objects and player components are released before the framework's
    // Deinit runs.
    for (auto& row : maaStockGraphSectionImages) {
        for (cFEngDynamicImage& piece : row) {
            piece.Deinit();
        }
    }
    for (cFEngDynamicImage& filler : maStockGraphFillersPerDay) {
        filler.Deinit();
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        for (cFEngDynamicImage* image : std::initializer_list<cFEngDynamicImage*>{
                 &maPlayerChoosingArrows[p], &maPlayerArrows[p], &maRedCrosses[p], &maGreenTicks[p], &maDividends[p]}) {
            image->Deinit();
        }
        mRoundScoreStrings[p].Deinit();
        mRoundScoreStringShadows[p].Deinit();
        if (mapSaleOfStockPerPlayerComponent[p] != nullptr) {
            mapSaleOfStockPerPlayerComponent[p]->Deinit();
        }
        maPlayerShareStack[p].Deinit();
    }
    for (cFEngDynamicImage& arrow : maResultArrows) {
        arrow.Deinit();
    }
    mPercentageStrings[0].Deinit();
    mPercentageStrings[1].Deinit();
    mDottedLine.Deinit();
    mDialogueBox.Deinit();
    mDialogueText.Deinit();
    mGraphFadeImage.Deinit();
    mBidCountdownAnim.Deinit();
    mBidPrompt.Deinit();
    cMiniGameFramework::Deinit();
    // The sound service may be absent, so the pointer is tested before use, here and in
    // OnMinigameEnd.
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
}

// Pointers come to life during the countdown, ahead of the first day; bids are allowed later, when
// OpenBidding calls SetCanBid(true).
void cMiniGameSaleOfStock::OnMinigameCountDownStart() {
    for (cMGComponentSaleOfStockPerPlayer* player : mapSaleOfStockPerPlayerComponent) {
        if (player != nullptr) {
            player->ActivatePointer();
        }
    }
}

void cMiniGameSaleOfStock::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    // This starts day 0. From here on the timelines start one another through HandleDayEvent until
    // EndGame.
    mBettingTimelineComponent.Start();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_SaleOfStock);
    // The atmosphere runs for the whole game and is stopped by name in OnMinigameEnd, so the two
    // calls must name the same sound.
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::SaleOfStock::g_Atmosphere, true);
}

void cMiniGameSaleOfStock::OnMinigameEnd() {
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_SaleOfStockEnd);
    gAudioInterface.StopSFX(&Sounds::SFX::Minigame::SaleOfStock::g_Atmosphere);
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
    cMiniGameFramework::OnMinigameEnd();
}

void cMiniGameSaleOfStock::Update(const cTime* time) {
    for (auto& row : maaStockGraphSectionImages) {
        for (cFEngDynamicImage& piece : row) {
            piece.Update(time);
        }
    }
    for (cFEngDynamicImage& filler : maStockGraphFillersPerDay) {
        filler.Update(time);
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        for (cFEngDynamicImage* image : std::initializer_list<cFEngDynamicImage*>{
                 &maPlayerShareStack[p], &maPlayerChoosingArrows[p], &maPlayerArrows[p], &maRedCrosses[p],
                 &maGreenTicks[p], &maDividends[p]}) {
            image->Update(time);
        }
        mRoundScoreStrings[p].Update(time);
        mRoundScoreStringShadows[p].Update(time);
    }
    for (cFEngDynamicImage& arrow : maResultArrows) {
        arrow.Update(time);
    }
    mDialogueBox.Update(time);
    mDottedLine.Update(time);
    mBidCountdownAnim.Update(time);
    // Runs after the arrows have been updated, so its IsAnimating test sees this frame's state and
    // not the last one's.
    DrawCallChanges();
}

// Static entry point shared by the four timelines. FillEvents stored the game in each event's data
// as a pointer to const; the game object itself is not const, so casting that away is valid.
// Events without data are ignored.
void cMiniGameSaleOfStock::TimelineGameEvent(const cTimelineEvent* event) {
    if (event == nullptr || event->mpData == nullptr) {
        return;
    }
    // The game set itself as the events' data; the call-back acts on it.
    auto* game = static_cast<cMiniGameSaleOfStock*>(const_cast<void*>(event->mpData));
    game->HandleDayEvent(event->mnEventID);
}

// Counts the players marked correct for the current day; empty seats add nothing. The value is
// meaningful once SetUpNextStockDay has passed the day's result to the players.
std::uint32_t cMiniGameSaleOfStock::NumRightPlayers() const {
    std::uint32_t right = 0;
    for (const cMGComponentSaleOfStockPerPlayer* player : mapSaleOfStockPerPlayerComponent) {
        right += (player != nullptr && player->mbWasCorrectThisRound) ? 1 : 0;
    }
    return right;
}

void cMiniGameSaleOfStock::HandleDayEvent(const std::int32_t id) {
    namespace Sfx = Sounds::SFX::Minigame::SaleOfStock;
    switch (id) {
        case eDay_ShowDialogue:
            ShowDialogueBox(true);
            break;
        case eDay_ShowDialogueText:
            mDialogueText.Show();
            break;
        case eDay_HideDialogue:
            ShowDialogueBox(false);
            break;
        case eDay_OpenBidding:
            OpenBidding();
            break;
        case eDay_CountdownTick:
            gAudioInterface.PlaySFX(&Sfx::g_Countdown, false);
            break;
        case eDay_TradingBell:
            gAudioInterface.PlaySFX(&Sfx::g_TradingBell, false);
            break;
        // The order matters. FinishBidding stops further bids before the players are judged, and
        // it works from the day counter that SetUpNextStockDay then raises. The ticker sound
        // started here runs until eDay_ShowResult stops it.
        case eDay_CloseBidding:
            FinishBidding();
            SetUpNextStockDay();
            gAudioInterface.PlaySFX(&Sfx::g_Ticker, true);
            break;
        case eDay_ShowResult:
            gAudioInterface.StopSFX(&Sfx::g_Ticker);
            ShowDayResult();
            break;
        // If anybody guessed wrong the crosses come first, otherwise the ticks follow at once.
        // With four players and three right, the losers' timeline runs and then the winners'; with
        // four right, the losers' one is skipped.
        case eDay_AfterResult:
            (NumRightPlayers() < mu8NumPlayers ? mLosersTimelineComponent : mWinnersTimelineComponent).Start();
            break;
        case eDay_Crosses:
            ShowMarks(maRedCrosses, false);
            break;
        case eDay_IncorrectSound:
            gAudioInterface.PlaySFX(&Sfx::g_GuessIncorrect, false);
            break;
        // When nobody was right there are no ticks or dividends to show, so the day goes straight
        // to tidying up.
        case eDay_AfterLosers:
            (NumRightPlayers() == 0 ? mTidyupTimelineComponent : mWinnersTimelineComponent).Start();
            break;
        case eDay_Ticks:
            ShowMarks(maGreenTicks, true);
            break;
        case eDay_CorrectSound:
            gAudioInterface.PlaySFX(&Sfx::g_GuessCorrect, false);
            break;
        case eDay_ShowDividends:
            ShowDividends();
            break;
        case eDay_FlyDividends:
            FlyDividends();
            gAudioInterface.PlaySFX(&Sfx::g_ScoringStockWhoosh, false);
            break;
        case eDay_FadeDividends:
            FadeDividends();
            gAudioInterface.PlaySFX(&Sfx::g_ScoringStockHit, false);
            break;
        case eDay_StartTidyUp:
            mTidyupTimelineComponent.Start();
            break;
        // The stacks grow for one second, which is also the delay before eDay_NextDay, so they
        // come to rest before the next day opens. Empty seats must be skipped, as SetShareStack
        // reads the player's component without a test.
        case eDay_GrowStacks:
            for (std::uint32_t p = 0; p < 4; ++p) {
                if (mapSaleOfStockPerPlayerComponent[p] != nullptr) {
                    SetShareStack(p, true);
                }
            }
            break;
        // The counter was already raised when bidding closed, so here it holds the number of days
        // played. Once that reaches kNumDays the game ends.
        case eDay_NextDay:
            if (mu8CurrentWeekDay >= SaleOfStock::kNumDays) {
                EndGame();
            } else {
                mBettingTimelineComponent.Start();
            }
            break;
        default:
            break;
    }
}

void cMiniGameSaleOfStock::ShowDialogueBox(const bool show) {
    using namespace SaleOfStock;
    // The text goes at once, as it does not shrink or fade with the box. When the box opens, the
    // text waits for eDay_ShowDialogueText at 0.2 s, the moment the box reaches full size.
    if (!show) {
        mDialogueText.Hide();
    }
    // Hiding also needs the object shown, since the box has to stay visible while it fades out.
    // That fade runs from 3.2 s to 3.4 s, and OpenBidding then hides the box for good.
    mDialogueBox.mFEngObject.Show();
    mDialogueBox.mStartColour = show ? mDialogueBox.Clear() : mDialogueBox.Opaque();
    mDialogueBox.mEndColour = show ? mDialogueBox.Opaque() : mDialogueBox.Clear();
    mDialogueBox.mStartSize = show ? FEVector2{374.0f, 374.0f} : FEVector2{512.0f, 512.0f};
    mDialogueBox.mEndSize = show ? FEVector2{512.0f, 512.0f} : FEVector2{374.0f, 374.0f};
    StartAnimation(mDialogueBox, cFEngDynamicObject::kColour | cFEngDynamicObject::kSize, 0.2f);
}

float cMiniGameSaleOfStock::BidPromptX() const {
    return mBidPrompt.GetObject()->GetPosition().x;
}

void cMiniGameSaleOfStock::OpenBidding() {
    using namespace SaleOfStock;
    mDialogueBox.mFEngObject.Hide();
    const float x = DayCentreX(mu8CurrentWeekDay);
    // The marks, arrows and dividends use small coordinates around the prompt, so moving it to the
    // day's column sets where they belong. It stays there until the next day opens, even though
    // the day counter rises earlier.
    mBidPrompt.GetObject()->SetPosition(FEVector3{x, kGraphCentreY, 97.0f}, false);
    mBidPrompt.Show();
    mBidCountdownAnim.SetAnimationDuration(4.0f, false);
    mBidCountdownAnim.SetVisible(true);
    // Clears the previous day's crosses, ticks, dividends and result arrows, which stay up until
    // now.
    for (std::uint32_t p = 0; p < 4; ++p) {
        maRedCrosses[p].mFEngObject.Hide();
        maGreenTicks[p].mFEngObject.Hide();
        maDividends[p].mFEngObject.Hide();
    }
    maResultArrows[eStock_Down].mFEngObject.Hide();
    maResultArrows[eStock_Up].mFEngObject.Hide();
    const float level = kGraphCentreY + static_cast<float>(mn16CurrentStockGraphStartY);
    FEObject* line = mDottedLine.GetObject();
    line->SetPosition(FEVector3{x, level, line->GetPosition().z}, false);
    // The line is fainter while bids are open; SetUpNextStockDay animates it at full opacity as
    // the graph is drawn.
    line->SetColor(FEColor(PackFEngColour(mDottedLine.Opaque(0.7f))), false);
    SetSize(line, static_cast<float>(ku16StockGraphDayWidth), 16.0f);
    mDottedLine.mFEngObject.Show();

    // The two chances are made from one value so that they add up to 100: a rise of 35 shows a
    // fall of 65.
    const std::int32_t rise = RiseChance(mn16CurrentStockGraphStartY);
    SetWide(mPercentageStrings[0], FormatChance(rise).data());
    SetWide(mPercentageStrings[1], FormatChance(100 - rise).data());
    mPercentageStrings[0].Show();
    mPercentageStrings[1].Show();
    for (cMGComponentSaleOfStockPerPlayer* player : mapSaleOfStockPerPlayerComponent) {
        if (player == nullptr) {
            continue;
        }
        // On screen the line stands at the opening level below the graph's centre line.
        player->mPointerComponent.mrChangeUpDownY = level;
        player->SetCanBid(true);
        player->mbBidLocked = false;
    }
    for (bool& finished : mabChoosingArrowAnimationFinished) {
        finished = true;
    }
}

void cMiniGameSaleOfStock::FinishBidding() {
    using namespace SaleOfStock;
    mBidCountdownAnim.SetVisible(false);
    mPercentageStrings[0].Hide();
    mPercentageStrings[1].Hide();
    // The number of days after today: 4 on day 0, down to 0 on day 4. It relies on the day counter
    // not having been raised yet.
    const float days = static_cast<float>(4 - static_cast<std::int32_t>(mu8CurrentWeekDay));
    SetSize(mGraphFadeImage.GetObject(), days * static_cast<float>(ku16StockGraphDayWidth), 2.0f * kGraphHalfHeight);
    mGraphFadeImage.Hide();
    for (cMGComponentSaleOfStockPerPlayer* player : mapSaleOfStockPerPlayerComponent) {
        if (player != nullptr) {
            player->SetCanBid(false);
        }
    }
}

void cMiniGameSaleOfStock::SetUpNextStockDay() {
    using namespace SaleOfStock;
    // Keeps the day within the columns, since it indexes the filler array below.
    const std::uint32_t day = mu8CurrentWeekDay < kNumDays ? mu8CurrentWeekDay : kNumDays - 1;
    // A copy of the opening level, because the member is moved on to the next day's level further
    // down while the drawing still needs the old one.
    const std::int32_t start = mn16CurrentStockGraphStartY;
    const cPieceChoice piece = ChoosePiece(start, TargetLevel(NextRand01()), maabStockGraphSectionImageInUse);
    // If no piece fits, nothing is drawn, the level stays where it is and mResultThisRound keeps
    // its earlier value. The players are still given that result and the day still counts.
    if (piece.found) {
        mResultThisRound = piece.row;
        maabStockGraphSectionImageInUse[piece.row][piece.index] = true;

        const float cx = DayCentreX(day);
        const float left = cx - 0.5f * static_cast<float>(ku16StockGraphDayWidth);
        const float y0 = kGraphCentreY + static_cast<float>(start);
        float height = kGraphPieceTexels;
        float y = y0;
        float bottomUV = 1.0f;
        // A piece opening this low would run past the graph's bottom, so it is cut short. At start
        // 59 the height is 236, the texture stops at 236/256 and the centre rises by 10. The top
        // edge stays 128 above y0, as for a full piece, and the bottom stays at 167 below the
        // centre line. At 39 the height is the full 256, so the two branches meet.
        if (start >= kFullPieceStartLimit) {
            height = static_cast<float>(295 - start);
            bottomUV = height / kGraphPieceTexels;
            y = y0 - 0.5f * (kGraphPieceTexels - height);
        } else {
            cFEngDynamicImage& filler = maStockGraphFillersPerDay[day];
            // The filler covers the space under a full piece. At start -1 it is 40 high and
            // centred 20 above the graph's bottom. Its upper edge moves with start, just as the
            // piece's lower edge does.
            const float fill = static_cast<float>(kFullPieceStartLimit - start);
            filler.mFEngObject.Show();
            // At its own depth: at 0 the front end would not draw it at all.
            const float fillerZ = filler.GetObject()->GetPosition().z;
            // The centre moves from the column's left edge to its middle while the width grows
            // from 0, so the left edge stays still and the image unrolls to the right. The piece
            // and the dotted line use the same method.
            filler.mStartPosition = FEVector3{left, kGraphBottomY - 0.5f * fill, fillerZ};
            filler.mEndPosition = FEVector3{cx, filler.mStartPosition.y, fillerZ};
            filler.mStartSize = FEVector2{0.0f, fill};
            filler.mEndSize = FEVector2{static_cast<float>(ku16StockGraphDayWidth), fill};
            StartAnimation(filler, cFEngDynamicObject::kPosition | cFEngDynamicObject::kSize, kDayAnimSeconds);
        }
        cFEngDynamicImage& image = maaStockGraphSectionImages[piece.row][piece.index];
        image.mFEngObject.Show();
        const float z = image.GetObject()->GetPosition().z;
        image.mStartPosition = FEVector3{left, y, z};
        image.mEndPosition = FEVector3{cx, y, z};
        image.mStartSize = FEVector2{0.0f, height};
        image.mEndSize = FEVector2{static_cast<float>(ku16StockGraphDayWidth), height};
        image.mStartUpperLeftUV = FEVector2{kRevealLeftUV, 0.0f};
        image.mEndUpperLeftUV = image.mStartUpperLeftUV;
        // The right edge of the texture window starts on the left one and moves out with the
        // width, so the graph is uncovered from left to right instead of being squeezed and
        // stretched.
        image.mStartLowerRightUV = FEVector2{kRevealLeftUV, bottomUV};
        image.mEndLowerRightUV = FEVector2{kRevealRightUV, bottomUV};
        StartAnimation(image,
                       cFEngDynamicObject::kPosition | cFEngDynamicObject::kSize | cFEngDynamicObject::kUpperLeftUV |
                           cFEngDynamicObject::kLowerRightUV,
                       kDayAnimSeconds);

        const float lineZ = mDottedLine.GetObject()->GetPosition().z;
        // Start and end are both opaque, which lifts the line at once from the fainter colour it
        // had during bidding.
        mDottedLine.mStartColour = mDottedLine.Opaque();
        mDottedLine.mEndColour = mDottedLine.Opaque();
        mDottedLine.mStartPosition = FEVector3{left, y0, lineZ};
        mDottedLine.mEndPosition = FEVector3{cx, y0, lineZ};
        mDottedLine.mStartSize = FEVector2{0.0f, 16.0f};
        mDottedLine.mEndSize = FEVector2{static_cast<float>(ku16StockGraphDayWidth), 16.0f};
        // The texture grows with the width, from none to the whole image, so the dots keep their
        // spacing while the line extends.
        mDottedLine.mStartLowerRightUV = FEVector2{0.0f, 1.0f};
        mDottedLine.mEndLowerRightUV = FEVector2{1.0f, 1.0f};
        StartAnimation(mDottedLine,
                       cFEngDynamicObject::kColour | cFEngDynamicObject::kPosition | cFEngDynamicObject::kSize |
                           cFEngDynamicObject::kLowerRightUV,
                       kDayAnimSeconds);
        // The next day opens at the level this piece leads to, and OpenBidding reads it for the
        // line, the chances and the pointers' dividing height.
        mn16CurrentStockGraphStartY = static_cast<std::int16_t>(NextStartLevel(start, piece));
    }
    for (cMGComponentSaleOfStockPerPlayer* player : mapSaleOfStockPerPlayerComponent) {
        if (player != nullptr) {
            // Players are given the result as the graph starts to draw, three seconds before it is
            // shown. The later steps read their mbWasCorrectThisRound and score, so this must come
            // before ShowDayResult and the marks.
            player->ProcessStockDay(mResultThisRound, day);
        }
    }
    // Raised last, after the day's column has been used. From here until the next OpenBidding the
    // counter is one ahead of the day on screen.
    ++mu8CurrentWeekDay;
}

void cMiniGameSaleOfStock::ShowDayResult() {
    using namespace SaleOfStock;
    gAudioInterface.PlaySFX(mResultThisRound == eStock_Up ? &Sounds::SFX::Minigame::SaleOfStock::g_ResultsUp
                                                          : &Sounds::SFX::Minigame::SaleOfStock::g_ResultsDown,
                            false);
    // The arrow shrinks from 256 to 128 in one second and then stays until OpenBidding hides it.
    PopIn(maResultArrows[mResultThisRound], FEVector3{0.0f, 0.0f, -2.0f}, FEVector2{256.0f, 256.0f},
          FEVector2{128.0f, 128.0f}, 1.0f);
}

// Serves both the crosses (forRight false) and the ticks (forRight true), so a player gets exactly
// one of them in a day.
void cMiniGameSaleOfStock::ShowMarks(cTintedImage (&marks)[4], const bool forRight) {
    using namespace SaleOfStock;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        if (player == nullptr || player->mbWasCorrectThisRound != forRight) {
            continue;
        }
        // Negative y is up the screen. The heights match the end points of the arrows in
        // DrawCallChanges, so the mark lands on the player's own arrow; players 0 to 3 stand at x
        // -60, -20, 20 and 60.
        const float y = maeCurrentPlayerStockBids[p] == eStockBid_Up ? -140.0f : 140.0f;
        PopIn(marks[p], FEVector3{kMarkerX0 + kMarkerSpacing * static_cast<float>(p), y, -2.0f},
              FEVector2{96.0f, 96.0f}, FEVector2{32.0f, 32.0f}, 0.5f);
    }
}

void cMiniGameSaleOfStock::ShowDividends() {
    using namespace SaleOfStock;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        if (player == nullptr || !player->mbWasCorrectThisRound) {
            continue;
        }
        // Sits 20 units nearer the middle than the tick at 140, on the side of the player's bid.
        const float y = maeCurrentPlayerStockBids[p] == eStockBid_Up ? -120.0f : 120.0f;
        PopIn(maDividends[p], FEVector3{kMarkerX0 + kMarkerSpacing * static_cast<float>(p), y, -20.0f},
              FEVector2{129.0f, 88.5f}, FEVector2{43.0f, 29.5f}, 1.0f);
    }
}

void cMiniGameSaleOfStock::FlyDividends() {
    const FEVector3 prompt = mBidPrompt.GetObject()->GetPosition();
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        if (player == nullptr || !player->mbWasCorrectThisRound) {
            continue;
        }
        cTintedImage& dividend = maDividends[p];
        dividend.mStartPosition = dividend.GetObject()->GetPosition();
        // The dividend is placed relative to the bid prompt, so the prompt's position is taken off
        // the stack's. With the prompt at x -324 on day 0, a stack at x 100 is reached at 424.
        dividend.mEndPosition = FEVector3{mavStockBarBasePositions[p].x - prompt.x,
                                          mavStockBarBasePositions[p].y - prompt.y + 35.0f, -20.0f};
        dividend.mStartColour = dividend.Opaque();
        dividend.mEndColour = dividend.Opaque();
        // The size at which ShowDividends leaves the image; a change there has to be repeated here
        // or the dividend will jump in size as it sets off.
        dividend.mStartSize = FEVector2{43.0f, 29.5f};
        dividend.mEndSize = dividend.mStartSize;
        SaleOfStock::StartAnimation(
            dividend, cFEngDynamicObject::kPosition | cFEngDynamicObject::kColour | cFEngDynamicObject::kSize, 1.0f);
    }
}

void cMiniGameSaleOfStock::FadeDividends() {
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        if (player == nullptr || !player->mbWasCorrectThisRound) {
            continue;
        }
        cTintedImage& dividend = maDividends[p];
        dividend.mStartColour = dividend.Opaque();
        dividend.mEndColour = dividend.Clear();
        // Colour is the sole channel flagged, so the dividend fades where its flight ended. That
        // flight lasts one second and ends as this event comes due.
        SaleOfStock::StartAnimation(dividend, cFEngDynamicObject::kColour, 1.0f);
    }
}

// Sizes the stack to the player's score, either at once or over a second. The seat must have a
// player, as the component is read without a test, and the base position must already be stored.
void cMiniGameSaleOfStock::SetShareStack(const std::uint32_t player, const bool animate) {
    using namespace SaleOfStock;
    const cMGComponentSaleOfStockPerPlayer* component = mapSaleOfStockPerPlayerComponent[player];
    cFEngDynamicImage& stack = maPlayerShareStack[player];
    const float h = StackHeight(component->mn16PlayerScore);
    const FEVector3& base = mavStockBarBasePositions[player];
    // Keeps the foot of the stack fixed at base.y + 66 whatever its height. With h = 132 the
    // centre is at base.y; with h = 100 it is at base.y + 16, and 16 + 50 is again 66.
    const FEVector3 position{base.x, base.y - (0.5f * h - 66.0f), base.z};
    // Shows h of the texture's 192 texels below the 20 that are skipped, so the picture is cropped
    // and not stretched. For h = 100 this gives 120 / 192 = 0.625; it stays within the texture up
    // to h = 172.
    const FEVector2 lowerRight{1.0f, (20.0f + h) / 192.0f};
    FEObject* object = stack.GetObject();
    if (!animate) {
        object->SetPosition(position, false);
        SetSize(object, kStackWidth, h);
        object->SetUpperLeftUV(FEVector2{0.0f, kStackTopUV});
        object->SetLowerRightUV(lowerRight);
        return;
    }
    // Starts from what is on screen, so the growth continues from the previous height. The upper
    // texture corner is not animated, because the unanimated call in Init has already set it and
    // it does not depend on the height.
    stack.mStartPosition = object->GetPosition();
    stack.mEndPosition = position;
    const FEVector3 size = object->GetSize();
    stack.mStartSize = FEVector2{size.x, size.y};
    stack.mEndSize = FEVector2{kStackWidth, h};
    // Uses the same formula with the present height, so the texture keeps its scale from the first
    // frame to the last.
    stack.mStartLowerRightUV = FEVector2{1.0f, (20.0f + size.y) / 192.0f};
    stack.mEndLowerRightUV = lowerRight;
    StartAnimation(stack, cFEngDynamicObject::kPosition | cFEngDynamicObject::kSize | cFEngDynamicObject::kLowerRightUV,
                   1.0f);
}

void cMiniGameSaleOfStock::DrawCallChanges() {
    using namespace SaleOfStock;
    namespace Sfx = Sounds::SFX::Minigame::SaleOfStock;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        if (player == nullptr) {
            continue;
        }
        const eStockBid bid = player->meCurrentBid;
        cTintedImage& arrow = maPlayerChoosingArrows[p];
        // maeCurrentPlayerStockBids holds the bid last drawn, so the arrow and its sound start
        // once per change and not on each update. The marks and dividends read this array too when
        // they pick their side.
        if (bid != maeCurrentPlayerStockBids[p]) {
            maeCurrentPlayerStockBids[p] = bid;
            const bool up = bid == eStockBid_Up;
            const float x = kMarkerX0 + kMarkerSpacing * static_cast<float>(p);
            arrow.mFEngObject.Show();
            arrow.mStartPosition = FEVector3{x, 0.0f, 0.0f};
            // The arrow slides from the middle to the side that was chosen, fading in over 0.2
            // seconds.
            arrow.mEndPosition = FEVector3{x, up ? -140.0f : 140.0f, 0.0f};
            arrow.mStartColour = arrow.Clear();
            arrow.mEndColour = arrow.Opaque();
            StartAnimation(arrow, cFEngDynamicObject::kPosition | cFEngDynamicObject::kColour, 0.2f);
            // The texture corners are not among the animated channels, so turning the arrows after
            // the start is not undone by the animation.
            Orient(arrow.mFEngObject, up);
            Orient(maPlayerArrows[p].mFEngObject, up);
            maPlayerArrows[p].mFEngObject.Show();
            mabChoosingArrowAnimationFinished[p] = false;
            gAudioInterface.PlaySFX(up ? &Sfx::g_SelectHigh : &Sfx::g_SelectLow, false);
        } else if (!arrow.IsAnimating() && !mabChoosingArrowAnimationFinished[p]) {
            // An idle arrow is never animating, so without this flag the selection sound would be
            // stopped again on every update. The flag lets the stop happen once after each slide.
            mabChoosingArrowAnimationFinished[p] = true;
            gAudioInterface.StopSFX(bid == eStockBid_Up ? &Sfx::g_SelectHigh : &Sfx::g_SelectLow);
        }
    }
}

void cMiniGameSaleOfStock::EndGame() {
    using namespace SaleOfStock;
    std::int32_t scores[4] = {};
    // Limits the count to the four seats that the arrays hold. Seats are taken from 0 upwards, and
    // one without a component is ranked with a score of 0.
    const std::uint32_t count = mu8NumPlayers < 4 ? mu8NumPlayers : 4;
    for (std::uint32_t p = 0; p < count; ++p) {
        const cMGComponentSaleOfStockPerPlayer* player = mapSaleOfStockPerPlayerComponent[p];
        scores[p] = player != nullptr ? player->mn16PlayerScore : 0;
    }
    const std::array<std::uint32_t, 4> order = FinishingOrder(scores, count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t p = order[k];
        // The column comes from the player's number p and the place from k, so players keep their
        // own column whatever their rank. Place 0 is flagged as the winner, which is also what
        // plays the sound below a single time.
        mResultsScreenComponent.ShowResult(FEVector3{mXPOSResults[p], mYPOSResults, 30.0f}, p, k, k == 0);
        if (k == 0) {
            gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
        }
    }
    // The state changes after the results have been handed to the results screen.
    SetState(eMiniGameFrameworkState_WaitForExit);
}
