// The render framework's model managers brought up for plug-in tests that need real props, and a reader
// of a prop's instance after its channels have been applied.
#pragma once
#include <gtest/gtest.h>

#include "foundation/maths/time.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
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
