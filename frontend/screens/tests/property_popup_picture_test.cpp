/*
 * Draws the property popup through the real front-end engine and compares the frame with a stored
 * golden picture. A table of coloured boxes, carrying the object hashes the popup looks for, is
 * turned into package text, written as a binary package and handed to the engine by a small
 * serving interface. The fixture swaps its own engine and interface into the global manager and
 * sets up a tiny game for the popup to read, then puts the globals back. Push must come before the
 * popup's Init, and Init before Open, since each step works on what the one before it made.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/tests/fe_draw_fixture.h"
#include "frontend/engine/tests/fe_engine_fixture.h"
#include "frontend/screens/accounts/property_popup.h"
#include "frontend/screens/hud/card_helper_funcs.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "game/rules/board/game_options.h"
#include "game/rules/client/classic_client.h"
#include "tests/support/golden_picture.h"

namespace property_popup_picture_test {

// Serves the popup's package to the engine.
class ServingInterface final : public FEInterface {
public:
    // An unknown name gives a null pointer and size 0. The bytes stay owned by the map, so release
    // is false and the entry must not change while the engine may still read it.
    const std::uint8_t* GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                       bool& release) override {
        *block = nullptr;
        release = false;
        const auto it = files.find(name);
        size = it != files.end() ? it->second.size() : 0;
        return it != files.end() ? it->second.data() : nullptr;
    }
    // Filled by Push before it asks the engine for the package; the key must match the name passed
    // to PushPackage.
    std::map<std::string, std::vector<std::uint8_t>> files;
};

// Carries the player pointer the popup opens for. The picture test presses no button, so the
// overrides have nothing to do.
class Client final : public Vant::cVNCClient {
public:
    void PromptPlayer(float) override {}
    std::int32_t GetPlayerInput() override { return -1; }
    void InternalUpdate() override {}
    void InternalEndCurrentTask() override {}
};

// A white picture tinted by the object's colour, at a place and size in front-end units.
struct Box {
    // For readers of the table only: BoxText writes the hash and not the name.
    std::string name;
    std::uint32_t hash;
    float x, y, w, h;
    std::uint32_t r, g, b;
    // Hidden and scripts come last with defaults, so that most rows can stop after the colour.
    bool hidden = false;
    std::vector<std::string> scripts = {};
};

// Writes one box as a package object in text form, which FEWrite later turns into bytes. The guid
// has to differ from box to box, and the colour goes out as blue, green, red, then a full alpha of
// 255.
std::string BoxText(const Box& box, std::uint32_t guid) {
    std::ostringstream s;
    s << "chunk FOb\\xEA {\n chunk ObjD {\n tag Ot u32 1\n tag OP u32 " << guid << " u32 " << box.hash << " u32 "
      << (box.hidden ? FEObjFlags::kHidden : 0u) << " u32 0\n tag SA u32 " << box.b << " u32 " << box.g << " u32 "
      << box.r << " u32 255 f32 0 f32 0 f32 0 f32 " << box.x << " f32 " << box.y
      << " f32 1 f32 0 f32 0 f32 0 f32 1 f32 " << box.w << " f32 " << box.h << " f32 1 f32 0 f32 0 f32 1 f32 1\n }\n";
    // Each script is only a named, empty entry, keyed by the upper-case hash of its name. That is
    // enough for a lookup by hash to find it.
    for (const std::string& script : box.scripts) {
        s << " chunk Scrp {\n  tag Sh u32 " << FEHashUpper(script.c_str()) << " i32 100 u32 0 u32 0\n }\n";
    }
    s << " }\n";
    return s.str();
}

// The popup from the back to the front, laid out left to right: the property card with the set's other card below it,
// then the five action bars, each with its button picture and its house (green) and hotel (red) icons.
std::vector<Box> PopupBoxes() {
    std::vector<Box> boxes = {
        {"Board", 0x1u, 0, 0, 640, 480, 40, 90, 50},
        {"PopupBox", 0xE21AAB9Cu, 0, 0, 600, 400, 225, 215, 185, false, {"Init", "Show", "Hide"}},
        {"CardImage", 0xD6CDC656u, -200, -40, 160, 220, 250, 250, 250},
        {"CardStrip", 0x163BBA47u, -200, -40, 160, 30, 200, 40, 40},
        {"Of2Group", 0x4A16558Eu, -200, 130, 100, 70, 160, 160, 220},
        {"Of3Group1", 0x37AB6362u, -250, 130, 40, 70, 160, 220, 160},
        {"Of4Group1", 0xBD0818A3u, -150, 130, 40, 70, 220, 160, 160},
        {"Backing", 0xD79B07A0u, 90, 0, 380, 330, 30, 30, 70},
    };
    // Groups and colours are both indexed by bar, from top to bottom: mortgage, buy, buy across,
    // sell, sell across. Each buying pair and each selling pair shares a colour.
    const std::uint32_t groups[5] = {0x66E0E57Eu, 0xA35D8D69u, 0x5E11D864u, 0xDEB4E049u, 0xCC896344u};
    const std::uint32_t colours[5][3] = {{70, 130, 200}, {80, 170, 90}, {80, 170, 90}, {200, 120, 60}, {200, 120, 60}};
    for (std::uint32_t k = 0; k < 5; ++k) {
        // Bars are 60 units apart: k = 0 gives y = -120, k = 2 gives 0 and k = 4 gives 120. The
        // icon rows below repeat these y values by hand, so a change here must be made there too.
        const float y = -120.0f + 60.0f * static_cast<float>(k);
        const std::string n = std::to_string(k);
        boxes.push_back({"Group" + n, groups[k], 90, y, 360, 50, colours[k][0], colours[k][1], colours[k][2]});
        // The five button hashes are consecutive, so the bar number is simply added. The button
        // follows its bar in the list and is therefore drawn over it.
        boxes.push_back({"Button" + n, 0x8E651580u + k, -40, y, 40, 40, 255, 255, 255});
    }
    // Icons: (house, hotel) pairs at their places on the bars.
    const auto icons = [&boxes](const char* name, std::uint32_t house, std::uint32_t hotel, float x, float y) {
        // House and hotel share one place. The hotel is added later and is larger, 28 against 20,
        // so it covers the house if both are shown.
        boxes.push_back({std::string(name) + "House", house, x, y, 20, 20, 40, 220, 40});
        boxes.push_back({std::string(name) + "Hotel", hotel, x, y, 28, 28, 230, 30, 30});
    };
    // The first row of icons belongs to the second bar, y = -60; the mortgage bar has none.
    icons("Buy", 0x5839F982u, 0x5839F37Au, 120, -60);
    icons("BuySet1", 0x5F7929F4u, 0x5F7862ECu, 120, 0);
    icons("BuySet2", 0x5F7929F5u, 0x5F7862EDu, 160, 0);
    icons("BuySet3", 0x5F7929F6u, 0x5F7862EEu, 200, 0);
    icons("BuySetPair", 0x4E9E6883u, 0x4E84C07Bu, 240, 0);
    icons("Sell", 0x5F7929F7u, 0x5F7862EFu, 120, 60);
    icons("SellSet1", 0x5F7929F8u, 0x5F7862F0u, 120, 120);
    icons("SellSet2", 0x5F7929F9u, 0x5F7862F1u, 160, 120);
    icons("SellSet3", 0x5F7929FAu, 0x5F7862F2u, 200, 120);
    icons("SellSetPair", 0x4E9E6884u, 0x4E84C07Cu, 240, 120);
    // Hidden one-unit objects that carry the card picture hashes of the pair's two squares, so
    // that a lookup by those hashes succeeds without adding anything to the frame.
    for (const std::int32_t tile : {1, 3}) {
        boxes.push_back(
            {"Tile" + std::to_string(tile), FeCardHelperFuncs::CardImageHash(tile), 0, 0, 1, 1, 255, 255, 255, true});
    }
    return boxes;
}

// The popup over square 1 of a pair holding two houses each: everything but the mortgage is offered.
class PropertyPopupPictureTest : public fe_draw::FEDrawTest {
protected:
    // The base fixture comes first, and the old globals are saved before they are overwritten,
    // because TearDown restores them from these copies.
    void SetUp() override {
        FEDrawTest::SetUp();
        engine = new FEngine;
        engine->SetInterface(&fe);
        savedEngine = gFEngManager.mpFEngine;
        savedInterface = gFEngManager.mpFEInterface;
        gFEngManager.mpFEngine = engine;
        gFEngManager.mpFEInterface = &fe;
        fe.Init(engine);
        AddTexture("Swatch.tga", 0xFFFF, 0xFFFF);

        // The load options are global too, so the theme is saved for later tests.
        savedTheme = Vant::GetLoadOptions().mVantThemeID;
        Vant::GetLoadOptions().mVantThemeID = cVantorProfile::LoadData::THEME_CARDBOARD;
        rules.SetDefaults(cVantorProfile::LoadData::THEME_CARDBOARD);
        game.m_pRuleSet = &rules;
        Vant::SetClassicRules(&rules);
        gVantor.m_pGameState = &game;
        for (std::int32_t i = 0; i < 4; ++i) {
            game.mSeats[i].m_PlayerID = i;
            game.mSeats[i].m_Money = 1500;
        }
        // Property index and board square differ: index 0 lies on square 1 and index 1 on square
        // 3. Two houses on each rule out the mortgage, while 1500 in cash covers building at 50 a
        // house.
        for (const auto& [id, tile] : {std::pair{0, 1}, std::pair{1, 3}}) {
            cVNPropertyTile& p = game.m_PropertyTiles[id];
            p.Create();
            p.m_TileID = static_cast<std::uint32_t>(tile);
            p.SetUpgradeCost(50);
            p.m_MortgageValue = 30;
            p.m_PropertyCondition = 2;
            p.m_pOwnedPlayer = &game.mSeats[0];
            game.m_pTiles[tile] = &p;
        }
        // The set is created and sized before its members go in.
        pair.Create(game.GetBanker());
        pair.Init(2);
        pair.SetProperty(0, &game.m_PropertyTiles[0]);
        pair.SetProperty(1, &game.m_PropertyTiles[1]);
        client.m_pPlayer = &game.mSeats[0];
    }
    // Packages are unloaded while the engine and its interface still exist. The game and rules
    // pointers are cleared because they point into this fixture, which is about to be destroyed.
    void TearDown() override {
        while (FEPackage* p = engine->PackList.GetFirstPackage()) {
            engine->UnloadPackage(p);
        }
        fe.DeInit();
        delete engine;
        gFEngManager.mpFEngine = savedEngine;
        gFEngManager.mpFEInterface = savedInterface;
        gVantor.m_pGameState = nullptr;
        Vant::SetClassicRules(nullptr);
        Vant::GetLoadOptions().mVantThemeID = savedTheme;
        FEDrawTest::TearDown();
    }
    FEPackage* Push() {
        // The engine draws the last object first: the list goes from the front to the back.
        std::string objects;
        // Guids count up from the front: the last box of the table gets 1.
        std::uint32_t guid = 1;
        const std::vector<Box> boxes = PopupBoxes();
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
            objects += BoxText(*box, guid++);
        }
        std::string text = FEPackageText("Popup", objects);
        // These replacements match exact text produced by FEPackageText, so they depend on its
        // wording. Together they give the package one texture, the swatch that the boxes tint.
        text = FEReplace(text, "u32 0 u32 68 }", "u32 2 u32 84 }");
        text = FEReplace(text, "chunk RsNm { }", "chunk RsNm { str \"ui/Swatch.tga\" }");
        text = FEReplace(text, "chunk RsRq { u32 0 }", "chunk RsRq { u32 1 u32 1 u32 0 u32 1 u32 0 u32 0 u32 0 }");
        fe.files["Popup"] = FEWrite(text);
        return engine->PushPackage("Popup", 0, 0xFF, false, nullptr, nullptr);
    }

    ServingInterface fe;
    FEngine* engine = nullptr;
    FEngine* savedEngine = nullptr;
    FEInterface* savedInterface = nullptr;
    std::int32_t savedTheme = 0;
    cVantorProfile::ClassicRuleSet rules;
    ScreenTest::TestGameState game;
    cVNVantor pair;
    Client client;
};

// Rendering follows Open with no engine update between them, so the frame shows the state Open
// itself leaves. The expected look is two houses per site, with building and selling offered and
// the mortgage not.
TEST_F(PropertyPopupPictureTest, ThePopupOverASiteWithHouses) {
    FEPackage* package = Push();
    ASSERT_NE(package, nullptr);
    cFePropertyPopup popup;
    popup.Init(package);
    popup.Open(1, &client);
    engine->Render();
    EXPECT_TRUE(golden::MatchesPicture("frontend/screens/tests/golden", "property_popup_houses", EndFrame()));
}

}  // namespace property_popup_picture_test
