#include "game/minigames/base/minigame_feng_screen.h"

#include "frontend/screens/minigame_fe_screen.h"

cFeMenuScreen* CreateMiniGameFEngScreenObject(const ScreenConstructorData& data) {
    return new cMiniGameFEngScreen(data);
}

namespace {
// The registry's mini-game rows create this screen once the mini-games are linked.
const bool gInstalled = (gpCreateMiniGameFEngScreen = &CreateMiniGameFEngScreenObject, true);
}  // namespace
