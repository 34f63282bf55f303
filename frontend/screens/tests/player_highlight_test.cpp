/*
 * Checks which player's corner is lit by handing a manager objects from a shown package and
 * reading back what it did to them. The fixture gives the four corners two objects apiece, one lit
 * by running scripts and one by being shown or hidden, so both ways are seen side by side. The
 * tests name a current or override player, then read the objects' current script and flags. The
 * package has to be shown before its objects are looked up and added.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/player_highlight_manager.h"
#include "frontend/screens/tests/screen_fixture.h"

namespace {

using namespace ScreenTest;
using Manager = FEngPlayerHighlightManager;

constexpr const char* kLightsPackage = "Lights.fng";

class PlayerHighlightTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::vector<Object> objects;
        for (int i = 0; i < 4; ++i) {
            Object lit = Picture("Lit" + std::to_string(i));
            lit.scripts = {"Highlight", "Unhighlight"};
            objects.push_back(lit);
            objects.push_back(Picture("Shown" + std::to_string(i)));
        }
        // Has no scripts, for the case where a corner is told to use scripts that the object
        // lacks.
        objects.push_back(Picture("Bare"));
        Serve(kLightsPackage, objects);
        ASSERT_NE(Show(kLightsPackage), nullptr);
        manager.Initialise();
        for (int i = 0; i < 4; ++i) {
            manager.AddObject(i, Obj("Lit" + std::to_string(i)), Manager::UseScripts);
            manager.AddObject(i, Obj("Shown" + std::to_string(i)), Manager::ShowAndHide);
        }
    }
    [[nodiscard]] FEObject* Obj(const std::string& name) const { return Find(kLightsPackage, name.c_str()); }
    // 0 means no current script, which tells an object that was left alone, or cleared by hand,
    // from one running Unhighlight.
    [[nodiscard]] std::uint32_t Script(int player) const {
        const FEObject* o = Obj("Lit" + std::to_string(player));
        return o->pCurrentScript != nullptr ? o->pCurrentScript->ID : 0;
    }
    [[nodiscard]] bool Shown(int player) const {
        return (Obj("Shown" + std::to_string(player))->Flags &
                (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
    Manager manager;
};

TEST_F(PlayerHighlightTest, TheOverridePlayerWinsAndClearingItReturnsTheLightToTheCurrentPlayer) {
    // Puts the four corners in the unlit state. Without this call they stay as the package left
    // them, which the disabled corner's test relies on.
    manager.InitialiseHighlights();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Script(i), Manager::sm_UnhighlightScriptHash);
        EXPECT_FALSE(Shown(i));
    }
    manager.SetCurrentPlayer(2);
    manager.SetOverridePlayer(0);
    EXPECT_EQ(manager.HighlightedPlayer(), 0);
    EXPECT_EQ(Script(0), Manager::sm_HighlightScriptHash);
    EXPECT_TRUE(Shown(0));
    EXPECT_EQ(Script(2), Manager::sm_UnhighlightScriptHash);
    EXPECT_FALSE(Shown(2));

    manager.SetOverridePlayer(-1);
    EXPECT_EQ(manager.HighlightedPlayer(), 2);
    EXPECT_EQ(Script(0), Manager::sm_UnhighlightScriptHash);
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(Script(2), Manager::sm_HighlightScriptHash);
    EXPECT_TRUE(Shown(2));
}

TEST_F(PlayerHighlightTest, TheSamePlayerAgainRunsNoScriptAndADisabledCornerIsLeftAlone) {
    manager.SetCurrentPlayer(1);
    // Makes a rerun visible: if the second call started Highlight again, the ID would no longer
    // read 0.
    Obj("Lit1")->pCurrentScript = nullptr;
    manager.SetCurrentPlayer(1);
    EXPECT_EQ(Script(1), 0u);

    manager.m_PlayerCorners[3].m_bDisabled = true;
    manager.SetCurrentPlayer(3);
    // The choice of player is still recorded; it is the corner's objects that are skipped.
    EXPECT_EQ(manager.HighlightedPlayer(), 3);
    EXPECT_EQ(Script(3), 0u);
    EXPECT_TRUE(Shown(3));  // as the package left it
}

TEST_F(PlayerHighlightTest, AnObjectWithoutScriptsStaysAndAFifthObjectOrABadPlayerIsIgnored) {
    FEObject* bare = Obj("Bare");
    const std::uint32_t flags = bare->Flags;
    // Corner 0 already holds Lit0 and Shown0, so these two fill it: 2 + 2 = 4. Adding the same
    // object twice takes two places.
    manager.AddObject(0, bare, Manager::UseScripts);
    manager.AddObject(0, bare, Manager::UseScripts);
    manager.AddObject(0, Obj("Shown3"), Manager::ShowAndHide);  // the fifth
    manager.AddObject(4, Obj("Shown3"), Manager::ShowAndHide);
    manager.AddObject(-1, Obj("Shown3"), Manager::ShowAndHide);
    EXPECT_EQ(manager.m_PlayerCorners[0].m_ObjectCount, 4);

    manager.SetCurrentPlayer(0);
    EXPECT_EQ(bare->pCurrentScript, nullptr);
    EXPECT_EQ(bare->Flags, flags);
    manager.SetCurrentPlayer(7);  // lights nothing, and unlights the old corner
    EXPECT_EQ(Script(0), Manager::sm_UnhighlightScriptHash);
    EXPECT_TRUE(Shown(3));  // never joined corner 0
    EXPECT_EQ(manager.HighlightedPlayer(), 7);
}

}  // namespace
