/*
 * Draws one frame by beginning a scene, activating a full-screen region and letting message
 * handlers fill it. Poll needs both render services and returns without them, so the loop can run
 * with no renderer. The anti-alias texture and its resolve material are made once, on the first
 * pass that finds the services, and kept in file statics until ResetStatics. A change of
 * anti-alias mode is noticed by comparing the current mode with the last one recorded.
 */
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/loop/tick_messages.h"
#include "framework/services/render_framework_services.h"
#include "framework/services/shader_core_services.h"

namespace ZTS::MainLoop::Render {

namespace {

constexpr std::int32_t kNoTexture = -1;
std::int32_t gMsaaTexture = kNoTexture;
std::int16_t gResolveMaterial = iRenderFrameworkServices::kInvalidMaterial;
bool gFirstPass = true;

}  // namespace

void Open() {
    CEventHandler::RegisterMsg(iMsgDoRender, "iMsgDoRender", "ZtCamera*");
    CEventHandler::RegisterMsg(iMsgDoRenderDirectorsCamera, "iMsgDoRenderDirectorsCamera", "ZtCamera*");
    CEventHandler::RegisterMsg(iMsgPreShowRaster, "iMsgPreShowRaster", "ZtCamera*");
    if (iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
        // Recorded here so that the first Poll sees no change and destroys no surfaces, unless the
        // mode changes in between.
        shader->SetLastAntiAlias(shader->GetAntiAlias());
    }
}

void RegisterStreamChunkHandlers() {}

void Poll() {
    iShaderCoreServices* shader = Service<iShaderCoreServices>::Get();
    iRenderFrameworkServices* framework = Service<iRenderFrameworkServices>::Get();
    if (shader == nullptr || framework == nullptr) {
        return;  // no renderer: nothing to draw into
    }
    if (gFirstPass) {
        // Reached only with both services present, so passes without a renderer leave this set-up
        // pending.
        gFirstPass = false;
        gMsaaTexture = shader->RegisterTextureUnBound("msaa", 1);
        // The texture is registered first because the material is built on its id.
        gResolveMaterial =
            framework->RegisterMaterial(gMsaaTexture, iRenderFrameworkServices::kGroupMsaaDownsample, 0x7FFF, 0, 0,
                                        iRenderFrameworkServices::kLayerTransparent, nullptr, 0);
        shader->MaterialSetTextureMode(gResolveMaterial, 1);
        shader->MaterialSetZCompareEnable(gResolveMaterial, true);
        shader->MaterialSetZTestMode(gResolveMaterial, 1);
        shader->MaterialSetAlphaMode(gResolveMaterial, 1);
    }
    const std::int32_t antiAlias = shader->GetAntiAlias();
    // Mode 2 gives 0x400 and so region flags of 0x436; mode 4 gives 0x800 and 0x836.
    const std::uint32_t antiAliasFlag = antiAlias == 2 ? 0x400u : (antiAlias == 4 ? 0x800u : 0u);
    if (antiAlias != shader->GetLastAntiAlias()) {
        // The wait comes first, since a frame still being rendered may use the surfaces destroyed
        // next.
        shader->SceneWaitRender(true);
        shader->DestroySurfaceList();
        // Without this update the surfaces would be destroyed again on every frame.
        shader->SetLastAntiAlias(antiAlias);
        shader->UnBindTexture(gMsaaTexture);
    }
    shader->ProcessFreeTextures();
    if (!shader->SceneBegin()) {
        // No scene was begun, so SceneEnd is left out and the handlers get no message this frame.
        return;
    }
    const std::int32_t region = shader->RegionCreate("fullscreen", 0, 0, shader->ScreenWidth(), shader->ScreenHeight(),
                                                     0x36u | antiAliasFlag, 0, 7, 0x30, 800, 450);
    framework->UpdateLayerMapping();
    // The region is active before the resolve primitive is queued: the primitive goes to the active region,
    // and before the first frame's activation there is none, so the frame's anti-alias resolve was lost.
    shader->RegionSetClearColour(region, 0);
    shader->RegionSetActive(region);
    if (antiAlias != 0) {
        // Bound on each frame with anti-aliasing, because the region id comes from this frame's
        // RegionCreate.
        shader->BindTexture(gMsaaTexture, region, 0x20);
        shader->SceneAddResolvePrimitive(gResolveMaterial);
    }
    SendMsg(iMsgDoRender, nullptr);
    // Goes out after iMsgDoRender but before the scene is ended, so its handlers still run inside
    // the scene.
    SendMsg(iMsgPreShowRaster, nullptr);
    shader->SceneEnd(false);
}

// Forgets the ids and raises the first-pass flag, so the next Poll with a renderer registers the
// texture and material again.
void ResetStatics() {
    gMsaaTexture = kNoTexture;
    gResolveMaterial = iRenderFrameworkServices::kInvalidMaterial;
    gFirstPass = true;
}

}  // namespace ZTS::MainLoop::Render
