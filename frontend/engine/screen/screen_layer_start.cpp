/*
 * Starts and stops the screen layer as a whole. Starting puts the overlays in their lists and
 * connects the hooks, builds the flow controller, then starts the registered clients; stopping
 * undoes this, clients first and controller last. The controller singleton doubles as the mark
 * that the layer is running, so both functions look at it before doing anything. Clients stay
 * registered after a stop.
 */
#include "frontend/engine/screen/screen_layer_start.h"

#include <array>
#include <cstddef>

#include "foundation/memory/named_new.h"
#include "frontend/engine/cli/cli_menu_screen.h"
#include "frontend/engine/overlay_hooks.h"
#include "frontend/engine/overlays/debug_object.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "frontend/engine/overlays/in_game_prompts.h"
#include "frontend/engine/overlays/subtitles.h"
#include "frontend/engine/overlays/system_notification.h"
#include "frontend/engine/screen/screen_flow.h"

namespace FE {

namespace {

// A ninth client is dropped by AddScreenLayerClient without any report, so raise this when more
// are needed.
constexpr std::size_t kMaxClients = 8;

struct ClientList {
    std::array<ScreenLayerClient, kMaxClients> clients{};
    std::size_t count = 0;
};

// Filled during static construction: a function-local object is there whichever library starts first.
ClientList& Clients() {
    static ClientList list;
    return list;
}

void PlaceOverlays() {
    // List order is both processing and drawing order. The fade screen stands last, so it is drawn
    // after the rest of layer 0, while layer 1 is drawn after the fade. The unfilled entries are
    // null and end the lists.
    SharedObjects::SharedObjectListLayer0 = {&gDebugObject, &gCLIMenuScreenImp, &gSubtitles, &gInGamePrompts,
                                             &gFadeScreen};
    SharedObjects::SharedObjectListLayer1 = {&gWiiSystemNotification, &gWiiHomeMenuController};
    gSharedObjects.SetGameOSDObjects(&gSubtitles, &gInGamePrompts);

    // The lambdas capture nothing and reach the global overlays directly; StopScreenLayer puts the
    // default hooks back.
    OverlayHooks& hooks = GetOverlayHooks();
    hooks.fade = [](const float target, const std::uint32_t ms, const bool progress) {
        gFadeScreen.Fade(target, ms, progress);
    };
    hooks.setSubtitles = [](const bool on) { gSubtitles.SetSubtitles(on); };
    hooks.clearSubtitles = [] { gSubtitles.Clear(); };
    hooks.setGameOSDHidden = [](const bool hidden) { gSharedObjects.SetGameOSDHidden(hidden); };
    hooks.resetInGamePrompts = [] { gInGamePrompts.Reset(); };
}

}  // namespace

void AddScreenLayerClient(const ScreenLayerClient& client) {
    ClientList& list = Clients();
    if (list.count < kMaxClients) {
        list.clients[list.count++] = client;
    }
}

bool StartScreenLayer(const char* allocationName) {
    // Returning here keeps a second call from starting the clients twice.
    if (ScreenFlowController::GetSingletonPtr() != nullptr) {
        return true;
    }
    auto* controller = new (allocationName) ScreenFlowController();  // lives for the whole run
    if (controller == nullptr) {
        return false;
    }
    // The overlays are in place before the controller's initialisation starts them.
    PlaceOverlays();
    if (!controller->Initialise(gScreenImplementationList, gScreenImplementationAssignment, gScreenFlowData)) {
        return false;
    }
    // Clients start last, so their start functions find the screens built and the overlays
    // initialised.
    const ClientList& list = Clients();
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.clients[i].start != nullptr) {
            list.clients[i].start();
        }
    }
    return true;
}

void StopScreenLayer() {
    if (ScreenFlowController::GetSingletonPtr() == nullptr) {
        return;
    }
    const ClientList& list = Clients();
    // The test decrements i before the body uses it: with two clients the body sees 1, then 0, and
    // with none it does not run.
    for (std::size_t i = list.count; i-- > 0;) {
        if (list.clients[i].stop != nullptr) {
            list.clients[i].stop();
        }
    }
    // This must come before the lists are emptied, because it walks them to find the objects.
    gSharedObjects.DeInitialise();
    SharedObjects::SharedObjectListLayer0 = {};
    SharedObjects::SharedObjectListLayer1 = {};
    gSharedObjects.SetGameOSDObjects(nullptr, nullptr);
    GetOverlayHooks() = OverlayHooks{};
    // The destructor unlinks the messages and clears the current screen.
    delete ScreenFlowController::GetSingletonPtr();
}

}  // namespace FE
