/*
 * Runs one pick of a square from Start to Close. Off the accounts screen a pick goes into mResult
 * and the selection stays active until it is closed; over the screen a pick leaves mResult alone,
 * and only the exit request gives an answer. That answer comes one update before the selection
 * closes.
 */
#include "game/scene/least/zero_time_tile_selection.h"

#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"

void cZeroTimeTileSelection::Start(Vant::cVNPlayerState* player, Vant::cVNGameState* state, const bool accountsMode) {
    pPlayerState = player;
    mpGameState = state;
    mbAccountsMode = accountsMode;
    mbCanExit = accountsMode;
    mResult = kNoResult;
    mbTileSelected = false;
    mbFadingOut = false;
    mbActive = true;
}

void cZeroTimeTileSelection::SelectTile(const std::int32_t position) {
    if (!mbActive || mbFadingOut || position < 0 || position >= 40) {
        return;
    }
    if (!mbAccountsMode) {
        // A further pick before Close overwrites this one.
        mResult = position;
        mbTileSelected = true;
        return;
    }
    // Nothing is picked while the popup, the calculator or a card animation holds the screen.
    if (!cFeAccounts2::msbPopupUp && !cFeCalculator::smbActive && cFeAccounts2::mspActiveScript == nullptr) {
        cFeAccounts2::Enable(position);
        mbTileSelected = true;
    }
}

void cZeroTimeTileSelection::SetZoom(const bool zoomedIn) {
    if (zoomedIn == mbZoomedIn) {
        return;
    }
    // The zoom is remembered even while no selection runs, and Start does not reset it.
    mbZoomedIn = zoomedIn;
    if (mbActive && mbAccountsMode) {
        cFeAccounts2::CheckButtonsOnZoomToggle(zoomedIn);
    }
}

void cZeroTimeTileSelection::Update() {
    if (!mbActive) {
        return;
    }
    if (mbFadingOut) {
        Close();
        return;
    }
    if (mbAccountsMode && cFeAccounts2::msExitPending) {
        cFeAccounts2::msExternalExit = true;
        mResult = kExited;
        // IsActive stays true until the next Update closes the selection, and SelectTile refuses
        // picks meanwhile.
        mbFadingOut = true;
    }
}

void cZeroTimeTileSelection::Close() {
    mbActive = false;
    mbFadingOut = false;
}
