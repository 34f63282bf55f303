// The half of a quick-play round around the mini-game (its start, its end, the podium's dice-pick
// order) and the fast first round.
#include "assets/zone/audio_runtime_services.h"
#include "audio/game/game_sound_services.h"
#include "game/rules/board/square_description.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

namespace qp_minigame_detail {

// The mini-game manager, when the mini-games are there to play.
iMiniGameServices* MiniGames() {
    return Service<iMiniGameServices>::Get();
}

// The handler is asked which event its channel is on, and the fade is started only when it is
// another one. Calling this again while the fade is current therefore does not start it a second
// time. With no audio service or no music handler it does nothing.
void FadeOutMusic() {
    iAudioRuntimeServices* audio = Service<iAudioRuntimeServices>::Get();
    audio::MusicHandler* music = audio != nullptr ? audio->GetMusicHandler() : nullptr;
    if (music == nullptr) {
        return;
    }
    const Sounds::Def& fadeOut = Sounds::Music::g_FadeOut;
    const int channel = music->GetChannel(fadeOut.mCategory.mHash);
    const int event = static_cast<int>(fadeOut.mEvent.mHash);
    if (music->GetCurrentEvent(channel) != event) {
        music->PlayEvent(channel, event);
    }
}

}  // namespace qp_minigame_detail

using namespace qp_minigame_detail;

// Nothing is launched here: the popup goes up and the state changes, and StateReadyForMiniGame
// launches the mini-game after its two delays.
void cVNQPSimulator::LaunchNextMiniGame() {
    Popup(eQPGP_DiceRolledReadyForMiniGame, 0);
    m_pGameState->SetState(eVNQP_ReadyForMiniGame);
}

// Runs in three passes, told apart by two flags: the first starts the opening delay, the second
// starts the fade and waits for it, and the third stops the sound and launches. Each of the first
// two passes must return after DelayState, or the launch would come in the same call.
void cVNQPSimulator::StateReadyForMiniGame() {
    if (!VNQPSimulator_Internal::gReadyForMiniGameStateDelayRunning) {
        VNQPSimulator_Internal::gReadyForMiniGameStateDelayRunning = true;
        DelayState(kReadyForMiniGameDelay);
        return;
    }
    if (!VNQPSimulator_Internal::gFadeDone) {
        VNQPSimulator_Internal::gFadeDone = true;
        // The state is held for kFadeDelay, the same time the fade is given, so the launch does
        // not cut into a screen that is still fading. The delay runs even when there is no front
        // end to fade.
        DelayState(kFadeDelay);
        if (iFrontEndEngineServices* fe = Service<iFrontEndEngineServices>::Get()) {
            fe->Fade(1.0f, kFadeDelay, false);
        }
        return;
    }
    VNQPSimulator_Internal::gReadyForMiniGameStateDelayRunning = false;
    FadeOutMusic();
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
    // Mini-games are played only where their manager is there to run them.
    if (Rules().mMinigamesActive != 0 && MiniGames() != nullptr) {
        MiniGames()->LaunchMiniGame(eMiniGame_Random);
    }
    // The state moves on even when nothing was launched. StateMiniGame then finds no game to wait
    // for and draws the pick order itself.
    m_pGameState->SetState(eVNQP_MiniGameMode);
}

void cVNQPSimulator::DrawDicePickOrder() {
    // Seat 3 always picks last: only the first three places are shuffled.
    std::int32_t* order = m_pGameState->m_iDicePickOrder;
    // The array is read as place to seat: order[0] is the seat that picks first. It is filled
    // anew, so nothing of the last round's order is left in the draw.
    for (std::int32_t i = 0; i < 4; ++i) {
        order[i] = i;
    }
    constexpr std::int32_t kShuffled = 3;
    for (std::int32_t p = 0; p < kShuffled - 1; ++p) {
        // Place p is swapped with a place from p up to 2, so r has to stay below kShuffled - p.
        // With p = 1 the bound is 2: r = 0 leaves place 1 alone and r = 1 swaps places 1 and 2. An
        // r equal to the bound would bring seat 3 into the draw. Place 2 needs no pass of its own,
        // as it gets the seat left over.
        const std::int32_t r = g_RandomNumberChannelManager.Rand(RAND_MINIGAME, 0, kShuffled - p);
        const std::int32_t swap = order[p];
        order[p] = order[p + r];
        order[p + r] = swap;
    }
}

// Waits for the mini-game to end, then settles who picks dice first, announces the winner and
// starts the podium. The order comes from the mini-game's places when one was played and they are
// usable, and otherwise from DrawDicePickOrder.
void cVNQPSimulator::StateMiniGame() {
    iMiniGameServices* games = MiniGames();
    const bool played = Rules().mMinigamesActive != 0 && games != nullptr;
    // A current mini-game means it is still running, so the state stays as it is and the test is
    // made again on the next call.
    if (played && games->GetManager().mpCurrentMiniGame != nullptr) {
        return;
    }
    if (played) {
        const std::uint8_t* places = games->GetManager().mau8ResultIndicesForPlayer;
        bool valid = true;
        bool seen[4] = {};
        for (std::int32_t i = 0; i < 4; ++i) {
            // The places must be 0 to 3, each used once. The range is tested before seen is
            // indexed, so a place of 4 or more is not used as an index. With places 0, 0, 1, 2 the
            // second 0 fails: no seat would be written to place 3, and it would keep an old value.
            valid = valid && places[i] < 4 && !seen[places[i]];
            if (places[i] < 4) {
                seen[places[i]] = true;
            }
        }
        if (valid) {
            for (std::int32_t i = 0; i < 4; ++i) {
                // The results go from seat to place and the pick order from place to seat, so the
                // table is turned round. Places 2, 0, 3, 1 give the order 1, 3, 0, 2: seat 1 came
                // first and seat 2 last.
                m_pGameState->m_iDicePickOrder[places[i]] = i;
                VantPrint(u"MiniGame: Player %d, position %d\n", i + 1, static_cast<int>(places[i]));
            }
        } else {
            VantPrint(u"cVNQPSimulator - WARNING the mini-game's places are not one of each; drawn instead\n");
            DrawDicePickOrder();
        }
    } else {
        DrawDicePickOrder();
    }
    // This has to come before the end of the function, where FinishedPodiumResultMoving may
    // already move the state on to eVNQP_BeginRound. Set later, it would put the game back on the
    // podium.
    m_pGameState->SetState(eVNQP_PodiumResults);
    const std::int32_t winner = m_pGameState->m_iDicePickOrder[0];
    const std::int32_t round = m_pGameState->m_CurrentTurnIndex;
    if (round == 0) {
        Speech("MiniGame-Results-FirstTimeOnly");
    }
    Speech("MiniGame-Results-Pre");
    Speech("MiniGame-Results-PxWin", winner);
    for (std::int32_t i = 0; i < 4; ++i) {
        m_SimPlayers[i].m_bReady = true;
        m_SimPlayers[i].m_bActive = true;
        Seat(i)->ResetDice();
    }
    VantPrint(u"Dice pick order: %d %d %d %d\n", m_pGameState->m_iDicePickOrder[0] + 1,
              m_pGameState->m_iDicePickOrder[1] + 1, m_pGameState->m_iDicePickOrder[2] + 1,
              m_pGameState->m_iDicePickOrder[3] + 1);
    Event(eVNE_ShowPodium, nullptr, nullptr);
    Achievement(winner, 15);
    // The round is used as an index, so it is held within the table first. The winner is stored
    // before GetPlayerWhoWonAllMinigames is asked, so this round is already recorded by then.
    if (round >= 0 && round < cVNQPGameState::kMaxRounds) {
        m_pGameState->m_MinigameWinners[round] = winner;
    }
    const std::int32_t allWinner = m_pGameState->GetPlayerWhoWonAllMinigames();
    // The award for winning them all waits for the last round and is given in the super-quick mode
    // alone; -1 means no player has done it.
    if (allWinner != -1 && m_pGameState->GetGameMode() == eVNQP_SuperQuick && IsLastRound()) {
        Achievement(allWinner, 16);
    }
    if (SimPresentation::Screens() == nullptr) {
        FinishedPodiumResultMoving();  // no podium to wait for
    }
}

void cVNQPSimulator::FinishedPodiumResultMoving() {
    if (m_pGameState != nullptr) {
        m_pGameState->SetState(eVNQP_BeginRound);
    }
}

// The fast first round

bool cVNQPSimulator::CurrentTagPlaced() const {
    // With no board, or no scene tile on the square, the answer is true. The states that wait on a
    // tag then go on, where a false would hold them for good.
    iBoardSceneServices* board = SimPresentation::Board();
    if (board == nullptr) {
        return true;
    }
    const cVNSquareDescription* tile = board->GetSceneTile(m_pGameState->m_iCurrentProcessSquare);
    return tile == nullptr || tile->GetTagState() == cVNSquareDescription::PLACED;
}

// Moves the process square to the next active tile. With advanceCounters set, each seat whose
// current counter stands there also goes on to its next counter, so later searches look past the
// one just handled.
void cVNQPSimulator::AdvanceToNextCounterSquare(bool advanceCounters) {
    const std::int32_t square = FindNextActiveTile();
    // The square is stored even when it is kNoSquare or above, which means that no tile is left.
    // Callers must test it before they use it as a tile index.
    m_pGameState->m_iCurrentProcessSquare = square;
    if (!advanceCounters || square >= kNoSquare) {
        return;
    }
    for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
        cVNPlayerState* seat = Seat(i);
        seat->m_bCurrentTileProcessed = false;
        if (seat->IsCurrentCounterOnTile(square)) {
            ++seat->m_iCurrentCounter;
        }
    }
}

// Gives the property on the square to the seat whose counter stands there. The counter is reset on
// the board even when nothing can be bought, because the square is empty or is not a property.
void cVNQPSimulator::FastFirstRoundPurchase(std::int32_t square) {
    cVNTile* tile = m_pGameState->GetTile(square);
    iBoardSceneServices* board = SimPresentation::Board();
    if (board != nullptr) {
        board->ResetCounter(square);
    }
    const std::int32_t seatID = tile->m_OccupiedPlayer;
    if (seatID < 0 || tile->m_TileType != eTT_Property) {
        return;
    }
    cVNPlayerState* seat = Seat(seatID);
    auto* property = static_cast<cVNPropertyTile*>(tile);
    seat->BuyProperty(property);
    VantPrint(u"%ls collected %ls\n", seat->GetName(), property->GetName());
    if (board == nullptr) {
        return;
    }
    const cVNVantor* set = property->m_pVantor;
    const cVNPropertyTile* first = set != nullptr && set->m_NumProperties > 0 ? set->m_ppaProperties[0] : nullptr;
    // The first property's owner is enough to test, since a complete set has one owner for all its
    // properties. The banker and a null owner are ruled out before PlayerHoldsVantor is asked.
    // BuyProperty has already run, so the property just bought counts towards the set.
    const bool complete = first != nullptr && first->m_pOwnedPlayer != set->m_pBanker &&
                          first->m_pOwnedPlayer != nullptr && set->PlayerHoldsVantor(first->m_pOwnedPlayer);
    if (complete) {
        // A completed set changes the flag on each of its properties, not just on the new one;
        // otherwise only the new purchase is shown.
        for (std::int32_t k = 0; k < set->m_NumProperties; ++k) {
            board->ShowPropertyVantorFlag(set->m_ppaProperties[k]);
        }
    } else {
        board->PurchaseProperty(seat, property);
    }
    board->ResetCounter(square);
    board->CollectStamp(property, seat);
}

// Buys the first occupied square on its own, those up to the second last in one batch, and the
// last on its own again. Each call does one step of m_eFirstRoundState, so waits are made by
// leaving that state unchanged.
void cVNQPSimulator::StateFastFirstRound() {
    std::int32_t last = -1;
    std::int32_t secondLast = 0;
    // The search runs down from the highest square and stops at the second occupied one. With
    // counters on 5, 12, 20 and 30, last is 30 and secondLast is 20. With a single occupied
    // square, secondLast stays 0.
    for (std::int32_t square = cVNGameState::kNumTiles - 1; square >= 0; --square) {
        if (m_pGameState->GetTile(square)->m_OccupiedPlayer == -1) {
            continue;
        }
        if (last == -1) {
            last = square;
        } else {
            secondLast = square;
            break;
        }
    }
    iBoardSceneServices* board = SimPresentation::Board();
    switch (m_eFirstRoundState) {
        case eFRS_MoveToFirst:
            AdvanceToNextCounterSquare(true);
            m_eFirstRoundState = eFRS_MoveToFirstWaiting;
            MovePresenter(m_pGameState->m_iCurrentProcessSquare);
            break;
        // The switch does not leave these two states by itself: it idles until m_eFirstRoundState
        // is changed from elsewhere.
        case eFRS_MoveToFirstWaiting:
        case eFRS_PauseForVantor:
            break;
        case eFRS_BuyFirst:
            FastFirstRoundPurchase(m_pGameState->m_iCurrentProcessSquare);
            m_eFirstRoundState = eFRS_PromptToSpeedThingsUp;
            break;
        case eFRS_PromptToSpeedThingsUp:
            if (!CurrentTagPlaced()) {
                break;
            }
            // The question holds the game until it is answered, which only a person does: a computer seat 0
            // is not asked, and the round goes on as after a "yes".
            if (board != nullptr && Seat(0)->GetPlayerType() == ePT_Human) {
                board->DisplayChoicePopup(Seat(0), eQPGM_FirstRoundSpeedThingsUp, "YES", "NO", 0, nullptr);
            }
            m_eFirstRoundState = eFRS_BuyPropertiesQuickly;
            break;
        case eFRS_BuyPropertiesQuickly: {
            // Reached at once when two squares are occupied, as the first is then also the second
            // last, and otherwise on the pass after the batch has finished.
            if (m_pGameState->m_iCurrentProcessSquare == secondLast) {
                m_eFirstRoundState = eFRS_MoveToLast;
                break;
            }
            const std::int32_t answer = board != nullptr ? board->GetChoicePopupResult() : 0;
            // The popup's buttons are "YES" at 0 and "NO" at 1, so 1 leaves the fast round.
            // Without a board the answer is taken as 0 and the buying goes on.
            if (answer == 1) {
                m_pGameState->SetState(eVNQP_PrepareMrVant);
                break;
            }
            std::int32_t list[cVNGameState::kNumTiles] = {};
            std::int32_t count = 0;
            const std::int32_t start = m_pGameState->m_iCurrentProcessSquare;
            // Collects the squares after the current one, up to and including secondLast. With 5,
            // 12, 20 and 30 occupied and 5 already bought, the list is 12 and 20. Squares that are
            // not properties are passed over, but still move the counters on.
            do {
                AdvanceToNextCounterSquare(true);
                const std::int32_t square = m_pGameState->m_iCurrentProcessSquare;
                if (square >= kNoSquare) {
                    break;
                }
                if (m_pGameState->GetTile(square)->m_TileType == eTT_Property) {
                    list[count++] = square;
                }
            } while (m_pGameState->m_iCurrentProcessSquare < secondLast);
            if (count > 0) {
                const bool running = board != nullptr && board->StartFastFirstRoundAction(list, count, start);
                if (!running) {
                    for (std::int32_t i = 0; i < count; ++i) {
                        FastFirstRoundPurchase(list[i]);  // no scene action: bought at once
                    }
                }
                if (board != nullptr) {
                    board->TriggerEvent(eVNE_MoveMrVant, nullptr, m_pGameState->GetTile(last), false, false);
                }
            }
            m_eFirstRoundState = eFRS_BuyPropertiesQuicklyWaiting;
            break;
        }
        case eFRS_BuyPropertiesQuicklyWaiting:
            // The state goes back to the buying step, not straight to the last square; the
            // secondLast test there decides whether the batch is complete.
            if (board == nullptr || !board->IsActionActive()) {
                m_eFirstRoundState = eFRS_BuyPropertiesQuickly;
            }
            break;
        case eFRS_MoveToLast:
            AdvanceToNextCounterSquare(false);
            if (m_pGameState->m_iCurrentProcessSquare < kNoSquare) {
                FastFirstRoundPurchase(m_pGameState->m_iCurrentProcessSquare);
            }
            m_eFirstRoundState = eFRS_BuyLast;
            break;
        case eFRS_BuyLast:
            // The kNoSquare test comes first, so that CurrentTagPlaced does not ask the scene for
            // a tile that does not exist.
            if (m_pGameState->m_iCurrentProcessSquare >= kNoSquare || CurrentTagPlaced()) {
                m_pGameState->SetState(eVNQP_PrepareMrVant);
            }
            break;
    }
}

}  // namespace Vant
