// The screen of the mini-games' front-end packages: the registry's mini-game rows create it through this
// slot, which the mini-games fill with their cMiniGameFEngScreen creator. While it is empty those rows get
// the plain base screen.
#pragma once
#include "frontend/screens/fe_menu_screen.h"

inline ScreenConstructorFunction gpCreateMiniGameFEngScreen = nullptr;
