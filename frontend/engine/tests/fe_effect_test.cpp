/*
 * Drives an effect object by hand through start, update, stop, clone and release, without an
 * engine or a loaded package. The fixture's package holds a single resource request, from which
 * the effect takes the name of its effect file. The view matrix is a static pointer shared by all
 * effects, so a test that sets it relies on TearDown to clear it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/services/asset_handler.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

class FEEffectTest : public FEHeapTest {
protected:
    void SetUp() override {
        FEHeapTest::SetUp();
        request.pFilename = "fx\\sparkle.pef";
        package.NumRequests = 1;
        package.pRequests = &request;
    }
    // The request is a member of the fixture, so the package lets go of it before either is
    // destroyed.
    void TearDown() override {
        package.pRequests = nullptr;
        package.NumRequests = 0;
        FEEffect::pViewMatrix = nullptr;
        FEHeapTest::TearDown();
    }
    FEResourceRequest request;
    FEPackage package;
};

TEST_F(FEEffectTest, StartsOnItsFirstUpdateNamedAfterItsRequestAndFollowsTheView) {
    std::unique_ptr<FEEffect> effect(new ("FEEffect") FEEffect);
    effect->m_pPackage = &package;
    effect->ResourceIndex = 0;
    effect->Stop();
    effect->Start();  // before the first update only the wish is kept
    // Start comes after Stop, and the flags below show that the later call decides: the first
    // update leaves the effect running.
    EXPECT_FALSE(effect->m_Initialised);
    effect->Update(cTime(30));
    ASSERT_TRUE(effect->m_Initialised);
    cPyraInstance& fx = effect->m_PyraEffect;
    EXPECT_EQ(fx.GetPefId(), cVoskFileIdentifier::NameHashOf("fx\\sparkle.pef"));
    EXPECT_EQ(fx.GetFlags(),  // bound by its file's name, so registered with the asset manager too
              cPyraInstance::kFlagRegistered | cPyraInstance::kFlagRunning | cPyraInstance::kFlagLocated);
    EXPECT_EQ(fx.GetWorldIndex(), 0);
    EXPECT_EQ(fx.GetLastUpdate().mTicks, 30);

    // Parts the runtime made follow the effect: the locator sits at the view moved by the offset.
    cParticleLocator locator;
    cParticleTrigger trigger;
    // Both parts are locals declared after the effect and so destroyed before it. DeinitPyra at
    // the end of the test detaches the trigger while it still exists.
    fx.mpLocator = &locator;
    fx.mpTrigger = &trigger;
    cMatrix view;
    view.BuildTranslation(cVector(1.0f, 2.0f, 3.0f, 1.0f));
    FEEffect::pViewMatrix = &view;
    effect->m_PyraX = 0.5f;
    effect->Update(cTime(60));
    // The view's x of 1.0 plus the offset of 0.5 set above.
    EXPECT_FLOAT_EQ(locator.NewestPos().x, 1.5f);
    // The view's z is 3.0; the other 0.415 is the effect's own z offset, which the test does not
    // set.
    EXPECT_FLOAT_EQ(locator.NewestPos().z, 3.415f);
    effect->Stop();
    EXPECT_FALSE(trigger.mFlag);
    EXPECT_EQ(fx.GetFlags() & cPyraInstance::kFlagRunning, 0u);
    effect->Start();
    EXPECT_TRUE(fx.GetIsOn());

    // A clone shares the package but none of the running state: it has no locator and has to start
    // on an update of its own.
    std::unique_ptr<FEObject> clone(effect->Clone(false));
    ASSERT_NE(clone, nullptr);
    const auto* copy = static_cast<const FEEffect*>(clone.get());
    EXPECT_FALSE(copy->m_Initialised);
    EXPECT_TRUE(copy->m_Autostart);
    EXPECT_EQ(copy->m_pPackage, &package);
    EXPECT_EQ(copy->m_PyraEffect.mpLocator, nullptr);

    effect->DeinitPyra();
    EXPECT_FALSE(effect->m_Initialised);
    EXPECT_EQ(fx.mpTrigger, nullptr);
}

TEST_F(FEEffectTest, AResourceIndexPastTheRequestsNamesNoEffect) {
    std::unique_ptr<FEEffect> effect(new ("FEEffect") FEEffect);
    effect->m_pPackage = &package;
    // The package has one request, so only index 0 names a file. With autostart off as well, the
    // update sets the located flag and neither the registered nor the running one.
    effect->ResourceIndex = 3;
    effect->m_Autostart = false;
    effect->Update(cTime(0));
    EXPECT_EQ(effect->m_PyraEffect.GetPefId(), 0u);
    EXPECT_EQ(effect->m_PyraEffect.GetFlags(), cPyraInstance::kFlagLocated);
}

}  // namespace
