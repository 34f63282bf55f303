/*
 * Drives the partner choice from package messages. Initialize gathers the eligible players and
 * puts the board into player selection; each update message then polls for a corner or tile pick.
 * A pick, a cancel or the static resign flag closes the board's tile selection and sets
 * mbShutdownPending, and once that selection is inactive HandOver acts on mPlayerChosen, where -1
 * means cancelled. HandOver pops the package and writes its result into the shared accounts and
 * trading records, which carry the choice to the next screen.
 */
#include "frontend/screens/accounts/trading_player_select.h"

#include <string_view>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/quickplay/qp_player_client.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"

namespace trading_player_select_detail {

constexpr std::uint32_t kInit = 0x001744B3u;  // "Init"
constexpr std::uint32_t kShow = 0x001CA7C0u;  // "Show"
constexpr std::uint32_t kHide = 0x0016A259u;  // "Hide"

[[nodiscard]] iBoardSceneServices* Board() {
    return Service<iBoardSceneServices>::Get();
}

// The client the accounts record was opened for: a Classic client, or in the quick-play game the
// quick-play player client.
[[nodiscard]] Vant::cVNClient* Client() {
    void* client = cFeAccounts::smAccountsData.mpClient;
    if (client == nullptr) {
        return nullptr;
    }
    // mpClient is untyped, so it is cast to the concrete class of the current game mode first and
    // only then converted to the base. Casting it straight to the base would skip any pointer
    // adjustment the inheritance needs.
    if (Hud::IsQuickPlay()) {
        return static_cast<Vant::cVNQPPlayerClient*>(client);
    }
    return static_cast<Vant::cVNCClient*>(client);
}

// Gives -1 when there is no client or the client has no player, so the result needs a sign check
// before it is used as an index.
[[nodiscard]] std::int32_t ClientPlayer() {
    const Vant::cVNClient* client = Client();
    const Vant::cVNPlayerState* player = client != nullptr ? client->GetPlayer() : nullptr;
    return player != nullptr ? player->GetPlayerID() : -1;
}

[[nodiscard]] bool Out(const Vant::ePlayerStatus status) {
    return status == Vant::ePS_Bankrupt || status == Vant::ePS_Inactive;
}

// Players outside 0-3 are ignored, so a -1 from ClientPlayer changes no pointer.
void SetPointer(const std::int32_t player, const bool enabled) {
    if (FEInterface* iface = gFEngManager.mpFEInterface; iface != nullptr && player >= 0 && player < 4) {
        iface->SetPointerEnabled(player, enabled);
    }
}

}  // namespace trading_player_select_detail

cFePropertyTradingPlayerSelect::cFePropertyTradingPlayerSelect(const ScreenConstructorData& data)
    : cFeMenuScreen(data) {
    msbResignShutdown = false;
}

cFePropertyTradingPlayerSelect::~cFePropertyTradingPlayerSelect() {
    // The flag is static and outlives the screen; clearing it here and in the constructor keeps an
    // old resign request from closing the next instance at once.
    msbResignShutdown = false;
}

void cFePropertyTradingPlayerSelect::Initialize() {
    using namespace trading_player_select_detail;
    cFeMenuScreen::Initialize();
    mPlayerChosen = -1;
    mPropertyChosen = -1;
    mbShutdownPending = false;
    msbResignShutdown = false;
    // The zoom flags are static too, so a change reported during an earlier visit is dropped here.
    msZoomedIn = false;
    msZoomInChanged = false;
    UpdateStrings();

    const Vant::cVNClient* client = Client();
    const std::int32_t me = ClientPlayer();
    // Controllers is a bit mask: controller index 2 gives 1u << 2 = 4, and a negative index gives
    // 0, which leaves no controller bit set.
    if (FEPackage* package = GetPackage(); package != nullptr && client != nullptr) {
        package->Controllers = client->m_iControllerIndex >= 0 ? 1u << client->m_iControllerIndex : 0u;
    }
    if (const cVantorProfile::LoadData* seats = gVantor.GetProfileLoadOptions(); seats != nullptr) {
        // Only human seats are touched: the choosing player's pointer goes on and the other
        // humans' pointers go off. If me is -1, the pointers of all human seats go off.
        for (std::int32_t i = 0; i < cVantorProfile::LoadData::kNumSeats; ++i) {
            if (seats->mPlayerTypes[i] == cVantorProfile::LoadData::ePT_Human) {
                SetPointer(i, i == me);
            }
        }
    }

    m_pGroup = FindObject(kPanel);
    if (m_pGroup != nullptr) {
        m_pGroup->SetScript(kShow, false);
    }

    // Eligible players are packed to the front of both arrays in index order. With me = 1 and
    // player 2 bankrupt, seats becomes {0, 3, 0, 0} and m_NumPlayers is 2, so the count must go
    // along with the array: the trailing zeros are not player 0. In quick play a player also needs
    // at least one unlocked property to be listed.
    mPlayersInfo = {};
    std::int32_t seats[4] = {};
    if (Vant::cVNGameState* state = Hud::GameState(); state != nullptr) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            Vant::cVNPlayerState* player = state->GetPlayer(i);
            if (static_cast<std::int32_t>(i) == me || player->GetPlayerStatus() == Vant::ePS_Bankrupt ||
                (Hud::IsQuickPlay() && player->CalcNumUnlockedOwnedProperties() <= 0)) {
                continue;
            }
            seats[mPlayersInfo.m_NumPlayers] = static_cast<std::int32_t>(i);
            mPlayersInfo.m_pPlayers[mPlayersInfo.m_NumPlayers++] = player;
        }
    }
    if (iBoardSceneServices* board = Board(); board != nullptr) {
        board->StartSelectingPlayer(me, seats, mPlayersInfo.m_NumPlayers);
    }
}

void cFePropertyTradingPlayerSelect::Uninitialize() {
    using namespace trading_player_select_detail;
    // Pairs with StartSelectingPlayer in Initialize, so the board does not stay in player
    // selection after the screen has gone.
    if (iBoardSceneServices* board = Board(); board != nullptr) {
        board->StopSelectingPlayer();
    }
}

void cFePropertyTradingPlayerSelect::NotificationMessage(const std::uint32_t msg, FEObject* object,
                                                         const std::uint32_t param, FEPackage* package) {
    using namespace trading_player_select_detail;
    iBoardSceneServices* board = Board();
    // Tested before the message type, so whichever message arrives next acts on it. Setting
    // mPlayerChosen to -1 drops a pick that was still waiting and sends HandOver down its cancel
    // path.
    if (msbResignShutdown) {
        if (board != nullptr) {
            board->CloseTileSelection();
        }
        mPlayerChosen = -1;
        mbShutdownPending = true;
        msbResignShutdown = false;
    }
    if (mbShutdownPending) {
        // The hand-over waits until the board's tile selection has wound down.
        if (board == nullptr || !board->IsTileSelectionActive()) {
            // Puts the result at -1, the value DoTileSelecting reads as no tile, so this
            // selection's tile is not left behind.
            if (board != nullptr) {
                board->SetTileSelectionResult(-1);
            }
            // Cleared before the call so that one closing leads to one hand-over.
            mbShutdownPending = false;
            HandOver();
        }
        // The base class still sees the message, but the early return means no new pick or cancel
        // is read while the shutdown is pending.
        cFeMenuScreen::NotificationMessage(msg, object, param, package);
        return;
    }
    if (msg == kMsgUpdate) {
        // Overwritten on each update until a player is found; after that mbShutdownPending stops
        // further polling, so the pick stays as it is.
        mPlayerChosen = PlayerSelected();
        if (mPlayerChosen != -1) {
            mbShutdownPending = true;
            if (board != nullptr) {
                board->CloseTileSelection();
            }
        }
        // Scripts are set only when the zoom state has changed, so they are not restarted on each
        // update. On zooming out, a panel whose current script is kInit is left as it is.
        if (msZoomInChanged && m_pGroup != nullptr) {
            if (msZoomedIn) {
                m_pGroup->SetScript(kHide, false);
            } else if (m_pGroup->pCurrentScript != m_pGroup->FindScript(kInit)) {
                m_pGroup->SetScript(kShow, false);
            }
        }
        msZoomInChanged = false;
    } else if (msg == kMsgCancel) {
        if (board != nullptr) {
            board->CloseTileSelection();
        }
        mbShutdownPending = true;
        mPlayerChosen = -1;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFePropertyTradingPlayerSelect::HandOver() {
    using namespace trading_player_select_detail;
    Vant::cVNClient* client = Client();
    const bool quickPlay = Hud::IsQuickPlay();
    const std::int32_t me = ClientPlayer();
    cAccountsData& accounts = cFeAccounts::smAccountsData;
    if (mPlayerChosen == -1) {
        VantorFEng::PopPackage(kPackage);
        if (quickPlay) {
            SetPointer(me, false);
            if (client != nullptr) {
                // The downcast matches Client(), which chose the concrete class by the same
                // quick-play test.
                static_cast<Vant::cVNQPPlayerClient*>(client)->CancelTradeState();
            }
        } else {
            // Every trading field of the accounts record is put back to its idle value before
            // OpenAccounts, as the record is shared and outlives this screen.
            accounts.mbGoingTrading = false;
            accounts.mbTradingMode = false;
            accounts.mTradingPlayerID = -1;
            accounts.mPropertyList = Vant::cVNC_PropertyList{};
            accounts.mbRestart = true;
            if (client != nullptr) {
                static_cast<Vant::cVNCClient*>(client)->OpenAccounts();
            }
        }
        return;
    }
    cTradingData& trading = cFeTrading::smTradingData;
    // The deal starts with just the two players and the client; the lists are passed empty and the
    // numbers as 0. The only thing added below is the property picked on the board.
    trading.Clear();
    trading.Initialise(me, mPlayerChosen, {}, {}, 0, 0, accounts.mpClient);
    VantPrint(u"%ls chose %ls to trade with\n", Hud::PlayerName(me), Hud::PlayerName(mPlayerChosen));
    if (mPropertyChosen != -1 && !quickPlay) {
        // A property whose set has buildings cannot change hands: its owner is still the partner.
        Vant::cVNGameState* state = Hud::GameState();
        const cVNPropertyTile* property = state != nullptr && mPropertyChosen < state->GetNumProperties()
                                              ? state->GetProperty(mPropertyChosen)
                                              : nullptr;
        // A property that fails this test is simply left off the list; the chosen partner still
        // stands.
        if (property != nullptr && property->m_pVantor != nullptr && property->m_pVantor->CanTrade()) {
            trading.mToPropertyList.Add(mPropertyChosen);
        }
    }
    VantorFEng::PopPackage(kPackage);
    if (quickPlay) {
        if (iScreensServices* screens = Service<iScreensServices>::Get(); screens != nullptr) {
            screens->CreatePropInfo();
        }
        VantorFEng::PushPackage("new_vant_richest_trade.fng", VantorFEng::DetermineControlMask(), nullptr, nullptr);
        SetPointer(mPlayerChosen, false);
    } else {
        accounts.mbTradingMode = true;
        // The accounts record takes the deal's from side, both player and property list, and not
        // the partner's. It is filled before OpenAccounts is called.
        accounts.mTradingPlayerID = trading.mFromPlayerID;
        accounts.mPropertyList = trading.mFromPropertyList;
        if (client != nullptr) {
            static_cast<Vant::cVNCClient*>(client)->OpenAccounts();
        }
    }
}

// A corner pick takes precedence over a tile. For example, accepting on corner 2 while player 2 is
// bankrupt turns the candidate into -1, and the tile check then decides. Since that check also
// starts the tile selection, it runs on every update without a valid corner pick.
std::int32_t cFePropertyTradingPlayerSelect::PlayerSelected() {
    using namespace trading_player_select_detail;
    std::int32_t candidate = -1;
    const Vant::cVNClient* client = Client();
    iBoardSceneServices* board = Board();
    if (client != nullptr && client->m_iControllerIndex >= 0 && board != nullptr) {
        const sLocalGameInput& input =
            InputManager::GetControllerGameInput(static_cast<std::uint8_t>(client->m_iControllerIndex));
        if (input.Accept && input.AcceptPressed) {
            candidate = board->GetSelectedCorner();
        }
    }
    if (candidate >= 0 && candidate < 4) {
        const Vant::cVNGameState* state = Hud::GameState();
        if (state == nullptr || Out(state->GetPlayer(static_cast<std::uint32_t>(candidate))->GetPlayerStatus())) {
            candidate = -1;
        }
    } else {
        candidate = -1;
    }
    return candidate != -1 ? candidate : CheckForTileSelect();
}

// Turns a selected tile into its owner and keeps the property index for HandOver. A tile that is
// no property, or has no owner, gives -1, so the screen stays open and goes on polling.
std::int32_t cFePropertyTradingPlayerSelect::CheckForTileSelect() {
    const std::int32_t tile = DoTileSelecting();
    Vant::cVNGameState* state = Hud::GameState();
    if (tile == -1 || state == nullptr) {
        return -1;
    }
    VantPrint(u"Tile selected %d\n", tile);
    mPropertyChosen = state->GetPropertyID(tile);
    const cVNPropertyTile* property = mPropertyChosen >= 0 ? state->GetProperty(mPropertyChosen) : nullptr;
    return property != nullptr && property->m_pOwnedPlayer != nullptr ? property->m_pOwnedPlayer->GetPlayerID() : -1;
}

// Called once per poll and never waits: it returns a finished result if there is one, otherwise
// makes sure a selection is running and returns -1. The tile picked in that selection is collected
// by a later call.
std::int32_t cFePropertyTradingPlayerSelect::DoTileSelecting() {
    using namespace trading_player_select_detail;
    iBoardSceneServices* board = Board();
    Vant::cVNGameState* state = Hud::GameState();
    if (board == nullptr || state == nullptr) {
        return -1;
    }
    const std::int32_t result = board->TakeTileSelectionResult();
    if (result >= 0) {
        return result;
    }
    if (!board->IsTileSelectionActive()) {
        // count is handed from player to player so that their tiles share one array. Entries from
        // an earlier run are not cleared, so only the first count entries are current.
        std::int32_t count = 0;
        const std::int32_t me = ClientPlayer();
        if (Hud::IsQuickPlay()) {
            for (std::int32_t i = 0; i < mPlayersInfo.m_NumPlayers; ++i) {
                // The list is typed by the base player, but Initialize stored cVNPlayerState
                // pointers in it, which is what makes this downcast valid.
                static_cast<const Vant::cVNPlayerState*>(mPlayersInfo.m_pPlayers[i])
                    ->GetUnlockedProperties(m_pProperties, count);
            }
        } else {
            for (std::uint32_t i = 0; i < 4; ++i) {
                const Vant::cVNPlayerState* player = state->GetPlayer(i);
                if (static_cast<std::int32_t>(i) != me && !Out(player->GetPlayerStatus())) {
                    player->SetupPropertiesForTrade(m_pProperties, count);
                }
            }
        }
        Vant::cVNPlayerState* mine = me >= 0 ? state->GetPlayer(static_cast<std::uint32_t>(me)) : nullptr;
        board->StartAccountsTileSelection(mine, -1, count, m_pProperties, false);  // only the properties on offer
    }
    return -1;
}

cFeMenuScreen* CreateTradingPlayerSelectScreen(const ScreenConstructorData& data) {
    return new cFePropertyTradingPlayerSelect(data);
}

namespace trading_player_select_detail {

// Fills the screen's registry row when the library is linked.
struct RegisterTradingPlayerSelect {
    RegisterTradingPlayerSelect() {
        for (ScreenFactoryDatum& row : ScreenFactoryData) {
            // Rows without a filename are skipped first, because building a string_view from a
            // null pointer is undefined. The comparison is by text, not by pointer.
            if (row.FEngPackageFilename != nullptr &&
                std::string_view(row.FEngPackageFilename) == cFePropertyTradingPlayerSelect::kPackage) {
                row.ConstructorFunction = &CreateTradingPlayerSelectScreen;
            }
        }
    }
};
// Constructing this namespace-scope object is what runs the registration, during static
// initialisation; nothing has to call it.
const RegisterTradingPlayerSelect gRegisterTradingPlayerSelect;

}  // namespace trading_player_select_detail
