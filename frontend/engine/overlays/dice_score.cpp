/*
 * Shows a score text under a root group. The first Process after Initialise registers both
 * components, and each Process then passes the screen and an identity matrix to the root.
 */
#include "frontend/engine/overlays/dice_score.h"

#include "foundation/maths/matrix.h"

namespace FE {

constinit StartUpObject<DiceScore> gDiceScoreStartUp{"FE::gDiceScore"};
constinit DiceScore& gDiceScore = gDiceScoreStartUp.Object();
namespace {
const StartUpFallback gDiceScoreOwnStartUp(gDiceScoreStartUp);
}  // namespace

void DiceScore::Initialise() {
    m_Visible = true;
    m_Registered = false;
}

int DiceScore::Process(Screen* screen, int /*layer*/) {
    m_pScreen = screen;
    if (!m_Registered) {
        (void)Activate();
    }
    cMatrix identity;
    identity.BuildIdentity();
    m_RootGroup.Process(screen, identity);
    return 1;
}

int DiceScore::Activate() {
    UIComponentText::SRegisterInfo text;
    text.pName = u"TotalScore";
    text.pText = u"0";
    text.StringId = UIComponentText::kNoString;
    text.pDatabase = "FrontEnd.tx";
    text.Screen = {100.0f, 100.0f};
    text.Scale = 1.0f;
    text.Colour = 0xFFC9C9C9u;
    text.FontIndex = 0;
    text.Justification = 2;
    text.DropShadow = false;
    text.DropShadowColour = 0x80000000u;
    m_TotalScore.Register(&text);

    UIComponent::IRegisterInfo root;
    root.pName = u"Root Group Node";
    m_RootGroup.Register(&root);
    // Joining the text to the group lets later calls deal with the root alone.
    m_RootGroup.Add(&m_TotalScore);
    m_Registered = true;
    return 1;
}

void DiceScore::DeActivate() {
    // m_Registered stays true here, so Process does not register the components again until
    // Initialise clears the flag.
    m_RootGroup.UnRegister();  // and the text with it; the components stay unregistered from here on
}

}  // namespace FE
