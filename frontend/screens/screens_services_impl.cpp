/*
 * Connects the iScreensServices interface to the static functions and records of the screens. One
 * stateless object forwards the calls, and an install and uninstall pair registered with the
 * screen layer puts it into the service slot and takes it out. A second object serves
 * iPackageSwitchServices: it looks up the installed screen services on every call and passes the
 * request on to them. Both registrations happen during static initialisation, while the screen
 * services themselves are installed only when InstallScreensServices is called.
 */
#include "frontend/screens/screens_services_impl.h"

#include "framework/services/package_switch_services.h"
#include "frontend/engine/screen/screen_layer_start.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "frontend/screens/accounts/trading_player_select.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"

void cVantorScreensServices::MoveMoney(const std::int32_t fromID, const std::int32_t toID, const std::int32_t amount) {
    cPlayerCorners::MoveMoney(fromID, toID, amount);
}

void cVantorScreensServices::ShowCornerUpToPlayer(const std::int32_t player) {
    cPlayerCorners::ShowCornerUpToPlayer(player);
}

void cVantorScreensServices::SetCurrentPlayerHighlightIndex(const std::int32_t player) {
    cPlayerCorners::SetCurrentPlayerHighlightIndex(player);
}

void cVantorScreensServices::EnableText() {
    cPlayerCorners::EnableText();
}

void cVantorScreensServices::PushMoveProperty(const std::int32_t fromID, const std::int32_t toID,
                                              const std::uint32_t tile) {
    cPlayerCorners::PushMoveProperty(fromID, toID, tile);
}

void cVantorScreensServices::RemoveCorner(const std::int32_t player) {
    cPlayerCorners::RemoveCorner(player);
}

void cVantorScreensServices::DisableUpcount() {
    cPlayerCorners::DisableUpcount();
}

void cVantorScreensServices::DisableDowncount() {
    cPlayerCorners::DisableDowncount();
}

void cVantorScreensServices::DisablePlayerCorner(const std::int32_t player) {
    cPlayerCorners::DisablePlayerCorner(player);
}

void cVantorScreensServices::PopPackage(const char* package) {
    VantorFEng::PopPackage(package);
}

void cVantorScreensServices::PopDialogPackage(const char* package) {
    VantorFEng::PopDialogPackage(package);
}

std::uint32_t cVantorScreensServices::DetermineControlMask() {
    return VantorFEng::DetermineControlMask();
}

void cVantorScreensServices::SwitchPackage(const char* package, const std::uint32_t controlMask) {
    VantorFEng::SwitchPackage(package, controlMask, nullptr, nullptr, nullptr);
}

void cVantorScreensServices::PushPackage(const char* package, const std::uint32_t controlMask) {
    VantorFEng::PushPackage(package, controlMask, nullptr, nullptr);
}

// The leading :: in the body picks the free function. Without it the name would find this method
// again and the call would recurse without end; the same holds for IsPauseOpen and ClosePause.
void cVantorScreensServices::PushPause(const std::int32_t mode, const std::int32_t player) {
    ::PushPause(mode, player);
}

bool cVantorScreensServices::IsPauseOpen() const {
    return ::IsPauseOpen();
}

void cVantorScreensServices::ClosePause() {
    ::ClosePause();
}

// The accounts calls go to cFeAccounts2, while the shared accounts record, smAccountsData, is a
// member of cFeAccounts.
void cVantorScreensServices::CreateAccounts() {
    cFeAccounts2::Create();
}

void cVantorScreensServices::DestroyAccounts() {
    cFeAccounts2::Destroy();
}

void cVantorScreensServices::EnableAccountsButtons() {
    cFeAccounts2::EnableButtons();
}

bool cVantorScreensServices::IsAccountsTradingMode() const {
    return cFeAccounts2::IsTradingMode();
}

void cVantorScreensServices::ShutdownCalculator() {
    cFeCalculator::Shutdown();
}

void cVantorScreensServices::ResignShutdownAccounts() {
    cFeAccounts2::ResignShutdown();
}

void cVantorScreensServices::ResignShutdownTradingPlayerSelect() {
    cFePropertyTradingPlayerSelect::ResignShutdown();
}

void cVantorScreensServices::CreatePropInfo() {
    cFePropInfo::Create();
}

void cVantorScreensServices::HidePropInfo() {
    cFePropInfo::Hide();
}

void cVantorScreensServices::DestroyPropInfo() {
    cFePropInfo::Destroy();
}

// A dialog left open for a player whose turn has no task closes after the time given.
void cVantorScreensServices::TimeOutSmallDialogFor(const std::int32_t player, const std::int32_t milliseconds) {
    SmallScalableDialogData& data = cFeSmallScalableDialog::sm_DialogData;
    // Only a dialog of this player with no timeout yet (-1) is changed. After a call with 5000 the
    // field holds 5000, so repeated calls fall through here and do not start the wait again.
    if (data.m_PlayerId == player && data.m_TimeoutMs == -1) {
        data.m_TimeoutMs = milliseconds;
        data.m_Restart = true;
    }
}

namespace {

// Its address also serves as its identity: UninstallScreensServices compares the slot with it.
cVantorScreensServices gScreensServices;

// The chapter manager's way to the screens: whichever screen services are installed switch the package.
class cPackageSwitchServices final : public iPackageSwitchServices {
public:
    // Fills its slot as soon as it is constructed, without waiting for the screen layer to start.
    cPackageSwitchServices() { (void)Service<iPackageSwitchServices>::Install(this); }
    std::uint32_t DetermineControlMask() override {
        // Looked up on each call and not kept, because the slot can be empty or change. With no
        // screens installed the mask is 0, and SwitchPackage below drops its request.
        iScreensServices* const screens = Service<iScreensServices>::Get();
        return screens != nullptr ? screens->DetermineControlMask() : 0;
    }
    void SwitchPackage(const char* package, const std::uint32_t controlMask) override {
        if (iScreensServices* const screens = Service<iScreensServices>::Get()) {
            screens->SwitchPackage(package, controlMask);
        }
    }
};
const cPackageSwitchServices gPackageSwitchServices;

// The accounts keep their help out from under the property overlay while it shows.
bool IsPropInfoShowing() {
    // The pointer is null while no overlay exists. An overlay that has begun to hide already
    // counts as gone, so the answer turns false before the hiding ends.
    const cFePropInfo* info = cFePropInfo::m_spCurrentPropInfo;
    return info != nullptr && info->State() != cFePropInfo::ES_Hiding && info->State() != cFePropInfo::ES_Hidden;
}

void UninstallScreensServices() {
    // The slot is emptied only if it still holds this file's object, so services installed by
    // someone else in the meantime stay in place.
    if (Service<iScreensServices>::Get() == &gScreensServices) {
        (void)Service<iScreensServices>::Install(nullptr);
    }
    // Cleared whoever holds the slot, since the function it points to belongs to this file.
    gpIsPropInfoShowing = nullptr;
}

// The value is never used; initialising it runs the lambda, which hands the pair to the screen
// layer before anything here is called.
const bool gScreensJoinTheScreenLayer = [] {
    FE::AddScreenLayerClient({&InstallScreensServices, &UninstallScreensServices});
    return true;
}();

}  // namespace

void InstallScreensServices() {
    (void)Service<iScreensServices>::Install(&gScreensServices);
    // The hook is set along with the service slot, so anything added here needs its counterpart in
    // UninstallScreensServices.
    gpIsPropInfoShowing = &IsPropInfoShowing;
}
