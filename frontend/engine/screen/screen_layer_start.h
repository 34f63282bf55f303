// The screen layer's start-up in the engine program: the overlays take their places in the two layers
// and in the services that reach them, the screen flow controller is built from its tables, and what
// serves only a program with a screen layer (the screens' services) joins it. Programs that never start
// the game services (the text games) never run any of it.
#pragma once

namespace FE {

struct ScreenLayerClient {
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};

// Called during static construction; the clients start in the order added, once, when the layer starts,
// and stop in the reverse order.
void AddScreenLayerClient(const ScreenLayerClient& client);
// The game services' hook. False when the controller could not be made or built no screen; a layer
// already started is left as it is.
bool StartScreenLayer(const char* allocationName);
// The overlays deinitialised and out of the lists, the clients stopped, no controller (tests).
void StopScreenLayer();

}  // namespace FE
