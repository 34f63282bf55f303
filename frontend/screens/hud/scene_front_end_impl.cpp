/*
 * Forwards the board scene's requests to the static calls and records of the screens, keeping no
 * state of its own. A single object serves the whole program; a static initialiser registers its
 * install and uninstall functions with the screen layer, and the service slot then points at it.
 * Most of the work here is adapting arguments: the scene's plain integer and pointer types are
 * converted to what each screen takes.
 */
#include "frontend/screens/hud/scene_front_end_impl.h"

#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/screen/screen_layer_start.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/bankruptcy.h"
#include "frontend/screens/hud/podium.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/transition.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/screens_services.h"

void cVantorSceneFrontEnd::StartSelfSwap(const char* from, const char* to) {
    cFeTransition::StartSelfSwap(from, to);
}

void cVantorSceneFrontEnd::PushPackage(const char* name, const std::int32_t controlMask, const bool equalise) {
    // The -1 has to be caught before the cast, which would turn it into 0xFFFFFFFF, a mask with
    // every bit set.
    const std::uint32_t mask =
        controlMask == -1 ? VantorFEng::DetermineControlMask() : static_cast<std::uint32_t>(controlMask);
    VantorFEng::PushPackage(name, mask, equalise ? &cFeMenuScreen::EqualisePackagePriorities : nullptr, nullptr);
}

void cVantorSceneFrontEnd::PopPackage(const char* name) {
    VantorFEng::PopPackage(name);
}

void cVantorSceneFrontEnd::Fade(const float level, const std::int32_t ms) {
    // Negative times become 0; cast directly, -1 ms would be 4294967295 ms, a fade of about 49
    // days.
    cFeMenuScreen::Fade(level, ms > 0 ? static_cast<std::uint32_t>(ms) : 0u);
}

void cVantorSceneFrontEnd::SetCurrentPointerToPlayer(const std::int32_t player) {
    if (FEInterface* iface = gFEngManager.mpFEInterface; iface != nullptr) {
        iface->SetCurrentPointerToPlayer(player);
    }
}

void cVantorSceneFrontEnd::ShowPlayerCardResult(const std::uint8_t player, const std::intptr_t count,
                                                const void* properties) {
    // The void pointer hides the element type: callers must pass an array of unsigned long with at
    // least count entries.
    cFePodium::ShowPlayerCardResult(player, static_cast<long>(count), static_cast<const unsigned long*>(properties));
}

void cVantorSceneFrontEnd::HighlightPlayer(const std::int32_t player) {
    cFePodium::HighlightPlayer(static_cast<unsigned char>(player));
}

void cVantorSceneFrontEnd::HideCurrentCardResult() {
    cFePodium::HideCurrentCardResult();
}

void cVantorSceneFrontEnd::ResetPropInfo() {
    cFePropInfo::Reset();
}

void cVantorSceneFrontEnd::CreatePropInfo() {
    cFePropInfo::Create();
}

bool cVantorSceneFrontEnd::IsAuctionTurnBased() const {
    return cFeAuction::smAuctionData.mbTurnBased;
}

void cVantorSceneFrontEnd::SetBankruptPlayer(const std::int32_t player) {
    cFeBankruptcy::m_sPlayerIdx = player;
}

bool cVantorSceneFrontEnd::UseNewAccounts() const {
    return cFeAccounts::sbUseNewAccounts;
}

namespace {

cVantorSceneFrontEnd gSceneFrontEnd;

// Runs during static initialisation, so linking this file in is enough to register the client.
const bool gSceneFrontEndJoinsTheScreenLayer = [] {
    FE::AddScreenLayerClient({&InstallSceneFrontEnd, &UninstallSceneFrontEnd});
    return true;
}();

}  // namespace

void InstallSceneFrontEnd() {
    (void)Service<iSceneFrontEnd>::Install(&gSceneFrontEnd);
}

void UninstallSceneFrontEnd() {
    // Clears the slot only while it still holds this object, so another front end installed since
    // then stays in place.
    if (Service<iSceneFrontEnd>::Get() == &gSceneFrontEnd) {
        (void)Service<iSceneFrontEnd>::Install(nullptr);
    }
}
