// A caption and a picture placed as entities of a level stream, shown by the presentation manager's activation and
// drawn by the string-render module into a small 2D region, compared with a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/presentation_text.h"
#include "entities/presentation/presentation_services.h"
#include "entities/tests/test_arena.h"
#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "framework/text/alt_font.h"
#include "platform/gx/rasteriser.h"
#include "render/framework/layer_manager.h"
#include "render/framework/tests/orvik_font_fixture.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/texture_image.h"
#include "tests/support/golden_picture.h"
#include "tools/formats/entity_writer.h"
#include "world/presentation/string_manager.h"
#include "world/presentation/string_render_manager.h"
#include "world/tests/presentation_test_support.h"

namespace presentation_picture_test {

// A picture shown from the start of its activation until its deactivation has finished, as the text
// hybrid shows its string.
class cHybridTestPresentationPicture final : public Hybrid {
public:
    class PresentationInterface final : public PresentationBase {
    public:
        void OnStateEnter(State state, Event /*event*/) override {
            if (state == INACTIVE_TO_ACTIVE) {
                mpHybrid->mBitmap.m_Visible = true;
            } else if (state == INACTIVE) {
                mpHybrid->mBitmap.m_Visible = false;
            }
        }
        [[nodiscard]] const char* GetName() const override { return mpHybrid->mpEntityName; }
        [[nodiscard]] Hybrid* GetHybrid() const override { return mpHybrid; }

        cHybridTestPresentationPicture* mpHybrid = nullptr;
    };

    bool Init(HybridSeed* seed) override {
        Hybrid::Init(seed);
        m_Interface.mpHybrid = this;
        m_Interface.Init();
        return true;
    }
    int DeInit() override {
        m_Interface.DeInit();
        return Hybrid::DeInit();
    }

    PluginPresentationBitmap mBitmap;
    PresentationInterface m_Interface;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gPictureOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestPresentationPicture, mBitmap), PluginPresentationBitmap::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gPictureAttributes(nullptr);
HybridInfo gPictureInfo("HybridTestPresentationPicture", &ConstructHybrid<cHybridTestPresentationPicture>,
                        gPictureOffsets, &cHybridTestPresentationPicture::mBaseID,
                        sizeof(cHybridTestPresentationPicture), sizeof(HybridSeed), &gPictureAttributes, nullptr);

// The text hybrid registers its type from its own object file: naming its type information links it in.
[[maybe_unused]] const std::type_info& kTextHybridType = typeid(cHybridPresentationTextBasic);

constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 64;

Tools::EntityAttribute U32(const char* name, std::uint32_t value) {
    Tools::EntityAttribute a;
    a.name = name;
    a.words[0] = value;
    return a;
}
Tools::EntityAttribute F32(const char* name, float value) {
    Tools::EntityAttribute a;
    a.name = name;
    a.kind = Tools::EntityAttribute::Kind::F32;
    a.number = value;
    return a;
}
Tools::EntityAttribute Text(const char* name, const char* value) {
    Tools::EntityAttribute a;
    a.name = name;
    a.kind = Tools::EntityAttribute::Kind::String;
    a.text = value;
    return a;
}

// An entity whose box is width x height about (x, y), in region pixels from the centre, y up.
Tools::EntitySource Placed(const char* name, const char* type, float x, float y, float width, float height) {
    Tools::EntitySource source;
    source.name = name;
    source.className = type;
    const float matrix[16] = {width, 0, 0, 0, 0, height, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    std::copy(std::begin(matrix), std::end(matrix), std::begin(source.matrix));
    return source;
}

// Four 4 x 4 tiles of opaque colour (red, green, blue, white), one tile to a quadrant.
std::vector<std::uint8_t> QuarteredPicture() {
    const std::uint16_t colours[4] = {0xFC00, 0x83E0, 0x801F, 0xFFFF};
    std::vector<std::uint8_t> texels;
    for (const std::uint16_t colour : colours) {
        for (int texel = 0; texel < 16; ++texel) {
            texels.push_back(static_cast<std::uint8_t>(colour >> 8));
            texels.push_back(static_cast<std::uint8_t>(colour));
        }
    }
    return texels;
}

// The entities come in a level stream; the presentation manager and task handler are fresh per test.
class PresentationPictureTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        // Made first, as at start-up: the stream module takes what the global allocator has left.
        presentation_test::EnsurePresentationHeap();
        StreamFixture::SetUp();
        mPreviousRoot = Host::GetWriteRoot();
        Host::SetWriteRoot(mRoot.string());
        presentation_test::RegisterLoopMessages();
        ASSERT_EQ(mTasks.Init(), 0);
        ASSERT_EQ(mManager.Init(), 0);
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        ASSERT_TRUE(scene_test::BeginRegionFrame("presentation", kWidth, kHeight, mRegion));
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(gHybridManager.Init(), eCALL_SUCCESS);
        SOV::ZoneManager::It().mStreamUnloadPreStartCallback = [](SOV::BufferId id) {
            gHybridManager.DeferrForUnload_Hybrids(id);
        };
        ASSERT_EQ(mStrings.Init(), eCALL_SUCCESS);
        ASSERT_EQ(StringRender::Manager::m_Singleton.Init(), eCALL_SUCCESS);
        Tools::TtfFont description = orvik_test::SampleFont(true);
        description.lineHeight = 1;  // a scale of 1 keeps font texels as pixels
        mFontBytes = Tools::WriteTtf(description);
        ASSERT_TRUE(
            mFonts.AssetLoad(mFontBytes.data(), static_cast<std::int32_t>(mFontBytes.size()), "fonts\\Body.ttf"));
        mPicture = QuarteredPicture();
        mPictureTexture =
            EngineTextureManager::Register_Texture("quarters", 8, 8, mPicture, {}, TEXPSM_RGB5A3, 0, 0, 1);
        ASSERT_GT(mPictureTexture, 0);
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        (void)gHybridManager.DeInit();
        (void)EngineTextureManager::UnRegister_Texture(mPictureTexture);
        mFonts.AssetUnLoad(mFontBytes.data());
        (void)mStrings.DeInit();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        scene_test::FinishFrames();
        scene_test::CloseScene();
        mTasks.ResetForTests();
        Host::SetWriteRoot(mPreviousRoot);
        StreamFixture::TearDown();
    }

    // Writes the entities into one level stream and loads it into the chapter slot.
    void LoadLevel(const std::vector<Tools::EntitySource>& entities) {
        Tools::StreamImageWriter writer;
        const int group = writer.AddGroup("Entity", 16);
        for (const Tools::EntitySource& source : entities) {
            writer.AddAsset(group, source.name + ".Entity", Tools::WriteEntityAsset(source));
        }
        Write("level.rpk", Pack(writer));
        ASSERT_GT(SOV::SlotLoad(SOV::SOV_SLOT_CHAPTER, "level.str", nullptr, nullptr), 0);
        ASSERT_TRUE(Settle());
    }

    // Draws the strings and then the bitmaps of the string-render module into the region and reads the
    // frame back.
    Host::GXPicture Draw() {
        sRenderView view;
        // Entities are placed about the region's centre with y up; the region's pixels run down.
        view.mRenderMat.BuildIdentity();
        view.mRenderMat.ya.y = -1.0f;
        view.mRenderMat.wa = cVector(kWidth / 2.0f, kHeight / 2.0f, 0.0f, 1.0f);
        (void)StringRender::Manager::m_Singleton.Render(view, cTime(0));
        LayerManager::UpdateLayerMapping();
        Scene::End(false);
        Host::GXRasteriser rasteriser(kWidth, kHeight);
        EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        return rasteriser.FrameBuffer();
    }

    Host::ReportCapture mReports;  // the stream reports its loads; tests stay quiet
    std::string mPreviousRoot;
    Presentation::TaskHandler mTasks;
    Presentation::Manager mManager;
    texture_test::TextureTestMemory mMemory;
    long mRegion = -1;
    CountingAllocator mScubiMemory;
    probe::Heap mHeap;
    StringManager::Manager& mStrings = StringManager::Manager::m_Singleton;
    KRELL::alt::FontDataManager mFonts;
    std::vector<std::uint8_t> mFontBytes;
    std::vector<std::uint8_t> mPicture;
    std::int32_t mPictureTexture = -1;
};

TEST_F(PresentationPictureTest, ACaptionAndAPictureShowOnceActivatedByTheManager) {
    mStrings.AddOrUpdateDynamicString("PICTURE_CAPTION", u"MOAB BOOM");

    Tools::EntitySource text = Placed("caption", "HybridPresentationTextBasic", 0, 20, 120, 16);
    text.plugins.push_back({"PluginPresentationString",
                            0,
                            {Text("String ID", "PICTURE_CAPTION"), Text("Font Name", "Body"), F32("LineHeight", 1.0f),
                             F32("LineSpacing", 12.0f), U32("FontColour", 0x80FFFF40u), U32("VerticalAlign", 1),
                             U32("HorizontalAlign", 1)}});
    Tools::EntitySource image = Placed("picture", "HybridTestPresentationPicture", 0, -8, 32, 32);
    image.plugins.push_back(
        {"PluginPresentationBitmap", 0, {Text("FileName", "quarters"), U32("FontColour", 0x80808080u)}});
    LoadLevel({text, image});
    (void)gHybridManager.SimUpdate(cTime(0));

    PresentationBase* const shown[] = {mManager.FindNamedEntity("caption"), mManager.FindNamedEntity("picture")};
    for (PresentationBase* entity : shown) {
        ASSERT_NE(entity, nullptr);
    }
    EXPECT_FALSE(static_cast<cHybridTestPresentationPicture*>(shown[1]->GetHybrid())->mBitmap.m_Visible)
        << "hidden until activated";
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL] = cTime(0);
    for (PresentationBase* entity : shown) {
        EXPECT_TRUE(entity->ReceiveEvent(&mManager.m_RootParent, PresentationBase::ACTIVATE));
    }
    auto* caption = static_cast<cHybridPresentationTextBasic*>(shown[0]->GetHybrid());
    auto* picture = static_cast<cHybridTestPresentationPicture*>(shown[1]->GetHybrid());
    EXPECT_TRUE(caption->mString.m_Visible);
    EXPECT_TRUE(picture->mBitmap.m_Visible);
    EXPECT_TRUE(golden::MatchesPicture("world/tests/golden", "presentation_caption_and_picture", Draw()));
}

}  // namespace presentation_picture_test
