// A text showing a dice total. It sits in no overlay list: its owner processes it, and it registers its
// components on its first step and keeps them until deactivated.
#pragma once

#include "foundation/core/start_up_object.h"
#include "frontend/engine/screen/screen.h"
#include "frontend/engine/ui/ui_component.h"
#include "frontend/engine/ui/ui_component_text.h"

namespace FE {

class DiceScore : public ISharedObject {
public:
    void Initialise() override;
    void DeInitialise() override {}
    int Process(Screen* screen, int layer) override;
    void Render(Screen* /*screen*/, int /*layer*/) override {}
    int Activate();
    void DeActivate();

    [[nodiscard]] bool IsRegistered() const { return m_Registered; }
    [[nodiscard]] bool IsVisible() const { return m_Visible; }
    [[nodiscard]] Screen* LastScreen() const { return m_pScreen; }
    [[nodiscard]] UIComponentText& TotalScore() { return m_TotalScore; }
    [[nodiscard]] const UIComponentGroup& RootGroup() const { return m_RootGroup; }

private:
    UIComponentGroup m_RootGroup;
    UIComponentText m_TotalScore;
    bool m_Visible = false;
    bool m_Registered = false;
    Screen* m_pScreen = nullptr;
};

extern StartUpObject<DiceScore> gDiceScoreStartUp;  // built by the program's start-up
extern DiceScore& gDiceScore;

}  // namespace FE
