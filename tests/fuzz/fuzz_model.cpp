// Model files: relocation on any bytes, then building, preparing, drawing and cleaning a renderer over
// every file it accepted.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/modules/camera.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_relocate.h"
#include "render/framework/models/model_render.h"

// Copies the input into a reusable console-memory block and relocates it there. If that succeeds,
// a renderer is built over the same block and drawn through its plain, lit, faded, skinned and
// silhouette paths. The block and the renderer are both static, so each accepted run must end with
// Clean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t kBlock = 1u << 18;
    // The limit equals the block's size, so the copy below fits.
    if (size > kBlock) {
        return 0;
    }
    // Model files arrive in console memory.
    static auto* const block = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kBlock, 32));
    if (block == nullptr) {
        __builtin_trap();
    }
    if (size != 0) {
        std::memcpy(block, data, size);
    }
    // Captures reports until the function returns, on the refusal path too.
    const Host::ReportCapture quiet;
    if (!ModelFile::Relocate(block, static_cast<std::uint32_t>(size), "fuzz.rpm")) {
        return 0;
    }
    cModelRender::gbShouldPrepareAsync = false;
    static cModelRender model;
    model.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, false);
    model.BuildModel(block, static_cast<std::uint32_t>(size), cModelRender::kNoIdentity);
    cMatrix m;
    m.BuildIdentity();
    cCamera camera;
    camera.mPos = cVector(0, 0, 5, 0);
    camera.mLodScale2 = 1.0f;
    cSceneLights lights;
    lights.m_NumDirectionalLights = 1;
    (void)model.Render(m, m, camera, &lights, 0, nullptr);
    (void)model.RenderLit(m, m, camera, lights, 0, &m);
    (void)model.RenderFade(m, m, camera, nullptr, 0x40808080, 0, nullptr);
    float weights[64] = {};
    weights[1] = 0.5f;
    cModelRender::SkinDraw skin;
    // The skin draw holds pointers to these locals, which must outlive the call.
    skin.viewM = &m;
    skin.clip = &m;
    skin.camera = &camera;
    skin.lights = &lights;
    skin.weights = weights;
    (void)model.RenderLitSkin(skin);
    (void)model.RenderSilhouette(m, 0, 0x40000000, 0);
    // The next run overwrites the block this model was built from and calls Init on the same
    // object again.
    model.Clean();
    return 0;
}
