/*
 * Runs the end-of-game podium: the places slide in, then a player's deeds are shown as cards and
 * turned into counters. Initialize lays everything out and starts the first place; after that the
 * package's scripts drive the screen by sending messages to NotificationMessage. A card run starts
 * in StartCardResult, shows its cards one by one, waits on a timer, then hides a card and deals a
 * counter in turn. CounterPlacedCallback asks for the next step until the run index returns to -1.
 * Static entry points reach the live screen through mspCurrentPodiumScreen.
 */
#include "frontend/screens/hud/podium.h"

#include <cstdio>
#include <string>

#include "audio/game/audio_interface.h"
#include "audio/game/end_game_sounds.h"
#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/player_corners.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/square_description.h"
#include "game/rules/board/tile.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/minigame_services.h"

namespace {

constexpr std::int32_t kFirstRoundPopup = 24;  // eQPGP_FirstRound
// Indexed by place, whereas kColours below is indexed by player. Together they form script names:
// player 0 in place 2 uses "blue_3rd".
constexpr const char* kPlaces[cFePodium::kPlayers] = {"1st", "2nd", "3rd", "4th"};
constexpr const char* kColours[cFePodium::kPlayers] = {"blue", "red", "green", "yellow"};
constexpr float kNameWidth = 75.0f;
constexpr float kValueWidth = 30.0f;

// "<prefix><player + 1><suffix>"
std::uint32_t Named(const char* prefix, const std::int32_t n, const char* suffix = "") {
    char name[48];
    // Object names count from 1 and the code counts from 0, so n is raised by one: Named("Player",
    // 0, "Objects") hashes "Player1Objects".
    std::snprintf(name, sizeof name, "%s%d%s", prefix, static_cast<int>(n + 1), suffix);
    return FEHashUpper(name);
}

// A missing object counts as standing at the origin, so layout sums can go on without a null test.
FEVector3 PositionOf(const FEObject* object) {
    return object != nullptr ? object->GetPosition() : FEVector3{};
}

void MoveTo(FEObject* object, const FEVector3& position) {
    if (object != nullptr) {
        object->SetPosition(position, false);
    }
}

void RunScript(FEObject* object, FEScript* script) {
    if (object != nullptr && script != nullptr) {
        object->SetScript(script, true);
    }
}

// The player's dice-pick place 0-3, or -1 when the player is not in the order.
std::int32_t PlaceOf(const std::int32_t player) {
    return Hud::DicePickPlace(player);
}

bool IsPlayer(const long player) {
    return player >= 0 && player < cFePodium::kPlayers;
}

}  // namespace

cFePodium::~cFePodium() {
    // Clears the pointer only if it still names this screen. If another podium has been
    // initialized meanwhile, destroying the old one must not cut the new one off.
    if (mspCurrentPodiumScreen == this) {
        mspCurrentPodiumScreen = nullptr;
    }
}

FEScript* cFePodium::ScriptOf(const FEObject* object, const char* name) {
    return object != nullptr ? object->FindScript(FEHashUpper(name)) : nullptr;
}

void cFePodium::Initialize() {
    cFeMenuScreen::Initialize();
    FE::gFadeScreen.Fade(0.0f, 500, false);
    mbShuttingDown = false;
    mspCurrentPodiumScreen = this;
    // Must run before the maResults loop below, because it fills mapPlayerPosObjs, from which each
    // result takes its object and scripts.
    SetPlayerResultStartPositions();

    // Two marker objects give the places for a card group on display and out of view. They are
    // read once here, and StartCardResult later moves whole groups between them.
    mCardDisplayPos = PositionOf(FindNamed("CardDisplayPos"));
    mCardHidePos = PositionOf(FindNamed("CardHidePos"));
    for (std::int32_t t = 0; t < kTiles; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "Tile%02d", static_cast<int>(t));
        mapTileImgs[t] = FindNamed(name);
    }
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        mapTabImgs[i] = FindObject(Named("TabImgPlayer", i));
    }
    for (std::int32_t k = 0; k < kCardResults; ++k) {
        CardResultInfo& result = maCardResults[k];
        result.mpGroup = FindObject(Named("CardCount", k));
        // Layout k holds k + 1 cards, so the inner loop stops at k. For k = 2 the group is
        // "CardCount3" and its cards are "C3Card1" to "C3Card3".
        for (std::int32_t c = 0; c <= k; ++c) {
            char base[32];
            std::snprintf(base, sizeof base, "C%dCard%d", static_cast<int>(k + 1), static_cast<int>(c + 1));
            const std::string prefix = base;
            CardInfo& card = result.maCards[c];
            card.mpGroup = FindNamed(base);
            card.mpImg = FindNamed((prefix + "Img").c_str());
            card.mpName = FindString(FEHashUpper((prefix + "Name").c_str()));
            card.mpValue = FindString(FEHashUpper((prefix + "Value").c_str()));
            card.mpTab = FindNamed((prefix + "Tab").c_str());
        }
    }
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        ResultInfo& result = maResults[i];
        result.mVisible = true;
        result.mRemoved = false;
        result.mpObj = mapPlayerPosObjs[i];
        result.mpScriptInit = ScriptOf(result.mpObj, "Init");
        result.mpScriptShow = ScriptOf(result.mpObj, "Show");
        result.mpScriptHide = ScriptOf(result.mpObj, "Hide");
    }
    mpCounterShowTimer = FindNamed("CounterShowTimer");
    mpCounterShowTimerScriptInit = ScriptOf(mpCounterShowTimer, "Init");
    mpCounterShowTimerScriptShowCounter = ScriptOf(mpCounterShowTimer, "CounterShow");
    // -1 means that no card run is in progress. The card messages test for it, so a late one from
    // the package is ignored.
    mCurrentCardResultIdx = -1;
    cPlayerCorners::DisableText();
    mpCardNamePosNormal = FindNamed("CardNamePosNormal");
    mpCardNamePosUp = FindNamed("CardNamePosUp");
    UpdateStrings();
}

void cFePodium::SetPlayerResultStartPositions() {
    FEVector3 groupPositions[kPlayers];
    FEVector3 resultPositions[kPlayers];
    // All positions are read in this pass, before the second pass moves anything. Reading and
    // moving in one loop would pick up groups already shifted: if player 0 took player 2's place,
    // player 2's original position would be lost to the others.
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        maPlayerDone[i] = false;
        groupPositions[i] = PositionOf(FindObject(Named("Player", i, "Objects")));
        const FEVector3 tab = PositionOf(FindObject(Named("Tab_Player", i)));
        maTabPositions[i] =
            FEVector3{tab.x + groupPositions[i].x, tab.y + groupPositions[i].y, tab.z + groupPositions[i].z};
        resultPositions[i] = PositionOf(FindObject(Named("ResultPosPlayer", i)));
        for (const char* place : kPlaces) {
            // Each player has one label per place. All are cleared here, and only the one that
            // matches the player's place is made white below, so a player outside the order shows
            // none.
            Hud::SetColour(FindObject(Named("Player", i, place)), kColourClear);
        }
    }
    for (std::int32_t t = 0; t < kTokens; ++t) {
        mapPieces[t] = FindObject(Named("TokenImage", t));
    }
    iMiniGameServices* minigames = Service<iMiniGameServices>::Get();
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        mapPlayerPosObjs[i] = nullptr;
        const std::int32_t place = PlaceOf(i);
        if (place < 0 || place >= kPlayers) {
            continue;  // not in the dice-pick order: no place on the podium
        }
        // The group belongs to player i but goes to the spot of his place. A player 3 who came
        // first, place 0, moves to where player 0's group stood.
        MoveTo(FindObject(Named("Player", i, "Objects")), groupPositions[place]);
        FEObject* marker = FindObject(Named("ResultPosPlayer", i));
        MoveTo(marker, resultPositions[place]);
        const FEVector3 tab = maTabPositions[place];
        // maTabPositions was computed from the original layout and is indexed by place, so the
        // token lands on the tab of its new spot. The z offset of -1 keeps it apart from the tab
        // in depth.
        MoveTo(mapPieces[GetPlayerPieceIdx(i)], FEVector3{tab.x, tab.y, tab.z - 1.0f});

        FEObject* positionObject = FindObject(Named("Player", i, kPlaces[place]));
        mapPlayerPosObjs[i] = positionObject;
        Hud::SetColour(positionObject, kColourWhite);
        FEVector3 start{};
        // Without the minigame service the start stays at the origin, and the z offset below is
        // still added.
        if (minigames != nullptr) {
            const cMiniGameResultPosition& from = minigames->GetManager().maResultPositionsForPlayer[i];
            start = FEVector3{from.x, from.y, from.z};
        }
        start.z += 20.0f;
        FEScript* fromMiniGame = ScriptOf(positionObject, "MoveFromMiniGame");
        Hud::SetKey(fromMiniGame, 0, start);
        RunScript(positionObject, fromMiniGame);
        char name[16];
        std::snprintf(name, sizeof name, "%s_%s", kColours[i], kPlaces[place]);
        // The first key is the minigame position and the last, at the script's full length, is the
        // marker's. The marker was already moved to the player's place above, so the slide ends
        // there.
        if (FEScript* move = ScriptOf(positionObject, name); move != nullptr && move->TrackCount > 0) {
            Hud::SetKey(move, 0, start);
            Hud::SetKey(move, move->Length, PositionOf(marker));
        }
    }
    // Only the first place is started from here. The others follow when the package sends their
    // kMsgMoveResult message.
    MoveResult(FindPlayerWithResult(0));
    gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_Win, false);
}

void cFePodium::MoveResult(const std::int32_t player) {
    const std::int32_t place = PlaceOf(player);
    if (IsPlayer(player) && place >= 0 && place < kPlayers) {
        char name[16];
        std::snprintf(name, sizeof name, "%s_%s", kColours[player], kPlaces[place]);
        // Picks the movement by colour and place, for example "red_2nd" for player 1 in place 1.
        // If the label or the script is missing, nothing moves, but the sound below still plays.
        RunScript(mapPlayerPosObjs[player], ScriptOf(mapPlayerPosObjs[player], name));
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_ScoreWhoosh, false);
}

void cFePodium::FadeOutPlayerThing(const std::int32_t player) {
    for (const char* prefix : {"Tab_Player", "ResultBoxPlayer", "FlashPlayer"}) {
        FEObject* object = FindObject(Named(prefix, player));
        RunScript(object, ScriptOf(object, "Fade_Out"));
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_ScoreWhoosh, false);
}

void cFePodium::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                    FEPackage* package) {
    for (std::int32_t place = 0; place < kPlayers; ++place) {
        if (msg == kMsgResultDone[place]) {
            const std::int32_t player = FindPlayerWithResult(static_cast<std::uint32_t>(place));
            // The done flag lets each player's fade run once, even if the package repeats the
            // message.
            if (!maPlayerDone[player]) {
                maPlayerDone[player] = true;
                if (place == 0) {
                    UnhighlightPlayer(static_cast<unsigned char>(player));
                }
                FadeOutPlayerThing(player);
            }
        } else if (place > 0 && msg == kMsgMoveResult[place]) {
            // Place 0 is left out because SetPlayerResultStartPositions has already started it.
            MoveResult(FindPlayerWithResult(static_cast<std::uint32_t>(place)));
        }
    }
    if (msg == kMsgScoreHit) {
        gAudioInterface.StopSFX(&Sounds::SFX::Podium::g_ScoreWhoosh);
        gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_ScoreHit, false);
        gAudioInterface.StopSFX(&Sounds::SFX::Podium::g_Win);
    } else if (msg == kMsgPlay) {
        if (Hud::HasQuickPlaySimulator()) {
            Hud::FinishedPodiumResultMoving();
            for (std::int32_t i = 0; i < kPlayers; ++i) {
                UnhighlightPlayer(static_cast<unsigned char>(i));
            }
        }
    } else if (msg == kMsgCardInPlace) {
        if (mCurrentCardResultIdx != -1) {
            // The count says how many cards are still to appear. At 0 the last one has landed, and
            // the timer gives a pause before the cards begin to leave.
            if (mCurrentCardOperationCount > 0) {
                ShowNextCard();
            } else {
                RunShowCounterTimer();
            }
            gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_CardDown, false);
            if (iEndGameSceneServices* scene = Service<iEndGameSceneServices>::Get()) {
                scene->PlacingCounterCallBack(mCurrentCardResultPlayerIdx);
            }
        }
    } else if (msg == kMsgCardHidden) {
        if (mCurrentCardResultIdx != -1) {
            // The counter is dealt only after its card has gone, so cards and counters alternate.
            DealCounter();
        }
    } else if (msg == kMsgShowNextCounter) {
        mCurrentCardResultDoneCount = 0;
        HideNextCard();
    }
    // Every message is passed on to the base class, including those handled above.
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFePodium::Uninitialize() {
    mbShuttingDown = true;
    mspCurrentPodiumScreen = nullptr;
    mCurrentCardResultIdx = -1;
    // Brings back corners that HidePlayerResult may have hidden while the podium was up.
    cPlayerCorners::ShowAllCorners();
    gAudioInterface.StopSFX(&Sounds::SFX::Podium::g_Win);
}

void cFePodium::PackageLoadedCallback(FEPackage* package, void* camera) {
    if (package == nullptr) {
        return;
    }
    package->Priority -= 1;
    if (iEndGameSceneServices* scene = Service<iEndGameSceneServices>::Get()) {
        scene->SetPushedPackage(camera, package);
    }
}

void cFePodium::HighlightPlayer(const unsigned char player) {
    if (mspCurrentPodiumScreen != nullptr && IsPlayer(player)) {
        Hud::SetColour(mspCurrentPodiumScreen->maResults[player].mpObj, kColourWhite);
    }
    // Runs even when no podium exists or the player is out of range. It undoes the DisableText
    // call made in Initialize.
    cPlayerCorners::EnableText();
}

void cFePodium::UnhighlightPlayer(const unsigned char player) {
    if (mspCurrentPodiumScreen != nullptr && IsPlayer(player)) {
        Hud::SetColour(mspCurrentPodiumScreen->maResults[player].mpObj, kColourGrey);
    }
}

void cFePodium::ShowOnlyPlayerResult(const long player) {
    if (mspCurrentPodiumScreen == nullptr) {
        return;
    }
    // The others are hidden first. An out-of-range player matches none of them, so all four
    // results end up hidden.
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        if (i != player) {
            mspCurrentPodiumScreen->HidePlayerResult(i);
        }
    }
    mspCurrentPodiumScreen->ShowPlayerResult(player);
}

void cFePodium::ShowPlayerResultOf(const long player) {
    if (mspCurrentPodiumScreen != nullptr) {
        mspCurrentPodiumScreen->ShowPlayerResult(player);
    }
}

void cFePodium::HidePlayerResultOf(const long player) {
    if (mspCurrentPodiumScreen != nullptr) {
        mspCurrentPodiumScreen->HidePlayerResult(player);
    }
}

void cFePodium::ShowPlayerResult(const long player) {
    cPlayerCorners::ShowCorner(player);
    if (!IsPlayer(player)) {
        return;
    }
    ResultInfo& result = maResults[player];
    // The script runs only on a real change from hidden to visible, so repeated calls do not
    // restart the animation. HidePlayerResult mirrors this.
    if (!result.mVisible) {
        RunScript(result.mpObj, result.mpScriptShow);
        result.mVisible = true;
    }
}

void cFePodium::HidePlayerResult(const long player) {
    cPlayerCorners::HideCorner(player);
    if (!IsPlayer(player)) {
        return;
    }
    ResultInfo& result = maResults[player];
    if (result.mVisible) {
        RunScript(result.mpObj, result.mpScriptHide);
        result.mVisible = false;
    }
}

void cFePodium::ShowAllPlayerResults() {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        // StartCardResult marks a player as removed when it clears his result for the cards.
        // Skipping him here leaves his corner as it is too, since ShowPlayerResult would also call
        // ShowCorner.
        if (!maResults[i].mRemoved) {
            ShowPlayerResult(i);
        }
    }
}

void cFePodium::HideAllPlayerResults() {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        if (!maResults[i].mRemoved) {
            HidePlayerResult(i);
        }
    }
}

std::int32_t cFePodium::FindPlayerWithResult(const std::uint32_t place) {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        if (PlaceOf(i) == static_cast<std::int32_t>(place)) {
            return i;
        }
    }
    // Falls back to player 0 when nobody holds the place, so the result can always index the
    // per-player arrays, as NotificationMessage does without a check.
    return 0;
}

std::int32_t cFePodium::GetPlayerPieceIdx(const long player) {
    const Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr || !IsPlayer(player)) {
        return 0;
    }
    const Vant::cVNPlayerState* seat = state->GetPlayer(static_cast<std::uint32_t>(player));
    // A missing seat counts as token 0. The result indexes mapPieces directly, which is why it
    // goes through TableIndex with kTokens as the limit.
    return Hud::TableIndex(seat != nullptr ? seat->GetTokenID() : 0, kTokens, "podium player's token");
}

// ---- Card results ----

void cFePodium::ShowPlayerCardResult(const unsigned char player, const long count, const unsigned long* tiles) {
    if (mspCurrentPodiumScreen == nullptr) {
        return;
    }
    // With no deeds there are no cards to show, but the player still gets one counter dealt at
    // once, and no card run is started.
    if (count < 1 || tiles == nullptr) {
        Hud::DealCounter(player);
        return;
    }
    mspCurrentPodiumScreen->StartCardResult(player, static_cast<std::int32_t>(count), tiles);
}

void cFePodium::StartCardResult(const std::int32_t player, const std::int32_t count, const unsigned long* tiles) {
    // No more than kCardResults cards are shown, yet the full count is kept in
    // mCurrentCardResultCounters so that the remaining counters are still dealt.
    const std::int32_t shown = count < kCardResults ? count : kCardResults;
    if (IsPlayer(player)) {
        Hud::SetColour(maResults[player].mpObj, kColourClear);
        maResults[player].mRemoved = true;
    }
    for (std::int32_t k = 0; k < kCardResults; ++k) {
        // The layout with exactly the needed number of cards sits at index shown - 1. Three deeds
        // select index 2, and every other layout is moved out of view.
        MoveTo(maCardResults[k].mpGroup, k == shown - 1 ? mCardDisplayPos : mCardHidePos);
    }
    for (std::int32_t c = 0; c < shown; ++c) {
        CardInfo& card = maCardResults[shown - 1].maCards[c];
        FillCard(card, static_cast<long>(tiles[c]));
        if (card.mpGroup != nullptr) {
            if (FEScript* init = ScriptOf(card.mpGroup, "Init")) {
                // Init is rewound before it is set, so a card used in an earlier run starts again
                // from its first frame.
                init->CurTime = 0;
                card.mpGroup->SetScript(init, true);
            }
        }
    }
    // All run state has to be in place before ShowNextCard, which picks its card from the index
    // and the operation count.
    mCurrentCardResultIdx = shown - 1;
    mCurrentCardResultPlayerIdx = player;
    mCurrentCardResultDoneCount = 0;
    mCurrentCardOperationCount = shown;
    mCurrentCardResultCounters = count;
    mCurrentCardResultCountersDealt = 0;
    ShowNextCard();
}

void cFePodium::FillCard(CardInfo& card, const long tile) const {
    Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr || tile < 0 || tile >= kTiles) {
        return;  // no square: the card keeps what it shows
    }
    const cVNTile* square = state->GetTile(static_cast<std::int32_t>(tile));
    if (square == nullptr) {
        return;
    }
    Hud::CopyImageHandle(card.mpImg, mapTileImgs[tile]);
    SetObjectString(card.mpName, square->GetName());
    ScaleFEStringToFit(card.mpName, kNameWidth);
    bool raised = true;
    if (square->m_TileType == eTT_Property) {
        const auto* property = static_cast<const cVNPropertyTile*>(square);
        std::int32_t owner = -1;
        const Vant::cVNBasePlayer* holder = property->m_pOwnedPlayer;
        // A deed held by the bank counts as unowned, so its tab is cleared like that of a deed
        // with no holder.
        if (holder != nullptr && holder != state->GetBanker() && !holder->IsBanker()) {
            const std::int32_t id = holder->GetPlayerID();
            owner = IsPlayer(id) ? id : -1;
        }
        if (owner >= 0) {
            Hud::CopyImageHandle(card.mpTab, mapTabImgs[owner]);
            Hud::SetColour(card.mpTab, kColourWhite);
        } else {
            Hud::SetColour(card.mpTab, kColourClear);
        }
        Hud::SetMoneyText(card.mpValue, property->m_Value, 64);
        ScaleFEStringToFit(card.mpValue, kValueWidth);
        // The scene tile decides the name's height when there is one, otherwise the property's own
        // type does. Squares that are not property keep the default and use the upper position.
        raised = property->m_pSceneTile != nullptr ? property->m_pSceneTile->mPropertyType != 0
                                                   : property->m_PropertyType != ePT_Site;
    } else {
        // Nobody owns this square: an owner's tab left from the card's last deed would name one.
        Hud::SetColour(card.mpTab, kColourClear);
        SetObjectString(card.mpValue, u"");
    }
    const FEObject* marker = raised ? mpCardNamePosUp : mpCardNamePosNormal;
    if (card.mpName != nullptr && marker != nullptr) {
        card.mpName->SetPosition(marker->GetPosition(), false);
    }
    Hud::SetColour(card.mpName, kColourBlue);
    Hud::SetColour(card.mpValue, kColourBlue);
}

void cFePodium::ShowNextCard() {
    if (mCurrentCardResultIdx < 0 || mCurrentCardOperationCount < 1) {
        return;
    }
    // The operation count falls from the number of cards to 0, so the highest card comes first.
    // With three deeds the order is card 2, 1, 0, and the count ends at 0, ready for HideNextCard.
    CardInfo& card = maCardResults[mCurrentCardResultIdx].maCards[mCurrentCardOperationCount - 1];
    RunScript(card.mpGroup, ScriptOf(card.mpGroup, "Show"));
    gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_CardOn, false);
    --mCurrentCardOperationCount;
}

void cFePodium::HideNextCard() {
    // Once the count exceeds the index, every card of the layout has left. With three cards the
    // index is 2, so a count of 3 stops here.
    if (mCurrentCardResultIdx < 0 || mCurrentCardOperationCount > mCurrentCardResultIdx) {
        return;
    }
    // Uses the count before raising it, so cards leave in the order 0, 1, 2, the reverse of how
    // they came.
    CardInfo& card = maCardResults[mCurrentCardResultIdx].maCards[mCurrentCardOperationCount];
    RunScript(card.mpGroup, ScriptOf(card.mpGroup, "Hide"));
    gAudioInterface.PlaySFX(&Sounds::SFX::Podium::g_CardOff, false);
    ++mCurrentCardOperationCount;
}

void cFePodium::RunShowCounterTimer() const {
    // Setting Init first puts the timer back to its beginning, so the wait can be used again for
    // the next player's cards.
    RunScript(mpCounterShowTimer, mpCounterShowTimerScriptInit);
    RunScript(mpCounterShowTimer, mpCounterShowTimerScriptShowCounter);
}

void cFePodium::DealCounter() {
    // The counter is tallied before it is dealt. If placing it leads straight back to
    // CounterPlacedCallback, the comparison there already includes it.
    ++mCurrentCardResultCountersDealt;
    Hud::DealCounter(mCurrentCardResultPlayerIdx);
}

void cFePodium::HideCurrentCardResult() {
    if (mspCurrentPodiumScreen != nullptr && mCurrentCardResultIdx >= 0 && mCurrentCardResultIdx < kCardResults) {
        MoveTo(mspCurrentPodiumScreen->maCardResults[mCurrentCardResultIdx].mpGroup,
               mspCurrentPodiumScreen->mCardHidePos);
    }
}

void cFePodium::CounterPlacedCallback() {
    cFePodium* podium = mspCurrentPodiumScreen;
    // With no podium on screen the callback serves the board instead: a counter placed while the
    // turn index is 0 brings up the first-round popup.
    if (podium == nullptr) {
        const Vant::cVNGameState* state = Hud::GameState();
        if (state != nullptr && state->GetCurrentTurnIndex() == 0) {
            if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
                (void)board->DisplayGamePopup(kFirstRoundPopup, nullptr, -1);
            }
        }
        return;
    }
    if (mCurrentCardResultIdx < 0) {
        return;
    }
    // Takes one step for each counter placed. With eight deeds and six cards, the first six
    // counters follow their cards; the tally is then 6 of 8, two more are dealt from here, and the
    // next call sets the index to -1 and ends the run.
    if (podium->mCurrentCardOperationCount > mCurrentCardResultIdx) {
        // Every deed has left; counters beyond the sixth deed are dealt one after another.
        if (podium->mCurrentCardResultCountersDealt < podium->mCurrentCardResultCounters) {
            podium->DealCounter();
        } else {
            mCurrentCardResultIdx = -1;
        }
    } else {
        podium->HideNextCard();
    }
}

cFeMenuScreen* CreatePodiumScreen(const ScreenConstructorData& data) {
    return new cFePodium(data);
}

namespace {

struct RegisterPodium {
    // The constructor runs during static initialisation, when gRegisterPodium below is built, so
    // the package name is tied to its creator without any explicit call.
    RegisterPodium() { Hud::RegisterScreen(cFePodium::kPackage, &CreatePodiumScreen); }
};
const RegisterPodium gRegisterPodium;

}  // namespace
