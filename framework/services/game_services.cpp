#include "framework/services/game_services.h"

#include "framework/clocks/clocks.h"

namespace KRELL {

namespace {
bool gCreated = false;
}

void GameServices_Create() {
    if (gCreated) {
        return;
    }
    gCreated = true;
    Clocks::Open();
}

void GameServices_Open() {}

bool GameServices_Created() { return gCreated; }

}  // namespace KRELL
