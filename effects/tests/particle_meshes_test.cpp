// Mesh particles: the renderer keeps a model instance for each mesh of a particle material and draws one
// model a particle through its fade renderer, skipping a particle whose mesh is missing or not ready.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "effects/tests/console_image.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "framework/modules/render_scene.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/tests/model_render_fixture.h"

namespace {

using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleDescriptor;
using Pyra::Bin::cParticleMaterial;

struct MeshRecords {
    cParticleDescriptor descriptor;
    std::byte pad[4];
    cParticleBehaviour behaviour;
    cParticleMaterial material;
};

class ParticleMeshes : public model_test::ModelRenderTest {
protected:
    void SetUp() override {
        ModelRenderTest::SetUp();
        gVoskAssetManager.Assets().Clear();
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        mRecords = new (ConsoleScratch(sizeof(MeshRecords))) MeshRecords{};
        cParticleDescriptor& d = mRecords->descriptor;
        d.mpBehaviour.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(&mRecords->behaviour)));
        d.mpMaterial.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(&mRecords->material)));
        d.mShape.Set(Pyra::kMeshShape);
        mEmitter.mpDescriptor = &d;
        mIdentity.BuildIdentity();
        mMatrices.fill(&mIdentity);
        mView.mRenderMat.BuildIdentity();
        mView.mCam.mLodScale2 = 1.0f;
        mRenderer.SetView(&mView);
        mRenderer.RenderGroupBegin(0, &mEmitter);
    }
    void TearDown() override {
        for (std::uint32_t i = 0; i < Pyra::Bin::kMaxMeshes; ++i) {
            mRenderer.MeshUnRegister(&mRecords->material, i);
        }
        if (mLoaded != nullptr) {
            gVoskAssetManager.AssetUnLoad(mLoaded, mSize, Identity());
        }
        mRenderer.SetView(nullptr);
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        (void)cModelAssetManager::sInstance.DeInit();
        gVoskAssetManager.Assets().Clear();
        ModelRenderTest::TearDown();
        // The model fixture's small-block pages are host memory: later effects tests want console memory.
        PyraSmallAlloc::SetPageAllocator(nullptr);
        if (PyraSmallAlloc::UsedCount() == 0) {
            PyraSmallAlloc::DeInit();
        }
    }
    [[nodiscard]] static cVoskFileIdentifier Identity() {
        cVoskFileIdentifier id;
        id.SetFileName(cVoskFileIdentifier::NameHashOf("fx_coin.rpm"), "QV3");
        return id;
    }
    // The coin model arrives as the stream system hands it over, and is prepared.
    void Arrive() {
        Tools::RpmModel model = model_test::RichModel();
        model.hasBoneMap = false;
        const std::vector<std::uint8_t> bytes = model_test::Write(model);
        mLoaded = model_test::ConsoleMemory::Copy(bytes);
        mSize = static_cast<std::uint32_t>(bytes.size());
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mLoaded, mSize, Identity()));
        while (!cModelRender::IsPrepareComplete()) {
            cModelRender::Update();
        }
    }
    [[nodiscard]] cModelInstance* Mesh(std::uint32_t k) const {
        return mRenderer.MeshInstance(mRecords->material.mMeshHandles[k].Get());
    }
    static sParticle Particle(float mesh, std::uint32_t rgba) {
        sParticle p{};
        p.mPos = cVector(0.0f, 0.0f, 0.0f, 1.0f);
        p.mRGBA = rgba;
        p.mSizeX = p.mSizeY = p.mSizeZ = 1.0f;
        p.mFrame = mesh;
        return p;
    }

    MeshRecords* mRecords = nullptr;
    cParticleRenderSC mRenderer;
    cParticleEmitter mEmitter;
    std::array<cMatrix*, 32> mMatrices{};
    sRenderView mView;
    std::uint8_t* mLoaded = nullptr;
};

TEST_F(ParticleMeshes, EachParticleDrawsItsReadyMeshUnlitWithAlpha255AsOpaque) {
    cParticleMaterial& m = mRecords->material;
    mRenderer.MeshRegister(&m, "fx_coin.rpm", 0);
    mRenderer.MeshRegister(&m, "fx_never_loaded.rpm", 1);
    mRenderer.MeshRegister(&m, "fx_coin.rpm", 5);  // past the five meshes: nothing
    mRenderer.MeshRegister(&m, nullptr, 2);
    ASSERT_NE(Mesh(0), nullptr);
    ASSERT_NE(Mesh(1), nullptr);
    EXPECT_EQ(m.mMeshHandles[2].Get(), 0u);
    EXPECT_EQ(Mesh(0)->mHiddenFlag, 1u) << "drawn here, not in the instances' own pass";
    EXPECT_EQ(Mesh(0)->mFadeLevel, 0.8f);
    Arrive();
    ASSERT_TRUE(Mesh(0)->mModel.IsDrawable());
    ASSERT_NE(Mesh(0)->mpFadeModel, nullptr);
    Mesh(0)->mLightingType = eNONE;

    // Mesh 1 is not ready and mesh 2 has no model: only the two particles of mesh 0 draw.
    std::vector<sParticle> particles = {Particle(0.0f, 0x80808080u), Particle(1.0f, 0x80808080u),
                                        Particle(2.0f, 0x80808080u), Particle(0.0f, 0xFF102030u)};
    mRenderer.Render(particles.data(), mMatrices.data(), 1, 0, &mEmitter);
    const std::size_t half = mGropers.mDraws.size();  // the draws of one model
    ASSERT_GT(half, 0u);
    mGropers.mDraws.clear();
    mRenderer.Render(particles.data(), mMatrices.data(), static_cast<std::uint32_t>(particles.size()), 0, &mEmitter);
    ASSERT_EQ(mGropers.mDraws.size(), 2 * half);
    EXPECT_EQ(mGropers.mDraws[0].entry, eGroperEntry::RenderFade);
    // 128 / 255 of alpha is 64.25 of the model's 128: 64.
    EXPECT_EQ(mGropers.mDraws[0].draw.colour, 0x40808080u);
    EXPECT_EQ(mGropers.mDraws[half].draw.colour, 0x80102030u) << "alpha 255 is the model's opaque 128";
    EXPECT_EQ(Mesh(0)->mLightSet, cLight::LIGHTSET_PROP);

    // Given back, the handle no longer reaches the slot.
    mRenderer.MeshUnRegister(&m, 0);
    EXPECT_EQ(m.mMeshHandles[0].Get(), 0u);
    mGropers.mDraws.clear();
    mRenderer.Render(particles.data(), mMatrices.data(), 1, 0, &mEmitter);
    EXPECT_TRUE(mGropers.mDraws.empty());
}

// Past its slot table the instance manager sends new instances to the heap: coins made then still get their
// handles and draw.
TEST_F(ParticleMeshes, MeshesMadeOnceTheInstanceTableIsFullStillDraw) {
    const std::uint32_t other = cVoskFileIdentifier::NameHashOf("board.rpm");
    std::vector<cModelInstance*> board;
    for (std::uint32_t i = 0; i < cModelInstanceManager::kSlots; ++i) {
        board.push_back(cModelInstanceManager::mSingleton.Create(&other, 0, eUNATTACHED));
        ASSERT_NE(board.back(), nullptr);
    }
    cParticleMaterial& m = mRecords->material;
    mRenderer.MeshRegister(&m, "fx_coin.rpm", 0);
    ASSERT_NE(Mesh(0), nullptr);
    Arrive();
    Mesh(0)->mLightingType = eNONE;
    const sParticle coin = Particle(0.0f, 0x80808080u);
    mRenderer.Render(const_cast<sParticle*>(&coin), mMatrices.data(), 1, 0, &mEmitter);
    EXPECT_FALSE(mGropers.mDraws.empty());
    mRenderer.MeshUnRegister(&m, 0);
    for (cModelInstance* instance : board) {
        cModelInstanceManager::mSingleton.Destroy(instance);
    }
}

// Handles come from the renderer's own table: past it a mesh gets none and its particles draw nothing.
TEST_F(ParticleMeshes, AFullMeshTableGivesNoHandle) {
    std::vector<cParticleMaterial> materials(cParticleRenderSC::kMeshSlots / Pyra::Bin::kMaxMeshes + 1);
    std::uint32_t given = 0;
    for (cParticleMaterial& m : materials) {
        for (std::uint32_t k = 0; k < Pyra::Bin::kMaxMeshes; ++k) {
            mRenderer.MeshRegister(&m, "fx_coin.rpm", k);
            given += m.mMeshHandles[k].Get() != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(given, cParticleRenderSC::kMeshSlots);
    EXPECT_EQ(materials.back().mMeshHandles[Pyra::Bin::kMaxMeshes - 1].Get(), 0u);
    // One given back is free for the next.
    mRenderer.MeshUnRegister(&materials[0], 0);
    mRenderer.MeshRegister(&materials.back(), "fx_coin.rpm", Pyra::Bin::kMaxMeshes - 1);
    EXPECT_NE(materials.back().mMeshHandles[Pyra::Bin::kMaxMeshes - 1].Get(), 0u);
    for (cParticleMaterial& m : materials) {
        for (std::uint32_t k = 0; k < Pyra::Bin::kMaxMeshes; ++k) {
            mRenderer.MeshUnRegister(&m, k);
        }
    }
}

// The stream may load the coin model before the effect that names it.
TEST_F(ParticleMeshes, AMeshWhoseModelLoadedFirstDraws) {
    Arrive();
    cParticleMaterial& m = mRecords->material;
    mRenderer.MeshRegister(&m, "fx_coin.rpm", 0);
    ASSERT_NE(Mesh(0), nullptr);
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();
    }
    EXPECT_TRUE(Mesh(0)->mModel.IsDrawable());
    ASSERT_NE(Mesh(0)->mpFadeModel, nullptr);
    EXPECT_TRUE(Mesh(0)->mpFadeModel->IsDrawable());
    const sParticle coin = Particle(0.0f, 0x80808080u);
    mRenderer.Render(const_cast<sParticle*>(&coin), mMatrices.data(), 1, 0, &mEmitter);
    EXPECT_FALSE(mGropers.mDraws.empty());
    mRenderer.MeshUnRegister(&m, 0);
}

}  // namespace
