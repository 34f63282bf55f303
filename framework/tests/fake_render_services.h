// Shader-core and render-framework services that record what the main loop asks of them.
#pragma once
#include <string>
#include <vector>

#include "framework/services/render_framework_services.h"
#include "framework/services/shader_core_services.h"

// One object plays both service interfaces, so calls to either land in a single log and their
// relative order can be compared. Calls with an empty body leave no trace in it, and a test that
// needs them recorded has to add an entry here.
class FakeRenderServices final : public iShaderCoreServices, public iRenderFrameworkServices {
public:
    // Passes this object to both service holders. The log and the settings are declared before
    // them and so are already constructed by then.
    FakeRenderServices() : mShader(this), mFramework(this) {}

    std::vector<std::string> log;
    // Starts equal to lastAntiAlias, so no change of mode is visible until a test alters one of
    // the two.
    int antiAlias = 4;
    int lastAntiAlias = 4;
    // Returned by SceneBegin after the call is logged, so a refused begin still leaves "Begin" in
    // the log.
    bool beginResult = true;
    // SceneSetMaxDisplayRate overwrites this and drops its enable flag; SceneMaxDisplayRateEnabled
    // answers true regardless.
    int maxDisplayRate = 2;
    bool sceneInitialised = false;

    void ScreenOpen(int, int, eTvSystemType) override { log.push_back("ScreenOpen"); }
    // Refresh rate and size are fixed, whatever arguments ScreenOpen was given.
    float ScreenRefreshRate() const override { return 59.94f; }
    std::uint16_t ScreenWidth() const override { return 640; }
    std::uint16_t ScreenHeight() const override { return 448; }
    bool SceneBegin() override {
        log.push_back("Begin");
        return beginResult;
    }
    void SceneEnd(bool) override { log.push_back("End"); }
    void SceneWaitRender(bool) override { log.push_back("WaitRender"); }
    bool SceneIsInitialised() const override { return sceneInitialised; }
    void SceneSetRenderingEnabled(bool on) override { log.push_back(on ? "RenderingOn" : "RenderingOff"); }
    void SceneSetMaxDisplayRate(bool, int rate) override { maxDisplayRate = rate; }
    bool SceneMaxDisplayRateEnabled() const override { return true; }
    int GetMaxDisplayRate() const override { return maxDisplayRate; }
    void SceneAddResolvePrimitive(std::int16_t) override { log.push_back("Resolve"); }
    std::int32_t GetAntiAlias() const override { return antiAlias; }
    std::int32_t GetLastAntiAlias() const override { return lastAntiAlias; }
    void SetLastAntiAlias(std::int32_t mode) override { lastAntiAlias = mode; }
    // The name is appended to a string and must not be null. Every texture gets the same handle,
    // 7, so handles cannot tell two textures apart; the logged name can.
    std::int32_t RegisterTextureUnBound(const char* name, std::uint32_t) override {
        log.push_back(std::string("Texture:") + name);
        return 7;
    }
    void BindTexture(std::int32_t, std::int32_t, std::uint32_t) override { log.push_back("Bind"); }
    void UnBindTexture(std::int32_t) override { log.push_back("UnBind"); }
    void ProcessFreeTextures() override {}
    void MaterialSetTextureMode(std::int16_t, std::int32_t) override {}
    void MaterialSetZCompareEnable(std::int16_t, bool) override {}
    void MaterialSetZTestMode(std::int16_t, std::int32_t) override {}
    void MaterialSetAlphaMode(std::int16_t, std::int32_t) override {}
    // Logs the name, flags and virtual size, and leaves out the other arguments: name "main",
    // flags 3 and a virtual size of 640 by 448 give "Region:main:3:640x448".
    std::int32_t RegionCreate(const char* name, int, int, int, int, std::uint32_t flags, std::int32_t, int, int,
                              int virtualWidth, int virtualHeight) override {
        log.push_back(std::string("Region:") + name + ":" + std::to_string(flags) + ":" + std::to_string(virtualWidth) +
                      "x" + std::to_string(virtualHeight));
        return 1;
    }
    void RegionSetClearColour(std::int32_t, std::uint32_t) override {}
    void RegionSetActive(std::int32_t) override { log.push_back("Active"); }
    void DestroySurfaceList() override { log.push_back("DestroySurfaces"); }

    void HeapManagerInit() override {}
    void StartScreenNext() override {}
    void ModelRenderUpdate() override {}
    // Reports completion at once, so a caller that waits for it goes straight on.
    bool ModelRenderIsPrepareComplete() const override { return true; }
    std::int16_t RegisterMaterial(std::int32_t, const char* group, std::int16_t, std::uint32_t, std::uint32_t,
                                  std::int32_t, const char*, int) override {
        log.push_back(std::string("Material:") + group);
        return 3;
    }
    void UpdateLayerMapping() override {}

private:
    // The two holders are declared last and therefore destroyed first, while the log and settings
    // above still exist.
    ScopedService<iShaderCoreServices> mShader;
    ScopedService<iRenderFrameworkServices> mFramework;
};
