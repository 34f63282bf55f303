/*
 * Maps board events to cameras, screens, music, speech and scene actions, then runs what follows
 * once the wait is over. An event that needs time passes through WaitForAction, which raises the
 * pause flag and hands the action to gVNActionManager; EventEnded lowers the flag. Speech holds
 * separately, through the element pointer that the two Vorble callbacks set and clear. Update
 * polls both holds through IsBusy and, when neither is set, calls FollowUp for the stored event
 * and then forgets it. Board and front-end services are optional, and without a simulator from
 * Init the follow-ups cannot reach the rules.
 */
#include "game/scene/events/game_scene_manager.h"

#include <algorithm>

#include "game/rules/services/minigame_services.h"
#include "game/scene/events/reverb_requests.h"
#include "game/scene/message/message_box.h"
#include "input/input_manager.h"

#include "frontend/screens/hud/scene_front_end.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/format/locale.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/events/scene_sounds.h"

namespace Vant {

cVNGameSceneManager cVNGameSceneManager::m_Manager;

namespace {

// The kMsg values are passed to DisplayGameMessage and the kPopup values to DisplayGamePopup, so a
// number from one group must not be used with the other call.
constexpr std::uint32_t kMsgCollected = 10;
constexpr std::uint32_t kMsgHasNoPropertiesToPayRent = 13;
constexpr std::uint32_t kPopupHotelBuilt = 20;
constexpr std::uint32_t kPopupHouseBuiltByLanding = 28;
constexpr std::uint32_t kPopupHouseBuiltByZiruru = 29;
constexpr std::uint32_t kEnvironmentMute = audio::SoundNameHash("environment-mute");

// Looks the service up on each call and returns null when none is installed, so callers test the
// result before using it.
iBoardSceneServices* Board() {
    return Service<iBoardSceneServices>::Get();
}
iSceneFrontEnd* FrontEnd() {
    return Service<iSceneFrontEnd>::Get();
}

std::int32_t Theme() {
    return GetLoadOptions().mVantThemeID;
}

// Picks the theme's entry, or null when the theme is outside 0 to 8: theme 8 gives the last entry,
// 9 or -1 gives null. The parameter is a reference to an array of exactly nine, so a table of
// another length does not compile and the bound cannot drift from it.
const BrimboAudio::AudioEventDefinition* ThemeMusic(const BrimboAudio::AudioEventDefinition (&table)[9]) {
    const std::int32_t theme = Theme();
    return theme >= 0 && theme < 9 ? &table[theme] : nullptr;
}

// Theme 0 gets no ambience even when withAmbience is true; the other themes get it only if a game
// sound service is installed.
void PlayMainMusic(bool withAmbience) {
    gAudioInterface.PlayMusic(ThemeMusic(Sounds::Music::g_Main));
    if (withAmbience && Theme() != 0) {
        if (iGameSoundServices* sound = Service<iGameSoundServices>::Get()) {
            sound->PlayAmbience(&Sounds::SFX::g_Ambience);
        }
    }
}

void HideAllDice() {
    if (iBoardSceneServices* board = Board()) {
        board->DiceHide(0, cVNDie::kNumDice);
    }
}

}  // namespace

bool IsTellus() {
    return Theme() == 0;
}

// Starts from a clean state: both holds are cleared and no event is pending. The simulator may be
// null, and then the game state is null too. Both pointers are borrowed, so they must stay valid
// until Deinit drops them.
void cVNGameSceneManager::Init(cVNSimulator* simulator) {
    m_pSimulator = simulator;
    m_pGameState = simulator != nullptr ? simulator->GetGameState() : nullptr;
    m_pEventPlayer = nullptr;
    // eVNE_NumEvents means no event is pending: FollowUp has no case for it, so idle updates do
    // nothing.
    m_eCurrentEvent = eVNE_NumEvents;
    m_bPausedForEvent = false;
    m_pVorblePauseElement = nullptr;
    cVNGameSceneMessageBox& box = gVNGameSceneMessageBox;
    box.SetTextBoxScreenPos(cVector(0.25f, 0.8f, 0.5f, 0.14f), eVNGMPos_DICE_ROLL_SCREEN);
    box.SetTextBoxScreenPos(cVector(0.225f, 0.8f, 0.55f, 0.14f), eVNGMPos_ZOOMED_OUT_BOARD_SCREEN);
    box.SetTextBoxScreenPos(cVector(0.225f, 0.8f, 0.55f, 0.14f), eVNGMPos_ZOOMED_IN_BOARD_SCREEN);
    if (iSceneFrontEnd* fe = FrontEnd()) {
        fe->ResetPropInfo();
    }
}

void cVNGameSceneManager::Deinit() {
    m_pSimulator = nullptr;
    m_pGameState = nullptr;
    m_bPausedForEvent = false;
    m_pVorblePauseElement = nullptr;
    m_eCurrentEvent = eVNE_NumEvents;
    // PlayLine passes this manager as the callback for its lines, so it withdraws itself here when
    // the scene ends.
    gAudioInterface.ClearCallback(this);
    gAudioInterface.PlayMusic(&Sounds::Board::g_FadeOut);
}

// Stores the event as well as raising the flag, because FollowUp later chooses its work from
// m_eCurrentEvent.
void cVNGameSceneManager::WaitForEvent(eVNEvent event) {
    m_eCurrentEvent = event;
    m_bPausedForEvent = true;
}

// The argument is ignored: any call ends the current wait, whichever event it names.
// m_eCurrentEvent is kept on purpose, since the next free update still needs it for the follow-up.
void cVNGameSceneManager::EventEnded(eVNEvent) {
    m_bPausedForEvent = false;
}

void cVNGameSceneManager::WaitForAction(eVNEvent event, cVNAction* action) {
    // The wait is raised before the action is handed over. In the other order, an action that
    // ended during SetAction would clear the flag first, and the flag raised afterwards would have
    // nothing left to clear it.
    WaitForEvent(event);
    if (action == nullptr || !gVNActionManager.SetAction(action)) {
        // Without the action nothing would end the wait; a refused action still starts later.
        if (action == nullptr) {
            EventEnded(event);
        }
    }
}

// Cases that do not go through WaitForEvent leave m_eCurrentEvent alone, so a follow-up still due
// from an earlier event stays due. Starters are tested for null before each call, and
// WaitForAction turns a missing one into a wait that ends at once.
void cVNGameSceneManager::TriggerEvent(eVNEvent event, cVNPlayerState* player, cVNTile* tile, bool bShowStamp,
                                       bool lbFlag) {
    m_pEventPlayer = player;
    const sScenePresentationActions& presentation = gScenePresentationActions;
    iBoardSceneServices* const board = Board();
    iSceneFrontEnd* const fe = FrontEnd();
    const bool propertyTile = tile != nullptr && tile->m_TileType == eTT_Property;
    switch (event) {
        case eVNE_BeginGame:
            WaitForEvent(event);
            if (board != nullptr) {
                board->ChangeToOverheadCamera(false, true, -1);
            }
            HideAllDice();
            // The wait opens and closes inside this case, but the stored event remains
            // eVNE_BeginGame, so the next free update calls ContinueFromFrontEnd.
            EventEnded(event);
            PlayMainMusic(true);
            break;
        case eVNE_BeginRound:
            if (board != nullptr) {
                board->ChangeToOverheadCamera(false, true, 0);
                board->TeleportMrVant(0, false);
            }
            if (fe != nullptr) {
                fe->SetCurrentPointerToPlayer(0);
            }
            break;
        case eVNE_EndRound:
            if (board != nullptr) {
                board->ClearGameMessage();
            }
            if (fe != nullptr) {
                fe->StartSelfSwap("vant_KPW_monthlyscores.fng", "PlayerCorners.fng");
            }
            break;
        case eVNE_ShowPodium:
            if (board != nullptr) {
                board->SwitchToScreen(2);
            }
            PlayMainMusic(true);
            if (board != nullptr) {
                board->ChangeToOverheadCamera(false, true, -1);
            }
            if (fe != nullptr) {
                fe->Fade(0.0f, 500);
            }
            break;
        case eVNE_HideCurrentCardResult:
            if (fe != nullptr) {
                fe->HideCurrentCardResult();
            }
            break;
        case eVNE_RollDice:
            // Only the spoken line can hold the manager here: the roll action is started directly,
            // without WaitForAction, so it raises no pause flag and gets no follow-up.
            PlaySpeechAndWait(&Sounds::Board::g_TransitionToBoard);
            if (gSceneMoveActions.rollDice != nullptr) {
                (void)gVNActionManager.SetAction(gSceneMoveActions.rollDice());
            }
            break;
        case eVNE_AllDicePicked:
        case eVNE_BeginPlacingCounters:
            // Both events switch to the same screen. After that, picking the dice moves the
            // camera, while placing counters clears the message and deals the counters.
            if (board != nullptr) {
                board->SwitchToScreen(3);
                if (event == eVNE_AllDicePicked) {
                    board->ChangeToOverheadCamera(false, true, -1);
                } else {
                    board->ClearGameMessage();
                }
            }
            if (event == eVNE_BeginPlacingCounters && presentation.dealCounters != nullptr) {
                (void)gVNActionManager.SetAction(presentation.dealCounters());
            }
            break;
        case eVNE_UnownedPropertyTransferred:
        case eVNE_PropertyTransferred:
        case eVNE_VantorDestroyed:
            // One starter serves all three events. It receives the event itself plus a flag that
            // is true only for eVNE_VantorDestroyed.
            WaitForAction(event, presentation.propertyCelebration != nullptr
                                     ? presentation.propertyCelebration(player, tile, event,
                                                                        event == eVNE_VantorDestroyed, bShowStamp)
                                     : nullptr);
            break;
        case eVNE_BeginTileProcessing:
        case eVNE_EndTileProcessing:
            WaitForAction(event, presentation.tileProcessed != nullptr ? presentation.tileProcessed(event) : nullptr);
            break;
        case eVNE_StartAuction:
        case eVNE_StartAccounts:
        case eVNE_StartTrading:
            WaitForAction(event, presentation.transition != nullptr ? presentation.transition(event) : nullptr);
            break;
        case eVNE_ZevaderizOdive:
            WaitForAction(event, presentation.zevaderizOdive != nullptr ? presentation.zevaderizOdive(tile) : nullptr);
            break;
        case eVNE_MoveToken:
            WaitForAction(event, gSceneMoveActions.moveToken != nullptr
                                     ? gSceneMoveActions.moveToken(player, tile, lbFlag)
                                     : nullptr);
            PlayMusicFlavour(tile);
            break;
        case eVNE_MoveMrVant:
            // The starter takes a tile number, so a null tile must be caught before m_TileID is
            // read; the move then ends at once and its follow-up still runs.
            WaitForAction(event, gSceneMoveActions.moveMrVant != nullptr && tile != nullptr
                                     ? gSceneMoveActions.moveMrVant(static_cast<std::int32_t>(tile->m_TileID))
                                     : nullptr);
            PlayMusicFlavour(tile);
            break;
        case eVNE_VantorFormed:
            // A set formed by the banker is not celebrated. Without a game state the banker cannot
            // be recognised, and the event goes on to the property test.
            if (m_pGameState != nullptr && player == m_pGameState->GetBanker()) {
                break;
            }
            if (propertyTile) {
                WaitForAction(event,
                              presentation.setCelebration != nullptr ? presentation.setCelebration(tile) : nullptr);
            }
            break;
        case eVNE_HouseOrHotelBuilt:
            if (!propertyTile) {
                break;
            }
            // Raised before the popup so the manager is already busy while it is put up;
            // WaitForAction below raises the same wait again with the action.
            WaitForEvent(event);
            if (board != nullptr) {
                const auto* property = static_cast<const cVNPropertyTile*>(tile);
                const cVNTile* processing =
                    m_pGameState != nullptr ? m_pGameState->GetCurrentlyProcessingTile() : nullptr;
                // A condition below the lock level counts as a house, otherwise as a hotel. With
                // condition 2 and lock level 5, the popup is 29 if the tile being processed is a
                // eTT_Ziruru tile and 28 if not; with condition 5 it is 20.
                const std::uint32_t popup =
                    property->m_PropertyCondition < property->m_LockLevel
                        ? (processing != nullptr && processing->m_TileType == eTT_Ziruru ? kPopupHouseBuiltByZiruru
                                                                                         : kPopupHouseBuiltByLanding)
                        : kPopupHotelBuilt;
                board->DisplayGamePopup(popup, player, -1);
            }
            WaitForAction(event,
                          presentation.houseCelebration != nullptr ? presentation.houseCelebration(tile) : nullptr);
            break;
        case eVNE_TakeUnownedProperty:
        case eVNE_NoPropertiesToGiveAsRent: {
            const bool take = event == eVNE_TakeUnownedProperty;
            PlaySpeechAndWait(take ? &Sounds::Board::g_LandOnUnowned : &Sounds::Board::g_NothingToGive);
            // The cast is valid only because propertyTile has confirmed the tile type. The owner
            // can still be null, so it is tested again before its name is read.
            const cVNBasePlayer* owner =
                propertyTile ? static_cast<const cVNPropertyTile*>(tile)->m_pOwnedPlayer : nullptr;
            const Locale::StringParam name(player != nullptr ? player->GetName() : u"");
            const Locale::StringParam second(take ? (tile != nullptr ? tile->GetName() : u"")
                                                  : (owner != nullptr ? owner->GetName() : u""));
            // The array holds the addresses of the two locals above, so it can be used only inside
            // this block. The first text is the player's name; the second is the tile's name when
            // taking a property and the owner's name otherwise.
            const Locale::Param* params[] = {&name, &second};
            if (board != nullptr) {
                board->DisplayGameMessage(eVNGMPos_ZOOMED_OUT_BOARD_SCREEN, player,
                                          take ? kMsgCollected : kMsgHasNoPropertiesToPayRent, 2, params);
            }
            break;
        }
        case eVNE_FinishAuction:
            if (fe != nullptr) {
                // The package popped must be the one FollowUp pushed for eVNE_StartAuction, so
                // both places choose the name with IsAuctionTurnBased and must change together.
                fe->PopPackage(fe->IsAuctionTurnBased() ? "Auction_TurnBased.fng" : "Auction.fng");
            }
            if (board != nullptr) {
                board->MrVantLeaveAuctionMode();
            }
            break;
        case eVNE_Bankrupt:
            if (fe != nullptr) {
                fe->SetBankruptPlayer(player != nullptr ? player->GetPlayerID() : -1);
                fe->PushPackage("Bankruptcy.fng", -1, false);
            }
            gAudioInterface.PlayMusic(ThemeMusic(Sounds::Board::g_Bankrupt));
            break;
        default:  // the other forms' events, and anything above the last
            break;
    }
}

// Both ownership lists are needed to work out the changes; if either is null, or no starter is
// installed, the event ends at once. The game state is passed on as it is and may be null.
// m_pEventPlayer is not touched.
void cVNGameSceneManager::TriggerEvent(eVNEvent event, cVNBasePlayer* const* ownershipBefore,
                                       cVNBasePlayer* const* ownershipAfter) {
    const auto start = gScenePresentationActions.propertiesTransferred;
    WaitForAction(event, start != nullptr && ownershipBefore != nullptr && ownershipAfter != nullptr
                             ? start(ownershipBefore, ownershipAfter, m_pGameState)
                             : nullptr);
}

void cVNGameSceneManager::TriggerEvent(eVNEvent event, const BrimboAudio::AudioHash* line, long n) {
    // Only the event is stored, not the pause flag: the line itself holds the manager once
    // VorbleQueued reports it.
    m_eCurrentEvent = event;
    switch (event) {
        case eVNE_CommentaryTrigger:
            PlaySpeechAndWait(line);
            break;
        case eVNE_PlayerIDCommentaryTrigger:
            // The cast selects the player overload. With n as 2 this reaches PlayLine as number -1
            // and player 2; left as a long, it would go to the number overload below and arrive as
            // number 2 with no player.
            PlaySpeechAndWait(line, static_cast<unsigned long>(n));
            break;
        case eVNE_NumberCommentaryTrigger:
            PlaySpeechAndWait(line, n);
            break;
        default:
            break;
    }
}

void cVNGameSceneManager::TriggerEvent(eVNEvent event, long n, void* a, void* b) {
    m_eCurrentEvent = event;
    iSceneFrontEnd* const fe = FrontEnd();
    if (fe == nullptr) {
        return;
    }
    if (event == eVNE_ShowPlayerCardResult) {
        // The a argument is an integer carried in a pointer: it is converted back and never
        // dereferenced here. n is narrowed to eight bits, so it must lie within 0 to 255 to arrive
        // unchanged.
        fe->ShowPlayerCardResult(static_cast<std::uint8_t>(n), reinterpret_cast<std::intptr_t>(a), b);
    } else if (event == eVNE_HighlightPlayer) {
        fe->HighlightPlayer(static_cast<std::int32_t>(n));
    }
}

void cVNGameSceneManager::PlayLine(const BrimboAudio::AudioHash* line, long number, long playerId) {
    // With no line there would be no callback to end a hold, so nothing is started.
    if (line == nullptr) {
        return;
    }
    if (iSceneSpeech* speech = Service<iSceneSpeech>::Get()) {
        speech->Play(line, number, playerId, this);
    } else {
        // This fallback has no parameter for the number, so only the player id is passed on; the
        // number is used only by an installed iSceneSpeech.
        gAudioInterface.PlaySpeechByPlayerId(line, playerId, this);
    }
}

void cVNGameSceneManager::PlaySpeechAndWait(const BrimboAudio::AudioHash* line) {
    PlayLine(line, -1, kNoPlayerId);
}
void cVNGameSceneManager::PlaySpeechAndWait(const BrimboAudio::AudioHash* line, long number) {
    PlayLine(line, number, kNoPlayerId);
}
void cVNGameSceneManager::PlaySpeechAndWait(const BrimboAudio::AudioHash* line, unsigned long playerId) {
    PlayLine(line, -1, static_cast<long>(playerId));
}

void cVNGameSceneManager::VorbleQueued(Vorble2Element* element, Vorble2CallState&) {
    // The pointer serves as a marker: it is compared with null here and in IsBusy, and never
    // dereferenced.
    m_pVorblePauseElement = element;
}

void cVNGameSceneManager::VorblePlayEnd(Vorble2Element*, Vorble2CallState&) {
    m_pVorblePauseElement = nullptr;
}

// Runs once the event's action and speech are over, so the next screen or rules step cannot begin
// in the middle of them. Events without a case need nothing more.
void cVNGameSceneManager::FollowUp() {
    iSceneFrontEnd* const fe = FrontEnd();
    switch (m_eCurrentEvent) {
        case eVNE_BeginGame:
            if (m_pSimulator != nullptr) {
                m_pSimulator->ContinueFromFrontEnd();
            }
            break;
        case eVNE_MoveMrVant:
            if (m_pSimulator != nullptr) {
                m_pSimulator->TokenMoveFinished(-1);
            }
            break;
        case eVNE_EndTileProcessing:
            // Only a classic simulator has this step, and the type test is also what makes the
            // downcast below valid.
            if (m_pSimulator != nullptr && m_pSimulator->GetType() == cVNSimulator::eST_Classic) {
                static_cast<cVNCSimulator*>(m_pSimulator)->EndRound();
            }
            break;
        case eVNE_StartAuction:
            if (fe != nullptr) {
                // The property info is created before either auction package is pushed, so it
                // already exists when the screen opens.
                fe->CreatePropInfo();
                if (fe->IsAuctionTurnBased()) {
                    fe->PushPackage("Auction_TurnBased.fng", -1, true);
                } else {
                    fe->PushPackage("Auction.fng", -1, true);
                    if (iBoardSceneServices* board = Board()) {
                        board->MrVantEnterAuctionMode();
                    }
                }
            }
            break;
        case eVNE_StartAccounts:
            // With the new accounts in use nothing is swapped here; otherwise the player corners
            // are removed before the accounts package goes on.
            if (fe != nullptr && !fe->UseNewAccounts()) {
                fe->PopPackage("PlayerCorners.fng");
                fe->PushPackage("Accounts.fng", 0, true);
            }
            break;
        default:
            break;
    }
}

void cVNGameSceneManager::Update() {
    // Without a speech player the lines wait in the audio stand-in, which holds no speech data: they end
    // here, once an update, as the audio runtime ends a line it has nothing to play for.
    if (Service<iSceneSpeech>::Get() == nullptr) {
        gAudioInterface.Update();
    }
    // Tested after the audio update above, so a line that ends there frees the manager in this
    // same update. Clearing the event after FollowUp makes each follow-up run once, not on every
    // idle update.
    if (!IsBusy()) {
        FollowUp();
        m_eCurrentEvent = eVNE_NumEvents;
        m_pEventPlayer = nullptr;
    }
    if (m_bAllowSpeechSkipping && m_pVorblePauseElement != nullptr && HumanSkipsSpeech()) {
        if (iSceneSpeech* speech = Service<iSceneSpeech>::Get()) {
            speech->EmergencyStop();
        } else {
            gAudioInterface.EmergencyStop();
        }
    }
}

bool cVNGameSceneManager::HumanSkipsSpeech() const {
    iMiniGameServices* minigames = Service<iMiniGameServices>::Get();
    if (minigames == nullptr || m_pGameState == nullptr) {
        return false;
    }
    const cMiniGameManagerData& manager = minigames->GetManager();
    // Seats beyond the fourth are not looked at, even if the game state reports more players.
    const std::uint32_t players = std::min<std::uint32_t>(m_pGameState->GetNumPlayers(), 4);
    for (std::uint32_t p = 0; p < players; ++p) {
        const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(p));
        // A negative index must be rejected before the cast to eight bits below, where -1 would
        // become 255 and select a controller that was never assigned.
        if (!manager.mabIsPlayerHuman[p] || controller < 0) {
            continue;
        }
        const sLocalGameInput& input = InputManager::GetControllerGameInput(static_cast<std::uint8_t>(controller));
        if (input.Accept && input.AcceptPressed) {
            return true;
        }
    }
    return false;
}

void cVNGameSceneManager::ShowingNonInGameScreen(bool showing) {
    if (showing) {
        // Hold and release name the same snapshot with the same second argument, so every change
        // to one must be made to the other. Reverb stops and starts along with them.
        gAudioInterface.HoldSnapshot(kEnvironmentMute, 0);
        SceneReverb::RequestStop();
    } else {
        gAudioInterface.ReleaseSnapshot(kEnvironmentMute, 0);
        SceneReverb::RequestStart();
    }
}

// Branches the music only in theme 0 and only for a property tile; a null tile is accepted because
// the move events may pass one.
void cVNGameSceneManager::PlayMusicFlavour(const cVNTile* tile) {
    if (!IsTellus() || tile == nullptr || tile->m_TileType != eTT_Property || m_pGameState == nullptr) {
        return;
    }
    struct Branch {
        std::int32_t property, branch;
    };
    static constexpr Branch kBranches[] = {{1, 114},  {4, 21},  {8, 49},  {11, 94},
                                           {14, 103}, {21, 35}, {22, 65}, {26, 81}};
    // The table is keyed by property id, not tile id, hence the conversion. Property 11 branches
    // to 94, while property 2 has no row and leaves the music as it is.
    const std::int32_t id = m_pGameState->GetPropertyID(static_cast<std::int32_t>(tile->m_TileID));
    for (const Branch& b : kBranches) {
        if (b.property == id) {
            gAudioInterface.BranchMusic(b.branch, 8000);
            return;
        }
    }
}

}  // namespace Vant
