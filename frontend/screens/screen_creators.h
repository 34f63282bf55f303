// The registry creators of the screen framework's own screens.
#pragma once
#include "frontend/screens/fe_menu_screen.h"

[[nodiscard]] cFeMenuScreen* CreateMiniGameFEngScreen(const ScreenConstructorData& data);
