// The gropers' value channels on the shader-core renderer: a bind group applies to the model instances on
// its node and below, each binding reads the state its instance's node writes, a pass reads the projection
// and locator matrices there, and every reader goes back with the instance and the group.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/gropers/groper_files.h"
#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/groper_shower.h"
#include "effects/pyra_runtime/pyra_fog.h"
#include "effects/tests/recording_groper_renderer.h"
#include "effects/tests/test_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"
#include "render/shader/tests/draw_loop_fixture.h"
#include "render/shader/tests/scene_test_setup.h"

namespace GroperChannelTests {

using namespace Groper::Bin;
using GroperTests::MakeBindGroup;
using GroperTests::Str;

class GroperChannelTest : public testing::Test {
protected:
    void SetUp() override {
        mSmallBefore = PyraSmallAlloc::UsedCount();
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        gScubiModule.PreInit(&mHeap);
        SCUBI::RenderCut(false, cTime{0}, cTime{0});
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&gGroperRender_SC);
        cGroperRender_SC::SetTime(cTime{0});
    }
    void TearDown() override {
        for (std::uint32_t slot = 1; slot < GROPERS::kMaterialCount; ++slot) {
            GROPERS::TextureUnRegister(static_cast<std::uint16_t>(slot));
        }
        for (cGroperBindGroup* group : mGroups) {
            GROPERS::BindGroupDetach(group);
            gGroperRender_SC.InstanceTemplateUnRegister(group->mpInstanceTemplate.Get());
        }
        EXPECT_EQ(cGroperRender_SC::ReaderCount(), 0u);
        for (cScubiWriter* w : mWriters) {
            SCUBI::WriterDestroy(w, cTime{0});
        }
        for (cScubiReader* r : mInstances) {
            SCUBI::ReaderDestroy(r, cTime{0});
        }
        GROPERS::AppInit(nullptr);
        cPyraFog::mSingleton = cPyraFog{};
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        EXPECT_EQ(PyraSmallAlloc::UsedCount(), mSmallBefore) << "nodes, variables and readers all went back";
        // Every layer drawn in its own order again, as a fresh scene has it.
        std::array<std::int8_t, Scene::kLayers> identity{};
        for (std::size_t i = 0; i < identity.size(); ++i) {
            identity[i] = static_cast<std::int8_t>(i);
        }
        Scene::SetLayerRemapTable(identity.data(), Scene::kLayers);
        scene_test::CloseScene();
    }

    // A model instance as the model renderer names it: by a reader of its matrix on its node.
    cScubiReader* Instance(const char* node) {
        mInstances.push_back(SCUBI::ReaderCreate(nullptr, node, "cMatrix", "cMatrix", cTime{0}, 0));
        return mInstances.back();
    }
    template <class T>
    void Write(const char* node, const char* var, const char* type, const T& value) {
        mWriters.push_back(SCUBI::WriterCreate(nullptr, node, var, type, cTime{0}, 0, 1, 0));
        SCUBI::WriterUpdate(mWriters.back(), &value, cTime{0});
    }
    // A group on a node with one binding on a variable, built and attached as a loaded file is.
    cGroperBindGroup* Group(const char* node, const char* var, std::uint32_t flags = 0) {
        cGroperBindGroup* const group = MakeBindGroup("tag", flags, {{"calm", "lit"}});
        if (node != nullptr) {
            group->mpScubiNodeName.Set(Str(node));
        }
        At<cGroperBinding>(group->mpBindings.Get())->mpScubiVarName.Set(Str(var));
        group->mpInstanceTemplate.Set(gGroperRender_SC.InstanceTemplateRegister(group));
        GROPERS::BindGroupAttach(group);
        mGroups.push_back(group);
        return group;
    }
    std::uint16_t Slot(const void* instance) {
        return GROPERS::TextureRegister("tag", "PROPS", 5, 0, 0, instance, 0.0f, false);
    }
    static const cGroperControl* Control(std::uint16_t slot) {
        const cGroperInstance* const instance = GROPERS::mMaterials[slot].mpGroperInstance;
        return instance != nullptr ? instance->Controls() : nullptr;
    }

    texture_test::TextureTestMemory mMemory;
    EffectsTestAllocator mHeap;
    std::uint32_t mSmallBefore = 0;
    std::vector<cScubiWriter*> mWriters;
    std::vector<cScubiReader*> mInstances;
    std::vector<cGroperBindGroup*> mGroups;
    Host::ReportCapture mQuiet;
};

TEST_F(GroperChannelTest, AGroupAppliesToTheInstancesOnItsNodeAndBelow) {
    Group("Board/Tags", "ICON");
    const struct {
        const char* node;
        bool applies;
    } cases[] = {
        {"Board/Tags", true}, {"Board/Tags/Tag3", true}, {"Board/Tags/Tag3/Flag", true},
        {"Board", false},     {"Board/Dice", false},     {"Board/TagsToo", false},
    };
    for (const auto& c : cases) {
        const std::uint16_t slot = Slot(Instance(c.node));
        ASSERT_NE(slot, 0u);
        EXPECT_EQ(Control(slot) != nullptr, c.applies) << c.node;
    }
    EXPECT_EQ(Control(Slot(nullptr)), nullptr) << "a model without an identity takes no group";
}

// Whichever arrives first, the slot and the group meet.
TEST_F(GroperChannelTest, EachBindingReadsTheStateItsInstancesNodeWrites) {
    cScubiReader* const early = Instance("Board/Tags/Tag1");
    const std::uint16_t before = Slot(early);
    Group("Board/Tags", "ICON");
    const std::uint16_t after = Slot(Instance("Board/Tags/Tag2"));
    const std::uint16_t silent = Slot(Instance("Board/Tags/Tag3"));
    Write("Board/Tags/Tag1", "ICON", "U32", std::uint32_t{1});
    Write("Board/Tags/Tag2", "ICON", "U32", std::uint32_t{7});

    ASSERT_NE(Control(before), nullptr);
    ASSERT_NE(Control(after), nullptr);
    ASSERT_NE(Control(silent), nullptr);
    EXPECT_EQ(gGroperRender_SC.InstanceGetValue(Control(before)->mpInstanceHandle, cTime{0}), 1u);
    EXPECT_EQ(gGroperRender_SC.InstanceGetValue(Control(after)->mpInstanceHandle, cTime{0}), 7u);
    EXPECT_EQ(gGroperRender_SC.InstanceGetValue(Control(silent)->mpInstanceHandle, cTime{0}), 0u)
        << "nothing written reads the first state";
    EXPECT_EQ(gGroperRender_SC.InstanceGetValue(0, cTime{0}), 0u);
    EXPECT_NE(Control(before)->mpInstanceHandle, Control(after)->mpInstanceHandle);

    // Releasing a slot gives its readers back and leaves the others reading.
    const std::size_t readers = cGroperRender_SC::ReaderCount();
    GROPERS::TextureUnRegister(before);
    EXPECT_EQ(cGroperRender_SC::ReaderCount(), readers - 3) << "value, locator and projection";
    EXPECT_EQ(gGroperRender_SC.InstanceGetValue(Control(after)->mpInstanceHandle, cTime{0}), 7u);
}

TEST_F(GroperChannelTest, AGlobalGroupWithoutANodeStillReadsEachInstancesOwnState) {
    Group(nullptr, "DIESTATE", FLAG_GLOBAL);
    const std::uint16_t die = Slot(Instance("Board/Dice/Die1"));
    const std::uint16_t bare = Slot(nullptr);
    Write("Board/Dice/Die1", "DIESTATE", "U32", std::uint32_t{1});
    ASSERT_NE(Control(die), nullptr);
    ASSERT_NE(Control(bare), nullptr);
    EXPECT_EQ(gGroperRender_SC.InstanceGetValue(Control(die)->mpInstanceHandle, cTime{0}), 1u);
    EXPECT_EQ(Control(bare)->mpInstanceHandle, 0u) << "no node to read from";
    EXPECT_EQ(Control(bare)->mpLocatorHandle, 0u);
}

TEST_F(GroperChannelTest, PassesReadTheProjectionAndLocatorOfTheirInstance) {
    Group("Board/Tags", "ICON");
    const std::uint16_t slot = Slot(Instance("Board/Tags/Tag1"));
    ASSERT_NE(Control(slot), nullptr);
    cMatrix identity;
    identity.BuildIdentity();
    cMatrix projection;
    gGroperRender_SC.GetProjectionMatrix(Control(slot)->mpProjectionHandle, projection);
    EXPECT_EQ(std::memcmp(&projection, &identity, sizeof(cMatrix)), 0) << "identity where nothing is written";

    cMatrix written;
    written.BuildScale(0.5f);
    Write("Board/Tags/Tag1", "PROJECTED_UV_MATRIX", "cMatrix", written);
    gGroperRender_SC.GetProjectionMatrix(Control(slot)->mpProjectionHandle, projection);
    EXPECT_EQ(std::memcmp(&projection, &written, sizeof(cMatrix)), 0);
    gGroperRender_SC.GetProjectionMatrix(0, projection);
    EXPECT_EQ(std::memcmp(&projection, &identity, sizeof(cMatrix)), 0);

    // Fog is measured from the camera to the instance's place, read through its locator.
    cMatrix place;
    place.BuildTranslation(cVector(3.0f, 4.0f, 0.0f, 0.0f));
    Write("Board/Tags/Tag1", "cMatrix", "cMatrix", place);
    std::uint32_t colour = 0x80402010u;
    EXPECT_FALSE(gGroperRender_SC.FogBuild(Control(slot)->mpLocatorHandle, colour)) << "the fog starts off";
    cPyraFog& fog = cPyraFog::mSingleton;
    fog.mEnabledFlag = 1;
    fog.mFogTableMul = 1.0f;
    fog.mPlaneRGBAs[0] = 0x00FFFFFFu;  // no fog at distance 0
    fog.mPlaneRGBAs[5] = 0x80FFFFFFu;  // all fog at 5
    EXPECT_FALSE(gGroperRender_SC.FogBuild(0, colour)) << "no locator";
    EXPECT_EQ(colour, 0x80402010u);
    cCamera camera;
    camera.mPos = cVector(3.0f, 4.0f, 0.0f, 0.0f);
    cGroperRender_SC::SetCamera(camera);
    EXPECT_TRUE(gGroperRender_SC.FogBuild(Control(slot)->mpLocatorHandle, colour));
    EXPECT_EQ(colour, 0x80402010u) << "distance 0";
    cGroperRender_SC::SetCamera(cCamera{});
    EXPECT_TRUE(gGroperRender_SC.FogBuild(Control(slot)->mpLocatorHandle, colour));
    EXPECT_EQ(colour, 0x00FFFFFFu) << "distance 5";
}

// The disc's dice glow, drawn through the shader core: two dice share the die texture, one still and one
// flying; the flying one shows its face and then the gold pass added over it.
TEST_F(GroperChannelTest, TheDiscsFlyingDieGlowsGoldOverItsOwnFace) {
    const auto Read = [](const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const std::string groperText = Read(VANTOR_DEMO_DIR_PATH "/gropers/die_glow.groper");
    const std::string groupText = Read(VANTOR_DEMO_DIR_PATH "/gropers/dice.bindgroup");
    std::uint32_t position = 0;
    cGroper* const glow =
        Groper::GroperTextLoad(groperText.data(), static_cast<std::uint32_t>(groperText.size()), position);
    ASSERT_NE(glow, nullptr);
    cGroperBindGroup* const dice =
        Groper::BindGroupTextLoad(groupText.data(), static_cast<std::uint32_t>(groupText.size()));
    ASSERT_NE(dice, nullptr);

    constexpr std::uint16_t kIvory = 0xF2B3;  // RGB5A3 opaque: (231, 173, 156)
    std::vector<std::uint8_t> texels(8 * 8 * 2);
    for (std::size_t i = 0; i < texels.size(); i += 2) {
        texels[i] = kIvory >> 8;
        texels[i + 1] = kIvory & 0xFF;
    }
    (void)EngineTextureManager::Register_Texture("die_faces", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const auto Die = [this](const char* node) {
        const std::uint16_t slot = GROPERS::TextureRegister("die_faces", "PROPS", 0, 0, 0, Instance(node), 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        return slot;
    };
    const std::uint16_t still = Die("Board/Dice/Die1");
    const std::uint16_t flying = Die("Board/Dice/Die2");
    LayerManager::UpdateLayerMapping();  // the layers' drawing order, as the frame takes it
    Write("Board/Dice/Die2", "DIESTATE", "U32", std::uint32_t{1});

    long region = -1;
    ASSERT_TRUE(scene_test::BeginRegionFrame("view", draw_loop_fixture::kWidth, draw_loop_fixture::kHeight, region));
    constexpr std::uint32_t kFlags = PPFLAG_2D | PPFLAG_NO_CULL;
    GROPERSHOWER::Render(still, draw_loop_fixture::Quad(4, 4, 28, 44, 1, 0x808080FF), nullptr, Scene::ident_ref,
                         nullptr, 0, 0, nullptr, nullptr, kFlags);
    GROPERSHOWER::Render(flying, draw_loop_fixture::Quad(36, 4, 60, 44, 1, 0x808080FF), nullptr, Scene::ident_ref,
                         nullptr, 0, 0, nullptr, nullptr, kFlags);
    Scene::End(false);
    Host::GXRasteriser rasteriser(draw_loop_fixture::kWidth, draw_loop_fixture::kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    scene_test::FinishFrames();

    const Host::GXRgba face = rasteriser.FrameBuffer().At(16, 24);
    const Host::GXRgba lit = rasteriser.FrameBuffer().At(48, 24);
    EXPECT_GT(face.r, 200) << "the still die shows its own face";
    EXPECT_GT(lit.r, face.r);
    EXPECT_GT(lit.g - face.g, 20) << "gold added over the face";
    EXPECT_GT(lit.g - face.g, lit.b - face.b + 20) << "gold, not white";

    GROPERS::TextureUnRegister(still);
    GROPERS::TextureUnRegister(flying);
    Groper::BindGroupUnLoad(dice);
    Groper::GroperUnLoad(glow);
}

// The disc's tags and rims, drawn as the board draws them: a quad of the model's texture through the
// groper paths at a render time, rasterised; the colour at a point of it.
class DiscGroperDrawTest : public GroperChannelTest {
protected:
    void TearDown() override {
        for (std::uint32_t slot = 1; slot < GROPERS::kMaterialCount; ++slot) {
            GROPERS::TextureUnRegister(static_cast<std::uint16_t>(slot));
        }
        for (cGroperBindGroup* group : mDiscGroups) {
            Groper::BindGroupUnLoad(group);
        }
        for (cGroper* groper : mDiscGropers) {
            Groper::GroperUnLoad(groper);
        }
        GROPERSHOWER::SetTime(cTime{0});
        GroperChannelTest::TearDown();
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(std::string(VANTOR_DEMO_DIR_PATH "/gropers/") + name, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    testing::AssertionResult Load(const char* groper, const char* group) {
        const std::string groperText = Read(groper);
        const std::string groupText = Read(group);
        std::uint32_t position = 0;
        cGroper* const g =
            Groper::GroperTextLoad(groperText.data(), static_cast<std::uint32_t>(groperText.size()), position);
        if (g == nullptr) {
            return testing::AssertionFailure() << groper << " did not load";
        }
        mDiscGropers.push_back(g);
        cGroperBindGroup* const b =
            Groper::BindGroupTextLoad(groupText.data(), static_cast<std::uint32_t>(groupText.size()));
        if (b == nullptr) {
            return testing::AssertionFailure() << group << " did not load";
        }
        mDiscGroups.push_back(b);
        return testing::AssertionSuccess();
    }
    // A 4 x 4 texture in two colours, alternating texel by texel.
    static void Texture(const char* name, std::uint16_t even, std::uint16_t odd) {
        std::vector<std::uint8_t> texels;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::uint16_t c = (x + y) % 2 == 0 ? even : odd;
                texels.push_back(static_cast<std::uint8_t>(c >> 8));
                texels.push_back(static_cast<std::uint8_t>(c & 0xFF));
            }
        }
        (void)EngineTextureManager::Register_Texture(name, 4, 4, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    }
    std::uint16_t Model(const char* texture, const char* node) {
        const std::uint16_t slot = GROPERS::TextureRegister(texture, "PROPS", 0, 0, 0, Instance(node), 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        LayerManager::UpdateLayerMapping();
        return slot;
    }
    // The slot's quad over the whole view, one texel 14 pixels wide, drawn at the time.
    Host::GXRgba DrawAt(std::uint16_t slot, float seconds, int x, int y) {
        cTime time;
        time.SetTimeSeconds(seconds);
        cGroperRender_SC::SetTime(time);
        GROPERSHOWER::SetTime(time);
        long region = -1;
        EXPECT_TRUE(
            scene_test::BeginRegionFrame("view", draw_loop_fixture::kWidth, draw_loop_fixture::kHeight, region));
        GROPERSHOWER::Render(slot, draw_loop_fixture::Quad(4, 4, 60, 60, 1, 0x808080FF), nullptr, Scene::ident_ref,
                             nullptr, 0, 0, nullptr, nullptr, PPFLAG_2D | PPFLAG_NO_CULL);
        Scene::End(false);
        Host::GXRasteriser rasteriser(draw_loop_fixture::kWidth, draw_loop_fixture::kHeight);
        EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        scene_test::FinishFrames();
        return rasteriser.FrameBuffer().At(x, y);
    }

    std::vector<cGroper*> mDiscGropers;
    std::vector<cGroperBindGroup*> mDiscGroups;
};

// A tag is drawn as it is until its ICON says 1; then it fades to a third of its light over the binding's
// cross-fade, however long it was lit before, and is dark once that is over. Each seat's tag has its own
// texture and so its own bind group.
class DiscTagDrawTest : public DiscGroperDrawTest, public testing::WithParamInterface<const char*> {};

TEST_P(DiscTagDrawTest, TheDiscsTagsDarkenOverTheirCrossFadeWhileTheirIconSaysSo) {
    const std::string seat = GetParam();
    const std::string texture = "tag_owner_" + seat + "_0";
    const std::string node = "Board/Tags/" + seat;
    ASSERT_TRUE(Load("tag_dark.groper", ("tags_" + seat + ".bindgroup").c_str()));
    Texture(texture.c_str(), 0xFFFF, 0xFFFF);
    const std::uint16_t tag = Model(texture.c_str(), node.c_str());
    const Host::GXRgba lit = DrawAt(tag, 1.0f, 32, 32);
    EXPECT_EQ(DrawAt(tag, 1.5f, 32, 32).r, lit.r);  // lit for longer than the cross-fade
    Write(node.c_str(), "ICON", "U32", std::uint32_t{1});
    (void)DrawAt(tag, 2.0f, 32, 32);  // the change seen
    const Host::GXRgba fading = DrawAt(tag, 2.1f, 32, 32);
    const Host::GXRgba dark = DrawAt(tag, 3.0f, 32, 32);
    EXPECT_GT(lit.r, 200);
    EXPECT_LT(dark.r, lit.r / 2) << "darkened";
    EXPECT_NEAR(dark.r, dark.b, 4) << "dimmed, not tinted";
    EXPECT_GT(fading.r, dark.r) << "still on its way down";
    EXPECT_LT(fading.r, lit.r);
}

INSTANTIATE_TEST_SUITE_P(Seats, DiscTagDrawTest, testing::Values("blue", "red", "green", "yellow"));

// A rim's checked gold runs along it, a quarter of the texture a second.
TEST_F(DiscGroperDrawTest, TheDiscsRimsScrollTheirGold) {
    ASSERT_TRUE(Load("rim_scroll.groper", "rims.bindgroup"));
    constexpr std::uint16_t kGold = 0xF2C6;
    constexpr std::uint16_t kDeepGold = 0xC5A2;
    Texture("rim_site_0", kGold, kDeepGold);
    const std::uint16_t rim = Model("rim_site_0", "Board/Rims/Rim1");
    const Host::GXRgba before = DrawAt(rim, 1.0f, 11, 11);  // the middle of texel (0, 0)
    const Host::GXRgba after = DrawAt(rim, 2.0f, 11, 11);   // a quarter of the texture on: the next texel
    for (const Host::GXRgba& c : {before, after}) {
        EXPECT_GT(c.r, c.b + 40) << "gold";
        EXPECT_GT(c.g, c.b + 20) << "gold";
    }
    EXPECT_GT(before.r, after.r + 30) << "the deeper gold has come under the point";
}

TEST(PyraFog, ColoursTendToTheEntryByItsWeightAndAlphaToNothing) {
    cPyraFog fog;
    fog.mNearZ = 10.0f;
    fog.mFogTableMul = 2.0f;
    fog.mPlaneRGBAs[0] = 0x80FF0000u;
    fog.mPlaneRGBAs[4] = 0x40FF0000u;    // half weight: channel 2 to 255
    fog.mPlaneRGBAs[255] = 0x80000000u;  // full weight to black
    const struct {
        float depth;
        std::uint32_t rgba;
        std::uint32_t fogged;
    } cases[] = {
        {9.0f, 0x80102030u, 0x80102030u},     // before the near depth: unchanged
        {12.0f, 0x80102030u, 0x40871018u},    // entry 4: halfway to 0xFF0000, alpha halved
        {12.4f, 0x80102030u, 0x40871018u},    // 4.8 truncates to entry 4
        {10.0f, 0xFF0000FFu, 0x00FF0000u},    // entry 0: all fog
        {1.0e30f, 0x80102030u, 0x00000000u},  // held to the last entry
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fog.GetFoggedRGBA(c.depth, c.rgba), c.fogged) << c.depth;
    }
}

}  // namespace GroperChannelTests
