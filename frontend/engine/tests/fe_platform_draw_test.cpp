#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_text_fit.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/tests/fe_draw_fixture.h"
#include "frontend/engine/tests/fe_engine_fixture.h"
#include "input/input_manager.h"
#include "render/framework/render_framework.h"
#include "render/framework/text/font_render_services.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "tools/formats/tx_writer.h"

namespace fe_draw {
namespace {

// The interface serving package files from the test.
class ServingInterface : public FEInterface {
public:
    const std::uint8_t* GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                       bool& release) override {
        *block = nullptr;
        release = false;
        const auto it = files.find(name);
        size = it != files.end() ? it->second.size() : 0;
        return it != files.end() ? it->second.data() : nullptr;
    }
    std::map<std::string, std::vector<std::uint8_t>> files;
};

struct ObjData {
    std::uint32_t b = 255, g = 255, r = 255, a = 255;
    float pos[3] = {0, 0, 1};
    float size[3] = {1, 1, 1};
    float extra[4] = {0, 0, 1, 1};  // texture corners of an image; outline colour words of a string
    bool extraIsColour = false;
};

std::string Words(const ObjData& d) {
    std::ostringstream s;
    s << "u32 " << d.b << " u32 " << d.g << " u32 " << d.r << " u32 " << d.a;
    s << " f32 0 f32 0 f32 0";  // pivot
    s << " f32 " << d.pos[0] << " f32 " << d.pos[1] << " f32 " << d.pos[2];
    s << " f32 0 f32 0 f32 0 f32 1";  // rotation
    s << " f32 " << d.size[0] << " f32 " << d.size[1] << " f32 " << d.size[2];
    for (const float e : d.extra) {
        s << (d.extraIsColour ? " u32 " : " f32 ") << e;
    }
    return s.str();
}

std::string Object(std::uint32_t type, std::uint32_t guid, std::uint32_t flags, std::uint32_t resource,
                   const ObjData& d, const std::string& tags = "") {
    return "chunk FOb\\xEA {\n chunk ObjD {\n tag Ot u32 " + std::to_string(type) + "\n tag OP u32 " +
           std::to_string(guid) + " u32 " + std::to_string(guid) + " u32 " + std::to_string(flags) + " u32 " +
           std::to_string(resource) + "\n tag SA " + Words(d) + "\n" + tags + " }\n }\n";
}

// A package "Draw" asking for the texture Swatch.tga and the font Title.gfn.
std::string DrawPackage(const std::string& objects) {
    std::string text = FEPackageText("Draw", objects);
    text = FEReplace(text, "u32 0 u32 68 }", "u32 2 u32 84 }");
    text = FEReplace(text, "chunk RsNm { }", "chunk RsNm { str \"ui/Swatch.tga\" str \"Title.gfn\" }");
    text = FEReplace(text, "chunk RsRq { u32 0 }",
                     "chunk RsRq { u32 2 u32 1 u32 0 u32 1 u32 0 u32 0 u32 0 u32 2 u32 14 u32 2 u32 0 u32 0 u32 0 }");
    return text;
}

int gCallbacks = 0;
void CountCallback(void*) {
    ++gCallbacks;
}

class FEPlatformDrawTest : public FEDrawTest {
protected:
    void SetUp() override {
        FEDrawTest::SetUp();
        engine = new FEngine;
        engine->SetInterface(&fe);
        gFEngManager.mpFEngine = engine;
        fe.Init(engine);
    }
    void TearDown() override {
        while (FEPackage* p = engine->PackList.GetFirstPackage()) {
            engine->UnloadPackage(p);
        }
        fe.DeInit();
        delete engine;
        gFEngManager.mpFEngine = nullptr;
        FEDrawTest::TearDown();
    }
    FEPackage* Push(const std::string& objects) {
        fe.files["Draw"] = FEWrite(DrawPackage(objects));
        return engine->PushPackage("Draw", 0, 0xFF, false, nullptr, nullptr);
    }
    FEObject* Find(FEPackage* p, std::uint32_t guid) const { return p->FindObjectByGUID(guid); }

    ServingInterface fe;
    FEngine* engine = nullptr;
};

TEST_F(FEPlatformDrawTest, ResourcesNameTexturesByFileAndMatchFontsWithTheirOutline) {
    const struct {
        const char* what;
        std::vector<const char*> loaded;
        const char* request;
        int font;    // slot of the main font, -1 none
        int effect;  // slot of the outline font, -1 none
    } cases[] = {
        {"name and outline", {"title.ttf", "TITLE-1.ttf"}, "ui\\Title.gfn", 0, 1},
        {"a name then _ is the main font", {"Body.ttf", "Title_big.ttf"}, "Title.gfn", 1, -1},
        {"a longer name is neither", {"Body.ttf", "Titles.ttf"}, "Title.gfn", 0, -1},
        {"no match falls back to the first font", {"Head.ttf", "Head-1.ttf"}, "Body", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : c.loaded) {
            AddFont(file, PlainGlyphs(), std::strchr(file, '-') != nullptr ? 14 : 10);
        }
        std::vector<char> name(c.request, c.request + std::strlen(c.request) + 1);
        FEResourceRequest r;
        r.Type = FEResourceType::kFont;
        r.pFilename = name.data();
        ASSERT_TRUE(fe.LoadResources(nullptr, 1, &r));
        const FEngFontHandle* h = fe.Handles().Font(r.Handle);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->font, c.font < 0 ? nullptr : KRELL::RFW::GetSlotFont(c.font));
        EXPECT_EQ(h->effect, c.effect < 0 ? nullptr : KRELL::RFW::GetSlotFont(c.effect));
        if (h->effect != nullptr) {
            EXPECT_EQ(h->effect->LineHeight(), h->font->LineHeight());
        }
        fe.UnloadResources(nullptr, 1, &r);
        EXPECT_EQ(r.Handle, 0u);
        for (const auto& file : fontFiles) {
            fonts->UnregisterFontResource(file->data());
        }
        fontFiles.clear();
    }

    AddTexture("Button.tga", 0xFC00, 0x83E0);
    char back[] = "ui\\menus\\Button.tga";
    char forward[] = "ui/Button.tga";
    FEResourceRequest images[2];
    images[0].Type = images[1].Type = FEResourceType::kImage;
    images[0].pFilename = back;
    images[1].pFilename = forward;
    ASSERT_TRUE(fe.LoadResources(nullptr, 2, images));
    for (const FEResourceRequest& r : images) {
        const FEngImageHandle* h = fe.Handles().Image(r.Handle);
        ASSERT_NE(h, nullptr);
        const EngineTexture* tex = EngineTextureManager::Find(h->texture);
        ASSERT_NE(tex, nullptr);
        EXPECT_STREQ(tex->name, "Button");
        EXPECT_NE(h->material, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
    }
    fe.UnloadResources(nullptr, 2, images);
    EXPECT_EQ(fe.Handles().LiveCount(), 0u);
}

TEST_F(FEPlatformDrawTest, StringPlacementFollowsTheFormatBits) {
    AddFont("Title.ttf", PlainGlyphs());
    const struct {
        std::uint32_t format;
        std::uint32_t maxWidth;
        float x1, x2, y1, y2;
        int justification;
    } cases[] = {
        {0x2, 0, -2500.0f, 100.1f, 50.0f, 60.0f, KRELL::RFW::JUSTIFY_RIGHT},
        {0x1, 0, 100.0f - 1300.0f, 100.0f + 1300.1f, 50.0f, 60.0f, KRELL::RFW::JUSTIFY_CENTER},
        {0x0, 40, 100.0f, 140.1f, 50.0f, 60.0f, KRELL::RFW::JUSTIFY_LEFT},
        {0x8, 0, 100.0f, 2700.1f, 40.0f, 50.0f, KRELL::RFW::JUSTIFY_LEFT},
        {0x4, 0, 100.0f, 2700.1f, 45.0f, 55.0f, KRELL::RFW::JUSTIFY_LEFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ObjData d;
        d.pos[0] = 100;
        d.pos[1] = 50;
        d.extraIsColour = true;
        FEPackage* p = Push(Object(2, 1, 0, 1, d,
                                   " tag St wstr \"AB\"\n tag Sj u32 " + std::to_string(c.format) + "\n tag Sw u32 " +
                                       std::to_string(c.maxWidth) + "\n"));
        ASSERT_NE(p, nullptr);
        auto* s = static_cast<FEString*>(Find(p, 1));
        KRELL::RFW::RenderInfo info;
        std::uint32_t breaks[4] = {};
        fe.CreateRenderInfo(&info, s, breaks, 4, nullptr);
        EXPECT_FLOAT_EQ(info.cliprect.x1, c.x1);
        EXPECT_FLOAT_EQ(info.cliprect.x2, c.x2);
        EXPECT_FLOAT_EQ(info.cliprect.y1, c.y1);
        EXPECT_FLOAT_EQ(info.cliprect.y2, c.y2);
        EXPECT_EQ(info.justification, c.justification);
        EXPECT_EQ(info.LineCount, 0u);
        engine->UnloadPackage(p);
    }
}

// A label is looked up as the string is drawn: a table that arrives after the package was read (a chapter's
// localised part) gives the words, drawn and recorded, and a label no table holds leaves the string's own text.
TEST_F(FEPlatformDrawTest, ALabelShowsTheTextOfTheTablesLoadedWhenItIsDrawn) {
    AddFont("Title.ttf", PlainGlyphs());
    ObjData d;
    d.extraIsColour = true;
    FEPackage* p = Push(Object(2, 1, 0, 1, d, " tag St wstr \"\"\n tag SL str \"LATE_LABEL\"\n"));
    ASSERT_NE(p, nullptr);
    auto* s = static_cast<FEString*>(Find(p, 1));
    ASSERT_NE(s, nullptr);
    const auto shown = [&] {
        KRELL::RFW::RenderInfo info;
        fe.CreateRenderInfo(&info, s, nullptr, 0, nullptr);
        return std::u16string(reinterpret_cast<const char16_t*>(info.str));
    };
    // The pass's record of its texts names the words drawn.
    const auto recorded = [&] {
        fe.RenderUpdate();
        engine->Render();
        return fe.DrawnTexts().empty() ? std::u16string() : fe.DrawnTexts().front().text;
    };
    EXPECT_NE(shown(), u"Arrived late");
    Tools::TxWriter writer;
    writer.Add("LATE_LABEL", u"Arrived late");
    std::vector<std::uint8_t> table = writer.Build();
    auto& tx = KRELL::TxData::Instance();
    ASSERT_GE(tx.OnLoad(table.data(), static_cast<std::uint32_t>(table.size()), "FrontEndLocal.tx"), 0);
    EXPECT_EQ(shown(), u"Arrived late");
    EXPECT_EQ(recorded(), u"Arrived late");
    tx.OnUnload(table.data());
    s->string = u"Own words";
    EXPECT_EQ(shown(), u"Own words");
    engine->UnloadPackage(p);
}

// The engine's pass ends with the pointers of each controller's players: player 0's, on controller 0,
// queues its picture once it is switched on.
TEST_F(FEPlatformDrawTest, ThePassDrawsEachPlayersPointer) {
    cVNGameScenePointer* pointer = fe.GetPointer(0);
    ASSERT_NE(pointer, nullptr);
    pointer->Deinit();  // its picture, registered empty at the start, is let go and given from memory
    AddTexture("Pointer_P1", 0xFC00, 0xFC00);
    pointer->Init(0, FEInterface::m_PointerTexNames[0], nullptr);
    ASSERT_TRUE(engine->SetNumJoyPads(1));
    const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(0);
    InputManager::SetPlayerControllerIndex(0, 0);
    pointer->SetState(cVector(40.0f, 30.0f, 0.0f, 0.0f), false, false);
    const auto queued = [] {
        const PrimitiveDmaList* list = RenderRegionManager::PrimitiveList;
        return list == nullptr ? 0
                               : std::count_if(std::begin(list->start), std::end(list->start),
                                               [](const std::uint8_t* p) { return p != nullptr; });
    };
    engine->Render();
    const auto withoutPointer = queued();
    fe.SetPointerEnabled(0, true);
    engine->Render();
    EXPECT_EQ(queued(), withoutPointer + 1);
    fe.SetPointerEnabled(0, false);
    InputManager::SetPlayerControllerIndex(0, controller);
}

// The front end's record of a pass's texts finds the layouts that do not fit: a word wider than its box,
// and texts of one package over each other (a label wrapped onto the next row); texts side by side, or in
// rows, fit, and texts nobody sees (hidden, faded out whole, or off the screen) are not held against the others.
// Glyphs are 6 wide with line height 10.
TEST_F(FEPlatformDrawTest, TextsThatDoNotFitTheirLayoutAreFound) {
    AddFont("Title.ttf", PlainGlyphs());
    const auto text = [](std::uint32_t guid, float x, float y, const char* words, std::uint32_t maxWidth,
                         std::uint32_t format, std::uint32_t flags = 0, std::uint32_t alpha = 255) {
        ObjData d;
        d.a = alpha;
        d.pos[0] = x;
        d.pos[1] = y;
        d.extraIsColour = true;
        return Object(2, guid, flags, 1, d,
                      std::string(" tag St wstr \"") + words + "\"\n tag Sj u32 " + std::to_string(format) +
                          "\n tag Sw u32 " + std::to_string(maxWidth) + "\n");
    };
    const struct {
        const char* what;
        std::string objects;
        std::size_t faults;
        const char* first;  // what the first fault holds
    } cases[] = {
        {"rows that fit", text(1, 0, 0, "AB AB", 40, 0) + text(2, 0, 12, "AB", 40, 0) + text(3, 50, 0, "AB", 40, 2), 0,
         ""},
        {"a label wrapped onto the next row", text(1, 0, 0, "AB AB", 20, 0) + text(2, 0, 12, "BA", 40, 0), 1,
         "lies over"},
        {"a word wider than its box", text(1, 0, 0, "ABABAB", 20, 0), 1, "Draw: \"ABABAB\" runs outside its box"},
        {"a hidden text where another shows",
         text(1, 0, 0, "ABAB", 40, 0) + text(2, 0, 0, "AB", 40, 0, FEObjFlags::kHidden), 0, ""},
        {"a layout parked off the screen", text(1, 3000, 0, "AB AB", 20, 0) + text(2, 3000, 12, "BA", 40, 0), 0, ""},
        {"a text faded out whole over another",
         text(1, 0, 0, "ABAB", 40, 0) + text(2, 0, 0, "AB", 40, 0, 0, 0), 0, ""},
        {"a right-justified amount over its label", text(1, 0, 0, "ABAB", 40, 0) + text(2, 32, 0, "00", 20, 2), 1,
         "lies over"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FEPackage* p = Push(c.objects);
        ASSERT_NE(p, nullptr);
        fe.RenderUpdate();
        engine->Render();
        const std::vector<std::string> faults = FETextFit::Faults(fe);
        EXPECT_EQ(faults.size(), c.faults);
        if (!faults.empty()) {
            EXPECT_NE(faults[0].find(c.first), std::string::npos) << faults[0] << " (" << c.what << ")";
        }
        engine->UnloadPackage(p);
    }
}

// Each text is also laid out, in its own box, with what the other languages give for it: a French word too
// wide for its box, or a French label that wraps onto the row below, is found though the shown text fits;
// a text no other language gives keeps its place in the French check, and a text its screen shrinks to fit
// is not held to the shown text's size.
TEST_F(FEPlatformDrawTest, TextsAreCheckedInEveryOtherLanguageTheyHave) {
    AddFont("Title.ttf", PlainGlyphs());
    const auto text = [](std::uint32_t guid, float y, const char* words, std::uint32_t maxWidth) {
        ObjData d;
        d.pos[1] = y;
        d.extraIsColour = true;
        return Object(2, guid, 0, 1, d,
                      std::string(" tag St wstr \"") + words + "\"\n tag Sj u32 0\n tag Sw u32 " +
                          std::to_string(maxWidth) + "\n");
    };
    fe.SetOtherLanguages([](const std::u16string& shown) {
        std::vector<std::pair<std::string, std::u16string>> others;
        if (shown == u"AB") {
            others.emplace_back("French", u"ABABAB");
        } else if (shown == u"BA BA") {
            others.emplace_back("French", u"BA BA BA");
        } else if (shown == u"BAB") {
            others.emplace_back("French", u"BA");
        }
        return others;
    });
    const struct {
        const char* what;
        std::string objects;
        std::vector<std::string> faults;  // what each fault holds
        bool fitted = false;              // the first text is shrunk by its screen
    } cases[] = {
        {"every language fits", text(1, 0, "BAB", 40) + text(2, 12, "AA", 40), {}},
        {"a French word wider than the box", text(1, 0, "AB", 20), {"\"ABABAB\" (French, for \"AB\") runs outside"}},
        {"a French label wrapped over the row below",
         text(1, 0, "BA BA", 40) + text(2, 12, "AA", 40),
         {"\"AA\" lies over \"BA BA BA\" (French)"}},
        {"a French word its screen would shrink", text(1, 0, "AB", 20), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FEPackage* p = Push(c.objects);
        ASSERT_NE(p, nullptr);
        if (c.fitted) {
            auto* first = static_cast<FEString*>(p->FindObjectByGUID(1));
            ASSERT_NE(first, nullptr);
            first->FitsByScale = true;
        }
        fe.RenderUpdate();
        engine->Render();
        const std::vector<std::string> faults = FETextFit::Faults(fe);
        ASSERT_EQ(faults.size(), c.faults.size()) << (faults.empty() ? "" : faults[0]);
        for (std::size_t i = 0; i < faults.size(); ++i) {
            EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos) << faults[i];
        }
        engine->UnloadPackage(p);
    }
    fe.SetOtherLanguages({});
}

// A swatch, an outlined title, a hidden swatch, one lying off the region and one whose colour has no
// alpha (guids 1 to 4 and the hidden one 3).
std::string ImagesAndStrings() {
    ObjData swatch;
    swatch.pos[0] = -200;
    swatch.pos[1] = -120;
    swatch.size[0] = 360;
    swatch.size[1] = 240;
    ObjData title;
    title.b = 0;
    title.g = 255;
    title.r = 255;
    title.pos[1] = 120;
    title.size[0] = 6;
    title.size[1] = 6;
    title.extraIsColour = true;
    title.extra[0] = 0;  // outline: opaque black
    title.extra[1] = 0;
    title.extra[2] = 0;
    title.extra[3] = 255;
    ObjData offRegion = swatch;
    offRegion.pos[0] = 900;
    ObjData clear = swatch;
    clear.a = 0;
    clear.pos[0] = 200;
    return Object(1, 1, 0, 0, swatch) + Object(2, 2, 0, 1, title, " tag St wstr \"AB0\"\n tag Sj u32 5\n") +
           Object(1, 3, FEObjFlags::kHidden, 0, clear) + Object(1, 4, 0, 0, offRegion);
}

// Only the first two show, and only the drawn image's callback runs.
TEST_F(FEPlatformDrawTest, ImagesAndStringsDraw) {
    AddFont("Title.ttf", PlainGlyphs());
    AddFont("TITLE-1.ttf", OutlineGlyphs());
    AddTexture("Swatch.tga", 0xFC00, 0x801F);  // opaque red, opaque blue
    FEPackage* p = Push(ImagesAndStrings());
    ASSERT_NE(p, nullptr);
    gCallbacks = 0;
    auto* image = static_cast<FEImage*>(Find(p, 1));
    auto* off = static_cast<FEImage*>(Find(p, 4));
    image->mCallBack.pFunction = &CountCallback;
    off->mCallBack.pFunction = &CountCallback;
    engine->Render();
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_TRUE(MatchesGolden("fe_images_and_strings", EndFrame()));
}

// A theme change registers the package's images again in the same handles; the fonts stay as they are
// and the picture is the same.
TEST_F(FEPlatformDrawTest, ReloadedResourcesDrawTheSame) {
    AddFont("Title.ttf", PlainGlyphs());
    AddFont("TITLE-1.ttf", OutlineGlyphs());
    AddTexture("Swatch.tga", 0xFC00, 0x801F);
    FEPackage* p = Push(ImagesAndStrings());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->NumRequests, 2u);
    const FEResourceRequest image = p->pRequests[0];
    const FEResourceRequest font = p->pRequests[1];
    const FEngFontHandle fontBefore = *fe.Handles().Font(font.Handle);
    const std::uint32_t live = fe.Handles().LiveCount();

    EXPECT_FALSE(p->ReloadResources(&fe));  // the platform's reload reports false
    EXPECT_EQ(p->pRequests[0].Handle, image.Handle);
    EXPECT_EQ(fe.Handles().LiveCount(), live);
    const FEngImageHandle* h = fe.Handles().Image(image.Handle);
    ASSERT_NE(h, nullptr);
    const EngineTexture* tex = EngineTextureManager::Find(h->texture);
    ASSERT_NE(tex, nullptr);
    EXPECT_STREQ(tex->name, "Swatch");
    EXPECT_NE(h->material, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
    EXPECT_EQ(fe.Handles().Font(font.Handle)->font, fontBefore.font);
    EXPECT_EQ(fe.Handles().Font(font.Handle)->effect, fontBefore.effect);

    engine->Render();
    EXPECT_TRUE(MatchesGolden("fe_images_and_strings", EndFrame()));
}

// Where an effect goes: its position in region pixels about the region's centre, docked like any object,
// scaled into the effect's space with both axes turned.
TEST_F(FEPlatformDrawTest, EffectsArePlacedAboutTheRegionCentre) {
    FEPackage package;
    const struct {
        const char* what;
        float aspect;
        std::uint32_t flags;
        float pyraX, pyraY;
    } cases[] = {
        // 4:3, region 160 x 120: (120, 90) is (40, 30) from the centre.
        {"4:3", 4.0f / 3.0f, 0, -(80.0f * 0.00125502015f) * 40.0f / 480.0f,
         -(120.0f * 1.333f / 2.0f / 600.0f) * 30.0f / 360.0f},
        // Docked left with a pivot of 0 on 4:3: x -405.12.
        {"docked left", 4.0f / 3.0f, FEDockFlags::kLeft, (80.0f * 0.00125502015f) * 405.12f / 480.0f,
         -(120.0f * 1.333f / 2.0f / 600.0f) * 30.0f / 360.0f},
        // 16:9: the wide screen and the wide factor, the height unstretched.
        {"16:9", 16.0f / 9.0f, 0, -(80.0f / 600.0f) * 40.0f / 640.0f, -(120.0f / 2.0f / 600.0f) * 30.0f / 360.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cRenderFrameWork::GetMe()->SetDisplayAspect(c.aspect);
        std::unique_ptr<FEEffect> effect(new ("FEEffect") FEEffect);
        ASSERT_TRUE(effect->SetDataSize(68));
        effect->m_pPackage = &package;
        effect->m_Autostart = false;
        effect->Flags = c.flags;
        effect->SetPivot(FEVector3{}, false);
        effect->SetPosition(FEVector3{120.0f, 90.0f, 0.0f}, false);
        const FEMatrix4 context;  // identity
        fe.RenderEffect(effect.get(), context);
        EXPECT_NEAR(effect->m_PyraX, c.pyraX, 1e-6f);
        EXPECT_NEAR(effect->m_PyraY, c.pyraY, 1e-6f);
        EXPECT_EQ(effect->FEObject::GetPosition().x, 120.0f);  // docked on a copy
        EXPECT_TRUE(effect->m_Initialised);                    // and moved by its update
    }
}

TEST_F(FEPlatformDrawTest, AnImageHostsAPackageInItsContext) {
    AddFont("Title.ttf", PlainGlyphs());
    AddTexture("Swatch.tga", 0xFC00, 0x801F);
    FEPackage* host = Push(Object(1, 1, 0, 0xFFFF, ObjData{}));
    ASSERT_NE(host, nullptr);
    host->Priority = 3;
    host->Controllers = 0x5;
    const std::vector<std::uint8_t> inner =
        FEWrite(FEReplace(DrawPackage(Object(1, 7, 0, 0, ObjData{})), "4472617700", "496E6E6500"));
    auto* image = static_cast<FEImage*>(Find(host, 1));
    image->UserParam = fe.Handles().AddPackage(host);
    image->Handle = fe.Handles().AddPackageData(inner.data(), inner.size());
    ASSERT_TRUE(fe.LoadImage(image, image));
    FEPackage* hosted = fe.Handles().Package(image->Handle);
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->Priority, 4);
    EXPECT_EQ(hosted->Controllers, 0x5u);
    EXPECT_TRUE(hosted->bExecuting);
    ASSERT_TRUE(fe.LoadImage(image, image));  // polled again: still the same package
    EXPECT_EQ(fe.Handles().Package(image->Handle), hosted);

    image->RenderContext = 9;
    fe.RenderObject(image, host);
    ASSERT_NE(fe.GetRenderInfo(hosted), nullptr);
    EXPECT_EQ(fe.GetRenderInfo(hosted)->DefaultContext, 9u);

    fe.UnLoadImage(image);
    EXPECT_EQ(engine->PackList.GetFirstPackage(), host);
    EXPECT_EQ(host->next, nullptr);
}

// A label with no wrap width is its own box, so what it may not run past is the screen: a text that reaches
// past an edge of it (its own words, or another language's in its place) is found; one inside it, or on a
// screen of no known size, is not.
TEST(FETextFitScreenTest, ATextThatRunsOffTheScreenIsFound) {
    const auto label = [](float left, float top, float right, float bottom) {
        FETextBounds b;
        b.left = b.boxLeft = left;
        b.right = b.boxRight = right;
        b.top = top;
        b.bottom = bottom;
        b.drawn = true;
        return FEDrawnText{nullptr, u"Pewter Row", b, {}};
    };
    FEDrawnText french = label(100, 100, 200, 120);
    french.others.push_back({"French", u"Rue de l'\u00C9tain", label(100, 100, 700, 120).bounds});
    const struct {
        const char* what;
        FEDrawnText text;
        float width;
        const char* fault;  // empty: none
    } cases[] = {
        {"inside the screen", label(10, 10, 630, 470), 640, ""},
        {"on its edge", label(0, 0, 640, 480), 640, ""},
        {"past the right edge", label(600, 10, 700, 30), 640, "\"Pewter Row\" runs off the screen"},
        {"past the left edge", label(-60, 10, 40, 30), 640, "runs off the screen"},
        {"below the foot", label(10, 470, 110, 490), 640, "runs off the screen"},
        {"another language past the edge", french, 640, "(French, for \"Pewter Row\") runs off the screen"},
        {"a screen of no known size", label(600, 10, 700, 30), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults = FETextFit::Faults({c.text}, c.width, c.width * 0.75f);
        ASSERT_EQ(faults.size(), c.fault[0] == 0 ? 0u : 1u) << (faults.empty() ? "" : faults[0]);
        if (!faults.empty()) {
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
        }
    }
}

}  // namespace
}  // namespace fe_draw
