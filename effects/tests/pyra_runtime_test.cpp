// The running effects runtime: instances take their handles and effects from its pools and give them back,
// the module starts and stops it and drives it per view, and locators turn their owners' poses into a
// velocity and in-between poses.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "effects/pyra_instance.h"
#include "effects/pyra_module.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/tests/console_image.h"
#include "effects/tests/no_draw_particle_render.h"
#include "effects/tests/test_allocator.h"
#include "foundation/hash/elf_hash.h"
#include "framework/modules/render_scene.h"
#include "tools/formats/effect_writer.h"

namespace {

// One loaded effect of one particle descriptor.
Image::ImageView SparkImage() {
    // The effect is built with the tools' own writer and then loaded in place by the handler, so
    // the tests run on the same kind of image a file would give.
    Tools::Effect::Effect effect;
    effect.mDescriptors.emplace_back();
    effect.mDescriptors.back().mBehaviours.emplace_back();
    effect.mDescriptors.back().mBehaviours.back().mRecord.mLifeBase.Set(1.0f);
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    // Init has to succeed before a test asks for the loaded definition or starts an instance on
    // this image. It is checked with EXPECT because gtest's ASSERT macros only work in functions
    // returning void.
    EXPECT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));
    return view;
}

// Owns what the runtime borrows: the heap, the renderer and the instances. gtest calls TearDown
// before the members are destroyed, so the runtime stops while its heap and renderer still exist.
class PyraRuntimeTest : public testing::Test {
protected:
    // Also runs after tests that have already stopped the runtime themselves, so a second DeInit
    // must do no harm.
    void TearDown() override { cPyraFX::DeInit(); }

    // Makes one more instance and loads the image into it. World index and switch flag are set
    // before OnLoad, because callers read mpEff and its bindings straight after this returns.
    cPyraInstance& Start(Image::ImageView& view, std::uint32_t world = 0) {
        mInstances.emplace_back();
        cPyraInstance& fx = mInstances.back();
        fx.Init();
        fx.SetWorldIndex(world);
        fx.SetFlags(cPyraInstance::kFlagSwitchOn);
        fx.OnLoad(view.Data(), view.Size(), nullptr);
        return fx;
    }

    EffectsTestAllocator mHeap;
    NoDrawParticleRender mRenderer;
    // A deque, because emplace_back leaves existing elements where they are. Tests hold references
    // from several Start calls at once, which a growing vector would break.
    std::deque<cPyraInstance> mInstances;
};

TEST_F(PyraRuntimeTest, InstancesTakeHandlesAndEffectsFromThePoolsAndGiveThemBack) {
    // The pool holds three effects, few enough for the test to fill it by hand.
    cPyraFX::Init(&mHeap, &mRenderer, 3, 96, 32);
    cPyraEffectManager& effects = cPyraEffectManager::mSingleton;
    Image::ImageView view = SparkImage();
    const auto* def =
        static_cast<const Pyra::Bin::cPyraEffectDefinition*>(Pyra::LoadedDefinition(view.Data(), view.Size()));

    cPyraInstance& a = Start(view, 2);
    cPyraInstance& b = Start(view);
    cPyraInstance& c = Start(view);
    ASSERT_NE(a.mpEff, nullptr);
    ASSERT_NE(b.mpEff, nullptr);
    ASSERT_NE(c.mpEff, nullptr);
    EXPECT_EQ(a.mpEff->mpDefinition, def);
    EXPECT_EQ(a.mpEff->mBindings.mpLocator, a.mpLocator);
    EXPECT_EQ(a.mpEff->mBindings.mpScaler, a.mpScaler);
    EXPECT_EQ(a.mpEff->mBindings.mpTrigger, a.mpTrigger);
    EXPECT_EQ(a.mpEff->mBindings.mWorldIndex, 2u);
    // Instances made one after the other get seeds 42 apart. Only the difference is checked, so
    // the starting seed does not matter.
    EXPECT_EQ(b.mpEff->mBindings.mSeed.mSeed - a.mpEff->mBindings.mSeed.mSeed, 42u);
    EXPECT_EQ(cPyraFX::Locators().GetLocatorCount(), 3u);
    EXPECT_EQ(cPyraFX::Scalers().GetScalerCount(), 3u);
    EXPECT_EQ(cPyraFX::Triggers().GetTriggerCount(), 3u);
    // Two triggers per effect: 2 * 3 = 6.
    EXPECT_EQ(cPyraFX::Triggers().GetTriggerLimit(), 6u);
    // A fresh locator starts over; a fresh scaler and trigger hold nothing.
    EXPECT_EQ(a.mpLocator->mFlags, cParticleLocator::kFlagReset);
    EXPECT_EQ(a.mpScaler->mScale, 0.0f);
    EXPECT_EQ(a.mpTrigger->mFlag, 0u);

    // The definition's bindings run newest first; a destroyed instance drops out of the chain.
    EXPECT_EQ(effects.BindingsOf(def), &c.mpEff->mBindings);
    EXPECT_EQ(c.mpEff->mBindings.mpNext, &b.mpEff->mBindings);
    EXPECT_EQ(b.mpEff->mBindings.mpNext, &a.mpEff->mBindings);
    // b sits in the middle of the chain c, b, a, so taking it out has to join c directly to a.
    b.EffectDestroy();
    EXPECT_EQ(b.mpLocator, nullptr);
    EXPECT_EQ(c.mpEff->mBindings.mpNext, &a.mpEff->mBindings);
    EXPECT_EQ(a.mpEff->mBindings.mpNext, nullptr);
    EXPECT_EQ(effects.InstancesInUse(), 2u);

    // A full pool: handles are taken, no effect, and the attempt still counts.
    ASSERT_NE(Start(view).mpEff, nullptr);
    cPyraInstance& full = Start(view);
    EXPECT_EQ(full.mpEff, nullptr);
    EXPECT_NE(full.mpLocator, nullptr);
    // After b went there were two effects; the fourth instance makes three and the refused one
    // still adds one, giving 4 with a pool of three.
    EXPECT_EQ(effects.EffectCount(), 4u);
    // This instance has no effect but does hold handles, so it is destroyed like the others.
    full.EffectDestroy();

    // Handles run out too (two per effect): the effect is refused, not made with a missing handle.
    c.EffectDestroy();
    std::vector<cParticleLocator*> taken;
    // Takes locators until the pool answers null. The pointers are kept, since each one must be
    // given back for the count to reach 0 below.
    while (cParticleLocator* l = cPyraFX::LocatorRegister(nullptr)) {
        taken.push_back(l);
    }
    // Destroying c left room for an effect, so this refusal can only come from the missing
    // locator.
    EXPECT_EQ(Start(view).mpEff, nullptr);
    for (cParticleLocator* l : taken) {
        cPyraFX::LocatorUnRegister(l);
    }

    // Covers instances that were destroyed earlier or never got an effect, so DeInit has to accept
    // both.
    for (cPyraInstance& fx : mInstances) {
        fx.DeInit();
    }
    EXPECT_EQ(effects.InstancesInUse(), 0u);
    EXPECT_EQ(cPyraFX::Locators().GetLocatorCount(), 0u);
    EXPECT_EQ(cPyraFX::Scalers().GetScalerCount(), 0u);
    EXPECT_EQ(cPyraFX::Triggers().GetTriggerCount(), 0u);

    // Stopped, the runtime gives every pool back and instances fall back to inert records of their own.
    cPyraFX::DeInit();
    EXPECT_TRUE(mHeap.mLive.empty());
    EXPECT_EQ(Service<iPyraRuntime>::Get(), nullptr);
    // Started after the loop above, so it needs a DeInit of its own. The world index must reach
    // the bindings even with no runtime behind them.
    cPyraInstance& inert = Start(view, 5);
    ASSERT_NE(inert.mpEff, nullptr);
    EXPECT_EQ(inert.mpEff->mBindings.mWorldIndex, 5u);
    inert.DeInit();
    EXPECT_EQ(inert.mpEff, nullptr);
}

TEST_F(PyraRuntimeTest, TheModuleStartsTheRuntimeAndDrivesItPerViewWithItsWorldTime) {
    cPyraModule module;
    ASSERT_EQ(module.PreInit(&mHeap), eCALL_SUCCESS);
    EXPECT_TRUE(cPyraFX::IsEnabled());
    EXPECT_EQ(cPyraFX::Triggers().GetTriggerLimit(), 2 * cPyraModule::kEffectInstances);
    EXPECT_EQ(cParticleRender::mLodDistances[0], 100.0f);
    EXPECT_EQ(cParticleRender::mLodDistances[7], 30.0f);

    Image::ImageView view = SparkImage();
    cPyraInstance& fx = Start(view, 1);
    ASSERT_NE(fx.mpEff, nullptr);
    cMatrix m;
    m.BuildIdentity();
    m.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    // Two poses, x = 0 at tick 300 and x = 10 at tick 600, give the locator something to bridge
    // between.
    fx.mpLocator->Update(m, cTime{300});
    m.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
    fx.mpLocator->Update(m, cTime{600});

    sRenderScene scene;
    scene.mViewCount = 2;
    scene.mViews[0].mWorldIndex = 0;
    // The instance was started in world 1, so the scene needs a view of that world.
    scene.mViews[1].mWorldIndex = 1;
    ASSERT_EQ(module.RenderUpdate(scene, cTime{450}), eCALL_SUCCESS);
    // The module hands back the caller's own address, not a copy, so the scene must outlive its
    // use there.
    EXPECT_EQ(module.GetScene(), &scene);
    // Tick 450 is (450 - 300) / (600 - 300) = 0.5 of the way, so x = 0 + 0.5 * 10 = 5.
    EXPECT_FLOAT_EQ(fx.mpLocator->GetMat().wa.x, 5.0f);  // bridged to the frame's time
    ASSERT_EQ(module.Render(scene.mViews[1], cTime{600}), eCALL_SUCCESS);
    EXPECT_EQ(module.GetView(), &scene.mViews[1]);
    // Bridging to 450 earlier did not disturb the stored poses, so tick 600 still gives the newest
    // one exactly.
    EXPECT_FLOAT_EQ(fx.mpLocator->GetMat().wa.x, 10.0f);

    // The instance gives its handles and effect back before PostDeInit takes the pools away.
    fx.DeInit();
    ASSERT_EQ(module.PostDeInit(), eCALL_SUCCESS);
    EXPECT_FALSE(cPyraFX::IsEnabled());
    EXPECT_TRUE(mHeap.mLive.empty());
}

TEST_F(PyraRuntimeTest, ALoadedEffectJoinsTheLiveParticleEffectsUntilItsAssetUnloads) {
    // The asset manager is global, so it is cleared here and again at the end to keep tests apart.
    gVoskAssetManager.Assets().Clear();
    cPyraModule module;
    ASSERT_EQ(module.PreInit(&mHeap), eCALL_SUCCESS);
    ASSERT_EQ(module.Init(), eCALL_SUCCESS);
    Tools::Effect::Effect effect;
    effect.mDescriptors.emplace_back();
    Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
    cVoskFileIdentifier id;
    id.SetFileName(ELFHASH::BuildHash("fx_glow"), "PEF");
    // The image goes through the asset manager under a PEF identifier, where SparkImage calls the
    // handler directly.
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(view.Data(), view.Size(), id));
    const auto* def =
        static_cast<const Pyra::Bin::cPyraEffectDefinition*>(Pyra::LoadedDefinition(view.Data(), view.Size()));
    // With a single effect loaded, the head of the live list is that effect's own record inside
    // the image.
    EXPECT_EQ(cPyraParticleEffectManager::mSingleton.Effects(),
              Pyra::Follow<Pyra::Bin::cPyraParticleEffect>(def->mpParticles));
    gVoskAssetManager.AssetUnLoad(view.Data(), view.Size(), id);
    EXPECT_EQ(cPyraParticleEffectManager::mSingleton.Effects(), nullptr);
    // Stops in the reverse order of PreInit and Init.
    EXPECT_EQ(module.DeInit(), eCALL_SUCCESS);
    EXPECT_EQ(module.PostDeInit(), eCALL_SUCCESS);
    gVoskAssetManager.Assets().Clear();
}

TEST(PyraLocator, VelocityFromTheTwoLatestPosesAndBridgingBetweenThem) {
    cParticleLocator l;
    l.Reset();
    cMatrix m;
    m.BuildIdentity();
    // Moves the locator to (x, 2x, 0) at the given tick; y runs at twice the pace, so the two
    // velocity components can be told apart.
    const auto at = [&](float x, std::int32_t ticks) {
        m.wa = cVector(x, 2.0f * x, 0.0f, 1.0f);
        l.Update(m, cTime{ticks});
    };
    at(1.0f, 3000);
    // The first pose after a reset has none before it, so there is no velocity yet.
    EXPECT_EQ(l.mVel.x, 0.0f);
    at(4.0f, 6000);
    // (4 - 1) over 3000 ticks gives 3, so velocity is per 3000 ticks; y moves from 2 to 8 and
    // gives 6.
    EXPECT_FLOAT_EQ(l.mVel.x, 3.0f);
    EXPECT_FLOAT_EQ(l.mVel.y, 6.0f);
    at(9.0f, 6000);  // no time passed: the velocity stays
    EXPECT_FLOAT_EQ(l.mVel.x, 3.0f);
    at(10.0f, 9000);
    // Measured from x = 9, not 4: the pose given with no time passed still replaced the position
    // at tick 6000, so (10 - 9) / 1 = 1.
    EXPECT_FLOAT_EQ(l.mVel.x, 1.0f);

    struct Bridge {
        std::int32_t ticks;
        float x;
    };
    // The stored poses are x = 9 at 6000 and x = 10 at 9000. Tick 7500 lies half way, and times
    // outside the range hold the nearer pose. The times jump about, so a result must not depend on
    // the bridge before it.
    const Bridge bridges[] = {{7500, 9.5f}, {6000, 9.0f}, {3000, 9.0f}, {9000, 10.0f}, {99000, 10.0f}};
    for (const Bridge& b : bridges) {
        l.BridgeUpdate(cTime{b.ticks});
        EXPECT_FLOAT_EQ(l.mMat.wa.x, b.x) << b.ticks;
        EXPECT_EQ(l.mMat.wa.w, 1.0f);
        // The time asked for is kept even when the pose was held at one end.
        EXPECT_EQ(l.mTime.mTicks, b.ticks);
    }

    // Handed out again, the locator starts afresh even though both its entries hold times.
    l.mFlags = cParticleLocator::kFlagReset;
    // Without the flag the velocity would be (20 - 10) / 1 = 10.
    at(20.0f, 12000);
    EXPECT_EQ(l.mVel.x, 0.0f);

    // Turning half way: the blend is linear, so the rotation rows are not of unit length.
    cParticleLocator turn;
    turn.Reset();
    m.BuildIdentity();
    turn.Update(m, cTime{3000});
    m.BuildRotateY(static_cast<float>(M_PI) / 2.0f);
    turn.Update(m, cTime{6000});
    turn.BridgeUpdate(cTime{4500});
    const float len = std::sqrt(turn.mMat.xa.x * turn.mMat.xa.x + turn.mMat.xa.z * turn.mMat.xa.z);
    // Over a quarter turn the x row goes from length 1 along x to length 1 along z; half of each
    // gives sqrt(0.25 + 0.25), about 0.707.
    EXPECT_NEAR(len, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(turn.mMat.xa.w, 0.0f);
}

}  // namespace
