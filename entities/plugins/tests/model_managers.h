// The render framework's model managers brought up for plug-in tests that need real props, a reader of a
// prop's instance after its channels have been applied, and a plug-in fixture with both.
#pragma once
#include <gtest/gtest.h>

#include "assets/manager/asset_manager.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "foundation/maths/time.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/tests/scubi_fixture.h"

class ModelManagers {
public:
    void Start() {
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mMemory), eCALL_SUCCESS);
        ASSERT_EQ(cModelPropManager::mSingleton.PreInit(&mMemory), eCALL_SUCCESS);
        ASSERT_EQ(cModelSkinManager::mSingleton.PreInit(&mMemory), eCALL_SUCCESS);
    }
    // After every hybrid holding a prop is gone.
    void Stop() {
        (void)cModelSkinManager::mSingleton.PostDeInit();
        (void)cModelPropManager::mSingleton.PostDeInit();
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        EXPECT_TRUE(mMemory.mLive.empty()) << mMemory.mLive.size() << " model blocks left";
    }
    // The instance of a mesh's prop with its channels read at time; null without a prop.
    static cModelInstance* InstanceOf(const DynamicMesh& mesh, const cTime& time) {
        cModelProp* const prop = mesh.Prop();
        if (prop == nullptr) {
            return nullptr;
        }
        prop->Update(time);
        return prop->mpInstance;
    }

    CountingAllocator mMemory;
};

// Plug-ins in hybrids of the real manager, over the value channels and the model managers, with a check
// that every channel and model block went back.
class ModelPluginFixture : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        static CountingAllocator pages;  // small-block pages live as long as the program
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
        SCUBI::RenderCut(false, cTime{0}, cTime{0});  // no cut window: reads see the newest placement
        gVoskAssetManager.Assets().Clear();
        mModels.Start();
    }
    void TearDown() override {
        PluginFixture::TearDown();  // destroys every hybrid and with them their models and writers
        mModels.Stop();
        gVoskAssetManager.Assets().Clear();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        EXPECT_TRUE(mScubiMemory.mLive.empty()) << mScubiMemory.mLive.size() << " channel blocks left";
    }

    CountingAllocator mScubiMemory;
    ModelManagers mModels;
};
