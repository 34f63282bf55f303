// The corners package as tests serve it, a game state whose seats the test sets, and the messages the
// screen queued to the engine.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/transition.h"
#include "game/rules/board/game_options.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/vantor.h"
#include "render/framework/render_framework.h"

namespace ScreenTest {

// A seat whose holdings the test sets, so that total wealth differs from cash.
class TestPlayer final : public Vant::cVNPlayerState {
public:
    // Wealth is cash plus holdings, so with m_Money at 1500 and mHoldings at 200 it is 1700. A
    // test can then tell which of the two figures a corner shows.
    [[nodiscard]] std::int32_t CalcTotalWealth() const override { return m_Money + mHoldings; }
    std::int32_t mHoldings = 0;
};

// The four seats are held by value, so a pointer from GetPlayer stays good for as long as this
// object lives.
class TestGameState final : public Vant::cVNCGameState {
public:
    [[nodiscard]] std::uint32_t GetType() const override { return mType; }
    // Any type other than 0 scores by wealth, so a test switches a corner between cash and total
    // wealth by setting mType alone.
    [[nodiscard]] bool UseWealthForScore() const override { return mType != 0; }
    // The index is not checked, so callers must keep it within 0 to 3.
    Vant::cVNPlayerState* GetPlayer(std::uint32_t index) override { return &mSeats[index]; }
    [[nodiscard]] const Vant::cVNPlayerState* GetPlayer(std::uint32_t index) const override { return &mSeats[index]; }
    std::uint32_t mType = 0;
    TestPlayer mSeats[4];
};

// The number is added without padding: "CornerIcon" and 3 give "CornerIcon3". Names with a leading
// zero, such as Tile01, are therefore written out in full below.
inline std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Every object the corners use, with the scripts they run.
inline std::vector<Object> CornersPackage() {
    std::vector<Object> objects;
    for (int i = 1; i <= 4; ++i) {
        Object group = Picture(Numbered("CornerGroup", i));
        // Scripts must be filled in before push_back, because the list keeps its own copy of the
        // object.
        group.scripts = {"Show", "Hide", "OverheadShow", "OverheadHide", "OverheadOn", "OverheadOff"};
        objects.push_back(group);
        Object icon = Picture(Numbered("CornerIcon", i));
        icon.scripts = {"Highlight", "Unhighlight"};
        objects.push_back(icon);
        objects.push_back(Picture(Numbered("CornerCoins", i)));
        objects.push_back(Text(Numbered("CornerName", i)));
        objects.push_back(Text(Numbered("CornerMoney", i)));
        Object a = Picture(Numbered("CornerHighlightA", i));
        a.scripts = {"Highlight", "Unhighlight"};
        objects.push_back(a);
        objects.push_back(Picture(Numbered("CornerHighlightB", i)));
    }
    for (int t = 1; t <= 30; ++t) {
        objects.push_back(Picture(Numbered("TokenImage", t)));
    }
    // The two digits are row then column, both from 0, which gives twenty pictures from Note00 to
    // Note43.
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            objects.push_back(Picture("Note" + std::to_string(row) + std::to_string(column)));
        }
    }
    for (const char* note :
         {"Note500Image", "Note100Image", "Note50Image", "Note20Image", "Note10Image", "Note5Image", "Note1Image"}) {
        objects.push_back(Picture(note));
    }
    Object group = Picture("MoveMoneyGroup");
    group.scripts = {"MoveBankToTL", "MoveTLToBank", "MoveTLToTR", "MoveBRToBL", "MoveTRToBank"};
    objects.push_back(group);
    objects.push_back(Text("MoveMoneyText"));
    objects.push_back(Picture("MovePropertyGroup"));
    objects.push_back(Picture("PropertyCard"));
    objects.push_back(Text("CardNamePosNormal"));
    objects.push_back(Text("CardNamePosUp"));
    objects.push_back(Text("CardValuePosNormal"));
    objects.push_back(Picture("Tile01"));
    objects.push_back(Picture("Tile05"));
    return objects;
}

class CornersFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetClassState();
        // The state and theme are read before the lines below overwrite them, so that TearDown can
        // put them back.
        mSavedState = gVantor.m_State;
        mSavedTheme = Vant::GetLoadOptions().mVantThemeID;
        gVantor.m_State = Vantor::IN_GAME;
        // The global points into this fixture, so TearDown has to clear it before mGame is
        // destroyed.
        gVantor.m_pGameState = &mGame;
        Vant::GetLoadOptions().mVantThemeID = 1;
        cRenderFrameWork::GetMe()->SetRenderAspect(4.0f / 3.0f);
        // Holdings stay 0 here, so cash and total wealth are both 1500 until a test changes one of
        // them.
        for (std::int32_t i = 0; i < 4; ++i) {
            mGame.mSeats[i].m_Money = 1500;
        }
        // Serving comes last, so an override of ServeCorners runs with the game state, theme and
        // seats already in place.
        ServeCorners();
    }
    virtual void ServeCorners() { Serve(cPlayerCorners::kPackage, CornersPackage()); }
    void TearDown() override {
        gVantor.m_pGameState = nullptr;
        gVantor.m_State = mSavedState;
        Vant::GetLoadOptions().mVantThemeID = mSavedTheme;
        // The aspect is not saved as the state and theme are; 4:3 is simply set again, which
        // undoes a test that changed it.
        cRenderFrameWork::GetMe()->SetRenderAspect(4.0f / 3.0f);
        ScreenFixture::TearDown();
        // Reset once more after the base has torn down, so that nothing the teardown writes to
        // these statics reaches the next test.
        ResetClassState();
    }
    // These members are static and outlive the fixture, so without a reset one test's flags would
    // decide how the next one starts.
    static void ResetClassState() {
        cPlayerCorners::sm_bAllowUpcount = true;
        cPlayerCorners::sm_bAllowDowncount = true;
        cPlayerCorners::sm_bTextEnabled = false;
        cPlayerCorners::sm_bTextEnabledChanged = false;
        cPlayerCorners::sm_bMoneyMoving = false;
        cPlayerCorners::sm_bOverheadEnabled = false;
        cPlayerCorners::sm_bQueuedOverheadEnable = false;
        // The write index and the count go back to zero together so that they agree. The entries
        // themselves are not touched.
        cPlayerCorners::m_PropertyMoveWrite = 0;
        cPlayerCorners::m_PropertyMoveInfoCount = 0;
        // A transition a test left unfinished would refuse every pause after it.
        cFeTransition::sActive = false;
        cFeTransition::sSelfSwap = false;
        cFeTransition::mspTranisitionCallback = nullptr;
    }
    // Returns null when the package cannot be shown, and otherwise the corners' own static
    // pointer, so tests should check the result before using it.
    cPlayerCorners* LoadCorners() {
        if (Show(cPlayerCorners::kPackage) == nullptr) {
            return nullptr;
        }
        return cPlayerCorners::m_pPlayerCorners;
    }
    // Inside this class the name Object means this lookup and hides the type that CornersPackage
    // builds its list from.
    [[nodiscard]] FEObject* Object(const std::string& name) const {
        return Find(cPlayerCorners::kPackage, name.c_str());
    }
    [[nodiscard]] std::u16string TextOf(const std::string& name) const {
        const FEString* s = FindText(cPlayerCorners::kPackage, name.c_str());
        if (s == nullptr) {
            return u"<none>";
        }
        return s->string.Get() != nullptr ? std::u16string(s->string.Get()) : std::u16string();
    }
    // Both flags must be set. A missing object also gives false, so a false result alone does not
    // prove that the object is on screen.
    [[nodiscard]] bool Hidden(const std::string& name) const {
        const FEObject* o = Object(name);
        return o != nullptr && (o->Flags & cFeMenuScreen::kFlagHide) != 0 &&
               (o->Flags & cFeMenuScreen::kFlagIgnore) != 0;
    }
    // 0 stands for a missing object as well as for one with no current script.
    [[nodiscard]] std::uint32_t CurrentScript(const std::string& name) const {
        const FEObject* o = Object(name);
        return o != nullptr && o->pCurrentScript != nullptr ? o->pCurrentScript->ID : 0;
    }
    // (message, object it concerns) of every message waiting in the engine's queue.
    [[nodiscard]] static std::vector<std::pair<std::uint32_t, const FEObject*>> Queued() {
        std::vector<std::pair<std::uint32_t, const FEObject*>> out;
        const FEngine* engine = gFEngManager.mpFEngine;
        for (std::int32_t i = 0; i < engine->MsgQ.GetNumElements(); ++i) {
            // The queue is a ring that is read from mLastFree and wraps at mCount: with mCount 8,
            // mLastFree 6 and four elements, the slots read are 6, 7, 0 and 1. Purged messages
            // still take up a slot, so they are skipped here and not in the count.
            const FEMessageNode* node = engine->MsgQ.Get((engine->MsgQ.mLastFree + i) % engine->MsgQ.mCount);
            if (!node->bPurged) {
                out.emplace_back(node->MsgID, node->pMsgFrom);
            }
        }
        return out;
    }

    TestGameState mGame;

private:
    Vantor::State mSavedState = Vantor::SET_CONTROLLER_MAPPING;
    std::int32_t mSavedTheme = 0;
};

}  // namespace ScreenTest
