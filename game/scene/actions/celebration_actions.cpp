/*
 * Plays the board's celebrations as chains of timed steps: move the camera, change what the board
 * shows, put up a popup, then finish. A starter at the end of the file fills in a static action's
 * fields, the action manager calls Init, and each Trigger does one step and arms the next. Deinit
 * reports the matching event as ended, which is why paths with nothing to show still arm a finish
 * instead of returning idle. The actions share the scene board, the camera system and the audio
 * interface.
 */
#include "game/scene/actions/celebration_actions.h"

#include <algorithm>
#include <cstdio>

#include "frontend/screens/hud/player_corners.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/message/message_box.h"
#include "game/scene/tiles/game_scene_tile.h"

namespace {

using Def = BrimboAudio::AudioEventDefinition;
using Line = BrimboAudio::AudioHash;

constexpr std::int32_t kCelebrationSquares = 40;
constexpr std::int32_t kLastFlyOverGroup = 7;  // stations and utilities have no fly-over
constexpr std::int32_t kMaxTileCameras = 4;
constexpr float kEffectDistance = 50.0f;

constexpr std::uint32_t kPopupVantorFormed = 16;
constexpr std::uint32_t kPopupTransportVantorFormed = 17;
constexpr std::uint32_t kPopupUtilityVantorFormed = 18;
constexpr std::uint32_t kPopupTabAppears = 31;
constexpr std::uint32_t kPopupTabChanges = 32;

constexpr Def kVantorFormed{"common", "vantorformed"};
constexpr Def kVantorFormedSting{"themed_ambience", "Vantorformed_musicsting"};
constexpr Def kLandslide{"themed_ambience", "landslide"};
constexpr Def kEarthquake{"themed_ambience", "Earthquake"};
constexpr Def kHousingBoom{"themed_sfx", "housingboom"};
constexpr Line kHousesLine("Richest-SuperFast-Aquire-Houses-Normal");
constexpr Line kHotelsLine("Richest-SuperFast-Aquire-Hotels");

cVNGameSceneBoard& SceneBoard() {
    return gVnGameSceneBoard;
}

// Without a simulator the answer is false, so the quick-play popups and stamps are left out.
bool IsQuickPlay() {
    const Vant::cVNSimulator* const simulator = SceneBoard().GetSimulator();
    return simulator != nullptr && simulator->GetType() == Vant::cVNSimulator::eST_QuickPlay;
}

void EndEvent(Vant::eVNEvent event) {
    Vant::cVNGameSceneManager::m_Manager.EventEnded(event);
}

void CameraToTile(std::int32_t position) {
    gVNCameraSystem.ChangeCamera(SceneBoard().GetMrVantCameraName(position));
}

// The tile type is what makes the downcast valid. Null and other kinds of tile both give null, so
// callers need a single test.
cVNPropertyTile* AsProperty(cVNTile* tile) {
    return tile != nullptr && tile->m_TileType == eTT_Property ? static_cast<cVNPropertyTile*>(tile) : nullptr;
}

// A property without a set gives -1, which StartFlyOver refuses.
std::int32_t GroupOf(const cVNPropertyTile* property) {
    return property != nullptr && property->m_pVantor != nullptr ? property->m_pVantor->GetVantorIndex() : -1;
}

// The group's fly-over, from its animation asset; false for a group without one.
bool StartFlyOver(cVNAnimatedCameraPath& camera, std::int32_t group, float speed) {
    // Groups 0 to 7 have an asset, group 3 for example "Vant_cam_3.anim". On false the camera is
    // left as it was, and the caller decides how to go on.
    if (group < 0 || group > kLastFlyOverGroup) {
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Vant_cam_%d.anim", static_cast<int>(group));
    cVNAnimatedCameraPath::StartingData data;
    data.PlayBackSpeed = speed;
    camera.Build(name, data);
    gVNCameraSystem.ChangeCamera(&camera);
    return true;
}

std::uint32_t SetFormedPopup(const cVNPropertyTile* property) {
    switch (property->m_PropertyType) {
        case ePT_Utility:
            return kPopupUtilityVantorFormed;
        case ePT_Station:
            return kPopupTransportVantorFormed;
        default:
            return kPopupVantorFormed;
    }
}

void ShowPopup(std::uint32_t popup, Vant::cVNBasePlayer* player) {
    (void)Vant::gVNGameSceneMessageBox.DisplayGamePopup(popup, player, -1);
}

void ShowSetFlag(cVNPropertyTile* property) {
    SceneBoard().ShowPropertyVantorFlag(property->m_pOwnedPlayer, property);
}

// Repeats the purchase display for the present owner, which replaces a set flag with plain
// ownership when a set is broken.
void ShowOwnership(cVNPropertyTile* property) {
    SceneBoard().PurchaseProperty(property->m_pOwnedPlayer, property);
}

// Where the set-formed effect burns: in front of the current camera.
cVector InFrontOfCamera() {
    // The camera looks along its negative z axis, so the offset is subtracted: at z = 100 with
    // axis (0, 0, 1) the point is at z = 50. The axis has w = 0 as a direction, the result w = 1
    // as a point.
    const cMatrix camera = gVNCameraSystem.Current().GetMatrix();
    const cVector z(camera.za.x, camera.za.y, camera.za.z, 0.0f);
    const cVector p = camera.wa - z * kEffectDistance;
    return cVector(p.x, p.y, p.z, 1.0f);
}

void SetFormedFanfare() {
    SceneBoard().TriggerVantorFormedEffect(InFrontOfCamera(), 0);
    gAudioInterface.PlaySFX(&kVantorFormed, false);
    gAudioInterface.PlaySFX(&kVantorFormedSting, false);
}

}  // namespace

// ---- One property ----

void cPropertyCelebrationAction::Init() {
    CameraToTile(pTile != nullptr ? static_cast<std::int32_t>(pTile->m_TileID) : 0);
    // The board changes in Trigger, after the camera has arrived, so that the player sees it
    // happen.
    SetTrigger(CameraWaitCallback);
}

void cPropertyCelebrationAction::Trigger() {
    cVNPropertyTile* const property = AsProperty(pTile);
    // Losing this property breaks up the set, so the others must stop showing the set flag. The
    // property itself is left out because the purchase below draws it for its new owner.
    if (destroyingVantor && property != nullptr && property->m_pVantor != nullptr) {
        const cVNVantor& set = *property->m_pVantor;
        for (std::int32_t i = 0; i < set.m_NumProperties; ++i) {
            cVNPropertyTile* const other = set.m_ppaProperties[i];
            if (other != nullptr && other != property) {
                ShowOwnership(other);
            }
        }
    }
    SceneBoard().PurchaseProperty(pPlayer, pTile);
    if (IsQuickPlay()) {
        ShowPopup(kPopupTabAppears, pPlayer);
        // Quick play lasts until the popup lets the game go on; other games hold the view for two
        // seconds.
        SetFinished(PopupWaitCallback);
    } else {
        SetFinished(2.0f);
    }
}

void cPropertyCelebrationAction::Deinit() {
    // The stamp is collected before the event ends, so whatever follows the event comes after it.
    if (bShowStamp) {
        SceneBoard().CollectStamp(AsProperty(pTile), pPlayer);
    }
    EndEvent(eEvent);
}

// ---- A completed set ----

void cVantorCelebrationAction::Init() {
    // A site set gets one fly-over. Stations and utilities have none, so the camera visits their
    // squares one by one.
    mCurrentTileCamPos = 0;
    mMode = pTile != nullptr && pTile->m_PropertyType == ePT_Site ? SITE : UTIL_STATION;
    if (mMode == SITE) {
        if (StartFlyOver(mAnimCam, GroupOf(pTile), 1.0f)) {
            // The flags go up 0.3 s into the fly-over, while the camera is already moving.
            SetTrigger(0.3f);
        } else {
            SetFinished(0.0f);
        }
        mState = ANIM_START;
        return;
    }
    const cVNVantor* const set = pTile != nullptr ? pTile->m_pVantor : nullptr;
    if (set != nullptr && set->m_NumProperties <= kMaxTileCameras) {
        mNumTileCameras = 0;
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            // Null entries are skipped, so the count can be lower than the set's size and the list
            // has no gaps.
            if (set->m_ppaProperties[i] != nullptr) {
                mTileCameraList[mNumTileCameras++] = set->m_ppaProperties[i]->m_TileID;
            }
        }
    }
    mState = CAMERA_SWITCH;
    // The camera sets off for the first square here, and the first trigger waits for its arrival.
    // That trigger asks for the same square again and raises its flag.
    CameraToTile(static_cast<std::int32_t>(mTileCameraList[0]));
    SetTrigger(CameraWaitCallback);
}

void cVantorCelebrationAction::Trigger() {
    if (mMode == SITE) {
        DoSiteTrigger();
    } else {
        DoUtilStationTrigger();
    }
}

// Three steps: flags and sounds during the fly-over, the popup once the camera is idle, and a
// second later the finish, which waits for the popup to close.
void cVantorCelebrationAction::DoSiteTrigger() {
    switch (mState) {
        case ANIM_START:
            mState = ANIM_FINISH;
            if (pTile != nullptr && pTile->m_pVantor != nullptr) {
                const cVNVantor& set = *pTile->m_pVantor;
                for (std::int32_t i = 0; i < set.m_NumProperties; ++i) {
                    if (set.m_ppaProperties[i] != nullptr) {
                        ShowSetFlag(set.m_ppaProperties[i]);
                    }
                }
            }
            gAudioInterface.PlaySFX(&kVantorFormed, false);
            gAudioInterface.PlaySFX(&kVantorFormedSting, false);
            SetTrigger(CameraWaitCallback);
            break;
        case ANIM_FINISH:
            mState = POPUP;
            if (IsQuickPlay() && pTile != nullptr) {
                ShowPopup(SetFormedPopup(pTile), pTile->m_pOwnedPlayer);
            }
            SetTrigger(1.0f);
            break;
        default:
            SetFinished(PopupWaitCallback);
            break;
    }
}

// Each trigger handles one square and comes back two seconds later. Four stations take four such
// triggers; the fifth, about 8 s after arrival, shows the popup, and the one after that arms the
// finish.
void cVantorCelebrationAction::DoUtilStationTrigger() {
    if (mState == CAMERA_SWITCH) {
        if (mCurrentTileCamPos < mNumTileCameras) {
            const std::uint32_t position = mTileCameraList[mCurrentTileCamPos];
            CameraToTile(static_cast<std::int32_t>(position));
            // The list holds board positions, so the property has to be looked up again through
            // the game state.
            const Vant::cVNGameState* const state = SceneBoard().GetGameState();
            if (cVNPropertyTile* const property =
                    state != nullptr ? AsProperty(state->GetTile(static_cast<std::int32_t>(position))) : nullptr) {
                ShowSetFlag(property);
            }
            ++mCurrentTileCamPos;
            SetTrigger(2.0f);
            return;
        }
        mState = POPUP;
        if (IsQuickPlay() && pTile != nullptr) {
            ShowPopup(pTile->m_PropertyType == ePT_Utility ? kPopupUtilityVantorFormed : kPopupTransportVantorFormed,
                      pTile->m_pOwnedPlayer);
        }
        SetTrigger(1.0f);
        return;
    }
    SetFinished(PopupWaitCallback);
}

void cVantorCelebrationAction::Deinit() {
    EndEvent(Vant::eVNE_VantorFormed);
}

// ---- Houses and hotels ----

void cHouseOrHotelCelebrationAction::Init() {
    const cVNPropertyTile* const property = AsProperty(pTile);
    if (property == nullptr) {
        // Finishing at once still leads through Deinit, so the event ends even for a tile that is
        // no property.
        SetFinished(0.0f);
        return;
    }
    // A set of two plays its fly-over at 0.5 instead of 0.75.
    const bool pair = property->m_pVantor != nullptr && property->m_pVantor->m_NumProperties == 2;
    if (StartFlyOver(mAnimCam, GroupOf(property), pair ? 0.5f : 0.75f)) {
        SetFinished(CameraWaitCallback);
    } else {
        SetFinished(0.0f);
    }
}

void cHouseOrHotelCelebrationAction::Deinit() {
    EndEvent(Vant::eVNE_HouseOrHotelBuilt);
    if (const cVNPropertyTile* const property = AsProperty(pTile)) {
        // The condition decides the line: with a lock level of 5, condition 4 speaks of houses and
        // condition 5 of hotels.
        gAudioInterface.PlaySpeech(property->m_PropertyCondition < property->m_LockLevel ? &kHousesLine : &kHotelsLine,
                                   nullptr);
    }
}

// ---- A batch of changes ----

void cPropertiesTransferredCelebrationAction::AddEvent(eVNT_EventType type, cVNPropertyTile* property,
                                                       Vant::cVNBasePlayer* player) {
    // Events beyond the capacity are dropped without notice. Sets are added before single
    // properties, so they get their places first.
    if (m_iNumTransferEvents < kMaxEvents) {
        m_transferEvents[static_cast<std::size_t>(m_iNumTransferEvents++)] = TransferEvent{type, property, player};
    }
}

// Compares two owner tables indexed by property id, and turns the differences into set events
// first and single transfers after them. Both tables need an entry for each id below
// numProperties. A null argument leaves the list empty, and the action then simply finishes.
void cPropertiesTransferredCelebrationAction::BuildEventList(Vant::cVNBasePlayer* const* ownershipBefore,
                                                             Vant::cVNBasePlayer* const* ownershipAfter,
                                                             Vant::cVNGameState* state) {
    m_iNumTransferEvents = 0;
    if (ownershipBefore == nullptr || ownershipAfter == nullptr || state == nullptr) {
        return;
    }
    // The limit keeps the ids within kMaxEvents; a property beyond it is unknown to idOf, and its
    // set never counts as complete.
    const std::int32_t numProperties = std::min(state->GetNumProperties(), kMaxEvents);
    const Vant::cVNBasePlayer* const banker = state->GetBanker();
    // The property id of a property of this game, or -1.
    const auto idOf = [&](const cVNPropertyTile* property) {
        for (std::int32_t id = 0; id < numProperties; ++id) {
            if (state->GetProperty(id) == property) {
                return id;
            }
        }
        return -1;
    };
    // Complete means that one owner, neither null nor the banker, holds the whole set in the given
    // table. One member without a known id is enough for false.
    const auto completeIn = [&](const cVNVantor& set, Vant::cVNBasePlayer* const* owners) {
        const Vant::cVNBasePlayer* first = nullptr;
        for (std::int32_t i = 0; i < set.m_NumProperties; ++i) {
            const std::int32_t id = idOf(set.m_ppaProperties[i]);
            if (id < 0) {
                return false;
            }
            const Vant::cVNBasePlayer* const owner = owners[id];
            if (i == 0) {
                first = owner;
            } else if (owner != first) {
                return false;
            }
        }
        return first != nullptr && first != banker;
    };
    for (std::int32_t s = 0; s < state->GetNumVantors(); ++s) {
        const cVNVantor* const set = state->GetVantor(s);
        if (set == nullptr || set->m_NumProperties == 0 || set->m_ppaProperties[0] == nullptr) {
            continue;
        }
        bool changed = false;
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            const std::int32_t id = idOf(set->m_ppaProperties[i]);
            changed = changed || (id >= 0 && ownershipBefore[id] != ownershipAfter[id]);
        }
        const bool before = completeIn(*set, ownershipBefore);
        const bool after = completeIn(*set, ownershipAfter);
        // A set matters if a member changed hands and it was complete on at least one side. Trades
        // inside a set that nobody completed are left to the single events below.
        if (!changed || (!before && !after)) {
            continue;
        }
        cVNPropertyTile* const first = set->m_ppaProperties[0];
        // This id cannot be -1 here: completeIn answered true for one of the tables, which
        // requires a valid id for each member.
        const std::int32_t firstId = idOf(first);
        const bool site = first->m_PropertyType == ePT_Site;
        // The state afterwards takes precedence. A full set passing from one player to another is
        // complete in both tables, and gives one created event for the new owner, not a destroyed
        // one as well.
        if (after) {
            AddEvent(site ? eET_SiteVantorCreated : eET_UtilStationVantorCreated, first, ownershipAfter[firstId]);
        } else {
            // A broken set is recorded with the player who held it before, since it may now have
            // several owners.
            AddEvent(site ? eET_SiteVantorDestroyed : eET_UtilStationVantorDestroyed, first, ownershipBefore[firstId]);
        }
    }
    // The count is fixed here so that the search below looks through the set events and not
    // through the single ones being added.
    const std::int32_t setEvents = m_iNumTransferEvents;
    for (std::int32_t id = 0; id < numProperties; ++id) {
        if (ownershipBefore[id] == ownershipAfter[id]) {
            continue;
        }
        cVNPropertyTile* const property = state->GetProperty(id);
        const cVNPropertyTile* const setFirst =
            property->m_pVantor != nullptr ? property->m_pVantor->m_ppaProperties[0] : nullptr;
        // A set event carries the set's first property, so matching that finds it. The set event
        // redraws the whole set; a single event for one of its members would show the same change
        // twice. Example: a player buys the third property of a set of three, and the result is
        // one created event and no single transfer.
        const bool shown = std::any_of(m_transferEvents.begin(), m_transferEvents.begin() + setEvents,
                                       [&](const TransferEvent& e) { return e.pProperty == setFirst; });
        if (!shown) {
            // A property that came from the banker counts as unowned before, which selects a
            // different popup later.
            AddEvent(ownershipBefore[id] == banker ? eET_UnownedPropertyTransferred : eET_PropertyTransferred, property,
                     ownershipAfter[id]);
        }
    }
}

void cPropertiesTransferredCelebrationAction::Init() {
    // The starter has already built the list, so Init rewinds it and must not clear it.
    m_iCurrentEvent = 0;
    mUpdateVantorEffect = false;
    NextEvent();
}

void cPropertiesTransferredCelebrationAction::NextEvent() {
    mCurrentTileCamPos = 0;
    if (m_iCurrentEvent >= m_iNumTransferEvents) {
        // A due finish never calls Trigger, so Current() is not read with the index past the last
        // event. An empty list ends here too.
        SetFinished(0.2f);
        return;
    }
    const TransferEvent& event = Current();
    cVNPropertyTile* const property = event.pProperty;
    if (gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_QuickPlay) {
        cPlayerCorners::PlayMoveProperty(property->m_TileID);
    }
    const cVNVantor* const set = property->m_pVantor;
    switch (event.eType) {
        case eET_PropertyTransferred:
        case eET_UnownedPropertyTransferred:
            mTileCameraList[0] = property->m_TileID;
            mNumTileCameras = 1;
            mState = CAMERA_STOP;
            CameraToTile(static_cast<std::int32_t>(property->m_TileID));
            break;
        case eET_SiteVantorDestroyed:
        case eET_SiteVantorCreated:
            if (set != nullptr && set->m_NumProperties > 0) {
                const std::uint32_t firstPosition = set->m_ppaProperties[0]->m_TileID;
                // The span runs from the first to the last property and includes squares between
                // them: positions 6, 8 and 9 give 4, and the list becomes 6, 7, 8, 9. This relies
                // on the set's properties being in board order.
                const std::uint32_t span = set->m_ppaProperties[set->m_NumProperties - 1]->m_TileID - firstPosition + 1;
                if (span <= kMaxTileCameras) {
                    mNumTileCameras = span;
                    for (std::uint32_t i = 0; i < span; ++i) {
                        mTileCameraList[i] = firstPosition + i;
                    }
                }
            }
            if (event.eType == eET_SiteVantorCreated) {
                SetFormedFanfare();
                mUpdateVantorEffect = true;
            }
            // No camera is chosen yet. The wait below lets the current one settle, and Trigger
            // then starts the fly-over.
            mState = ANIM_CAMERA_PAN;
            break;
        case eET_UtilStationVantorDestroyed:
        case eET_UtilStationVantorCreated:
        default:
            if (set != nullptr && set->m_NumProperties <= kMaxTileCameras) {
                mNumTileCameras = 0;
                for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
                    mTileCameraList[mNumTileCameras++] = set->m_ppaProperties[i]->m_TileID;
                }
            }
            if (event.eType == eET_UtilStationVantorCreated) {
                SetFormedFanfare();
                mUpdateVantorEffect = true;
            }
            // As in the celebration of a completed set, the camera leaves for the first square now
            // and the squares are handled in Trigger.
            mState = CAMERA_SWITCH;
            CameraToTile(static_cast<std::int32_t>(mTileCameraList[0]));
            break;
    }
    SetTrigger(CameraWaitCallback);
}

void cPropertiesTransferredCelebrationAction::Update(const cTime&) {
    // The camera moves while the effect burns, so its place is worked out anew on each update
    // until the popup step clears the flag.
    if (mUpdateVantorEffect) {
        SceneBoard().UpdateVantorFormedEffect(InFrontOfCamera(), 0);
    }
}

// Three openings lead into one common end. A site set pans, stations and utilities go square by
// square, and a single property makes one stop; then come popups, stamps and the next event. Each
// case must leave a trigger armed, or the action would stay in its slot without moving on.
void cPropertiesTransferredCelebrationAction::Trigger() {
    const TransferEvent& event = Current();
    const Vant::cVNGameState* const state = SceneBoard().GetGameState();
    switch (mState) {
        case ANIM_CAMERA_PAN: {
            if (const cVNVantor* const set = event.pProperty->m_pVantor) {
                for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
                    cVNPropertyTile* const property = set->m_ppaProperties[i];
                    // A new set shows its flags. A broken one shows each property under its
                    // present owner, which also covers the property that changed hands.
                    if (event.eType == eET_SiteVantorCreated) {
                        ShowSetFlag(property);
                    } else {
                        ShowOwnership(property);
                    }
                }
            }
            (void)StartFlyOver(mAnimCam, GroupOf(event.pProperty), 1.0f);
            // Popups wait until the fly-over is over. For a group without one, this waits on the
            // camera already in use.
            SetTrigger(CameraWaitCallback);
            mState = TRIGGER_POPUPS;
            break;
        }
        case CAMERA_SWITCH:
            if (mCurrentTileCamPos < mNumTileCameras) {
                const auto position = static_cast<std::int32_t>(mTileCameraList[mCurrentTileCamPos]);
                CameraToTile(position);
                if (cVNPropertyTile* const property =
                        state != nullptr ? AsProperty(state->GetTile(position)) : nullptr) {
                    if (event.eType == eET_UtilStationVantorCreated) {
                        ShowSetFlag(property);
                    } else {
                        ShowOwnership(property);
                    }
                }
                ++mCurrentTileCamPos;
                // Each square is held for two seconds; after the last one a further second passes
                // before the popup step.
                SetTrigger(2.0f);
            } else {
                mState = TRIGGER_POPUPS;
                SetTrigger(1.0f);
            }
            break;
        case CAMERA_STOP:
            SceneBoard().PurchaseProperty(event.pPlayer, event.pProperty);
            mState = TRIGGER_POPUPS;
            SetTrigger(2.0f);
            break;
        case TRIGGER_POPUPS:
            mUpdateVantorEffect = false;
            // This arms the trigger in either kind of game, so no SetTrigger is needed here; the
            // same goes for TriggerStamps.
            TriggerPopups(&event);
            mState = TRIGGER_STAMPS;
            break;
        case TRIGGER_STAMPS:
            TriggerStamps(&event);
            mState = EVENT_COMPLETE;
            break;
        case EVENT_COMPLETE:
        default:
            ++m_iCurrentEvent;
            // Loads the next event and its opening state, or arms the finish after the last one.
            NextEvent();
            break;
    }
}

void cPropertiesTransferredCelebrationAction::TriggerPopups(const TransferEvent* event) {
    if (!IsQuickPlay()) {
        // A zero delay passes straight on to the stamp step, so both kinds of game run through the
        // same states.
        SetTrigger(0.0f);
        return;
    }
    switch (event->eType) {
        case eET_SiteVantorCreated:
        case eET_UtilStationVantorCreated:
            ShowPopup(SetFormedPopup(event->pProperty), event->pPlayer);
            break;
        case eET_UnownedPropertyTransferred:
            ShowPopup(kPopupTabAppears, event->pPlayer);
            break;
        // Covers a property passing between players and a broken set; for the latter the popup
        // goes to the former holder.
        default:
            ShowPopup(kPopupTabChanges, event->pPlayer);
            break;
    }
    SetTrigger(PopupWaitCallback);
}

void cPropertiesTransferredCelebrationAction::TriggerStamps(const TransferEvent* event) {
    if (!IsQuickPlay()) {
        SetTrigger(0.0f);
        return;
    }
    if ((event->eType == eET_SiteVantorCreated || event->eType == eET_UtilStationVantorCreated) &&
        event->pProperty->m_pVantor != nullptr) {
        const cVNVantor& set = *event->pProperty->m_pVantor;
        // The new holder collects a stamp for the whole set, including properties held before this
        // change.
        for (std::int32_t i = 0; i < set.m_NumProperties; ++i) {
            SceneBoard().CollectStamp(set.m_ppaProperties[i], event->pPlayer);
        }
    } else {
        SceneBoard().CollectStamp(event->pProperty, event->pPlayer);
    }
    SetTrigger(PopupWaitCallback);
}

void cPropertiesTransferredCelebrationAction::Deinit() {
    EndEvent(Vant::eVNE_PropertiesTransferred);
}

// ---- Zevaderiz Odive ----

bool cZevaderizOdiveActionVantorsReverseSort(long a, long b) {
    // The comparison is strict, so equal values give false, as std::sort requires of its ordering.
    return a > b;
}

// The active card selects the effect. With no game state, no card or another type of card, the
// action finishes at once and Deinit still ends the event.
void cZevaderizOdiveAction::Init() {
    Vant::cVNGameState* const state = SceneBoard().GetGameState();
    const cVNCard* const card = state != nullptr ? state->GetActiveCard() : nullptr;
    cardType = card != nullptr ? card->m_CardType : cVNCard::eCT_None;
    switch (cardType) {
        case cVNCard::eCT_Landslide:
            InitLandSlide();
            break;
        case cVNCard::eCT_Earthquake:
        case cVNCard::eCT_PropertyBoom:
            InitHouse();
            break;
        default:
            SetFinished(0.0f);
            break;
    }
}

void cZevaderizOdiveAction::Trigger() {
    if (cardType == cVNCard::eCT_Landslide) {
        TriggerLandSlide();
    } else {
        // This means an earthquake or a boom: the remaining types arm a finish in Init, and a
        // finish does not call Trigger.
        TriggerHouse();
    }
}

void cZevaderizOdiveAction::InitLandSlide() {
    // One past the last square, because TriggerLandSlide counts down before it uses the number;
    // the first square handled is 39.
    mLandSlideData.currentTile = kCelebrationSquares;
    mLandSlideData.triggerMoveTime = 0.3f;
    SceneBoard().TriggerCameraShake();
    gAudioInterface.PlaySFX(&kLandslide, false);
    SetTrigger(mLandSlideData.triggerMoveTime);
}

void cZevaderizOdiveAction::TriggerLandSlide() {
    const std::int32_t tile = --mLandSlideData.currentTile;
    // The slide stops at the action's tile, which is not moved itself. With tile 5 the steps
    // handle squares 39 down to 6, 34 steps of 0.3 s, and the next one arms the finish. The test
    // for a negative number ends the countdown if the tile is never met.
    if (pTile == nullptr || tile == static_cast<std::int32_t>(pTile->m_TileID) || tile < 0) {
        SetFinished(CameraWaitCallback);
        return;
    }
    // Square 39 has no higher neighbour to move to, so its counter is reset. The others shift up
    // by one: step 38 moves from 38 to 39, into the place just cleared.
    if (tile == kCelebrationSquares - 1) {
        SceneBoard().ResetCounter(tile);
    } else {
        SceneBoard().MoveCounter(tile, tile + 1);
    }
    SetTrigger(mLandSlideData.triggerMoveTime);
}

// Collects the sets the card affects and starts on the first one directly, without waiting for a
// trigger.
void cZevaderizOdiveAction::InitHouse() {
    HouseData& data = mHouseData;
    data.numVantors = 0;
    const Vant::cVNGameState* const state = SceneBoard().GetGameState();
    for (std::int32_t s = 0; state != nullptr && s < state->GetNumVantors(); ++s) {
        const cVNVantor* const set = state->GetVantor(s);
        if (set == nullptr || set->m_NumProperties == 0 || set->m_ppaProperties[0] == nullptr ||
            !set->AnyPlayerHoldsVantor()) {
            continue;
        }
        const cVNPropertyTile& first = *set->m_ppaProperties[0];
        // The set's first property stands for the whole set. An earthquake needs at least one
        // building on it; a boom needs a site that is still below its lock level.
        const bool add = cardType == cVNCard::eCT_Earthquake
                             ? first.m_PropertyCondition >= 1
                             : first.m_PropertyType == ePT_Site && first.m_PropertyCondition < first.m_LockLevel;
        if (add && data.numVantors < static_cast<std::int32_t>(data.vantList.size())) {
            data.vantList[static_cast<std::size_t>(data.numVantors++)] = set->GetVantorIndex();
        }
    }
    // Highest first, because TriggerHouse takes from the end. Groups 2, 7 and 5 are stored as 7,
    // 5, 2 and shown as 2, 5, 7.
    std::sort(data.vantList.begin(), data.vantList.begin() + data.numVantors,
              [](std::int32_t a, std::int32_t b) { return cZevaderizOdiveActionVantorsReverseSort(a, b); });
    TriggerHouse();
}

// Handles one set per call and comes back through Trigger when its fly-over is over, until the
// list is empty.
void cZevaderizOdiveAction::TriggerHouse() {
    HouseData& data = mHouseData;
    if (data.numVantors <= 0) {
        SetFinished(0.0f);
        return;
    }
    const std::int32_t group = data.vantList[static_cast<std::size_t>(--data.numVantors)];
    // A group without a fly-over is passed over with its buildings unchanged, and the zero delay
    // brings up the next set.
    if (group > kLastFlyOverGroup) {
        SetTrigger(0.0f);
        return;
    }
    const Vant::cVNGameState* const state = SceneBoard().GetGameState();
    const cVNVantor* set = nullptr;
    // The list keeps group numbers, not positions in the state's table, so the set is found by
    // comparing its index.
    for (std::int32_t s = 0; state != nullptr && s < state->GetNumVantors(); ++s) {
        if (state->GetVantor(s) != nullptr && state->GetVantor(s)->GetVantorIndex() == group) {
            set = state->GetVantor(s);
        }
    }
    const bool earthquake = cardType == cVNCard::eCT_Earthquake;
    for (std::int32_t i = 0; set != nullptr && i < set->m_NumProperties; ++i) {
        cVNPropertyTile* const property = set->m_ppaProperties[i];
        if (earthquake) {
            // A property without a scene square still loses its building; only the mark on the
            // square is left out.
            if (cVNGameSceneTile* const square = SceneTileOf(property->m_pSceneTile)) {
                square->mEarthQuake = true;
            }
            (void)property->SellBuilding();
        } else {
            (void)property->AddBuilding();
        }
    }
    const bool pair = set != nullptr && set->m_NumProperties == 2;
    // Sets of two play slower than larger ones, and an earthquake slower than a boom: 0.25 and 0.4
    // against 0.5 and 0.75.
    const float speed = earthquake ? (pair ? 0.25f : 0.4f) : (pair ? 0.5f : 0.75f);
    if (earthquake) {
        SceneBoard().TriggerCameraShake();
        gAudioInterface.PlaySFX(&kEarthquake, false);
    } else {
        gAudioInterface.PlaySFX(&kHousingBoom, false);
    }
    (void)StartFlyOver(data.animCam, group, speed);
    SetTrigger(CameraWaitCallback);
}

void cZevaderizOdiveAction::Deinit() {
    // Called whichever card was played; the landslide sound is the one that is stopped here.
    gAudioInterface.StopSFX(&kLandslide);
    EndEvent(Vant::eVNE_ZevaderizOdive);
}

namespace {

// The scene event manager starts these through the starters installed here.
const bool s_CelebrationStartersInstalled = [] {
    Vant::sScenePresentationActions& starters = Vant::gScenePresentationActions;
    starters.propertyCelebration = [](Vant::cVNPlayerState* player, cVNTile* tile, Vant::eVNEvent event,
                                      bool destroyingSet, bool showStamp) -> cVNAction* {
        cPropertyCelebrationAction& action = gPropertyCelebrationAction;
        action.pPlayer = player;
        action.pTile = tile;
        action.eEvent = event;
        action.destroyingVantor = destroyingSet;
        action.bShowStamp = showStamp;
        return &action;
    };
    starters.setCelebration = [](cVNTile* tile) -> cVNAction* {
        gVantorCelebrationAction.pTile = AsProperty(tile);
        // Null tells the caller that there is nothing to run, as the tile is not a property.
        return gVantorCelebrationAction.pTile != nullptr ? &gVantorCelebrationAction : nullptr;
    };
    starters.houseCelebration = [](cVNTile* tile) -> cVNAction* {
        // The tile is passed on unchecked because Init tests it and finishes at once if it is no
        // property.
        gHouseOrHotelCelebrationAction.pTile = tile;
        return &gHouseOrHotelCelebrationAction;
    };
    starters.zevaderizOdive = [](cVNTile* tile) -> cVNAction* {
        gZevaderizOdiveAction.pTile = tile;
        return &gZevaderizOdiveAction;
    };
    starters.propertiesTransferred = [](Vant::cVNBasePlayer* const* before, Vant::cVNBasePlayer* const* after,
                                        Vant::cVNGameState* state) -> cVNAction* {
        // The list is built right here, while both tables are at hand. It keeps the player
        // pointers but not the tables, so these need not last until the action runs.
        gPropertiesTransferredCelebrationAction.BuildEventList(before, after, state);
        return &gPropertiesTransferredCelebrationAction;
    };
    return true;
}();

}  // namespace
