// A blend shape from the tools' sources to the skinned vertices: the model source's morph target, the
// character's blend shape of that name and the bank's keyed weight, through the runtime's view, the skinned
// mesh's channel, the skin's name mapping and the blend-shape application of the draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime.h"
#include "animation/qrt_runtime/chr_image.h"
#include "assets/manager/asset_manager.h"
#include "entities/plugins/tests/model_managers.h"
#include "framework/clocks/clocks.h"
#include "render/framework/meshes/skinned_mesh.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_format.h"
#include "render/framework/models/model_render.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/tests/model_render_fixture.h"
#include "tools/formats/rcb_writer.h"
#include "tools/formats/rpm7_writer.h"

namespace blend_shape_skin_test {

constexpr std::uint32_t kRecord = 16;  // the data manager's record before each image

// A box of one bone whose top face "grow" lifts by 2 at full weight, drawn rigidly or through the skin's
// palette (a matrix index before each vertex's position).
struct ModelCase {
    const char* source;
    std::size_t vertexBytes;  // position, normal, colour, texture coordinates and any matrix index
    std::size_t first;        // the first position: header, triangles command, count and any matrix index
};
// The two sources differ only in the "skinned" line. It adds one matrix-index byte before each
// position, which moves the first position from 35 to 36 and widens each vertex from 23 bytes to
// 24. The morph lifts the +y face by 2.
const ModelCase kModels[] = {
    {"model 3 1\nmaterial none\nbox 0 0 0 0 1 1 1 ffffffff\nbone root - 0 0 0\nmorph grow 0 +y 0 2 0\n", 23, 35},
    {"model 3 1\nskinned\nmaterial none\nbox 0 0 0 0 1 1 1 ffffffff\nbone root - 0 0 0\nmorph grow 0 +y 0 2 0\n", 24,
     36},
};
// Two shapes are declared though the model has only "grow", so a mapping by position instead of by
// name could pick up the wrong weight.
constexpr const char* kCharacter =
    "character hero\nskeleton s\nbone root -\nfilter 9 all\nblendshape frown\nblendshape grow\n";
// "grow" runs from 0 at frame 0 to 1 at frame 10, so frame 5 gives a half. "frown" is held at -1,
// far enough from any "grow" value to show a mix-up.
constexpr const char* kBank =
    "bank moves\ncharacter hero\nbones root\nmotion m frames=11 filter=9 encoding=ska\n"
    "key 0 root 0 0 0 1 0 0 0\nshapekey 0 grow 0\nshapekey 10 grow 1\nshapekey 0 frown -1\nstate S (motion m)\n";

// Builds the value from big-endian bytes by shifting, so it works on a host of either byte order.
// Reading bytes also avoids misaligned float access, as positions fall at offsets such as 35 and
// 58.
float BeFloat(const std::uint8_t* p) {
    return std::bit_cast<float>(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
                                p[3]);
}

class BlendShapeSkinTest : public model_test::ModelRenderTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    void SetUp() override {
        ModelRenderTest::SetUp();
        gVoskAssetManager.Assets().Clear();
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        mModels.Start();
        QV::QRT::Initialise(nullptr);
        // The game clock is put at 0 so that time left over from another test cannot reach this
        // one.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{0};
        mId.m_Data[0] = cVoskFileIdentifier::NameHashOf("hero.rpm");
    }
    // Undoes the set-up in reverse: the model is unloaded while the managers are still running,
    // and the base fixture goes last. A test that stopped before copying the model leaves mLoaded
    // null, and nothing is unloaded.
    void TearDown() override {
        if (mLoaded != nullptr) {
            gVoskAssetManager.AssetUnLoad(mLoaded, mSize, Identity());
        }
        mModels.Stop();
        (void)cModelAssetManager::sInstance.DeInit();
        gVoskAssetManager.Assets().Clear();
        ModelRenderTest::TearDown();
    }
    // Loading and unloading both build their identifier here, so the unload names the same asset
    // as the load.
    [[nodiscard]] cVoskFileIdentifier Identity() const {
        cVoskFileIdentifier id;
        id.SetFileName(mId.m_Data[0], "QV3");
        return id;
    }

    ModelManagers mModels;
    ResourceIdentifier mId;
    std::uint8_t* mLoaded = nullptr;
};

TEST_P(BlendShapeSkinTest, AKeyedWeightMovesTheMorphedFaceByWhatTheViewComputes) {
    Tools::RpmModel model;
    std::string error;
    ASSERT_TRUE(Tools::ParseRpmSource(GetParam().source, model, error)) << error;
    std::vector<std::uint8_t> bytes;
    Tools::RpmLayout layout;
    ASSERT_TRUE(Tools::WriteRpm7(model, bytes, error, &layout)) << error;
    mLoaded = model_test::ConsoleMemory::Copy(bytes);
    mSize = static_cast<std::uint32_t>(bytes.size());
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(mLoaded, mSize, Identity()));
    // The loaded model is not ready at once. Updates are run until preparation is complete, before
    // the mesh asks for its skin.
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();
    }

    std::vector<std::uint8_t> characterAsset;
    std::vector<std::uint8_t> bankAsset;
    ASSERT_TRUE(Tools::WriteCharacterAsset(kCharacter, characterAsset, error)) << error;
    ASSERT_TRUE(Tools::WriteBankAsset(kBank, bankAsset, error)) << error;
    QV::QRT::CharacterImageStore store;
    // Both images start after the 16-byte record, so the pointer moves forward by that much and
    // the size shrinks to match.
    auto character =
        QV::QRT::Character_HookUpImage("hero.rcb", characterAsset.data() + kRecord,
                                       static_cast<std::uint32_t>(characterAsset.size() - kRecord), store, &error);
    ASSERT_NE(character, nullptr) << error;
    auto bank = QV::QRT::MotionBank_HookUpImage("moves.bnk", bankAsset.data() + kRecord,
                                                static_cast<std::uint32_t>(bankAsset.size() - kRecord), &error);
    ASSERT_NE(bank, nullptr) << error;
    QV::QRT::Character_Init(character.get());
    ASSERT_TRUE(QV::QRT::Character_RegisterMotionBank(*bank, *character, &error)) << error;

    SkinnedMesh mesh;
    mesh.SetResource(mId, "chars/hero");
    const char* boneNames[] = {"root"};
    std::vector<const char*> shapeNames;
    // These pointers refer to the strings in the character's own table, so the character must stay
    // alive and its names unchanged while they are in use.
    for (const std::string& name : character->mBlendShapeNames) {
        shapeNames.push_back(name.c_str());
    }
    mesh.BindAnimation(1, boneNames, static_cast<long>(shapeNames.size()), shapeNames.data());
    cModelSkin* skin = mesh.Skin();
    ASSERT_NE(skin, nullptr);

    ChrCntl_AnimViewInfo_s view;
    QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, nullptr, 1, 0, "");
    view.numBlendShapes = static_cast<std::int16_t>(character->mNumBlendShapes);  // as the mesh leaves it
    // The state is entered at 5 and then advanced by 0, so the weights are worked out exactly
    // there, halfway between the keys at 0 and 10.
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&view, QV::QRT::Character_MakeStateId("S"), 5.0f));
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 0.0f, nullptr, -1, nullptr));
    // The view's weights follow the character's table, which is in name-hash order.
    const auto& names = character->mBlendShapeNames;
    const auto growSlot = static_cast<std::size_t>(std::find(names.begin(), names.end(), "grow") - names.begin());
    // A name that is not found gives 2, the size of the table. Stopping here keeps the weight
    // lookups in range and lets 1 - growSlot name the other shape.
    ASSERT_LT(growSlot, 2u);
    const float grow = view.aMorphTargetCtrl[growSlot];
    // The tolerance is half of a 1/127 step, about 0.004, which leaves room for a rounded stored
    // weight. From here on the test uses the value the view gave instead of 0.5, so the later
    // checks can be much tighter.
    EXPECT_NEAR(grow, 0.5f, 0.5f / 127.0f);
    EXPECT_NEAR(view.aMorphTargetCtrl[1 - growSlot], -1.0f, 1e-6f);

    mesh.UpdateAnimation(&view, true, 1);
    cSkinBlendShapes in{};
    // The model has one morph target, so its weight is at index 0 whichever slot "grow" has in the
    // character's table. Exact equality shows the weight was carried over without being rescaled.
    ASSERT_TRUE(skin->Update(skin->mCurrBlends, in, true, false, cTime{0}));
    EXPECT_EQ(skin->mCurrBlends.mWeights[0], grow) << "the model's one morph target reads the view's grow";

    const auto& group = *reinterpret_cast<const ModelFile::FileGeomModelGroup*>(mLoaded + layout.modelGroup);
    const auto& record = *reinterpret_cast<const ModelFile::FilePrim*>(mLoaded + layout.prims[0]);
    const auto* stored = reinterpret_cast<const std::uint32_t*>(mLoaded + layout.primitives[0]);
    // With a weight to apply, the call returns different data and leaves the stored primitive as
    // the reference to compare with. The same pointer coming back would mean nothing was morphed.
    const std::uint32_t* drawn = ModelFile::ApplyBlendshapePrimitive(
        stored, record, skin->mCurrBlends.mWeights, ModelFile::Link<std::uint8_t>(group.morphTargetIndex.Get()));
    ASSERT_NE(drawn, stored) << "a weight of a half applies";
    const auto* before = reinterpret_cast<const std::uint8_t*>(stored);
    const auto* after = reinterpret_cast<const std::uint8_t*>(drawn);
    const auto& vertices = model.primitives[0].triangles;
    const bool skinned = GetParam().vertexBytes == 24;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const std::size_t at = GetParam().first + GetParam().vertexBytes * v;
        // The box's top vertices sit at exactly y = 1, so an exact comparison picks them out. With
        // a weight of 0.5 they rise by 2 * 0.5 = 1, and all the others must stay put.
        const float lift = vertices[v].pos[1] == 1.0f ? 2.0f * grow : 0.0f;
        EXPECT_FLOAT_EQ(BeFloat(after + at + 4), BeFloat(before + at + 4) + lift) << v;
        EXPECT_EQ(BeFloat(after + at), BeFloat(before + at)) << v;
        // The z is compared with the source model and not with the stored bytes, which also proves
        // that the offsets land on the right vertex.
        EXPECT_FLOAT_EQ(BeFloat(after + at + 8), vertices[v].pos[2]) << v;
        if (skinned) {
            // The matrix index is the single byte just before the position, hence at - 1. The box
            // has one bone, so its vertices all use slot 0.
            EXPECT_EQ(after[at - 1], 0) << "vertex " << v << " takes matrix slot 0";
        }
    }
    if (skinned) {
        ASSERT_NE(record.bone_ref.Get(), 0u);
        const auto* bones = ModelFile::Link<std::uint8_t>(record.bone_ref.Get());
        EXPECT_EQ(bones[0], 1) << "one bone";
        EXPECT_EQ(bones[1], 0) << "the box's bone's palette entry";
    } else {
        EXPECT_EQ(record.bone_ref.Get(), 0u);
    }

    // Released in dependency order: the view that plays the character first, then the bank
    // registered with it, then the character itself.
    QRTUtils::DeinitAnimViewInfo(&view);
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

// Runs the test once for each model, so the rigid and skinned layouts must give the same lift.
INSTANTIATE_TEST_SUITE_P(RigidAndSkinned, BlendShapeSkinTest, ::testing::ValuesIn(kModels));

}  // namespace blend_shape_skin_test
