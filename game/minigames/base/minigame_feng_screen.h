// The screen under which the front end runs the mini-games' own packages: a menu screen that does nothing
// on its own, so the game drives the package.
#pragma once
#include "frontend/screens/fe_menu_screen.h"

class cMiniGameFEngScreen : public cFeMenuScreen {
public:
    explicit cMiniGameFEngScreen(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override {}
    void Update() override {}
    void UpdateStrings() override {}
};

[[nodiscard]] cFeMenuScreen* CreateMiniGameFEngScreenObject(const ScreenConstructorData& data);
