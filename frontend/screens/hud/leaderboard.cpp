/*
 * Shows the standings after a round as panels that start in last round's order and swap places
 * until the richest is on top. Initialize ranks the players, fills the panels and starts the music
 * and speech; Update then makes at most one swap per call through UpdateResultSort. The speech
 * callbacks keep a count of lines still to end, and CheckNextButton offers the continue button
 * only when that count is down to zero and the sorting is done. Confirm then leaves the screen,
 * and Uninitialize ends what Initialize announced to the board scene.
 */
#include "frontend/screens/hud/leaderboard.h"

#include <cstdio>

#include "audio/game/end_game_sounds.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/screens/hud/bankruptcy.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/transition.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/format/locale.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/vantor.h"

namespace {

namespace Sfx = Sounds::SFX::Leaderboard;
namespace Lines = Sounds::Voice::Richest::SuperFast;

// The bound is the number of panels, not the number of players in the game; callers that need a
// present player compare with mPresent.
const Vant::cVNPlayerState* PlayerAt(const std::int32_t index) {
    const Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr && index >= 0 && index < cFeQVEditionLeaderboardKPW::kPlayers
               ? state->GetPlayer(static_cast<std::uint32_t>(index))
               : nullptr;
}

std::int32_t CurrentTurn() {
    const Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr ? state->GetCurrentTurnIndex() : 0;
}

// The fallback of 1, with CurrentTurn's 0, makes a missing game look like its own last round.
std::int32_t NumRounds() {
    const Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr ? state->GetNumRoundsInGame() : 1;
}

void Run(FEObject* panel, FEScript* script) {
    if (panel != nullptr && script != nullptr) {
        panel->SetScript(script, true);
    }
}

}  // namespace

// This object is the speech callback, so it clears itself once for each line still counted before
// it goes away.
cFeQVEditionLeaderboardKPW::~cFeQVEditionLeaderboardKPW() {
    while (mSpeechToWaitFor > 0) {
        gAudioInterface.ClearCallback(this);
        --mSpeechToWaitFor;
    }
}

// The count is compared as unsigned before the cast, so the result stays within 0 to kPlayers and
// can bound loops over the panel arrays.
std::int32_t cFeQVEditionLeaderboardKPW::PresentPlayers() {
    const Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr) {
        return 0;
    }
    const std::uint32_t players = state->GetNumPlayers();
    return players < static_cast<std::uint32_t>(kPlayers) ? static_cast<std::int32_t>(players) : kPlayers;
}

std::int32_t cFeQVEditionLeaderboardKPW::WealthOf(const std::int32_t player) {
    const Vant::cVNPlayerState* seat = PlayerAt(player);
    return seat != nullptr ? seat->CalcTotalWealth() : 0;
}

void cFeQVEditionLeaderboardKPW::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    sm_IsFinished = false;
    // The count must be reset before InitialisePlayers, which starts speech with this screen as
    // the callback; a later reset would lose lines already queued.
    mSpeechToWaitFor = 0;
    InitialiseMonthName();
    InitialisePlayers();
    SetInitialButton(kContinueButton);
    if (FEInterface* iface = gFEngManager.mpFEInterface) {
        for (long pointer = 0; pointer < kPlayers; ++pointer) {
            // Only pointer 0 can work this screen.
            iface->SetPointerEnabled(pointer, pointer == 0);
        }
    }
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->ShowingNonInGameScreen(true);
    }
    // The theme comes from profile data, so it is brought into the music table's range before it
    // is used as an index.
    const std::int32_t theme = Hud::TableIndex(Hud::GameTheme(), Sounds::kNumThemes, "round-end music theme");
    gAudioInterface.PlayMusic(&Sounds::Music::Richest::g_EndRound[theme]);
}

void cFeQVEditionLeaderboardKPW::InitialiseMonthName() {
    const std::int32_t turn = CurrentTurn();
    char key[32];
    // Turns count from 0: in a game of 12 rounds, turn 11 takes the end-of-game title and turn 3
    // takes "$EndRound3".
    if (turn + 1 == NumRounds()) {
        std::snprintf(key, sizeof key, "$EndGame");
    } else {
        std::snprintf(key, sizeof key, "$EndRound%d", static_cast<int>(turn));
    }
    FEString* title = FindString(kRoundTitle);
    if (const char16_t* text = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key));
        text != nullptr) {
        SetObjectString(title, text);
    }
    if (title != nullptr) {
        title->Flags |= kFlagDirty;
    }
}

// Three orders meet here: p is a player and also names his panel, k is a rank with 0 the richest,
// and a slot is a place on the screen. ranked maps rank to player; maCurrentResultPosIdxs maps
// slot to the player whose panel stands there.
void cFeQVEditionLeaderboardKPW::InitialisePlayers() {
    mPresent = PresentPlayers();
    const std::int32_t turn = CurrentTurn();
    std::int32_t ranked[kPlayers] = {0, 1, 2, 3};
    std::int32_t wealth[kPlayers] = {};
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        const Vant::cVNPlayerState* player = PlayerAt(i);
        wealth[i] = WealthOf(i);
        // An absent player counts as token 0; his panel is hidden further down.
        const std::int32_t token =
            Hud::TableIndex(player != nullptr ? player->GetTokenID() : 0, cFeBankruptcy::kTokens, "leaderboard token");
        Hud::CopyImageHandle(FindObject(kFirstTokenIcon + static_cast<std::uint32_t>(i)),
                             FindObject(cFeBankruptcy::m_sPieceHashes[token]));
    }
    // Adjacent swaps only when strictly poorer, so equal wealth keeps player order; absent players stay
    // below the others, unsorted.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Wealth 500, 900, 900 for players 0, 1, 2: the first pass turns the order 0, 1, 2 into 1,
        // 0, 2 and then 1, 2, 0. The second pass swaps nothing and ends the loop.
        for (std::int32_t k = 1; k < mPresent; ++k) {
            if (wealth[ranked[k - 1]] < wealth[ranked[k]]) {
                const std::int32_t held = ranked[k - 1];
                ranked[k - 1] = ranked[k];
                ranked[k] = held;
                swapped = true;
            }
        }
    }
    // In the first round there is no earlier rank, so the panels start in player order and this
    // mapping stands.
    for (std::int32_t slot = 0; slot < kPlayers; ++slot) {
        maCurrentResultPosIdxs[slot] = slot;
    }
    if (turn != 0) {
        // Each present panel starts at last round's rank, or at its new rank without one.
        bool taken[kPlayers] = {};
        std::int32_t start[kPlayers] = {-1, -1, -1, -1};
        for (std::int32_t k = 0; k < mPresent; ++k) {
            const std::int32_t p = ranked[k];
            const Vant::cVNPlayerState* player = PlayerAt(p);
            const std::int32_t last = player != nullptr ? player->m_iLastRoundRank : -1;
            // A rank is accepted only if it lies among the present slots and no richer player has
            // claimed it; otherwise -1 leaves the panel for the second pass.
            start[p] = last >= 0 && last < mPresent && !taken[last] ? last : -1;
            if (start[p] >= 0) {
                taken[start[p]] = true;
            }
        }
        // Valid old ranks are all claimed before the gaps are filled. With ranked 2, 0, 1 and last
        // ranks 0, 1, 1 in that order, players 2 and 0 take slots 0 and 1, and player 1, whose
        // rank is taken, gets slot 2.
        for (std::int32_t k = 0; k < mPresent; ++k) {
            const std::int32_t p = ranked[k];
            if (start[p] < 0) {
                // A rank already taken by another panel puts this one at the first free slot.
                std::int32_t slot = !taken[k] ? k : 0;
                // Ends within the present slots: while a panel is still unplaced, fewer than
                // mPresent of them are taken.
                while (taken[slot]) {
                    ++slot;
                }
                start[p] = slot;
                taken[slot] = true;
            }
            maCurrentResultPosIdxs[start[p]] = p;
        }
    }
    for (std::int32_t k = 0; k < kPlayers; ++k) {
        const std::int32_t p = ranked[k];
        // The const is cast away because the new rank is stored in the player's state below.
        Vant::cVNPlayerState* player = const_cast<Vant::cVNPlayerState*>(PlayerAt(p));
        using namespace Vant::Locale;
        if (g_pDefaultCountryFormatting == nullptr || g_pDefaultCountryFormatting->m_pCurrencyFormat == nullptr ||
            !g_pDefaultCountryFormatting->m_pCurrencyFormat->Format(
                m_FormattedMoneyBuffers[k], 32, g_pDefaultNumberFormat, g_pDefaultCurrencySymbol, wealth[p])) {
            m_FormattedMoneyBuffers[k][0] = u'\0';
        }
        // Panels and texts are indexed by player, the money buffers by rank; wealth[p] goes into
        // buffer k and from there to player p's text.
        ResultTab& tab = maResultTabs[p];
        tab.mpTab = FindObject(kPanels[p]);
        tab.mpScriptInit = tab.mpTab != nullptr ? tab.mpTab->FindScript(kFEScriptInit) : nullptr;
        tab.mpScriptMoveOver = tab.mpTab != nullptr ? tab.mpTab->FindScript(kScriptMoveOver) : nullptr;
        tab.mpScriptMoveUnder = tab.mpTab != nullptr ? tab.mpTab->FindScript(kScriptMoveUnder) : nullptr;
        tab.muEventMoveFinished = kMsgMoveFinished[p];
        // The panel's position as first laid out doubles as the position of the slot with the same
        // number, so it must be read before the loop below moves the panels.
        maResultPositions[p] = tab.mpTab != nullptr ? tab.mpTab->GetPosition() : FEVector3{};
        if (k >= mPresent) {
            IgnoreAndHideObject(tab.mpTab);
            continue;
        }
        SetObjectString(kFirstNameText + static_cast<std::uint32_t>(p), player != nullptr ? player->GetName() : u"");
        SetObjectString(kFirstWealthText + static_cast<std::uint32_t>(p), m_FormattedMoneyBuffers[k]);
        if (player != nullptr) {
            // Kept for the next round's starting order. It may be written only now, after the old
            // rank has been used above.
            player->m_iLastRoundRank = k;
        }
    }
    // Puts each panel at its starting slot; the swaps of UpdateResultSort bring it to its new rank
    // from there.
    for (std::int32_t slot = 0; slot < kPlayers; ++slot) {
        if (FEObject* panel = maResultTabs[maCurrentResultPosIdxs[slot]].mpTab) {
            panel->SetPosition(maResultPositions[slot], false);
        }
    }
    mFinishedAllSorting = false;
    mCurrentResultMoveIdx = -1;

    const std::int32_t rounds = NumRounds();
    const BrimboAudio::AudioHash* line = &Lines::EndOfRound::Subsequent;
    // The first-round line is tested first, so a game of a single round gets it rather than the
    // final one.
    if (turn == 0) {
        line = &Lines::EndOfRound::First;
    } else if (turn == rounds - 1) {
        line = &Lines::EndOfRound::Final;
    }
    gAudioInterface.PlaySpeech(line, this);
    // The leader is named only when strictly richer than the second, so a tie for first place
    // stays unremarked, as does the last round.
    if (mPresent > 1 && wealth[ranked[0]] > wealth[ranked[1]] && turn != rounds - 1) {
        gAudioInterface.PlaySpeechByPlayerId(&Lines::Leaderboard::Comment::PxLeading, ranked[0], this);
    }
    // Sorting is marked unfinished just above, so this hides the continue prompt and button for
    // now.
    CheckNextButton();
}

// Looks down the slots for the first neighbours in the wrong order, swaps that pair and stops; a
// full order takes several calls. It uses the same strict comparison as the ranking, so equal
// wealth never swaps and the sorting comes to an end.
void cFeQVEditionLeaderboardKPW::UpdateResultSort() {
    bool swapped = false;
    for (std::int32_t j = 1; j < mPresent && !swapped; ++j) {
        const std::int32_t below = maCurrentResultPosIdxs[j];
        const std::int32_t above = maCurrentResultPosIdxs[j - 1];
        if (WealthOf(above) >= WealthOf(below)) {
            continue;
        }
        const FEVector3& slotJ = maResultPositions[j];
        const FEVector3& slotAbove = maResultPositions[j - 1];
        ResultTab& up = maResultTabs[below];
        // The richer panel travels at the over depth and the poorer one at the under depth, so
        // they cross without sharing a depth. The keys are written before the scripts run, since
        // the same scripts serve whatever pair of slots is being swapped.
        Hud::SetKey(up.mpScriptInit, 0, FEVector3{slotJ.x, slotJ.y, kDepthOver});
        Hud::SetKey(up.mpScriptMoveOver, 0, FEVector3{slotJ.x, slotJ.y, kDepthOver});
        if (up.mpScriptMoveOver != nullptr) {
            // Keys are addressed by time and the last one lies at Length - 1, so this sets where
            // the move ends.
            Hud::SetKey(up.mpScriptMoveOver, up.mpScriptMoveOver->Length - 1,
                        FEVector3{slotAbove.x, slotAbove.y, kDepthOver});
        }
        Run(up.mpTab, up.mpScriptInit);
        Run(up.mpTab, up.mpScriptMoveOver);
        ResultTab& down = maResultTabs[above];
        Hud::SetKey(down.mpScriptInit, 0, FEVector3{slotAbove.x, slotAbove.y, kDepthUnder});
        Hud::SetKey(down.mpScriptMoveUnder, 0, FEVector3{slotAbove.x, slotAbove.y, kDepthUnder});
        if (down.mpScriptMoveUnder != nullptr) {
            // The poorer panel ends on the slot's own depth, not the under depth it started from.
            Hud::SetKey(down.mpScriptMoveUnder, down.mpScriptMoveUnder->Length - 1, slotJ);
        }
        Run(down.mpTab, down.mpScriptInit);
        Run(down.mpTab, down.mpScriptMoveUnder);
        mCurrentResultMoveIdx = below;
        // The order is updated as soon as the move starts, so the next call already compares the
        // new neighbours.
        maCurrentResultPosIdxs[j - 1] = below;
        maCurrentResultPosIdxs[j] = above;
        gAudioInterface.PlaySFX(&Sfx::g_Move, false);
        swapped = true;
    }
    const bool sorted = !swapped;
    // Acts only on a change, so the end sound and the sparkle loop start once and not on each
    // update. A later swap turns the flag back and hides the continue button again.
    if (sorted != mFinishedAllSorting) {
        mFinishedAllSorting = sorted;
        CheckNextButton();
        if (sorted) {
            gAudioInterface.PlaySFX(&Sfx::g_EndMove, false);
            gAudioInterface.PlaySFX(&Sfx::g_SparkleLoop, true);
        }
    }
}

void cFeQVEditionLeaderboardKPW::Update() {
    UpdateStrings();
    // The texts are refreshed even while the game is paused; only the swapping waits.
    if (gVantor.m_State != Vantor::PAUSE_GAME) {
        UpdateResultSort();
    }
}

// Must be called after each change of the speech count or the sorted flag, as nothing else brings
// the button up to date.
void cFeQVEditionLeaderboardKPW::CheckNextButton() {
    if (mSpeechToWaitFor <= 0 && mFinishedAllSorting) {
        UnIgnoreAndUnHideObject(kContinuePrompt);
        UnIgnoreObject(kContinueButton);
        SetInitialButton(kContinueButton);
    } else {
        IgnoreAndHideObject(kContinuePrompt);
        IgnoreObject(kContinueButton);
        // Clears the current button so that none stays selected while continuing is barred.
        SetCurrentButton(nullptr);
    }
}

// Pairs with VorblePlayEnd: each queued line adds one and its end takes one away, so two lines
// started together both have to finish.
void cFeQVEditionLeaderboardKPW::VorbleQueued(Vorble2Element* element, Vorble2CallState& state) {
    (void)element;
    (void)state;
    ++mSpeechToWaitFor;
    CheckNextButton();
}

void cFeQVEditionLeaderboardKPW::VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) {
    (void)element;
    (void)state;
    --mSpeechToWaitFor;
    CheckNextButton();
}

void cFeQVEditionLeaderboardKPW::NotificationMessage(const std::uint32_t msg, FEObject* object,
                                                     const std::uint32_t param, FEPackage* package) {
    if (msg == kMsgConfirm) {
        Confirm();
    } else if (msg == kMsgSortOn) {
        gAudioInterface.PlaySFX(&Sfx::g_BeginMove, false);
        UpdateResultSort();
    } else {
        // The table holds one finished message per panel, so whichever panel lands plays the same
        // sound.
        for (const std::uint32_t finished : kMsgMoveFinished) {
            if (msg == finished) {
                gAudioInterface.PlaySFX(&Sfx::g_Land, false);
            }
        }
    }
    // The base class gets the message in each case, including those handled above.
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeQVEditionLeaderboardKPW::Confirm() {
    // At the end of a quick-play game the screen swaps itself out and the board starts the
    // end-game action, told whether a human won; after an ordinary round the screen just fades.
    if (Hud::IsQuickPlayEndGame()) {
        cFeTransition::StartSelfSwap("", kPackage);
        const Vant::cVNPlayerState* richest = PlayerAt(Hud::WealthiestPlayer());
        const bool humanWinner = richest != nullptr && richest->GetPlayerType() == Vant::ePT_Human;
        if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
            board->StartEndGameAction(humanWinner);
        }
    } else {
        FE::gFadeScreen.Fade(1.0f, 20, false);
    }
    // Set in both cases, and before the simulator is told that the leaderboard is done.
    sm_IsFinished = true;
    Hud::FinishedLeaderboardScreen();
}

void cFeQVEditionLeaderboardKPW::Uninitialize() {
    cFeMenuScreen::Uninitialize();
    // The sparkle loop runs until it is stopped, so it would otherwise outlast the screen.
    gAudioInterface.StopSFX(&Sfx::g_SparkleLoop);
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->ShowingNonInGameScreen(false);
    }
}

cFeMenuScreen* CreateQVEditionLeaderboardKPWScreen(const ScreenConstructorData& data) {
    return new cFeQVEditionLeaderboardKPW(data);
}

namespace {

struct RegisterLeaderboard {
    RegisterLeaderboard() {
        Hud::RegisterScreen(cFeQVEditionLeaderboardKPW::kPackage, &CreateQVEditionLeaderboardKPWScreen);
    }
};
// Its constructor runs during static initialisation and enters the creator in the registry, so no
// other code has to call this screen by name.
const RegisterLeaderboard gRegisterLeaderboard;

}  // namespace
