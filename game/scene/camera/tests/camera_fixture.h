// Board camera entities made by the real hybrid manager, with the real camera manager and the game clock.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "entities/plugins/tests/plugin_fixture.h"
#include "game/scene/camera/camera_entities.h"
#include "game/scene/camera/camera_system.h"
#include "render/framework/camera_man.h"
#include "world/camera_system/camera_manager.h"

class BoardCameraFixture : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        mManager = std::make_unique<CameraManager>();
        mManager->Initialise();
        gVNCameraSystem.Init();
    }
    void TearDown() override {
        gVNCameraSystem.Deinit();
        gHybridManager.DestroyAll();
        mManager.reset();
        CameraMan::Reset();
        PluginFixture::TearDown();
    }

    // A camera entity at position looking along -z, with the lens given.
    cVNCameraHybrid* Camera(const char* name, const cVector& position, float fov = 60.0f, float nearClip = 0.5f,
                            float farClip = 800.0f) {
        return static_cast<cVNCameraHybrid*>(Create(
            "VNCameraHybrid", name,
            [&](HybridPluginSeed& seed) {
                auto& camera = static_cast<cVNCameraPluginSeed&>(seed);
                camera.m_FOV = fov;
                camera.m_NearClipDistance = nearClip;
                camera.m_FarClipDistance = farClip;
            },
            position));
    }

    static void Seconds(float s) {
        cTime t{0};
        t.SetTimeSeconds(s);
        SetNow(t.mTicks);
    }

    std::unique_ptr<CameraManager> mManager;
};
